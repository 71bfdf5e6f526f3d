/*
 * Lays out one precision input channel as a table of feature bits and edit rows, and handles by
 * hand what does not fit one control to one register. The filter constant shares R37 with two
 * check boxes, so showExtra unpacks it into its row and composeExtra packs the three controls into
 * one cell again. applyVariants changes the thresholds to signed for two device types. fieldText
 * shows the forced calibration interval as a time, which makes that row's text depend on the
 * calibration interval in another row.
 */
#include "views/termhw/measure/configQT3832.h"

#include <QCheckBox>

#include "views/termhw/drive/PageParts.h"
#include "views/termhw/measure/FilterRegister.h"

namespace tvk::termhw {

namespace {

constexpr int kIntervalRow = 2;   // R40, tenths of a second
constexpr int kForcedRow = 3;     // R44, a number of calibration intervals

RegisterMap precisionMap()
{
    using namespace parts;
    // The bit number also serves as the box index, so box 5 is bit 5 of the feature register. The
    // separate line lets box 11 stand above box 0 without renumbering either.
    auto box = [](int bit, bool inverted, const char* german, int id, const char* english, int line) {
        BoxDef b{bit, bit, inverted, {QString::fromUtf8(german), id, QLatin1String(english)}, 0};
        b.line = line;
        return b;
    };
    auto row = [](int index, const char* german, int id, const char* english, FieldSpec f) {
        RowDef r{index, {QString::fromUtf8(german), id, QLatin1String(english)}, f};
        r.line = index;
        return r;
    };
    RegisterMap m;
    m.lastRegister = 48;
    m.allChannels = true;
    m.emptyOnFocus = true;
    m.featureKeep = 0xF000;
    m.frames = {modeFrame(), registersFrame()};
    // Box 11 stands on top, then 0 to 10.
    m.boxes = {
        box(11, false, "Kanal deaktivieren", 0, "Channel disabled", 0),
        box(0, false, "Anwender Skalierung aktiv", 2900, "", 1),
        box(1, false, "Hersteller Skalierung aktiv", 2901, "", 2),
        box(2, true, "Watchdog Timer aktiv", 2902, "", 3),
        box(3, false, "Betrags-Vorzeichen Darstellung", 2903, "", 4),
        box(4, false, "Siemens-Ausgabeformat", 2904, "", 5),
        box(5, true, "Kalibrierung aktiv", 4199, "", 6),
        box(6, true, "differenzielle Messung aktiv", 4200, "", 7),
        box(7, false, "Stabilisierung der Kalibrierung aktiv", 4198, "", 8),
        box(8, false, "Begrenzung des Messbereichs aktiv", 2905, " active", 9),
        box(9, false, "Grenzwert 1 aktiv", 4130, " 1 active", 10),
        box(10, false, "Grenzwert 2 aktiv", 4130, " 2 active", 11),
        filter::fastModeBox(1, 9),
        filter::firBox(1, 10),
    };
    RowDef stability = row(5, "Toleranz für Messwert-Stabilität", 4197, "", plainField(48));
    // Register -1 keeps the row out of the plain register transfer, since the constant fills only
    // part of R37.
    const FieldSpec constant = plainField(-1, 0, filter::kMaxConstant);
    stability.captionIndex = 13;
    m.rows = {
        userOffsetRow(0),
        row(1, "Anwender Gain", 4160, "", plainField(34)),
        row(kIntervalRow, "Kalibrierintervall", 4185, "", scaledField(40, 10, 1, QStringLiteral(" s"))),
        row(kForcedRow, "Intervall für Zwangskalibrierung", 4189, "", plainField(44)),
        row(4, "Anzahl der stabilen Messwerte", 4196, "", plainField(47)),
        stability,
        row(6, "Grenzwert 1", 4130, " 1", plainField(35)),
        row(7, "Grenzwert 2", 4130, " 2", plainField(36)),
        row(configQT3832::kFilterRow, "Filterkonstante", 4182, "", constant),
    };
    // This row comes from userOffsetRow and not from the helper above, so its line is set here.
    m.rows[0].line = 0;
    return m;
}

} // namespace

configQT3832::configQT3832(QWidget* parent)
    : MeasurePage(precisionMap(), parent)
{
    UserControl_Initialize();
}

void configQT3832::applyVariants()
{
    // The thresholds of these two types are signed.
    if (parts::hasPrefix(DeviceDesc(), QStringLiteral("QT3892")) || parts::hasPrefix(DeviceDesc(), QStringLiteral("QT3842"))) {
        // These are the row indexes given to R35 and R36 in the table; the two places have to
        // change together.
        for (int row : {6, 7}) {
            setRowSigned(row, true);
            setSpinLimits(row, -32768, 32767);
        }
    }
}

void configQT3832::showExtra()
{
    // Only the constant needs unpacking here. If R37 was not read, the row is greyed instead of
    // showing a value taken from an unread cell.
    if (wasRead(filter::kRegister))
        loadField(kFilterRow, filter::constant(cell(filter::kRegister)));
    else
        greyRow(kFilterRow);
}

void configQT3832::composeExtra()
{
    // The present cell goes into the new value together with the constant and both switches,
    // because they share one register.
    setCell(filter::kRegister, filter::compose(cell(filter::kRegister), field(kFilterRow)->cell(),
                                               box(0, QStringLiteral("chkFilter"))->isChecked(),
                                               box(1, QStringLiteral("chkFilter"))->isChecked()));
}

QString configQT3832::fieldText(int row, const EditField& f) const
{
    // R44 counts calibration intervals and R40 holds tenths of a second: 5 intervals of 300 tenths
    // make 1500 tenths, or 150 s. The product is taken in 64 bits because two 16-bit values near
    // 65535 would overflow an int. While the interval field does not exist, the base class
    // supplies the text.
    if (row == kForcedRow && field(kIntervalRow))
        return filter::seconds(locale(), int64_t(f.cell()) * field(kIntervalRow)->cell());
    return MeasurePage::fieldText(row, f);
}

} // namespace tvk::termhw
