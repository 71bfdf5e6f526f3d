/*
 * Builds the load cell page from a table of feature bits and value rows, and adds two option
 * buttons that together stand for one feature bit. Registers reach the controls through showExtra
 * and return through composeExtra, which rebuilds both the filter register and the option bit from
 * their cells. afterCodeWord then refreshes the feature bits that have no control from the
 * terminal. readFirmware shows the version and disables one box on older terminals. fieldText
 * gives some rows texts that depend on another control or row.
 */
#include "views/termhw/measure/configQT3976.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "views/termhw/drive/PageParts.h"
#include "views/termhw/measure/FilterRegister.h"
#include "interfaces/Language.h"

namespace tvk::termhw {

namespace {

constexpr int32_t kFeatureKept = 0xE008;   // bits 3, 13, 14 and 15: no control
constexpr int kCalibrationBit = 10;        // "Kalibrierung" selected
constexpr int kResolutionBox = 9;          // R36 in hundredths of mV/V
constexpr int kStableValueBox = 10;        // needs firmware 2B

RegisterMap loadCellMap()
{
    using namespace parts;
    // Index and bit are separate because they drift apart: bit 3 has no control, so box 3 is bit
    // 4, and bit 10 belongs to the option buttons, so box 9 is bit 11.
    auto box = [](int index, int bit, bool inverted, const char* german, int id, const char* english, int line) {
        BoxDef b{index, bit, inverted, {QString::fromUtf8(german), id, QLatin1String(english)}, 0};
        b.line = line;
        return b;
    };
    auto row = [](int index, int line, const char* german, int id, const char* english, FieldSpec f) {
        RowDef r{index, {QString::fromUtf8(german), id, QLatin1String(english)}, f};
        r.line = line;
        return r;
    };
    RegisterMap m;
    m.lastRegister = 49;
    m.firstUserRegister = 35;
    m.dataChannel = 0;
    m.emptyOnFocus = true;
    m.featureKeep = kFeatureKept;
    m.frames = {modeFrame(), registersFrame()};
    // Frame 0: box 0, the two scaling options under it (lines 1 and 2), then the others.
    m.boxes = {
        box(0, 0, false, "Anwender Skalierung aktiv", 2900, "", 0),
        box(1, 1, false, "Hersteller Skalierung aktiv", 2901, "", 3),
        box(7, 8, false, "Skalierungsfaktor aktiv", 4190, "", 4),
        box(2, 2, true, "Watchdog Timer aktiv", 2902, "", 5),
        box(3, 4, true, "zyklische Kalibrierung aktiv", 4173, "", 6),
        box(5, 6, true, "zyklische Referenzmessung aktiv", 4174, "", 7),
        box(4, 5, true, "zyklische Prüfung aktiv", 4175, "", 8),
        box(6, 7, false, "symmetrisches Bezugspotential", 4176, "", 9),
        box(8, 9, false, "Stabilisierung der Kalibrierung aktiv", 4198, "", 10),
        box(kResolutionBox, 11, false, "Nennkennwert Auflösung 0,01 mV/V", 0, "Resolution of nominal parameter 0.01 mV/V", 11),
        box(kStableValueBox, 12, false, "Warte nach Kalibrierung auf stabilen Messwert", 0,
            "After calibration wait for stable value", 12),
    };
    m.boxes.push_back(filter::fastModeBox(1, 15));
    m.boxes.push_back(filter::firBox(1, 16));

    // A pattern with register 0; the helper below copies it and fills in the real register, so
    // both intervals scale alike.
    const FieldSpec tenths = scaledField(0, 10, 1, QStringLiteral(" s"));
    auto at = [](FieldSpec f, int reg) {
        f.reg = reg;
        return f;
    };
    const FieldSpec constant = plainField(-1, 0, filter::kMaxConstant);   // unpacked from R37 by the page
    m.rows = {
        row(0, 0, "Nennlast", 4180, "", plainField(35, 0, 65535, QStringLiteral(" kg"))),
        row(1, 1, "Nennkennwert", 4181, "", plainField(36)),
        row(3, 2, "Skalierungsfaktor", 4183, "", plainField(38)),
        row(4, 3, "Messintervall für Referenzsignal", 4184, "", at(tenths, 39)),
        row(5, 4, "Kalibrierintervall", 4185, "", at(tenths, 40)),
        row(9, 5, "Intervall für Zwangskalibrierung", 4189, "", plainField(44)),
        row(6, 6, "Prüfintervall", 4186, "", plainField(41)),
        row(7, 7, "Prüfsollwert", 4187, "", plainField(42)),
        row(8, 8, "Prüftoleranz", 4188, "", plainField(43)),
        row(10, 9, "Grenzwert Referenzspannung", 4193, "", plainField(45, 0, 65535, QStringLiteral(" mV"))),
        row(11, 10, "Grenzwert Korrekturfaktor", 4195, "", plainField(46)),
        row(12, 11, "Anzahl der stabilen Messwerte", 4196, "", plainField(47)),
        row(13, 12, "Toleranz für Messwert-Stabilität", 4197, "", plainField(48)),
        row(14, 13, "manuelles Kalibriergewicht", 0, "Manual calibration weight", plainField(49)),
        row(configQT3976::kFilterRow, 14, "Filterkonstante", 4182, "", constant),
    };
    return m;
}

} // namespace

configQT3976::configQT3976(QWidget* parent)
    : HwPageBase(loadCellMap(), parent)
{
    // Has to come first, because the controls added below are placed in frames 0 and 1.
    UserControl_Initialize(false);
    // The scaling options under box 0, and the hidden chopping box.
    QGroupBox* mode = frame(0);
    auto* scaling = forms::makeControl<QRadioButton>(mode, QStringLiteral("optUserSkale_0"), 600, lineTop(1), 2700, 315);
    scaling->setText(QStringLiteral("Skalierung"));
    scaling->setChecked(true);
    auto* calibration = forms::makeControl<QRadioButton>(mode, QStringLiteral("optUserSkale_1"), 600, lineTop(2), 2700, 315);
    calibration->setText(QStringLiteral("Kalibrierung"));
    // This box stays hidden, and composeExtra takes only the filter boxes 0 and 1 into the
    // register.
    auto* chopping = forms::makeControl<QCheckBox>(frame(1), QStringLiteral("chkFilter_2"), 240, lineTop(17), 3000, 315);
    chopping->setText(QStringLiteral("Chopping Modus aktiv"));
    chopping->hide();
    // The nominal characteristic value is drawn again at once in its resolution.
    connect(box(kResolutionBox), &QCheckBox::toggled, this, [this] { ShowRegValues(); });
    // Stands after the added controls because InitLanguage finds them by name.
    if (lang::isEnglish(LanguageId()))
        initLanguage();
    // Comes after the translation, so that the fitting works on the texts finally shown.
    fitToText();
}

// Reads two ASCII characters, high byte first, as hexadecimal digits. 0x3242 holds "2B" and gives
// 2 * 16 + 11 = 43, which is 0x2B.
int configQT3976::firmwareNumber(int32_t r9)
{
    int n = 0;
    for (const int c : {(r9 >> 8) & 0xFF, r9 & 0xFF}) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // The first character that is no digit ends the number: 0x3200 gives 2, and a bad high
        // byte gives 0 whatever follows.
        if (digit < 0)
            break;
        n = n * 16 + digit;
    }
    return n;
}

void configQT3976::readFirmware()
{
    int32_t r9 = 0;
    // Without a version the box for the stable value is left as it is; only a version that was
    // read can disable it.
    if (!readRegister(Channel(), family::kRegFirmware, r9)) {
        setFirmwareCaption(QStringLiteral("?"));
        return;
    }
    setFirmwareCaption(firmwareText(r9));
    // The comparison uses the number, not the text: "1F" is 31, below 43, so the box is disabled.
    // A version with no readable digit counts as 0 and disables it too.
    if (firmwareNumber(r9) < 0x2B)
        box(kStableValueBox)->setEnabled(false);
}

void configQT3976::InitLanguage()
{
    // The option texts are fixed here, while the hidden box takes its text by number.
    setCaptionOf(QStringLiteral("optUserSkale_0"), QStringLiteral("Scaling"));
    setCaptionOf(QStringLiteral("optUserSkale_1"), QStringLiteral("Calibration"));
    setCaptionOf(QStringLiteral("chkFilter_2"), english({QString(), 4179, {}}));
}

void configQT3976::showExtra()
{
    // The constant is only part of R37, so it is unpacked by hand; an unread register greys the
    // row.
    if (wasRead(filter::kRegister))
        loadField(kFilterRow, filter::constant(cell(filter::kRegister)));
    else
        greyRow(kFilterRow);
    if (!wasRead(family::kRegFeature)) {
        // Neither scaling nor calibration is shown for a feature register not read.
        for (int i = 0; i < 2; ++i) {
            auto* option = findChild<QRadioButton*>(forms::controlName(QStringLiteral("optUserSkale"), i));
            // Qt does not let the checked button of an exclusive pair be cleared, so the exclusion
            // is lifted for the change. It is restored afterwards so that a later click again
            // leaves just one selected.
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
            greyNotRead(option);
        }
        return;
    }
    // Bit 10 set selects the calibration button, clear selects scaling; checking one clears the
    // other.
    const bool calibration = (cell(family::kRegFeature) >> kCalibrationBit) & 1;
    findChild<QRadioButton*>(forms::controlName(QStringLiteral("optUserSkale"), calibration ? 1 : 0))->setChecked(true);
}

void configQT3976::composeExtra()
{
    const EditField* constant = field(kFilterRow);
    // Constant and switches are put together with the present cell, as they share one register.
    setCell(filter::kRegister, filter::compose(cell(filter::kRegister), constant->cell(),
                                               box(0, QStringLiteral("chkFilter"))->isChecked(),
                                               box(1, QStringLiteral("chkFilter"))->isChecked()));
    // The bit is cleared first and set only for calibration, so choosing scaling really removes
    // it: 0x0403 becomes 0x0003. The other feature bits stay as the cell holds them.
    int32_t feature = cell(family::kRegFeature) & ~(1 << kCalibrationBit);
    if (findChild<QRadioButton*>(QStringLiteral("optUserSkale_1"))->isChecked())
        feature |= 1 << kCalibrationBit;
    setCell(family::kRegFeature, feature);
}

void configQT3976::afterCodeWord(int channel)
{
    // The bits without a control go back as the terminal holds them now.
    int32_t now = 0;
    // Bits under the mask come from the terminal, the others from the page: cell 0x0005 and
    // terminal 0x200A give 0x200D. If the read fails, the cell stays as composed.
    if (readRegister(channel, family::kRegFeature, now))
        setCell(family::kRegFeature, (cell(family::kRegFeature) & ~kFeatureKept) | (now & kFeatureKept));
}

QString configQT3976::fieldText(int row, const EditField& f) const
{
    // Row 5 is the calibration interval. While that field does not exist the interval counts as 0,
    // so the method can be called before the rows are complete.
    const int64_t interval = field(5) ? field(5)->cell() : 0;   // R40, tenths of a second
    switch (row) {
    case 1:
        // With the finer resolution selected the register counts hundredths: 285 is shown as 2.85,
        // with the locale's decimal sign, and 200 as 2. Otherwise 285 is shown unchanged. The
        // pointer is tested first because the box may not exist yet.
        if (box(kResolutionBox) && box(kResolutionBox)->isChecked())
            return locale().toString(f.cell() / 100.0, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" mV/V");
        return QString::number(f.cell()) + QStringLiteral(" mV/V");
    case 6:
    case 9:
        // R41 and R44 count calibration intervals, so 20 intervals of 50 tenths make 1000 tenths,
        // or 100 s. The 64-bit product cannot overflow with two 16-bit values.
        return filter::seconds(locale(), int64_t(f.cell()) * interval);
    default:
        return HwPageBase::fieldText(row, f);
    }
}

} // namespace tvk::termhw
