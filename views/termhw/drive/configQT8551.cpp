/*
 * Edits the limits of a motor starter for three phases and can restart the terminal afterwards.
 * The map is computed from a small table, since the phases repeat the same six settings. An Apply
 * passes through three steps that share the m_reset flags: confirmApply() clears them and asks
 * about the restart, writesAfterRegisters() tries it and records the result, and afterApply()
 * turns the flags into a message. The steps rely on this order.
 */
#include "views/termhw/drive/configQT8551.h"

#include <QLabel>
#include <QGroupBox>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "views/termhw/drive/PageParts.h"
#include "views/termhw/pagebase/PageWait.h"

namespace tvk::termhw {

namespace {

RegisterMap motorStarterMap()
{
    using namespace parts;
    // Index and bit are separate here, as the boxes are numbered without gaps while the bits are
    // not: index 4 shows bit 8. The captions come with a text number, and the English text stays
    // empty.
    auto box = [](int index, int bit, const char* german, int id, int frame) {
        return BoxDef{index, bit, false, {QString::fromUtf8(german), id, {}}, frame};
    };
    RegisterMap m;
    m.lastRegister = 53;
    m.dataChannel = 0;
    m.readBack = false;
    m.emptyOnFocus = true;
    m.frames = {modeFrame(), {1, {QStringLiteral("Schnellabschaltung bei"), 4006, {}}, 0}, registersFrame(2, 1)};
    m.boxes = {box(0, 0, "Rechtslauf freigeben", 4002, 0),
               box(1, 1, "Linkslauf freigeben", 4003, 0),
               watchdogBox(2, 4004),
               box(3, 3, "Phasen einzeln auswerten", 4005, 0),
               {10, 5, false, {QStringLiteral("Drehschalter permanent einlesen"), 0, QStringLiteral("Read rotary switches permanently")}},
               box(4, 8, "asymmetrische Last", 4007, 1),
               box(5, 9, "Phasenfehler", 4008, 1),
               box(6, 10, "Überspannung", 4009, 1),
               box(7, 11, "Unterspannung", 4010, 1),
               box(8, 12, "Überlast", 4011, 1),
               box(9, 13, "Unterlast", 4012, 1)};

    // The six rows of each phase, and the three single rows under the L2 column.
    struct Kind {
        const char* german;
        int id;
        double divisor;
        int decimals;
        const char* unit;
        int increment, min, max, quantum;
    };
    // The divisor is the number of register steps per shown unit: a nominal current of 250 is 2.5
    // A. Values shown undivided have -1 decimals. A quantum stands just with the trip class and
    // the cycle time, where it equals the increment and divides both limits evenly.
    const Kind kinds[] = {
        {"Nennstrom", 4015, 100, 1, " A", 10, 0, 10000, 0},
        {"Einschaltschwelle", 4016, 1, -1, "", 1, 0, 65535, 0},
        {"Überspannung", 4009, 10, 1, " V", 1, 0, 65535, 0},
        {"Unterspannung", 4010, 10, 1, " V", 1, 0, 65535, 0},
        {"Überlast", 4011, 100, 2, " A", 1, 0, 65535, 0},
        {"Unterlast", 4012, 100, 2, " A", 1, 0, 65535, 0},
        {"max. Stromdifferenz", 4017, 100, 2, " A", 1, 0, 65535, 0},
        {"Auslöseklasse", 4018, 1, -1, " sec", 5, 5, 60, 5},
        {"Messzykluszeit", 4019, 1, -1, " msec", 10, 30, 5000, 10},
    };
    // Index and register run together: phase 2 with kind 4 gives index 16 and so R49. The initial
    // value is the lower limit, which keeps it inside the range for the kinds that do not start at
    // 0.
    auto rowOf = [&](int index, int kind, int column, int line, int captionIndex) {
        const Kind& k = kinds[kind];
        FieldSpec f{33 + index, {}, k.min, k.max, k.increment, k.min, false};
        // Display and entry factor are inverse: 230.0 V is stored as 2300, shown as 2300 / 10 and
        // entered as 230 * 10.
        f.scale.display = 1 / k.divisor;
        f.scale.decimals = k.decimals;
        f.scale.unit = QLatin1String(k.unit);
        f.scale.entry = k.divisor;
        f.scale.entryQuantum = k.quantum;
        RowDef r{index, {QString::fromUtf8(k.german), k.id, {}}, f, {}, 2, line, column, captionIndex};
        return r;
    };
    for (int phase = 0; phase < 3; ++phase) {
        for (int k = 0; k < 6; ++k)
            m.rows.push_back(rowOf(phase * 6 + k, k, phase, k + 1, phase == 0 ? k : -2));
    }
    // Kinds 6 to 8 exist once. They follow the 18 phase rows, so 12 + k gives indexes 18 to 20 and
    // R51 to R53, the last being lastRegister.
    for (int k = 6; k < 9; ++k)
        m.rows.push_back(rowOf(12 + k, k, 1, k + 1, k));
    return m;
}

} // namespace

configQT8551::configQT8551(QWidget* parent)
    : HwPageBase(motorStarterMap(), parent)
{
    UserControl_Initialize();
    for (int phase = 0; phase < 3; ++phase) {
        auto* l = forms::makeControl<QLabel>(frame(2), forms::controlName(QStringLiteral("lblPhase"), phase),
                                             fieldLeft(phase), lineTop(0), 1485, 255);
        l->setText(QStringLiteral("Phase L%1").arg(phase + 1));
        l->show();
    }
}

bool configQT8551::confirmApply()
{
    // The results of the last Apply are cleared before the question, otherwise an old failure
    // would be reported again.
    m_resetReport.clear();
    m_resetFailed = false;
    m_resetUnknown = false;
    m_resetTried = false;
    const auto answer = forms::MsgBox::show(
        this,
        pick(QStringLiteral("Die Einstellungen werden übertragen. Soll die Klemme danach neu gestartet werden "
                            "(Software-Reset), damit sie die Einstellungen übernimmt?"),
             QStringLiteral("The settings are transferred. Shall the terminal then be restarted (software reset) so "
                            "that it takes the settings?")),
        boxTitle(), forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNoCancel);
    if (answer == forms::MsgBox::Result::Cancel)
        return false;
    // Yes and No both let the transfer go on; they differ just in whether a reset follows.
    m_resetWanted = answer == forms::MsgBox::Result::Yes;
    return true;
}

void configQT8551::writesAfterRegisters(int channel)
{
    // A Transfer the terminal stopped answering sends no reset.
    if (!m_resetWanted || writingStopped())
        return;
    // Set before the first write, so that a failure from here on is reported as failed or unknown
    // and not as "not sent".
    m_resetTried = true;
    // The user code word goes ahead of the reset command; if it cannot be written, the command is
    // not sent at all.
    if (!writeRegister(channel, family::kRegCodeWord, devcom::terminalUserCodeWord())) {
        m_resetFailed = true;
        return;
    }
    // The terminal wants a moment before it takes the command; the window stays responsive.
    pauseResponsive(kResetPauseMs);
    if (!writeRegister(channel, family::kRegCommand, family::kTerminalSoftwareReset)) {
        // A command whose answer was lost may have been carried out: not known, not failed.
        (comErrAnswerLost(lastWriteError()) ? m_resetUnknown : m_resetFailed) = true;
        return;
    }
    // The terminal clears the command register once it has taken the reset.
    int32_t r7 = -1;
    // The command itself was accepted by now, so a failed read leaves the outcome open instead of
    // counting as a failure.
    if (!readRegister(channel, family::kRegCommand, r7)) {
        m_resetUnknown = true;
        return;
    }
    // Only the low 16 bits belong to the register. If they still hold the command, a note gives
    // that detail in addition to the general failure text from afterApply(); another value gets
    // the general text alone.
    if ((r7 & 0xFFFF) != 0) {
        m_resetFailed = true;
        if ((r7 & 0xFFFF) == family::kTerminalSoftwareReset)
            noteWriteProblem(pick(QStringLiteral("Die Klemme hat den Software-Reset nicht ausgeführt (R7 = 0x8000)."),
                                  QStringLiteral("The terminal did not carry out the software reset (R7 = 0x8000).")));
    }
}

void configQT8551::afterApply()
{
    if (!m_resetWanted)
        return;
    if (!m_resetTried) {
        // The Transfer never came to the reset: its bracket was not taken, or the terminal stopped
        // answering before it.
        noteWriteProblem(pick(QStringLiteral("Der Software-Reset wurde nicht gesendet."),
                              QStringLiteral("The software reset was not sent.")));
        return;
    }
    // Tested before the unknown case, so if both flags are set the definite failure is reported.
    if (m_resetFailed) {
        noteWriteProblem(pick(QStringLiteral("Software-Reset fehlgeschlagen."), QStringLiteral("Software reset failed.")));
        return;
    }
    if (m_resetUnknown) {
        noteWriteProblem(pick(QStringLiteral("Ob die Klemme den Software-Reset ausgeführt hat, ist nicht bekannt."),
                              QStringLiteral("Whether the terminal carried out the software reset is not known.")));
        return;
    }
    // Reached when the reset was wanted, tried, and neither failed nor left open, so the restart
    // may be stated as done.
    tell(pick(QStringLiteral("Die Einstellungen wurden übertragen und die Klemme neu gestartet."),
              QStringLiteral("The settings were transferred and the terminal restarted.")),
         false);
}

} // namespace tvk::termhw
