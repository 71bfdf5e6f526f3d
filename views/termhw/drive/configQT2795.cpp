/*
 * Describes the page of a current output for valves as a table and leaves the work with it to
 * HwPageBase. valveMap() holds the boxes, the rows and the rules that tie groups of rows to a box.
 * applyVariants() lowers one limit when the order number asks for it.
 */
#include "views/termhw/drive/configQT2795.h"

#include "views/termhw/drive/PageParts.h"

namespace tvk::termhw {

namespace {

RegisterMap valveMap()
{
    using namespace parts;
    // None of these boxes is inverted, and the index equals the bit, so the enable rules below
    // name bits of R32.
    auto box = [](int bit, const char* german, const char* english) {
        return BoxDef{bit, bit, false, {QString::fromUtf8(german), 0, QLatin1String(english)}};
    };
    // Row n edits R33 + n throughout this page: row 7 is R40 and row 13 is R46. Keep that in step
    // when adding a row, as the rules go by index and the fields by register.
    auto row = [](int index, const char* german, const char* english, FieldSpec f) {
        return RowDef{index, {QString::fromUtf8(german), 0, QLatin1String(english)}, f};
    };
    const QString percent = QStringLiteral(" %");
    const QString ms = QStringLiteral(" ms");
    RegisterMap m;
    m.lastRegister = 50;
    m.allChannels = true;
    m.frames = {modeFrame(), registersFrame()};
    m.boxes = {watchdogBox(),
               userScalingBox(),
               userOnValueBox(8),
               signedAmountBox(),
               box(5, "Dithering aktiv", "Dithering active"),
               box(4, "Ventilkennlinie aktiv", "Valve curve active"),
               box(6, "Prozessdatenrampen aktiv", "Process data ramps active")};
    // The dithering frequency starts at 10 Hz, the lower end of its range, because 0 would lie
    // outside it.
    FieldSpec frequency = plainField(37, 10, 500, QStringLiteral(" Hz"), 10);
    // The valve curve values have ten steps per percent, so a register value of 250 is 25.0 %. The
    // face compensation in row 11 has the limit 10000 where the other four have 1000.
    m.rows = {
        userOffsetRow(0),
        userGainRow(1, scaledField(34, 4096, 4)),
        userOnValueRow(2, 35),
        row(3, "max. Ausgangsstrom", "Maximum output current", plainField(36, 0, 3500, QStringLiteral(" mA"))),
        row(4, "Dithering - Frequenz", "Dithering - frequency", frequency),
        row(5, "Dithering - Amplitude", "Dithering - amplitude", plainField(38, 0, 100, percent)),
        row(6, "Dithering - Abschaltrampe", "Dithering - ramp time (falling)", plainField(39, 0, 65535, ms)),
        row(7, "Überlappung - Schwellwert", "Overlap - threshold", scaledField(40, 10, 1, percent, 1000)),
        row(8, "Überlappung - Ausgabewert", "Overlap - amount", scaledField(41, 10, 1, percent, 1000)),
        row(9, "Knickbereich - Schwellwert", "Bend compensation - threshold", scaledField(42, 10, 1, percent, 1000)),
        row(10, "Knickbereich - Ausgabewert", "Bend compensation - amount", scaledField(43, 10, 1, percent, 1000)),
        row(11, "Flächenkompensation - Schwellwert", "Face compensation - threshold", scaledField(44, 10, 1, percent, 10000)),
        row(12, "Prozessdatenrampe (steigend)", "Process data ramp time (rising)", plainField(45, 0, 65535, ms)),
        row(13, "Prozessdatenrampe (fallend)", "Process data ramp time (falling)", plainField(46, 0, 65535, ms)),
    };
    // Each function takes its rows along: bit 4 the five curve rows, bit 5 the three dithering
    // rows, bit 6 the two ramps. The maximum output current in row 3 depends on no box.
    m.enables = {{QStringLiteral("chkFeature"), 0, {0, 1}, {}},
                 {QStringLiteral("chkFeature"), 4, {7, 8, 9, 10, 11}, {}},
                 {QStringLiteral("chkFeature"), 5, {4, 5, 6}, {}},
                 {QStringLiteral("chkFeature"), 6, {12, 13}, {}},
                 {QStringLiteral("chkFeature"), 8, {2}, {}}};
    return m;
}

} // namespace

configQT2795::configQT2795(QWidget* parent)
    : HwPageBase(valveMap(), parent)
{
    UserControl_Initialize();
}

void configQT2795::applyVariants()
{
    // Other order numbers keep the 3500 mA from the map.
    if (parts::hasPrefix(DeviceDesc(), QStringLiteral("QT2795")))
        setSpinLimits(3, 0, 1000);
}

} // namespace tvk::termhw
