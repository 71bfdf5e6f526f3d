/*
 * Describes the dimmer page as a table and then fits that table to the connected terminal.
 * dimmerMap() lists the boxes, rows and enable rules, the constructor hands it to HwPageBase, and
 * the overridden steps fill in what depends on the device. applyVariants() takes the variant from
 * the order number, readFirmware() takes the version from R9, and afterFirmware() combines the two
 * to show or hide rows and to word the lists. Both m_variant and m_firmware must therefore be set
 * before afterFirmware() runs.
 */
#include "views/termhw/drive/configQT2371.h"

#include <QCheckBox>
#include <QComboBox>

#include "interfaces/DeviceFamily.h"
#include "views/termhw/drive/PageParts.h"
#include "interfaces/Language.h"

namespace tvk::termhw {

namespace {

// Firmware versions as the 16-bit value of R9, high character first.
constexpr int32_t kFirmware1B = ('1' << 8) | 'B';
// With the first character in the high byte, a plain comparison orders versions: "1B" is 0x3142
// and "2A" is 0x3241, so 2A counts as newer although its letter is lower.
constexpr int32_t kFirmware2A = ('2' << 8) | 'A';
// The output values at a time-out: 327.67 per whole percent.
constexpr double kPerPercent = 327.67;

RegisterMap dimmerMap()
{
    using namespace parts;
    // The German texts pass through fromUtf8 because captions may hold umlauts; the English ones
    // are plain ASCII, so Latin-1 is enough.
    auto row = [](int index, const char* german, const char* english) {
        return RowDef{index, {QString::fromUtf8(german), 0, QLatin1String(english)}};
    };
    // Makes a row whose field is a list. The entries are not part of the map: the constructor
    // fills ramp time and line frequency, afterFirmware() the dimmer mode and the bypass
    // behaviour.
    auto list = [&row](int index, const char* german, const char* english, const char* name, int reg) {
        RowDef r = row(index, german, english);
        r.combo = QLatin1String(name);
        r.field.reg = reg;
        return r;
    };
    RegisterMap m;
    m.lastRegister = 41;
    m.frames = {modeFrame(), registersFrame()};
    m.boxes = {watchdogBox(), userScalingBox(),
               {3, 3, false, {QStringLiteral("Dimm-Rampe absolut"), 0, QStringLiteral("Dim ramp absolute")}}};

    FieldSpec gain = scaledField(34, 256, 4);
    FieldSpec timeout = plainField(36);
    // One register step is 10 ms: a register value of 25 shows as 250 ms, and an entry of 250
    // times 0.1 gives 25 again. The two factors are inverse and have to change together.
    timeout.scale.display = 10;
    timeout.scale.decimals = 0;
    timeout.scale.unit = QStringLiteral(" ms");
    timeout.scale.entry = 0.1;
    // The limits and the initial value are whole percents, while the register holds a 16-bit
    // amount: 100 percent times 327.67 is 32767, the largest positive signed value. Storage and
    // display factor are inverse to each other.
    auto percent = [](int reg, int initial) {
        FieldSpec f = plainField(reg, 0, 100, {}, initial);
        f.scale.storage = kPerPercent;
        f.scale.display = 1 / kPerPercent;
        f.scale.decimals = 0;
        f.scale.unit = QStringLiteral(" %");
        return f;
    };
    RowDef timeoutRow = row(3, "Timeout", "Time-out");
    timeoutRow.field = timeout;
    RowDef on = row(4, "Lichtwert bei Timeout (Ein)", "Light value at timeout (on)");
    on.field = percent(37, 10);
    RowDef off = row(5, "Lichtwert bei Timeout (Aus)", "Light value at timeout (off)");
    off.field = percent(38, 0);
    m.rows = {userOffsetRow(0),
              userGainRow(1, gain),
              list(2, "Rampenzeit", "Ramp time", "cmbCurrentRamp", 35),
              timeoutRow,
              on,
              off,
              list(6, "Dimmer-Modus", "Dimmer mode", "cmbLoadType", 39),
              list(7, "Verhalten nach Kurzschluss", "Bypass behavior", "cmbBypassBehavior", 40),
              list(8, "Netzfrequenz", "Line frequency", "cmbFrequency", 41)};
    // Box 0 goes with the user offset and gain rows, box 2 with the time-out row alone; the two
    // output values in rows 4 and 5 depend on no box.
    m.enables = {{QStringLiteral("chkFeature"), 0, {0, 1}, {}}, {QStringLiteral("chkFeature"), 2, {3}, {}}};
    return m;
}

} // namespace

configQT2371::configQT2371(QWidget* parent)
    : HwPageBase(dimmerMap(), parent)
{
    // The captions follow the variant: they are set once it is known, online.
    UserControl_Initialize(false);
    // These two lists read the same in German and English and for both variants, so they are
    // filled once here instead of in afterFirmware().
    combo(QStringLiteral("cmbCurrentRamp"))
        ->addItems({QStringLiteral("50 ms"), QStringLiteral("100 ms"), QStringLiteral("200 ms"), QStringLiteral("500 ms"),
                    QStringLiteral("1 s"), QStringLiteral("2 s"), QStringLiteral("5 s"), QStringLiteral("10 s")});
    combo(QStringLiteral("cmbFrequency"))->addItems({QStringLiteral("50 Hz"), QStringLiteral("60 Hz")});
    // Box 3 and row 8 do not exist on all devices, so they start hidden until afterFirmware() has
    // the firmware and the variant to decide on.
    box(3)->setVisible(false);
    setRowVisible(8, false);
}

void configQT2371::applyVariants()
{
    m_variant = parts::hasPrefix(DeviceDesc(), QStringLiteral("QT2361"));
}

void configQT2371::readFirmware()
{
    int32_t r9 = 0;
    if (readRegister(Channel(), family::kRegFirmware, r9)) {
        // The mask leaves the two version characters, so that the value can be compared with the
        // 16-bit constants above.
        m_firmware = r9 & 0xFFFF;
        setFirmwareCaption(firmwareText(r9));
    } else {
        // After a failed read m_firmware keeps its value, at first 0. That is below both version
        // limits, so the firmware alone then reveals nothing.
        setFirmwareCaption(QStringLiteral("?"));
    }
}

void configQT2371::afterFirmware()
{
    // The test is "newer than 1B", not "from 2A": a terminal with 1C (0x3143) shows the line
    // frequency but not yet box 3. The variant shows the row with any firmware.
    if (m_firmware > kFirmware1B || m_variant)
        setRowVisible(8, true);
    if (m_firmware >= kFirmware2A)
        box(3)->setVisible(true);
    // This has to follow the firmware tests, because the variant overrides them: even with 2A or
    // newer it has no absolute dim ramp, and it has no ramp time row either.
    if (m_variant) {
        box(3)->setVisible(false);
        setRowVisible(2, false);
    }
    initLanguage();

    const bool en = lang::isEnglish(LanguageId());
    QComboBox* load = combo(QStringLiteral("cmbLoadType"));
    // Cleared first, so that a repeated call does not append the entries a second time.
    load->clear();
    // The same position can mean different things: position 0 is full wave control here but
    // automatic detection on the dimmer, while position 2 is leading edge control on both.
    if (m_variant) {
        load->addItems(en ? QStringList{QStringLiteral("full wave control"), QStringLiteral("mixed control"),
                                        QStringLiteral("leading edge phase control")}
                          : QStringList{QStringLiteral("Vollwellenansteuerung"), QStringLiteral("Mischansteuerung"),
                                        QStringLiteral("Phasenanschnittansteuerung")});
        // Rows 4 to 6 keep their registers R37 to R39; just the wording changes. The captions are
        // set after initLanguage() so that they are the last ones given to these rows.
        setRowCaption(4, pick(QStringLiteral("Stellwert bei Timeout (Ein)"), QStringLiteral("Control value at timeout (on)")));
        setRowCaption(5, pick(QStringLiteral("Stellwert bei Timeout (Aus)"), QStringLiteral("Control value at timeout (off)")));
        setRowCaption(6, pick(QStringLiteral("Stell-Modus"), QStringLiteral("Control mode")));
    } else {
        load->addItems(en ? QStringList{QStringLiteral("Automatic load detection "), QStringLiteral("Trailing-edge phase control"),
                                        QStringLiteral("Leading-edge phase control"), QStringLiteral("Rectifier, positive"),
                                        QStringLiteral("Rectifier, negative")}
                          : QStringList{QStringLiteral("automatische Erkennung"), QStringLiteral("Phasenabschnitt"),
                                        QStringLiteral("Phasenanschnitt"), QStringLiteral("Gleichrichter, positiv"),
                                        QStringLiteral("Gleichrichter, negativ")});
    }
    QComboBox* bypass = combo(QStringLiteral("cmbBypassBehavior"));
    bypass->clear();
    bypass->addItems(en ? QStringList{QStringLiteral("Stay switched off"), QStringLiteral("Restart")}
                        : QStringList{QStringLiteral("ausgeschaltet bleiben"), QStringLiteral("wieder einschalten")});
}

} // namespace tvk::termhw
