// The stepper page's online drive through the coupler's process image: enable, speed and jog,
// stop, reset, target runs, homing, setting the position, and the status display.
#include <initializer_list>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/ModDataConvert.h"
#include "viewkit/RegisterEntry.h"
#include "views/termhw/pagebase/DataConvert.h"
#include "views/termhw/pagebase/MyProgBar.h"
#include "views/termhw/pagebase/PageWait.h"
#include "views/termhw/stepper/ClockTimer.h"
#include "views/termhw/stepper/DriveLink.h"
#include "views/termhw/stepper/configQT2791.h"

namespace tvk::termhw {

using namespace stepper;

namespace {

const QString kDisabledColour = QStringLiteral("background: #ffe0c0;");
const QString kEnabledColour = QStringLiteral("background: #c0ffc0;");
const QString kErrorColour = QStringLiteral("background: #ffc0c0; font-weight: bold;");

QString mmText(std::optional<double> mm, int32_t languageId)
{
    return numberLocale(languageId).toString(mm.value_or(0.0), 'f', 3);
}

} // namespace

Mechanics configQT2791::mechanics() const
{
    Mechanics m = m_calc.mechanics();
    m.ev = m_dblFactorSpeed;
    m.ea = m_dblFactorAccel;
    m.clock = m_dblClock;
    return m;
}

bool configQT2791::encoderFeedback() const
{
    auto* b = ctl<QCheckBox>(QStringLiteral("chkFeature"), 11);
    return b && b->isChecked();
}

void configQT2791::WriteProcessData(Send how, std::function<void(bool taken)> then)
{
    if (ctl<QCheckBox>(QStringLiteral("chkMixedDecay"))->isChecked())
        m_lExtCtrl &= ~kExtCtrlNoMixedDecay;
    else
        m_lExtCtrl |= kExtCtrlNoMixedDecay;
    const std::array<uint16_t, 3> w =
        packOutputs(m_lCtrl, m_lVelocity, m_lExtCtrl, m_pd[0].bit, m_pd[1].bit, m_pd[2].bit, m_bMotorola);
    const bool decimal = ctl<QCheckBox>(QStringLiteral("chkFormat"))->isChecked();
    auto show = [this](int i, const QString& text) { ctl<QLabel>(QStringLiteral("lblPzDValue"), i)->setText(text); };
    if (decimal) {
        show(3, QString::number(m_lCtrl & 0xFF));
        show(4, QString::number(m_lVelocity));
        show(5, QString::number(m_lExtCtrl));
    } else {
        show(3, QStringLiteral("0x") + ModDataConvert::fValToHex4(m_lCtrl).right(2));
        show(4, QStringLiteral("0x") + ModDataConvert::fValToHex4(m_lVelocity));
        show(5, QStringLiteral("0x") + ModDataConvert::fValToHex4(m_lExtCtrl));
    }
    const int32_t velocity = m_lVelocity;
    if (!m_bProcessDataInfo || !m_bOnline) {
        // No drive to answer: the speed shown is the one set here.
        outputsAnswered(how, velocity, ComErrNo);
        if (then)
            then(m_bOnline);
        return;
    }
    // Off the window's thread, in the station's queue; a stop ahead of everything queued for it.
    m_link->writeOutputs(
        w, how == Send::Stop || how == Send::Close,
        [this, how, velocity, then = std::move(then), command = how == Send::Stop ? m_stopFor : QString()](int32_t code) {
            if (code == DriveLink::kSuperseded) {
                // Newer outputs went out first and tell their own outcome; these were not taken.
                if (then)
                    then(false);
                return;
            }
            outputsAnswered(how, velocity, code, command);
            if (then)
                then(code == ComErrNo);
        },
        how == Send::Close);
}

void configQT2791::outputsAnswered(Send how, int32_t velocity, int32_t code, const QString& command)
{
    auto* speed = ctl<QLabel>(QStringLiteral("lblSpeed"), 1);
    if (code == ComErrNo) {
        m_bOutputsLost = false;
        // The speed the drive took; during a target run the label shows the run's V max.
        if (!m_bGoPosition)
            speed->setText(mmText(sliderSpeed(velocity, mechanics()), m_lLanguageId));
        return;
    }
    m_lError = code;
    // The drive was not heard to take the speed: it is not shown as the drive's.
    if (!m_bGoPosition)
        speed->clear();
    const QString outputs = pick("Ausgänge des Antriebs: %1.", "The drive's outputs: %1.").arg(stepFailure());
    switch (how) {
    case Send::Stop:
    case Send::Close:
        // The stop a command sends first is told under the command the user gave.
        report((command.isEmpty() ? QString() : command + QStringLiteral(": ")
                    + pick("das Anhalten davor: ", "the stop before it: "))
               + pick("STOP: %1; der Antrieb hat vielleicht nicht angehalten.", "STOP: %1; the drive may not have stopped.")
                     .arg(stepFailure()));
        break;
    case Send::Command:
        report(outputs);
        break;
    case Send::Refresh:
        if (!m_bOutputsLost)
            report(outputs);
        break;
    }
    m_bOutputsLost = true;
}

int configQT2791::driveTransfersPending() const
{
    return m_link->pending();
}

void configQT2791::ReadProcessData(std::function<void(bool registersRead)> then)
{
    if (!m_bOnline) {
        // Offline nothing is read and nothing is lost: the fields keep showing zeros.
        const bool read = takeReading(DriveReading{});
        if (then)
            then(read);
        return;
    }
    m_link->read([this, then = std::move(then)](const DriveReading& reading) {
        const bool read = takeReading(reading);
        if (then)
            then(read);
    });
}

bool configQT2791::takeReading(const DriveReading& reading)
{
    std::array<int32_t, 3> in = reading.inputs;
    const bool inputsRead = reading.inputsCode == ComErrNo;
    if (!inputsRead) {
        in.fill(0);
        m_lError = reading.inputsCode;
        if (!m_bInputsLost)
            report(pick("Die Prozessdaten der Klemme (Status) wurden nicht gelesen (%1); ihre Felder bleiben leer.",
                        "The terminal's process data (status) were not read (%1); their fields are left blank.")
                       .arg(comErrText(m_lError)));
    }
    m_bInputsLost = !inputsRead;
    m_lLastPosition = m_lPosition;
    const DriveInputs inputs = unpackInputs(in, m_pd[3].bit, m_pd[4].bit, m_pd[5].bit, m_bMotorola);
    m_lStatus = inputs.status;
    m_lExtStatus = inputs.extStatus;
    if (m_lExtStatus & kExtStatusPositionTaken)
        m_lExtCtrl &= ~kExtCtrlSetPositionClear;
    if ((m_lExtStatus & kExtStatusTargetReached) && (m_lCtrl & kCtrlStart)) {
        m_lCtrl &= 0xFB;
        const bool wasRun = m_bGoPosition;
        m_bGoPosition = false;
        if (m_bMotorEnabled)
            enableMovement(true);
        ctl<QLabel>(QStringLiteral("lblSpeed"), 1)->setText(mmText(0.0, m_lLanguageId));
        if (wasRun) {
            const bool relative = ctl<QCheckBox>(QStringLiteral("chkIncremental"))->isChecked();
            const int next = relative ? m_bytGoTarget : 1 - m_bytGoTarget;
            ctl(QStringLiteral("cmdGoPosition"), next)->setFocus();
        }
    }
    // R0..R9 not read: the positions keep what was last read and their fields are left blank.
    const std::array<int32_t, 10>& r = reading.registers;
    const bool regsRead = reading.registersCode == ComErrNo;
    if (regsRead) {
        ctl<QLabel>(QStringLiteral("lblTemperature"))->setText(QString::number(r[6]) + QString::fromUtf8(" °C"));
        m_lPosition = joinSigned(r[0], r[1]);
        m_lPosition2 = joinSigned(r[2], r[3]);
    } else {
        ctl<QLabel>(QStringLiteral("lblTemperature"))->clear();
        m_lError = reading.registersCode;
        if (!m_bDriveRegsLost)
            report(pick("Die Register R0..R9 der Klemme (Position, Temperatur) wurden nicht gelesen (%1); ihre Felder "
                        "bleiben leer.",
                        "The terminal's registers R0..R9 (position, temperature) were not read (%1); their fields are "
                        "left blank.")
                       .arg(comErrText(m_lError)));
    }
    m_bDriveRegsLost = !regsRead;
    m_bDriveReady = (m_lStatus & kStatusReady) != 0;
    const bool decimal = ctl<QCheckBox>(QStringLiteral("chkFormat"))->isChecked();
    auto show = [this](int i, bool read, const QString& text) {
        ctl<QLabel>(QStringLiteral("lblPzDValue"), i)->setText(read ? text : QString());
    };
    if (decimal) {
        show(0, inputsRead, QString::number(m_lStatus & 0xFF));
        show(1, regsRead, QString::number(fHexToVal(ModDataConvert::fValToHex4(m_lPosition)).toDouble(), 'f', 0));
        show(2, inputsRead, QString::number(m_lExtStatus));
    } else {
        show(0, inputsRead, QStringLiteral("0x") + ModDataConvert::fValToHex4(m_lStatus).right(2));
        show(1, regsRead, QStringLiteral("0x") + ModDataConvert::fValToHex4(m_lPosition));
        show(2, inputsRead, QStringLiteral("0x") + ModDataConvert::fValToHex4(m_lExtStatus));
    }
    return regsRead;
}

void configQT2791::ShowDriveStatus()
{
    auto lamp = [this](int i, const char* colour) {
        ctl<QLabel>(QStringLiteral("StatusLed"), i)
            ->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(QLatin1String(colour)));
    };
    for (int i = 0; i < 5; ++i)
        lamp(i, "#c0c0c0");
    auto* reset = ctl<QPushButton>(QStringLiteral("cmdReset"));
    reset->setStyleSheet(kEnabledColour);
    // The status not read: the lamps stay grey and the load angle blank, nothing is taken from it.
    if (m_bInputsLost) {
        m_stall->setValue(0);
        ctl<QLabel>(QStringLiteral("lblStallValue"))->clear();
        showPositions();
        return;
    }
    const int angle = (m_lStatus & kStatusLoadAngle) / 2;
    m_stall->setValue(angle);
    ctl<QLabel>(QStringLiteral("lblStallValue"))->setText(QString::number(angle));
    if (m_lStatus & kStatusError) {
        reset->setStyleSheet(kErrorColour);
        lamp(0, "#ff0000");
        m_lCtrl &= ~kCtrlEnable;
        // Disabled once: a switch that already waits for the standstill is not asked for again.
        if (m_bMotorEnabled && !(waitingForStandstill() && m_afterStopSwitchesMotor)) {
            reset->setFocus();
            cmdEnable_Click();
        }
    }
    if (m_lStatus & kStatusWarning)
        lamp(1, "#ffff00");
    if (m_lStatus & kStatusReady)
        lamp(2, "#00c000");
    if (m_lExtStatus & kExtStatusInput1)
        lamp(3, "#00c000");
    if (m_lExtStatus & kExtStatusInput2)
        lamp(4, "#00c000");
    showPositions();
}

void configQT2791::showPositions()
{
    const Mechanics m = mechanics();
    auto* position = ctl<QLabel>(QStringLiteral("lblPosition"), 1);
    auto* target = ctl<QLabel>(QStringLiteral("lblSollPosition"), 1);
    if (m_bDriveRegsLost) {
        position->clear();
        target->clear();
        return;
    }
    position->setText(mmText(countsToMm(m_lPosition, m, encoderFeedback()), m_lLanguageId));
    target->setText(mmText(countsToMm(m_lPosition2, m, encoderFeedback()), m_lLanguageId));
}

void configQT2791::ShowErrorInfo()
{
    forms::MsgBox::show(this, errorInfoText(m_lExtStatus, m_bEnglish), pick("Fehlerinformation", "Error information"),
                        forms::MsgBox::Icon::Information);
}

void configQT2791::setSlider(int32_t value)
{
    m_slider->setValue(value);
}

void configQT2791::sldSpeed_Change()
{
    if (m_bLoading)
        return;
    int32_t value = m_slider->value();
    if (!m_bDriveReady && value != 0) {
        setSlider(0);
        return;
    }
    const int32_t limited = limitSlider(value, m_alUserReg[39]);
    if (limited != value) {
        setSlider(limited);
        return;
    }
    // The user moving the slider of an enabled motor drives it (also one the page found running).
    if (!m_bRefreshing && m_bMotorEnabled && value != m_lVelocity)
        m_bDriveTouched = true;
    m_lVelocity = value;
    // The speed label shows what the drive took (an untouched drive is sent nothing: the speed set here).
    if (m_bDriveTouched)
        WriteProcessData(m_bRefreshing ? Send::Refresh : Send::Command);
    else
        outputsAnswered(Send::Refresh, m_lVelocity, ComErrNo);
}

void configQT2791::enableMovement(bool on)
{
    for (const auto& [name, index] : std::initializer_list<std::pair<const char*, int>>{
             {"cmdLeft", 0}, {"cmdLeft", 1}, {"cmdRight", 0}, {"cmdRight", 1}, {"cmdStop", -1}, {"cmdSetPos", -1},
             {"cmdHoming", -1}, {"cmdGoPosition", 0}, {"cmdGoPosition", 1}, {"chkIncremental", -1}, {"txtPosition", 0},
             {"txtTargetPosition", 0}, {"txtTargetPosition", 1}, {"txtControlData", 0}, {"txtControlData", 1},
             {"txtControlData", 2}})
        if (QWidget* w = ctl(QLatin1String(name), index))
            w->setEnabled(on);
    m_slider->setEnabled(on);
}

void configQT2791::cmdEnable_Click()
{
    const bool enable = !m_bMotorEnabled;
    const QString command = enable ? pick("Motor aktivieren", "Enable motor") : pick("Motor deaktivieren", "Disable motor");
    if (!outputsKnown(command))
        return;
    stopThen([this, enable] { setMotorEnabled(enable); }, true, command);
}

bool configQT2791::outputsKnown(const QString& command)
{
    if (!m_bOnline || !m_bProcessDataInfo || m_bOutputsRead)
        return true;
    // The command writes the drive's output words whole (its control bits and speed): over outputs
    // that were not read it could switch off or stop a drive the page does not show as it is.
    const QString text = pick("%1: Die Ausgänge des Antriebs (Tabelle %2) wurden nicht gelesen; es wurde nichts "
                              "geschrieben. Sie werden neu gelesen.",
                              "%1: The drive's outputs (table %2) were not read; nothing was written. They are read "
                              "again.")
                             .arg(command)
                             .arg(m_pd[0].table);
    report(text);
    forms::MsgBox::show(this, text, pick("Achtung !", "Attention !"), forms::MsgBox::Icon::Exclamation);
    takeFoundDrive();
    return false;
}

void configQT2791::setMotorEnabled(bool on)
{
    m_bDriveTouched = true;
    showMotorEnabled(on);
    WriteProcessData(Send::Command);
}

void configQT2791::showMotorEnabled(bool on)
{
    auto* b = ctl<QPushButton>(QStringLiteral("cmdEnable"));
    m_bMotorEnabled = on;
    if (m_bMotorEnabled) {
        m_lCtrl |= kCtrlEnable;
        b->setStyleSheet(kEnabledColour);
        b->setText(pick("Motor deaktivieren", "Disable motor"));
    } else {
        m_lCtrl &= ~kCtrlEnable;
        b->setStyleSheet(kDisabledColour);
        b->setText(pick("Motor aktivieren", "Enable motor"));
        if (m_bJogging)
            jogRelease();
    }
    enableMovement(m_bMotorEnabled);
}

void configQT2791::takeFoundDrive()
{
    if (!m_bOnline || !m_bProcessDataInfo)
        return;
    // The drive as the page finds it: one left enabled or running (by the program before, or by
    // another) is shown so, with the speed it holds and STOP at hand. Nothing is written: the page
    // still leaves the drive as it is until the user acts.
    m_link->readOutputs([this](int32_t code, const std::array<int32_t, 3>& words) {
        if (m_bClosing || m_bTerminated)
            return;
        m_bOutputsRead = m_bOutputsRead || code == ComErrNo;
        if (m_bDriveTouched)
            return;
        if (code != ComErrNo) {
            m_lError = code;
            report(pick("Die Ausgänge des Antriebs (Tabelle %1) wurden nicht gelesen (%2): ob er eingeschaltet ist "
                        "und läuft, zeigt die Seite nicht.",
                        "The drive's outputs (table %1) were not read (%2): the page does not show whether it is "
                        "enabled and runs.")
                       .arg(m_pd[0].table)
                       .arg(comErrText(code)));
            return;
        }
        const DriveOutputs found = unpackOutputs(words, m_pd[0].bit, m_pd[1].bit, m_pd[2].bit, m_bMotorola);
        if (!(found.ctrl & kCtrlEnable))
            return;
        m_lCtrl = kCtrlEnable;
        m_lVelocity = found.velocity;
        m_lExtCtrl = found.extCtrl & ~kExtCtrlSetPosition;
        showMotorEnabled(true);
        {
            const QSignalBlocker block(m_slider);
            setSlider(m_lVelocity);
        }
        outputsAnswered(Send::Refresh, m_lVelocity, ComErrNo);
    });
}

void configQT2791::cmdStop_Click()
{
    stopThen(nullptr);
}

void configQT2791::stopThen(std::function<void()> next, bool switchesMotor, const QString& command)
{
    if (m_bClosing || m_bTerminated)
        return;
    m_bDriveTouched = true;
    m_jogTimer->stop();
    m_bJogging = false;
    {
        const QSignalBlocker block(m_slider);
        setSlider(0);
    }
    m_lVelocity = 0;
    m_bGoPosition = false;
    ++m_stopCount;
    m_lCtrl &= ~kCtrlStart;
    // A setting of the position the stop overtakes goes no further: its bit does not go with the stop.
    m_lExtCtrl &= ~kExtCtrlSetPosition;
    // Not shown as stopped until the drive took the stop; the stop goes out ahead of every transfer
    // queued for the station.
    ctl<QLabel>(QStringLiteral("lblSpeed"), 1)->clear();
    m_stopFor = command;
    WriteProcessData(Send::Stop);
    m_stopFor.clear();
    // A stop while another one waits takes its place; a switch of the motor still follows it.
    if (waitingForStandstill() && m_afterStopSwitchesMotor && !switchesMotor) {
        next = std::move(m_afterStop);
        switchesMotor = true;
    }
    m_afterStop = std::move(next);
    m_afterStopSwitchesMotor = switchesMotor;
    if (!m_bOnline || !m_bProcessDataInfo) {
        finishStop(true);
        return;
    }
    // The motor is watched on timer steps: the first reading at once, then one every kStopPauseMs.
    setStopping(true);
    watchStandstill(kStopPauseMs, true, [this](bool still) { finishStop(still); });
}

QString configQT2791::notStillText() const
{
    if (!m_watchLastRead)
        return pick("Der Stillstand des Motors wurde nicht gelesen (%1); der Antrieb hat vielleicht nicht angehalten.",
                    "The motor's standstill was not read (%1); the drive may not have stopped.")
            .arg(comErrText(m_watchLastError));
    return pick("Der Motor kommt nicht zum Stillstand.", "The motor does not come to a standstill.");
}

void configQT2791::finishStop(bool still)
{
    setStopping(false);
    if (!still) {
        const QString text = notStillText();
        report(text);
        forms::MsgBox::show(this, text, pick("Achtung !", "Attention !"), forms::MsgBox::Icon::Exclamation);
    }
    const std::function<void()> next = std::move(m_afterStop);
    m_afterStop = nullptr;
    m_afterStopSwitchesMotor = false;
    if (next && !m_bClosing && !m_bTerminated)
        next();
}

void configQT2791::setStopping(bool on)
{
    if (on) {
        for (const auto& [name, index] : std::initializer_list<std::pair<const char*, int>>{
                 {"cmdEnable", -1}, {"cmdLeft", 0}, {"cmdLeft", 1}, {"cmdRight", 0}, {"cmdRight", 1}, {"cmdSetPos", -1},
                 {"cmdHoming", -1}, {"cmdGoPosition", 0}, {"cmdGoPosition", 1}, {"chkIncremental", -1}})
            if (QWidget* w = ctl(QLatin1String(name), index))
                w->setEnabled(false);
        m_slider->setEnabled(false);
        return;
    }
    ctl(QStringLiteral("cmdEnable"))->setEnabled(true);
    enableMovement(m_bMotorEnabled);
}

void configQT2791::cmdReset_Click()
{
    if (!outputsKnown(captionWithoutAccessKey(this, QStringLiteral("cmdReset"))))
        return;
    m_bDriveTouched = true;
    m_lCtrl |= kCtrlReset;
    WriteProcessData(Send::Command);
    pauseResponsive(100);
    m_lCtrl &= ~kCtrlReset;
    WriteProcessData(Send::Command);
}

void configQT2791::cmdGoPosition_Click(int index)
{
    if (!m_bDriveReady)
        return;
    // A target that cannot be run to is named with its text and the range the field takes; the
    // drive is not touched.
    const Mechanics m = mechanics();
    const bool encoder = encoderFeedback();
    const QString field = ctl<QLabel>(QStringLiteral("lblPosition"), 10 + index)->text();
    const QString text = ctl<QLineEdit>(QStringLiteral("txtTargetPosition"), index)->text();
    int32_t target = 0;
    QString why = positionEntryReason(field, text, m, encoder, std::nullopt, m_lLanguageId, target);
    if (why.isEmpty() && ctl<QCheckBox>(QStringLiteral("chkIncremental"))->isChecked()) {
        // A relative run goes from the actual position as shown.
        const QString shown = ctl<QLabel>(QStringLiteral("lblPosition"), 1)->text();
        const std::optional<double> actual = readNumber(shown, m_lLanguageId);
        const std::optional<int32_t> offset = actual ? mmToCounts(*actual, m, encoder) : std::nullopt;
        why = offset ? positionEntryReason(field, text, m, encoder, offset, m_lLanguageId, target, shown)
                     : captionedText(field, pick("relative Positionierung ohne bekannte Ist-Position",
                                                 "relative positioning without a known actual position"));
    }
    auto* entry = ctl<QLineEdit>(QStringLiteral("txtTargetPosition"), index);
    if (!why.isEmpty()) {
        // Told once while it stands (leaving the field may have told it); the focus goes to the field.
        tellDriveEntry(entry, why, refusalText(why, m_lLanguageId));
        focusField(entry);
        return;
    }
    m_driveEntryTold.erase(entry->objectName());
    stopThen(
        [this, index, run = target] {
            if (!m_bDriveReady)
                return;
            startRun(index, run);
        },
        false, pick("Zielfahrt", "Target run"));
}

void configQT2791::commandNotTaken(const QString& german, const QString& english, int32_t code)
{
    m_lError = code;
    report(pick("%1: %2.", "%1: %2.").arg(m_bEnglish ? english : german, stepFailure()));
}

void configQT2791::startRun(int index, int32_t target)
{
    m_bGoPosition = true;
    for (const auto& [name, i] : std::initializer_list<std::pair<const char*, int>>{
             {"cmdGoPosition", 0}, {"cmdGoPosition", 1}, {"cmdHoming", -1}, {"cmdSetPos", -1}, {"cmdLeft", 0},
             {"cmdLeft", 1}, {"cmdRight", 0}, {"cmdRight", 1}, {"chkIncremental", -1}})
        ctl(QLatin1String(name), i)->setEnabled(false);
    ctl(QStringLiteral("cmdStop"))->setFocus();
    m_bytGoTarget = index;
    std::array<int32_t, 2> words{};
    splitSigned(target, words[0], words[1]);
    // The run starts only once the terminal took its target: a target not taken would run to another.
    const uint64_t stops = m_stopCount;
    m_link->writeRegisters(kRegSetpointLow, {words[0], words[1]}, [this, stops](int32_t code) {
        if (stops != m_stopCount || !m_bGoPosition || m_bClosing || m_bTerminated)
            return;   // stopped meanwhile
        if (code != ComErrNo) {
            m_bGoPosition = false;
            enableMovement(m_bMotorEnabled);
            commandNotTaken(QStringLiteral("Zielfahrt: Ziel R2/R3: %1. Die Fahrt wurde nicht gestartet"),
                            QStringLiteral("Target run: target R2/R3: %1. The run was not started"), code);
            return;
        }
        ctl<QLabel>(QStringLiteral("lblSpeed"), 1)->setText(ctl<QLineEdit>(QStringLiteral("txtControlData"), 1)->text());
        m_lCtrl |= kCtrlStart;
        WriteProcessData(Send::Command);
    });
}

void configQT2791::cmdHoming_Click()
{
    stopThen([this] {
        // Homing starts only once the terminal took its command.
        const uint64_t stops = m_stopCount;
        m_link->writeRegisters(family::kRegCommand, {kCmdHoming}, [this, stops](int32_t code) {
            if (stops != m_stopCount || m_bClosing || m_bTerminated)
                return;
            if (code != ComErrNo) {
                commandNotTaken(QStringLiteral("Referenzierung: Befehl R7: %1. Sie wurde nicht gestartet"),
                                QStringLiteral("Homing: command R7: %1. It was not started"), code);
                return;
            }
            m_lCtrl |= kCtrlStart;
            WriteProcessData(Send::Command);
        });
    }, false, pick("Referenzierung", "Homing"));
}

void configQT2791::cmdSetPos_Click()
{
    auto* e = ctl<QLineEdit>(QStringLiteral("txtPosition"), 0);
    std::optional<int32_t> counts;
    int32_t typed = 0;
    const QString why = positionEntryReason(ctl<QLabel>(QStringLiteral("lblPosition"), 12)->text(), e->text(), mechanics(),
                                            encoderFeedback(), std::nullopt, m_lLanguageId, typed);
    if (!why.isEmpty()) {
        // Not a number, beyond the register pair, or no mechanics to convert it: the position is
        // left as it is, and the field, the text and the range are named, once while the entry
        // stands; the focus goes to the field.
        tellDriveEntry(e, why, refusalText(why, m_lLanguageId));
        focusField(e);
        return;
    }
    m_driveEntryTold.erase(e->objectName());
    counts = typed;
    m_bDriveTouched = true;
    if (*counts == INT32_MIN)
        *counts = INT32_MIN + 1;
    if (const std::optional<double> back = countsToMm(*counts, mechanics(), encoderFeedback()))
        e->setText(numberLocale(m_lLanguageId).toString(*back, 'f', QLocale::FloatingPointShortest));
    std::array<int32_t, 2> words{};
    splitSigned(*counts, words[0], words[1]);
    // Each step only once the one before was taken: the position is set from R2/R3 as written, and
    // R2/R3 are cleared once it was set, or once a stop overtook the setting after its target may
    // have reached them.
    const uint64_t stops = m_stopCount;
    const auto clearTarget = [this] {
        m_link->writeRegisters(kRegSetpointLow, {0, 0}, [this](int32_t cleared) {
            if (cleared != ComErrNo)
                commandNotTaken(QStringLiteral("Position setzen: R2/R3 = 0"), QStringLiteral("Set position: R2/R3 = 0"),
                                cleared);
        });
    };
    m_link->writeRegisters(kRegSetpointLow, {words[0], words[1]}, [this, stops, clearTarget](int32_t code) {
        if (m_bClosing || m_bTerminated)
            return;
        if (stops != m_stopCount) {
            if (requestFate(code) != RequestFate::NotSent)
                clearTarget();
            return;
        }
        if (code != ComErrNo) {
            commandNotTaken(QStringLiteral("Position setzen: R2/R3: %1. Die Position wurde nicht gesetzt"),
                            QStringLiteral("Set position: R2/R3: %1. The position was not set"), code);
            return;
        }
        m_lExtCtrl |= kExtCtrlSetPosition;
        WriteProcessData(Send::Command, [this, stops, clearTarget](bool taken) {
            if (!taken) {
                // Not sent again with a later refresh, over R2/R3 that may be cleared by then; a stop
                // that overtook it leaves no target behind either.
                m_lExtCtrl &= ~kExtCtrlSetPosition;
                if (stops != m_stopCount && !m_bClosing && !m_bTerminated)
                    clearTarget();
                return;
            }
            clearTarget();
        });
    });
}

void configQT2791::jogPress(bool right, int index)
{
    auto* button = ctl<QAbstractButton>(right ? QStringLiteral("cmdRight") : QStringLiteral("cmdLeft"), index);
    if (!button || !button->isEnabled())
        return;
    m_bDriveTouched = true;
    m_bJogging = true;
    m_bJogRenewed = true;
    m_jogButton = button;
    if (index == 1 && !m_jogTimer->isActive())
        m_jogTimer->start();
    setSlider(jogValue(right, index));
}

void configQT2791::jogRelease()
{
    m_jogTimer->stop();
    m_bJogging = false;
    m_jogButton = nullptr;
    if (m_slider->value() == 0 && m_lVelocity == 0)
        return;
    // A stop: ahead of every transfer queued, and not shown as stopped until the drive took it.
    {
        const QSignalBlocker block(m_slider);
        setSlider(0);
    }
    m_lVelocity = 0;
    if (!m_bDriveTouched) {
        outputsAnswered(Send::Refresh, 0, ComErrNo);
        return;
    }
    ctl<QLabel>(QStringLiteral("lblSpeed"), 1)->clear();
    WriteProcessData(Send::Stop);
}

void configQT2791::TimerManu_Timer()
{
    if (!m_bJogging) {
        m_jogTimer->stop();
        return;
    }
    setSlider(jogDoubled(m_slider->value()));
}

void configQT2791::Timer_Timer()
{
    m_driveTimer->stop();
    // A jog whose release never came: neither the button is still down nor did a key renew it.
    if (m_bJogging && !(m_jogButton && m_jogButton->isDown()) && !m_bJogRenewed)
        jogRelease();
    m_bJogRenewed = false;
    // One reading at a time: the tick after it comes once it is back.
    if (m_bTickPending)
        return;
    // The tick runs from the window's loop, which has taken the user's input before it: no input
    // is let in here, where a close would come between the slider read and the speed sent.
    if (!m_bGoPosition) {
        m_bRefreshing = true;
        sldSpeed_Change();
        m_bRefreshing = false;
    }
    m_bTickPending = true;
    ReadProcessData([this](bool) {
        m_bTickPending = false;
        if (m_bTerminated)
            return;
        ShowDriveStatus();
        if (m_tab->currentIndex() == 4 && !m_bClosing)
            m_driveTimer->start();
    });
}

void configQT2791::SSTab_Click(int tab)
{
    m_driveTimer->stop();
    if (m_bJogging)
        jogRelease();
    if (m_bClosing || m_bTerminated)
        return;
    switch (tab) {
    case 0:
        ctl(QStringLiteral("cmbOpMode"))->setFocus();
        break;
    case 1:
        ctl(QStringLiteral("chkFeature2"), 0)->setFocus();
        break;
    case 2:
        ctl<QComboBox>(QStringLiteral("cmbCurrent"))->setCurrentIndex(0);
        cmbCurrent_Click();
        redrawChart();
        break;
    case 3:
        if (m_bAppLoaded) {
            const std::pair<int, int> boxes[] = {{1, 0}, {4, 3}, {5, 4}, {6, 1}, {8, 2}};
            for (const auto& [box, text] : boxes) {
                // A box holding what the user typed and the calculator did not take keeps it.
                if (ctl<QLineEdit>(QStringLiteral("txtCalcValue"), box)->text() == m_calcTexts[static_cast<size_t>(box)])
                    setCalcText(box, m_appTexts[static_cast<size_t>(text)]);
            }
        }
        txtCalcValue_LostFocus(0);
        // The second pass settles what the first computed; what the first told it does not tell again.
        m_bCalcQuiet = true;
        txtCalcValue_LostFocus(0);
        m_bCalcQuiet = false;
        break;
    case 4:
        ctl<QCheckBox>(QStringLiteral("chkIncremental"))->setChecked(false);
        m_driveTimer->start();
        for (int i = 0; i < 3; ++i) {
            // A field the user did not type in is no entry: only what was typed and not yet taken
            // (or still stands refused) is taken here; nothing is written from a field as shown.
            auto* e = ctl<QLineEdit>(QStringLiteral("txtControlData"), i);
            if (e->isModified() || m_refused.has(e->objectName()))
                txtControlData_LostFocus(i);
        }
        ctl(QStringLiteral("cmdEnable"))->setFocus();
        break;
    default:
        break;
    }
}

} // namespace tvk::termhw
