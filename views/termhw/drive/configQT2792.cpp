/*
 * Describes the page of a motor output stage almost entirely as data. outputStageMap() lists the
 * boxes of R32, the rows and the rules that tie rows to boxes, and HwPageBase works from that
 * table. The one step added here is applyVariants(), which narrows two current ranges once the
 * order number is known.
 */
#include "views/termhw/drive/configQT2792.h"

#include "views/termhw/drive/PageParts.h"

namespace tvk::termhw {

namespace {

RegisterMap outputStageMap()
{
    using namespace parts;
    // The box index is the bit number, so the enable rules and names such as chkFeature_13 can be
    // read as bits. An inverted box is checked while its bit is 0, as with bits 13 to 15.
    auto box = [](int bit, bool inverted, const char* german, const char* english) {
        return BoxDef{bit, bit, inverted, {QString::fromUtf8(german), 0, QLatin1String(english)}};
    };
    // Unlike on the QT2772 page, the index is not the register; the field carries that. Row 6
    // edits R41 and row 13 edits R38, so setSpinLimits() and the enable rules need the row index.
    auto row = [](int index, const char* german, const char* english, FieldSpec f) {
        return RowDef{index, {QString::fromUtf8(german), 0, QLatin1String(english)}, f};
    };
    RegisterMap m;
    m.lastRegister = 50;
    m.allChannels = true;
    m.frames = {modeFrame(), registersFrame()};
    m.boxes = {watchdogBox(),
               signedAmountBox(),
               userOnValueBox(8),
               box(15, true, "Geschwindigkeitsregelung aktiv", "Velocity controller active"),
               box(14, true, "I - Regler aktiv", "I-part active"),
               box(13, true, "inneres Fenster für I-Regler aktiv", "Inner window for I-controller active"),
               box(9, false, "Drehmomentüberwachung aktiv", "Torque control active"),
               box(10, false, "Überspannungsschutz aktiv", "Overvoltage protection active"),
               userScalingBox(),
               makerScalingBox()};
    // The time constant has no zero: its range and its initial value begin at 1, and
    // zeroBecomesOne is set for the 0 that the range leaves out.
    FieldSpec tn = plainField(45, 1, 65535, {}, 1);
    tn.scale.zeroBecomesOne = true;
    m.rows = {
        userOnValueRow(2, 35),
        row(6, "Schaltschwelle für Mixed Decay", "Threshold for mixed decay", plainField(41, 0, 100, QStringLiteral(" %"))),
        row(4, "Nennstrom des Motors", "Nominal motor current", plainField(37, 0, 3500, QStringLiteral(" mA"), 1)),
        row(3, "max. Motorstrom", "Maximum motor current", plainField(36, 0, 5000, QStringLiteral(" mA"), 1)),
        row(5, "Innenwiderstand des Motors", "Internal resistance of motor", scaledField(40, 100, 2, QStringLiteral(" Ohm"))),
        row(7, "Kp - Faktor", "Kp-factor", scaledField(42, 4096, 4)),
        row(8, "inneres Fenster für I-Regler", "Inner window for I-part", plainField(43, 1, 100, QStringLiteral(" %"), 1)),
        row(9, "max. Wert für I-Regler", "Maximum value for I-part", plainField(44, 0, 100, QStringLiteral(" %"))),
        row(10, "Zeitkonstante Tn für I-Regler", "Time constant Tn for I-part", tn),
        row(13, "max. Drehmoment", "Maximum torque", plainField(38, 0, 65535, {}, 1)),
        row(11, "Zeit für Drehmomentüberwachung", "Torque control time", plainField(46, 0, 65535, QStringLiteral(" ms"), 1)),
        userOffsetRow(0),
        userGainRow(1, scaledField(34, 4096, 4)),
    };
    // Box 15, the velocity controller, also governs three other boxes, not just rows. The nominal
    // current in row 4 and the decay threshold in row 6 depend on no box.
    m.enables = {{QStringLiteral("chkFeature"), 0, {0, 1}, {}},
                 {QStringLiteral("chkFeature"), 8, {2}, {}},
                 {QStringLiteral("chkFeature"), 15, {3, 5, 7, 8, 9, 10, 11, 13},
                  {QStringLiteral("chkFeature_9"), QStringLiteral("chkFeature_13"), QStringLiteral("chkFeature_14")}}};
    return m;
}

} // namespace

configQT2792::configQT2792(QWidget* parent)
    : HwPageBase(outputStageMap(), parent)
{
    UserControl_Initialize();
}

void configQT2792::applyVariants()
{
    // Five characters are compared, so the whole QT279 group matches. The maximum current then
    // ends at 1500 instead of 5000 mA and the nominal current at 1000 instead of 3500 mA.
    if (parts::hasPrefix(DeviceDesc(), QStringLiteral("QT279"))) {
        setSpinLimits(3, 0, 1500);
        setSpinLimits(4, 0, 1000);
    }
}

} // namespace tvk::termhw
