// The stepper page's core: opening, operating modes, the manufacturer commands, the coupler's
// online-monitor lease and closing.
#include "views/termhw/stepper/configQT2791.h"

#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/TypedEntries.h"
#include "views/termhw/pagebase/RegisterCall.h"
#include "views/termhw/pagebase/StateLine.h"
#include "views/termhw/stepper/ClockTimer.h"
#include "views/termhw/stepper/DriveLink.h"
#include "interfaces/Language.h"
#include "viewkit/TimedWait.h"

namespace tvk::termhw {

using namespace stepper;

namespace {

// The state line's colour for a problem or a refusal.
const QString kProblemColour = QStringLiteral("color: #b00000;");

} // namespace

configQT2791::configQT2791(QWidget* parent)
    : ViewBase(parent)
    , m_convert(std::make_unique<clsConvertXml>())
    , m_link(std::make_unique<DriveLink>(this))
{
    LanguageHelper helper;
    int32_t sub = 0;
    helper.GetThreadLanguage(m_lLanguageId, sub);
    m_bEnglish = lang::isEnglish(m_lLanguageId);
    // The station's one lease, held with every live view of the station; on the views' wait clock,
    // which is the polling engines' clock unless a test runs it by hand.
    m_lease = new native::DYN_CLeaseHold(
        [] {
            WaitClock& clock = WaitClock::instance();
            return clock.manual() ? static_cast<uint32_t>(clock.now()) : native::DYN_CLeaseHold::steadyMs();
        },
        this);
    m_leaseTimer = new ClockTimer(this, native::DYN_CLeaseHold::kLookMs, [this] { OnlineMonitorTimer_Timer(); });
    m_driveTimer = new ClockTimer(this, kDriveTickMs, [this] { Timer_Timer(); });
    m_jogTimer = new ClockTimer(this, kJogDoubleMs, [this] { TimerManu_Timer(); });
    m_standstillTimer = new ClockTimer(this, kStopPauseMs, [this] { standstillStep(); });
    m_bLoading = true;
    buildForm();
    m_bLoading = false;
}

configQT2791::~configQT2791()
{
    Terminate();
    // What the station's queue still brings back reaches no one; what it still sends goes out.
    m_link->close();
}

void configQT2791::report(const QString& text)
{
    m_reports << text;
    auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
    // Each report is the outcome of an operation of its own: told anew, also where the line already
    // says the same of an earlier one.
    showStateLine(state, QString());
    state->setStyleSheet(kProblemColour);
    showStateLine(state, text);
}

void configQT2791::showRefusals()
{
    const QString line = m_refused.line(m_lLanguageId);
    auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
    if (!line.isEmpty() && (line != m_refusalLine || state->text() != line)) {
        // Each refusal goes to the report box once while it stands, not again with every new one.
        m_reports << line;
        state->setStyleSheet(kProblemColour);
        showStateLine(state, line, m_refused.reasons());
    }
    else if (line.isEmpty() && !m_refusalLine.isEmpty() && state->text() == m_refusalLine)
        showStateLine(state, QString());
    m_refusalLine = line;
}

bool configQT2791::tellDriveEntry(QWidget* field, const QString& why, const QString& text)
{
    QString& told = m_driveEntryTold[field->objectName()];
    if (told == why)
        return false;
    told = why;
    report(text);
    return true;
}

void configQT2791::focusField(QWidget* field)
{
    if (!field)
        return;
    // The tabs that hold it come to the front first (outermost last, as a tab shown shows its own).
    for (QWidget* w = field; w && w != this; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr); tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    }
    field->setFocus(Qt::OtherFocusReason);
}

void configQT2791::retakeRefusedEntries()
{
    // The calculator's boxes are checked whole (checkCalcEntries); a coil current entry keeps its
    // text in its bank, where nothing but its own field changes it.
    for (const QString& name : m_refused.fields()) {
        const QString base = forms::controlBase(name);
        const int index = forms::controlIndex(name);
        if (index < 0)
            continue;
        if (base == QLatin1String("lblRegValue"))
            lblRegValue_LostFocus(index);
        else if (base == QLatin1String("txtTargetPos"))
            txtTargetPos_LostFocus(index);
        else if (base == QLatin1String("txtTargetVelo"))
            txtTargetRate_LostFocus(true, index);
        else if (base == QLatin1String("txtTargetAccel"))
            txtTargetRate_LostFocus(false, index);
        else if (base == QLatin1String("txtControlData"))
            txtControlData_LostFocus(index);
    }
}

bool configQT2791::call(bool write, int position, int tableOrChannel, int first, int count, int32_t* cells)
{
    m_bNotAsked = false;
    if (!m_bOnline)
        return false;
    if (m_run != Run::None && m_bRunStopped && !m_bAskAnyway) {
        // The station does not answer: the run asks nothing more.
        m_bNotAsked = true;
        m_lError = ComErrNotSent;
        return false;
    }
    // The request runs off the window's thread: a station that stalls holds no painting and no
    // timer while the page reads or writes its registers.
    QString why;
    const DevComPtr device = devCom();
    m_lError = wait::offWindowThreadResult(
        [&] { return registerCall(device, write, position, tableOrChannel, first, count, cells, why); });
    if (m_run != Run::None && (comErrAnswerLost(m_lError) || comErrNotSent(m_lError)))
        m_bRunStopped = true;
    return m_lError == ComErrNo;
}

bool configQT2791::writeReg(int reg, int32_t value)
{
    return call(true, m_lPos, m_lChannel, reg, 1, &value);
}

bool configQT2791::readReg(int reg, int32_t& value)
{
    return call(false, m_lPos, m_lChannel, reg, 1, &value);
}

QVariant configQT2791::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    // Params: UserData (the channel, or the manufacturer-mode value) and DisplayMode.
    const Params params = readParams(UserData);
    bool ok = false;
    const int32_t userData = params.UserData.trimmed().toInt(&ok);
    m_lDisplayMode = params.DisplayMode;
    if (ok && static_cast<uint32_t>(userData) == devcom::manufacturerModeValue()) {
        m_bManufacturer = true;
        for (const QString& n : {QStringLiteral("chkMixedDecay"), QStringLiteral("lblTemperature"),
                                 QStringLiteral("cmdSWReset"), QStringLiteral("cmdFactorySettings")})
            ctl(n)->show();
    }
    m_lChannel = 0;
    m_bOnline = objDevCom != nullptr;
    // The opening reads until its first answer lost and stops there: a station that stalls holds
    // it one time-out, not one per request.
    const RunScope reading(*this, Run::Reading);

    // The header names the terminal before anything is read, so that a loss told from the first
    // read on names it too.
    {
        int32_t pos = -1;
        m_convert->GetDevicePos(objDeviceNode, pos);
        if (pos != -1) {
            QString name;
            m_convert->GetDeviceDesc(objDeviceNode, m_lLanguageId, name);
            ctl<QLabel>(QStringLiteral("lblValuePos"))->setText(QString::number(pos));
            ctl<QLabel>(QStringLiteral("lblValueType"))->setText(name);
        }
    }

    // The coupler's feature word tells whether it keeps the online monitoring; not read, the
    // monitoring is not taken and the loss is told.
    int32_t cell = 0;
    if (call(false, 0, 0, family::kCouplerRegFeature, 1, &cell)) {
        if (cell == devcom::stepperPageCodeWord() && m_lDisplayMode == 1)
            takeLease();
    } else if (m_bOnline) {
        report(pick("Das Merkmalswort des Kopplers (Tabelle 0 R%1) wurde nicht gelesen (%2)%3.",
                    "The coupler's feature word (table 0 R%1) was not read (%2)%3.")
                   .arg(family::kCouplerRegFeature)
                   .arg(comErrText(m_lError))
                   .arg(m_lDisplayMode == 1 ? pick("; die Online-Überwachung der Station wird nicht übernommen",
                                                   "; the station's online monitoring is not taken")
                                            : QString()));
    }

    m_convert->GetDevicePos(objDeviceNode, m_lPos);
    if (m_lPos == -1)
        return {};
    m_convert->GetDeviceDesc(objDeviceNode, m_lLanguageId, m_szDeviceName);
    m_bQT2791 = stepper::isQT2791(m_szDeviceName);
    m_dblMaxCoilCurrent = stepper::maxCoilCurrent(m_szDeviceName);
    m_calc.maxCoilCurrent = m_dblMaxCoilCurrent;
    ctl<QLabel>(QStringLiteral("lblValuePos"))->setText(QString::number(m_lPos));
    ctl<QLabel>(QStringLiteral("lblValueChannel"))->setText(QString::number(m_lChannel + 1));
    ctl<QLabel>(QStringLiteral("lblValueType"))->setText(m_szDeviceName);
    m_bMotorola = m_convert->GetEndianFormat(objDeviceNode);

    // Firmware: R9 of channel 0; the cell keeps 0 when the read fails, and the version is left blank.
    cell = 0;
    int32_t r9 = 0;
    if (call(false, m_lPos, 0, family::kRegFirmware, 1, &r9)) {
        cell = r9;
        ctl<QLabel>(QStringLiteral("lblFirmwareValue"))
            ->setText(QStringLiteral("Version ") + QChar((cell >> 8) & 0xFF) + QLatin1Char(' ') + QChar(cell & 0xFF));
    } else if (m_bOnline) {
        ctl<QLabel>(QStringLiteral("lblFirmwareValue"))->clear();
        // Not asked after a lost answer: the read-all says where reading stopped.
        if (!m_bNotAsked)
            report(pick("Die Firmware (R9) wurde nicht gelesen (%1).", "The firmware (R9) was not read (%1).").arg(comErrText(m_lError)));
    }
    applyFirmwareGate(cell);

    // Process-data variables.
    int32_t missing = 0;
    for (size_t i = 0; i < m_pd.size(); ++i) {
        PdPlace& p = m_pd[i];
        missing |= m_convert->GetChannelVariableInfo(objDeviceNode, 0, QLatin1String(pdNames()[i]), p.word, p.bit, p.table);
    }
    m_bProcessDataInfo = missing == 0;
    // The drive's transfers go to the station's queue, off the window's thread.
    if (m_bOnline)
        m_link->attach(devCom(), m_pd[0].table, m_pd[0].word, m_bProcessDataInfo ? m_pd[3].table : -1, m_pd[3].word, m_lPos);
    if (!m_bProcessDataInfo)
        forms::MsgBox::show(this, pick("Keine Prozessdateninformation verfügbar !", "No mapping info available !"),
                            pick("Information zur Inbetriebnahme", "Information for commissioning"),
                            forms::MsgBox::Icon::Exclamation);
    InitPage();
    // The button column as wide as its shown buttons' captions in the page's language.
    m_buttonColumn->fitToTexts(kButtonTwips);
    ResizeScrolledWindow();
    DataToView(true);
    fitControlsToText();
    // A German page opens on the commissioning tab: it shows the drive as read and goes on reading
    // it, as when that tab is chosen (the timer writes nothing until the user acts on the drive). A
    // reading still in the station's queue is shown when it comes back.
    m_bOpened = true;
    if (m_tab->currentIndex() == 4 && !m_bTerminated && !m_bClosing) {
        if (driveTransfersPending() == 0)
            ShowDriveStatus();
        m_driveTimer->start();
    }
    return {};
}

void configQT2791::applyFirmwareGate(int32_t cell)
{
    const FirmwareGate g = firmwareGate(cell);
    auto hide = [this](const QString& base, int index) {
        if (QWidget* w = ctl(base, index))
            w->hide();
    };
    if (g.below3A) {
        for (int i : {0, 1, 14, 15})
            hide(QStringLiteral("chkFeature2"), i);
        for (const char* n : {"lblRegister", "lblRegValue", "UpDownReg"})
            hide(QLatin1String(n), 58);
        hide(QStringLiteral("Frame"), 14);
        hide(QStringLiteral("Frame"), 15);
        hide(QStringLiteral("cmdHoming"), -1);
        hide(QStringLiteral("lblMotorParam"), 14);
        for (int i = 20; i <= 22; ++i)
            hide(QStringLiteral("lblMotorParamVal"), i);
    }
    if (g.below3C) {
        hide(QStringLiteral("chkFeature2"), 2);
        hide(QStringLiteral("chkFeature2"), 3);
    }
    if (g.below3D) {
        hide(QStringLiteral("chkFeature2"), 4);
        hide(QStringLiteral("chkFeature2"), 5);
    }
}

void configQT2791::cmbOpMode_Click()
{
    if (m_bLoading)
        return;
    const int mode = ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex();
    auto* decel = ctl<QCheckBox>(QStringLiteral("chkFeature2"), 1);
    const ModeControls c = modeControls(mode, decel && decel->isChecked(), m_bProcessDataInfo);
    auto enable = [this](const QString& base, int index, bool on) {
        if (QWidget* w = ctl(base, index))
            w->setEnabled(on);
    };
    auto row = [&](int reg, bool on) {
        enable(QStringLiteral("lblRegValue"), reg, on);
        enable(QStringLiteral("UpDownReg"), reg, on);
    };
    enable(QStringLiteral("optRamp"), 0, c.ramps);
    enable(QStringLiteral("optRamp"), 1, c.ramps);
    if (c.forceLinear)
        ctl<QRadioButton>(QStringLiteral("optRamp"), 0)->setChecked(true);
    for (int reg : {38, 39, 40, 41})
        row(reg, c.velocityRows);
    row(50, c.emergencyRow);
    row(53, c.homingRows);
    row(54, c.homingRows);
    row(58, c.decelerationRow);
    for (int k = 0; k <= 16; ++k) {
        enable(QStringLiteral("txtTargetPos"), k, c.targets);
        enable(QStringLiteral("UpDownPos"), k, c.targets);
        enable(QStringLiteral("txtTargetVelo"), k, c.targets);
        enable(QStringLiteral("UpDownVelo"), k, c.targets);
        enable(QStringLiteral("txtTargetAccel"), k, c.targets);
        enable(QStringLiteral("UpDownAccel"), k, c.targets);
    }
    for (int k = 17; k <= 19; ++k)
        enable(QStringLiteral("lblTargetPos"), k, c.targets);
    enable(QStringLiteral("chkFeature"), 0, c.autoStart);
    enable(QStringLiteral("chkFeature"), 1, c.autoStop);
    for (int k : {0, 1, 4, 5})
        enable(QStringLiteral("chkFeature2"), k, c.feature2);
    QWidget* calc = ctl(QStringLiteral("Frame"), 12);
    QWidget* comm = ctl(QStringLiteral("Frame"), 5);
    calc->setVisible(c.calculationsCovered);
    comm->setVisible(c.commissioningCovered);
    calc->raise();
    comm->raise();
}

void configQT2791::chkFeature_Click()
{
    if (m_bLoading)
        return;
    auto* latch = ctl<QCheckBox>(QStringLiteral("chkFeature"), 9);
    auto* encoder = ctl<QCheckBox>(QStringLiteral("chkFeature"), 11);
    for (const char* n : {"lblRegValue", "UpDownReg"}) {
        ctl(QLatin1String(n), 37)->setEnabled(latch->isChecked());
        ctl(QLatin1String(n), 34)->setEnabled(encoder->isChecked());
    }
}

void configQT2791::chkFeature2_Click()
{
    if (m_bLoading)
        return;
    const bool on = ctl<QCheckBox>(QStringLiteral("chkFeature2"), 1)->isChecked();
    for (const char* n : {"lblRegValue", "UpDownReg"})
        ctl(QLatin1String(n), 58)->setEnabled(on);
}

bool configQT2791::runCommand(int command)
{
    // Inside the bracket: a code word not taken sends no command; every step not done is told.
    bool done = false;
    if (!writeReg(family::kRegCodeWord, devcom::stepperPageCodeWord())) {
        report(pick("Codewort R31: %1. Der Befehl wurde nicht gesendet.", "Code word R31: %1. The command was not sent.")
                   .arg(stepFailure()));
    } else if (!writeReg(family::kRegCommand, command)) {
        report(pick("Befehl R7 = %1: %2.", "Command R7 = %1: %2.").arg(command).arg(stepFailure()));
    } else {
        done = true;
        if (!writeReg(family::kRegCommand, 0)) {
            done = false;
            report(pick("Befehl R7 = 0: %1.", "Command R7 = 0: %1.").arg(stepFailure()));
        }
    }
    if (!writeReg(family::kRegCodeWord, 0))
        report(pick("Codewort R31 = 0: %1.", "Code word R31 = 0: %1.").arg(stepFailure()));
    return done;
}

QString configQT2791::stepFailure() const
{
    switch (requestFate(m_lError)) {
    case RequestFate::AnswerLost:
        return answerLostText(m_lError, m_lLanguageId);
    case RequestFate::NotSent:
        return notSentText(m_lError, m_lLanguageId);
    default:
        return pick("nicht genommen (%1)", "not taken (%1)").arg(comErrText(m_lError));
    }
}

void configQT2791::cmdSWReset_Click()
{
    forms::Hourglass hourglass;
    if (!m_bOnline)
        return;
    runCommand(kCmdSoftwareReset);
}

void configQT2791::cmdFactorySettings_Click()
{
    if (forms::MsgBox::show(this, QStringLiteral("Hersteller Einstellungen setzen ?"), QStringLiteral("Hersteller Einstellungen"),
                            forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo)
        != forms::MsgBox::Result::Yes)
        return;
    forms::Hourglass hourglass;
    if (!m_bOnline)
        return;
    runCommand(kCmdFactorySettings);
    DataToView(true);
}

void configQT2791::takeLease()
{
    if (!m_bOnline)
        return;
    // The station's one lease: taken, or joined where a live view of the station holds it, in the
    // station's queue of transfers. It counts as held only when the coupler granted it.
    QPointer<configQT2791> self(this);
    m_lease->take(devCom(), [self](bool granted) {
        if (!self || self->m_bTerminated)
            return;
        if (granted) {
            self->m_bOnlineMonitor = true;
            self->m_leaseTimer->start();
            return;
        }
        self->m_lease->release();
        self->report(self->pick("Die Online-Überwachung der Station konnte nicht übernommen werden.",
                                "The station's online monitoring could not be taken."));
    });
}

void configQT2791::OnlineMonitorTimer_Timer()
{
    // Renewed when due (every 2.5 s) unless a live view of the station renews it at its steps.
    if (m_bOnlineMonitor)
        m_lease->look();
}

void configQT2791::releaseLease()
{
    m_leaseTimer->stop();
    // Given back when no live view of the station holds it any more.
    m_lease->release();
    m_bOnlineMonitor = false;
}

void configQT2791::cmdApply_Click()
{
    if (m_bClosing || m_bTerminated)
        return;
    // The entry still being typed is taken (or refused) first, however Transfer was pressed; an entry
    // its own editor refused stops Transfer.
    if (!takeTypedEntries(this))
        return;
    // Each refused entry still standing is read again: corrected, it is taken; still refused, it is
    // named again, as is a calculator box still holding what it could not take.
    retakeRefusedEntries();
    checkCalcEntries(false);
    showRefusals();
    if (m_refused.tell(this, m_lLanguageId, lang::terminalTitle(m_szDeviceName, m_lPos, m_lChannel, m_lLanguageId))) {
        // Back from the refusal the focus is in the first field refused, not on Transfer.
        const QStringList fields = m_refused.fields();
        if (!fields.isEmpty())
            focusField(findChild<QWidget*>(fields.first()));
        return;
    }
    // The Transfer tells its own outcome: each step that failed (also one told before by an
    // earlier Transfer), then what was written and confirmed and what was read back; a Transfer
    // that wrote and read back everything says so.
    const qsizetype told = m_reports.size();
    m_bWroteNothingUnread = false;
    TransferOutcome out(m_lLanguageId);
    ViewToData(out);
    if (m_bWroteNothingUnread) {
        DataToView(false);
        if (m_bRegistersRead)
            report(pick("Die Register sind jetzt gelesen: ein weiteres Übertragen schreibt sie.",
                        "The registers are read now: Transfer again writes them."));
        return;
    }
    if (!m_bOnline)
        return;
    // A Transfer that a lost answer ended reads nothing back: the station does not answer, and the
    // fields keep what was typed. Otherwise a part the read-back misses that was written and
    // confirmed shows what was written.
    ReadBack back;
    if (!out.endedByLoss())
        DataToView(false, confirmedParts(out), &back);
    for (const QString& line : out.lines())
        report(line);
    if (const QString summary = out.summary(back); !summary.isEmpty())
        report(summary);
    else if (m_reports.size() == told && m_refused.empty()) {
        auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
        // A success in the page's text colour, not in the colour of a problem.
        state->setStyleSheet(QString());
        showStateLine(state, pick("Übernommen: jedes Register wurde geschrieben und wieder gelesen.",
                                  "Transferred: every register was written and read back."));
    }
}

void configQT2791::cmdCancel_Click()
{
    if (m_bClosing || m_bTerminated)
        return;
    m_wait->show();
    m_wait->raise();
    m_wait->repaint();
    // The host closes the page once the drive stands; the window answers meanwhile.
    beginClose([this] { raiseReqUnload(); });
}

void configQT2791::beginClose(std::function<void()> closed)
{
    m_bClosing = true;
    // Closing takes no entry: a field left as the page goes (the focus leaving it while the page is
    // hidden or destroyed) writes nothing and reaches no member that is gone.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->blockSignals(true);
    m_closed = std::move(closed);
    m_driveTimer->stop();
    m_jogTimer->stop();
    // A stop still waiting gives way to the close, and what it would have done next is dropped.
    m_standstillTimer->stop();
    m_watchDone = nullptr;
    m_afterStop = nullptr;
    m_afterStopSwitchesMotor = false;
    // Parameters that were never loaded (a page that stopped early) are not saved over the user's.
    if (m_bAppLoaded)
        saveApplicationParameters();
    if (m_wait) {
        m_wait->show();
        m_wait->raise();
    }
    for (const char* name : {"cmdApply", "cmdCancel", "cmdSWReset", "cmdFactorySettings"})
        if (QWidget* w = ctl(QLatin1String(name)))
            w->setEnabled(false);
    // A drive the page enabled or moved is stopped and disabled; one it never touched stays as it is.
    if (!(m_bDriveTouched && m_bOnline && m_bProcessDataInfo)) {
        finishClose();
        return;
    }
    m_bJogging = false;
    m_lVelocity = 0;
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(0);
    }
    m_lCtrl = 0;
    m_lExtCtrl &= ~kExtCtrlSetPosition;
    ++m_stopCount;
    WriteProcessData(Send::Close);
    watchStandstill(kPauseMs, false, [this](bool still) {
        if (!still)
            report(notStillText());
        finishClose();
    });
}

void configQT2791::finishClose()
{
    releaseLease();
    m_bTerminated = true;
    m_bClosing = false;
    const std::function<void()> closed = std::move(m_closed);
    m_closed = nullptr;
    if (closed)
        closed();
}

void configQT2791::Terminate()
{
    if (m_bTerminated)
        return;
    if (!m_bClosing)
        beginClose(nullptr);
    if (m_bTerminated)
        return;
    // Closed by the program: the drive is disabled already; its standstill is not waited for.
    m_standstillTimer->stop();
    m_watchDone = nullptr;
    m_closed = nullptr;
    finishClose();
}

void configQT2791::watchStandstill(int pauseMs, bool readNow, std::function<void(bool)> done)
{
    m_standstillTimer->stop();
    m_watchDone = std::move(done);
    m_watchReads = 0;
    ++m_watchCount;
    m_watchReading = false;
    m_watchLastRead = true;
    m_watchHeard = false;
    m_watchPrevious = m_lPosition;
    m_standstillTimer->setInterval(pauseMs);
    m_standstillTimer->start();
    if (readNow)
        standstillStep();
}

void configQT2791::standstillStep()
{
    // Two readings with the same position: the motor stands still. The watch keeps its own
    // reading, so that a refresh between two steps cannot take its place.
    if (!m_watchDone) {
        m_standstillTimer->stop();
        return;
    }
    // One reading at a time, in the station's queue: a step while it is out waits for it.
    if (m_watchReading)
        return;
    m_watchReading = true;
    const uint64_t watch = m_watchCount;
    ReadProcessData([this, watch](bool read) {
        if (watch != m_watchCount || !m_watchDone)
            return;   // a reading of a wait that ended
        m_watchReading = false;
        // The standstill is judged on readings the station answered after it took the stop: it answers
        // in order, so the first reading answered comes after the stop. Readings lost before it (a
        // station that stalled) leave the whole count to those that follow.
        if (read && !m_watchHeard) {
            m_watchHeard = true;
            m_watchReads = 0;
        }
        // A reading that was lost is no reading: it never counts as standing still.
        ++m_watchReads;
        m_watchLastRead = read;
        if (!read)
            m_watchLastError = m_lError;
        const bool still = read && m_lPosition == m_watchPrevious;
        if (read)
            m_watchPrevious = m_lPosition;
        if (!still && m_watchReads < kStandstillReads)
            return;
        m_standstillTimer->stop();
        const std::function<void(bool)> done = std::move(m_watchDone);
        m_watchDone = nullptr;
        done(still);
    });
}

void configQT2791::focusOutEvent(QFocusEvent* event)
{
    ViewBase::focusOutEvent(event);
    if (m_bJogging)
        jogRelease();
}

void configQT2791::hideEvent(QHideEvent* event)
{
    ViewBase::hideEvent(event);
    if (m_bJogging)
        jogRelease();
}

void configQT2791::changeEvent(QEvent* event)
{
    ViewBase::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_bJogging)
        jogRelease();
}

bool configQT2791::isFocusKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.key() == Qt::Key_F6)
        return true;
    // A modifier pressed on its own (the Shift before a Shift+Tab) drives nothing.
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        break;
    }
    return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

bool configQT2791::eventFilter(QObject* watched, QEvent* event)
{
    const QString name = watched->objectName();
    if (event->type() == QEvent::FocusOut && m_bJogging
        && (name.startsWith(QLatin1String("cmdLeft")) || name.startsWith(QLatin1String("cmdRight"))))
        jogRelease();
    const bool jogButton = name.startsWith(QLatin1String("cmdLeft")) || name.startsWith(QLatin1String("cmdRight"));
    // Tab, Shift+Tab, F6, the modifiers alone and the keys held with Ctrl, Alt or Meta move the focus
    // or press another control; they never drive the motor.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && jogButton
        && isFocusKey(*static_cast<QKeyEvent*>(event)))
        return ViewBase::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && jogButton) {
        // Every other key press (also the repeats of a held key) renews the jog.
        jogPress(name.startsWith(QLatin1String("cmdRight")), forms::controlIndex(name));
        return true;
    }
    if (event->type() == QEvent::KeyRelease && jogButton) {
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            jogRelease();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && forms::controlIndex(name) == 0
        && (name == QLatin1String("lblStatus_0") || name == QLatin1String("StatusLed_0")))
        ShowErrorInfo();
    return ViewBase::eventFilter(watched, event);
}

} // namespace tvk::termhw
