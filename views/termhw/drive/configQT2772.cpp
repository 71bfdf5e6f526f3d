/*
 * Shows and edits the settings of a motor terminal with encoder, and turns into a smaller page for
 * the QT2792. encoderMotorMap() describes the boxes and rows that HwPageBase handles by itself.
 * The operating mode shares R33 with two boxes and is handled here: FillOpModes() builds the list,
 * showExtra() selects the mode that was read, and composeExtra() puts a new choice back into the
 * register. m_isQT2792 must be set before the list is filled or translated, since it decides which
 * position stands for which mode. m_modeChosen links a choice by the user to the later write.
 */
#include "views/termhw/drive/configQT2772.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "views/termhw/drive/PageParts.h"

namespace tvk::termhw {

namespace {

// The mode takes the low four bits of R33. Bits 4 and 5 of the same register belong to the two
// window boxes, so a write of the mode must stay inside this mask.
constexpr int32_t kModeMask = 0x000F;
constexpr int32_t kModeSpeedControl = 1;
constexpr int32_t kModeBrakeResistor = 15;

RegisterMap encoderMotorMap()
{
    using namespace parts;
    // The bit number doubles as the box index. Bits of R32 and R33 go into two arrays, chkFeature1
    // and chkFeature2, which keeps the registers apart.
    auto box = [](const char* array, int bit, bool inverted, const char* german, const char* english, int frame, int reg) {
        return BoxDef{bit, bit, inverted, {QString::fromUtf8(german), 0, QLatin1String(english)}, frame, reg,
                      QLatin1String(array)};
    };
    // The register number doubles as the row index, so the enable rules below and the label lookup
    // in the constructor name rows by register. The register already in f is overwritten.
    auto row = [](int reg, const char* german, const char* english, FieldSpec f, int frame, int line = -1) {
        f.reg = reg;
        return RowDef{reg, {QString::fromUtf8(german), 0, QLatin1String(english)}, f, {}, frame, line};
    };
    auto thousandths = [](int decimals, const QString& unit, int increment) {
        // Register 0 is a placeholder that row() replaces. With 1000 steps per unit, 24000 is
        // 24.00 V; an increment of 10 is then 0.01 V, the smallest step that two decimals show.
        FieldSpec f = scaledField(0, 1000, decimals, unit);
        f.increment = increment;
        return f;
    };
    const QString mA = QStringLiteral(" mA");
    const QString pc = QStringLiteral(" %");
    const QString ms = QStringLiteral(" ms");
    RegisterMap m;
    m.lastRegister = 47;
    m.allChannels = true;
    m.featureKeep = 0xFFFF;
    // The leading number is the one frame() takes, not the place in this list: the encoder frame
    // is 4 although it stands before the motor data, which are 3.
    m.frames = {{0, {QStringLiteral("Betriebsart"), 4001, {}}, 0},
                {1, {QStringLiteral("Allgemein"), 0, QStringLiteral("General")}, 0},
                {2, {QStringLiteral("Geschwindigkeitsregler"), 0, QStringLiteral("Controller")}, 0},
                {4, {QStringLiteral("Enkoder"), 0, QStringLiteral("Encoder")}, 1},
                {3, {QStringLiteral("Motordaten"), 0, QStringLiteral("Motor parameter")}, 1}};
    // The shared watchdog box is moved into the array for R32 and into the general frame, since
    // this page has no array called chkFeature.
    BoxDef watchdog = watchdogBox();
    watchdog.array = QStringLiteral("chkFeature1");
    watchdog.frame = 1;
    // Of the boxes spelled out here, just the input filter is inverted: it is checked while bit 12
    // is 0.
    m.boxes = {watchdog,
               box("chkFeature1", 10, false, "automatische Stromreduzierung aktiv", "Automatic current reduction active", 1, 32),
               box("chkFeature1", 9, false, "automatische Überlastabschaltung aktiv", "Automatic overload switch-off active", 1, 32),
               box("chkFeature2", 4, false, "inneres Fenster aktiv", "Inner window active", 2, 33),
               box("chkFeature2", 5, false, "äußeres Fenster aktiv", "Outer window active", 2, 33),
               box("chkFeature1", 12, true, "Eingangsfilter aktiv", "Input filter active", 4, 32)};
    RowDef mode{0, {}, {}, QStringLiteral("cmbOpMode"), 0, 0, 0, -2};
    // Register -1 ties the list to no register. As an ordinary row it would claim the whole of
    // R33, which also holds the window bits; showExtra() and composeExtra() carry the mode
    // instead.
    mode.field.reg = -1;
    RowDef inner = row(39, "", "", plainField(0, 0, 100, pc), 2, 0);
    // The value -2 leaves the row without a caption of its own; the boxes for bits 4 and 5 already
    // name the two windows.
    inner.captionIndex = -2;
    RowDef outer = row(40, "", "", plainField(0, 0, 100, pc), 2, 1);
    outer.captionIndex = -2;
    m.rows = {
        mode,
        inner,
        outer,
        row(37, "Kp-Faktor", "Kp-factor", thousandths(3, {}, 1), 2, 2),
        row(38, "Ki-Faktor", "Ki-factor", thousandths(3, {}, 1), 2, 3),
        row(42, "Inkremente pro Umdrehung", "Increments per revolution", plainField(0), 4),
        row(34, "maximaler Spulenstrom", "Maximum motor current", plainField(0, 0, 65535, mA), 3, 0),
        row(41, "reduzierter Spulenstrom", "Reduced motor current", plainField(0, 0, 65535, mA), 3, 2),
        row(45, "Schwelle für Stromreduzierung", "Reduced current threshold", plainField(0, 0, 100, pc), 3, 3),
        row(35, "Nennstrom", "Nominal motor current", plainField(0, 0, 65535, mA), 3, 4),
        row(36, "Nennspannung", "Nominal motor voltage", thousandths(2, QStringLiteral(" V"), 10), 3, 5),
        row(43, "Nenndrehzahl", "Nominal motor speed", plainField(0, 0, 65535, QStringLiteral(" RPM")), 3, 6),
        row(44, "Innenwiderstand", "Internal resistance of motor", scaledField(0, 100, 2, QStringLiteral(" Ohm")), 3, 7),
        row(46, "Zeit für Stromreduzierung", "Time for current reduction", plainField(0, 0, 65535, ms), 3, 8),
        row(47, "Zeit für Überlastabschaltung", "Time for overload switch-off", plainField(0, 0, 65535, ms), 3, 9),
    };
    // The numbers in braces are row indexes and thus registers: bit 9 goes with the overload time
    // in R47, bit 10 with the current threshold in R45, and the window boxes with R39 and R40.
    m.enables = {{QStringLiteral("chkFeature1"), 9, {47}, {}, false},
                 {QStringLiteral("chkFeature1"), 10, {45}, {}, false},
                 {QStringLiteral("chkFeature2"), 4, {39}, {}, false},
                 {QStringLiteral("chkFeature2"), 5, {40}, {}, false}};
    return m;
}

} // namespace

configQT2772::configQT2772(QWidget* parent)
    : HwPageBase(encoderMotorMap(), parent)
{
    UserControl_Initialize();
    auto* heading = forms::makeControl<QLabel>(frame(3), QStringLiteral("lblPositiveDrehrichtung"), 120, lineTop(1) + 30,
                                               3000, 255);
    heading->setText(pick(QStringLiteral("Positive Drehrichtung:"), QStringLiteral("Positive direction of rotation:")));
    heading->setStyleSheet(QStringLiteral("color: #c00000;"));
    for (int reg : {41, 45}) {
        // The label is looked up by its generated name and may not be found, hence the test before
        // it is coloured.
        if (auto* l = findChild<QLabel*>(forms::controlName(QStringLiteral("lblRegister"), reg)))
            l->setStyleSheet(QStringLiteral("color: #c00000;"));
    }
    // activated fires for a choice by the user and not for setCurrentIndex() in code, so filling
    // the list or showing a read value does not count as a choice.
    connect(combo(QStringLiteral("cmbOpMode")), &QComboBox::activated, this, [this] { m_modeChosen = true; });
}

// Looks at the low four bits only: 0x0031 gives mode 1, which is position 1 on the full page. Mode
// 15 is position 2 there but 1 on the QT2792, whose list lacks speed control. A mode without an
// entry, such as 5, also gives 0, so position 0 does not prove that the register holds mode 0.
int configQT2772::positionOfMode(int32_t r33, bool isQT2792)
{
    switch (r33 & kModeMask) {
    case kModeSpeedControl:
        return isQT2792 ? 0 : 1;
    case kModeBrakeResistor:
        return isQT2792 ? 1 : 2;
    default:
        return 0;
    }
}

// Reverses positionOfMode() for the modes that have an entry. Position 1 is the one that depends
// on the type: 15 on the QT2792, otherwise 1.
int32_t configQT2772::modeOfPosition(int position, bool isQT2792)
{
    if (position == 1)
        return isQT2792 ? kModeBrakeResistor : kModeSpeedControl;
    if (position == 2 && !isQT2792)
        return kModeBrakeResistor;
    // Position 0 ends here, and so does -1, the index of a list with nothing selected.
    return 0;
}

void configQT2772::applyVariants()
{
    m_isQT2792 = parts::hasPrefix(DeviceDesc(), QStringLiteral("QT2792"));
}

void configQT2772::afterOffline()
{
    // The list is filled without a terminal too, so that the page is not left with an empty
    // choice.
    FillOpModes();
}

void configQT2772::readFirmware()
{
    // R1 selects what R9 shows: the terminal-bus side's firmware for the read, then the normal view.
    if (!writeRegister(Channel(), family::kRegBusSelect, family::kBusFirmwareSelect))
        keepWriteProblemsAsState();
    int32_t r9 = 0;
    if (readRegister(Channel(), family::kRegFirmware, r9))
        setFirmwareCaption(firmwareText(r9) + QStringLiteral("  (YBus)"));
    else
        setFirmwareCaption(QStringLiteral("?"));
    if (readingStopped()) {
        // The terminal stopped answering after R1 chose the bus firmware: R1 may still choose it.
        noteWriteProblem(pick(QStringLiteral("R1 wählt vielleicht noch die Firmware des Klemmenbusses"),
                              QStringLiteral("R1 may still select the terminal-bus firmware")));
        keepWriteProblemsAsState();
        return;
    }
    // A failed read of R9 alone does not skip this write: as long as the terminal still answers,
    // R1 is set back to the normal view.
    if (!writeRegister(Channel(), family::kRegBusSelect, family::kBusFirmwareRestore))
        keepWriteProblemsAsState();
}

void configQT2772::afterFirmware()
{
    FillOpModes();
}

// The order of the entries is the contract with positionOfMode() and modeOfPosition(). Leaving out
// speed control moves the brake resistor from position 2 to 1, so a new entry needs a change in
// all three.
void configQT2772::FillOpModes()
{
    QComboBox* c = combo(QStringLiteral("cmbOpMode"));
    c->clear();
    c->addItem(pick(QStringLiteral("Geschwindigkeit, direkt"), QStringLiteral("speed, direct")));
    if (!m_isQT2792)
        c->addItem(pick(QStringLiteral("Geschwindigkeitsregelung"), QStringLiteral("speed control")));
    c->addItem(pick(QStringLiteral("Bremswiderstand"), QStringLiteral("brake resistor")));
    if (m_isQT2792) {
        // The reduced page: no speed controller and no encoder; the motor data move up.
        frame(2)->hide();
        frame(4)->hide();
        // The target is the top of frame 0 and not an offset, so calling this again leaves the
        // frame in the same place.
        frame(3)->move(frame(3)->x(), frame(0)->y());
    }
    c->setCurrentIndex(0);
}

void configQT2772::showExtra()
{
    // The list is about to show the state of the terminal, so an earlier choice must not be
    // written any more.
    m_modeChosen = false;
    QComboBox* modes = combo(QStringLiteral("cmbOpMode"));
    if (!wasRead(33)) {
        // A mode not read shows nothing.
        modes->setCurrentIndex(-1);
        greyNotRead(modes);
        return;
    }
    modes->setCurrentIndex(positionOfMode(cell(33), m_isQT2792));
}

void configQT2772::composeExtra()
{
    // A mode the user did not choose stays as the terminal holds it, also one the list does not show.
    if (!m_modeChosen)
        return;
    const int32_t mode = modeOfPosition(combo(QStringLiteral("cmbOpMode"))->currentIndex(), m_isQT2792);
    // Replaces the mode bits alone: with 0x0035 in the cell, choosing the brake resistor gives
    // 0x0030 | 0x000F = 0x003F, and window bits 4 and 5 stay set.
    setCell(33, (cell(33) & ~kModeMask) | mode);
}

uint16_t configQT2772::bracketCodeWord() const
{
    return devcom::terminalUserCodeWord();
}

} // namespace tvk::termhw
