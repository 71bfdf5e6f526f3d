#pragma once
// The commissioning page of the stepper motor terminals (1.5 A QT2791 and the 5 A models): five
// tabs over the terminal's four register pages (motor and register settings, homing and target
// positions, the coil current table, the application-parameter calculator) and the online drive
// through the coupler's process image. While the program runs with online monitoring and the
// coupler allows it, the page holds the station's one process-data lease, with every live view of
// the station (native/support/poll/LeaseHold.h).
//
// One class in several files: the core (this header's RefreshData, operating modes, commands,
// lease and close), the register set, the target inputs and jog, the online drive, the form and
// its texts, the coil current table with its chart, and the calculator.
//
// Beyond the plain pattern: opening the page writes nothing to the drive until the user acts;
// waits for the motor's standstill run on timer steps and are bounded: STOP (and the commands that
// stop first) go on once the motor stands, and Cancel disables a drive the page enabled and asks to
// be closed once it stands (a page closed by the program disables it without waiting); a jog
// stops when its button is released, when the page loses the focus or closes, and when no press
// renews it within a tick; a lease counts as taken only when the coupler granted it; values that the
// page never read are not written back (parameters of a page that stopped early, a coil current
// table that was never read); numbers that are no numbers, negative rates and zero divisors are
// refused instead of written. A refused entry stays in its field as typed (a coil current entry in
// its bank of the table), the line under the tabs says at once why, and every Apply reads the
// fields again and, while a refused entry stands, names each one and writes nothing; an emptied
// field shows its value again and says nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <QString>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "native/support/poll/LeaseHold.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/WidgetsFwd.h"
#include "platform/xml/Xml.h"
#include "viewkit/ViewBase.h"
#include "viewkit/ButtonColumn.h"
#include "viewkit/RefusedEntries.h"
#include "views/termhw/stepper/StepperCalculator.h"
#include "views/termhw/stepper/StepperRules.h"
#include "views/termhw/stepper/StepperTransfer.h"
#include "interfaces/Discard.h"

class QAbstractButton;
class QFrame;
class QSlider;

class QKeyEvent;

namespace tvk {
class clsConvertXml;
}

namespace tvk::termhw {

class MyProgBar;

namespace stepper {
class ClockTimer;
class CurrentChart;
class DriveLink;
struct DriveReading;
} // namespace stepper

class configQT2791 : public ViewBase {
    Q_OBJECT
    Q_PROPERTY(bool online READ online)
    Q_PROPERTY(bool manufacturerMode READ manufacturerMode)
    Q_PROPERTY(bool holdsLease READ holdsLease)
    Q_PROPERTY(bool processDataInfo READ processDataInfo)
    Q_PROPERTY(bool driveReady READ driveReady)
    Q_PROPERTY(bool waitingForStandstill READ waitingForStandstill)
    Q_PROPERTY(QStringList reports READ reports)
public:
    explicit configQT2791(QWidget* parent = nullptr);
    ~configQT2791() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // Closing now, as the program closes the page: the application parameters are saved, a drive
    // the page enabled is disabled without waiting for its standstill, and a held lease is
    // released. Runs once; the destructor runs it. (Cancel closes with the standstill wait.)
    Q_INVOKABLE void Terminate();

    // The page's state, for the host and the tests.
    bool online() const { return m_bOnline; }
    bool manufacturerMode() const { return m_bManufacturer; }
    bool holdsLease() const { return m_bOnlineMonitor; }
    bool processDataInfo() const { return m_bProcessDataInfo; }
    bool isQT2791() const { return m_bQT2791; }
    Q_INVOKABLE int userRegister(int n) const { return m_alUserReg[static_cast<size_t>(n & 63)]; }
    Q_INVOKABLE double targetPosition(int k) const { return m_adblTargetPos[static_cast<size_t>(k % 17)]; }
    Q_INVOKABLE int veloAccRegister(int n) const { return m_alVeloAccReg[static_cast<size_t>(n & 63)]; }
    Q_INVOKABLE int currentTableValue(int n) const { return m_alCurrentTable[static_cast<size_t>(n & 63)]; }
    const stepper::CurrentTable& currentTable() const { return m_alCurrentTable; }
    int32_t ctrl() const { return m_lCtrl; }
    int32_t velocityOutput() const { return m_lVelocity; }
    int32_t actualPosition() const { return m_lPosition; }
    bool driveReady() const { return m_bDriveReady; }
    bool waitingForStandstill() const { return m_watchDone != nullptr; }
    const stepper::StepperCalculator& calculator() const { return m_calc; }
    // Messages the page reported (device problems, refused entries), newest last.
    const QStringList& reports() const { return m_reports; }

    // Standstill waits, on timer steps: at most this many reads, kPauseMs apart on closing and
    // kStopPauseMs after STOP, before the page reports that the motor does not stop.
    static constexpr int kStandstillReads = 10;
    static constexpr int kPauseMs = 500;
    static constexpr int kStopPauseMs = 50;

    // The handlers the controls call.
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdSWReset_Click();
    void cmdFactorySettings_Click();
    void cmbOpMode_Click();
    // The parts of the page a Transfer wrote and the terminal confirmed: a read-back that misses
    // one of them keeps showing what was written.
    struct PartsKnown {
        bool feature = false, feature2 = false, targets = false, veloAcc = false, user = false;
    };
    // The read-all. Reads until the first answer lost (or request not sent) and stops there, but for
    // the close of the bracket: a station that stalls holds the page one time-out, not one per
    // request. Told in the report line, or, as the read-back of a Transfer (back given), in back.
    void DataToView(bool readAll, const PartsKnown& known, stepper::ReadBack* back);
    void DataToView(bool readAll);
    // Leaves blank the fields of the parts the last read did not read (m_partsNotRead).
    void blankPartsNotRead();
    static void setBox(QCheckBox* box, bool on);
    // The write-all, each step's outcome in out (nothing when the registers had not been read).
    void ViewToData(stepper::TransferOutcome& out);
    // The parts a Transfer wrote and the terminal confirmed.
    static PartsKnown confirmedParts(const stepper::TransferOutcome& out);
    void cmdEnable_Click();
    void cmdStop_Click();
    void cmdReset_Click();
    void cmdGoPosition_Click(int index);
    void cmdHoming_Click();
    void cmdSetPos_Click();
    void jogPress(bool right, int index);
    void jogRelease();
    void Timer_Timer();
    void TimerManu_Timer();
    void OnlineMonitorTimer_Timer();
    // Hands the reading of the drive's inputs and R0..R9 to the station's queue; once it is back
    // (at once offline) it is shown and then hears whether R0..R9 were read (their fields are blank
    // when not).
    void ReadProcessData(std::function<void(bool registersRead)> then = {});
    // How output words go out and how their failure is told: the refresh's resend (told once while
    // it fails), a command of the user (told each time), a stop (ahead of every transfer queued; told
    // each time as a drive that may not have stopped), the stop and disable the page leaves as it
    // closes (a stop counted until it ends, which the program tells when it was not answered).
    enum class Send { Refresh, Command, Stop, Close };
    // Hands the output words to the station's queue; then hears whether the drive took them.
    void WriteProcessData(Send how = Send::Command, std::function<void(bool taken)> then = {});
    // Transfers of the drive handed to the station's queue whose answers have not come back.
    int driveTransfersPending() const;
    // The actual and target positions as last read, blank while R0..R9 are not read.
    void showPositions();
    void SSTab_Click(int tab);
    void cmdReload_Click();
    void cmdSetSinus_Click();
    void optStepMode_Click(int m);
    void ShowErrorInfo();

protected:
    void ResizeScrolledWindow() override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keys that move the focus or press another control, never a jog.
    static bool isFocusKey(const QKeyEvent& key);

private:
    // Form and texts.
    void buildForm();
    void buildSettings1(QWidget* tab);
    void buildSettings2(QWidget* tab);
    void buildCurrentTab(QWidget* tab);
    void buildCalcTab(QWidget* tab);
    void buildDriveTab(QWidget* tab);
    void InitPage();
    void InitLanguage();
    // The status lamps and their captions in one row, each caption as wide as its text.
    void layoutStatusLamps();
    // The page's size when it is made: the room its controls take.
    void fitPageToContents();
    QString pick(const char* german, const char* english) const;

    // Core.
    void applyFirmwareGate(int32_t cell);
    void chkFeature_Click();
    void chkFeature2_Click();
    void takeLease();
    void releaseLease();
    // A problem or a refused entry: kept in reports() and shown in lblDeviceState.
    void report(const QString& text);
    // What became of the last call (m_lError), for a report: "not taken (ComErrRegResponse)", or
    // that it was not sent, or that its answer was lost and the terminal may have taken it.
    QString stepFailure() const;
    // A command of R7 inside the code-word bracket; false (told) when it was not taken.
    bool runCommand(int command);
    // The refused entries that stand, said in lblDeviceState as they change (reported when there
    // are any; the line is cleared when the last one is taken and it still shows them).
    void showRefusals();
    // Apply: each refused entry still standing is read again from its field.
    void retakeRefusedEntries();
    // The caption of a target's field in a message: the column's and the row's ("Position 4").
    QString targetCaption(int column, int k) const;
    // One device call; the error code goes to m_lError. Offline: no call, ComErrNo is not returned.
    bool call(bool write, int position, int tableOrChannel, int first, int count, int32_t* cells);
    TVK_NODISCARD bool writeReg(int reg, int32_t value);
    TVK_NODISCARD bool readReg(int reg, int32_t& value);
    // A refused entry of a button's field: the focus goes to the field (on its tab).
    void focusField(QWidget* field);
    // A field's entry refused by the drive's buttons or when it is left (why: the reason): text is
    // told once while the same refusal stands in the field; true when it was told now.
    bool tellDriveEntry(QWidget* field, const QString& why, const QString& text);
    // Closing: saves, stops the drive and, when the page drove it, watches for its standstill;
    // then releases the lease and runs closed.
    void beginClose(std::function<void()> closed);
    void finishClose();

    // Register set.
    void RefreshRegisterList();
    void lblRegValue_LostFocus(int n);
    void UpDownReg_Change(int n, int value);
    void setRegisterSpin(int n, int32_t value);
    void txtControlData_LostFocus(int i);
    void showTargets();
    void showCalcFromRegisters();
    void calcFollowsRegister(int n);

    // Targets.
    void txtTargetPos_LostFocus(int k);
    void UpDownPos_Click(int k, bool up);
    void txtTargetRate_LostFocus(bool velocity, int k);
    void UpDownRate_Click(bool velocity, int k, bool up);
    void txtTargetPosition_LostFocus(int i);
    void txtPosition_LostFocus();

    // Online drive.
    // Takes what a reading of the drive brought back; whether R0..R9 were read.
    bool takeReading(const stepper::DriveReading& reading);
    // What became of output words (with the speed they carried).
    // command: for a stop, the command it came first for (empty: STOP itself).
    void outputsAnswered(Send how, int32_t velocity, int32_t code, const QString& command = {});
    // A command's write of registers R2/R3 or R7 not taken: told with the step, the command goes no further.
    void commandNotTaken(const QString& german, const QString& english, int32_t code);
    void sldSpeed_Change();
    void setSlider(int32_t value);
    void ShowDriveStatus();
    void enableMovement(bool on);
    bool motorShownEnabled() const { return m_bMotorEnabled; }
    stepper::Mechanics mechanics() const;
    bool encoderFeedback() const;
    // Reads the position on timer steps (the first reading at once or after a pause) until two
    // readings agree or kStandstillReads were made; then done, with whether the motor stands.
    void watchStandstill(int pauseMs, bool readNow, std::function<void(bool still)> done);
    void standstillStep();
    // STOP, then next once the motor stands; a switch of the motor waiting for a standstill is not
    // dropped by another stop.
    // command: the caption of the command the stop comes first for ("Enable motor"), which a stop not
    // answered is told under.
    void stopThen(std::function<void()> next, bool switchesMotor = false, const QString& command = {});
    // The end of a stop's wait: the motor stands, or it was not seen to stand (readings that came
    // back moved, or none came back).
    void finishStop(bool still);
    // What a wait that ended without a standstill says: the motor moves, or its standstill was not read.
    QString notStillText() const;
    // While a stop waits only STOP itself can be pressed.
    void setStopping(bool on);
    void setMotorEnabled(bool on);
    // The enable button and the movement controls as the motor is (nothing written).
    void showMotorEnabled(bool on);
    // Reads the drive's outputs as the coupler holds them and shows a drive found enabled so, with
    // its speed and STOP at hand (the opening's; nothing written).
    void takeFoundDrive();
    // Whether the drive's outputs were read, so that a command may write their words whole; if not,
    // the command is refused by its caption (nothing written) and the outputs are read again.
    bool outputsKnown(const QString& command);
    // A target run, once the motor stands.
    void startRun(int index, int32_t target);

    // Current table.
    void cmbCurrent_Click();
    void UpDownCurrent_Change(int k);
    void txtCurrent_LostFocus(int k);
    // The table replaced whole (reloaded, sine): its refused entries end.
    void forgetCurrentEntries();
    void redrawChart();

    // Calculator.
    void txtCalcValue_LostFocus(int box);
    // Checks the calculator's boxes (see StepperCalculator::checkEntries) and records each refused
    // box among the refused entries; tell: also says them at once. Without tell (Apply) only boxes the
    // user typed into are asked about. True when nothing is refused.
    bool checkCalcEntries(bool tell);
    void setCalcText(int box, const QString& text);
    void CalcParameters(int mode);
    // Hands the last calculation's registers to the register fields; the coil currents only when
    // the current box was changed (each coil otherwise keeps what it holds).
    void CalcToRegisters(bool currentChanged);
    void showCalcResults();
    void loadApplicationParameters();
    void saveApplicationParameters();

    template <class T = QWidget>
    T* ctl(const QString& base, int index = -1) const
    {
        return findChild<T*>(forms::controlName(base, index));
    }

    std::unique_ptr<clsConvertXml> m_convert;
    QStringList m_reports;
    // Entries refused that stand in their fields: every Apply names them and writes nothing.
    RefusedEntries m_refused;
    QString m_refusalLine;   // the line showRefusals() said last
    // The coil current entries refused, by entry of the table (0 to 63), as typed: a bank shown
    // again shows them.
    std::map<int, QString> m_currentTyped;

    // Page state.
    bool m_bOnline = false;
    bool m_bEnglish = false;
    bool m_bManufacturer = false;
    bool m_bOnlineMonitor = false;
    bool m_bQT2791 = false;
    bool m_bMotorola = false;
    bool m_bProcessDataInfo = false;
    bool m_bInitDone = false;
    bool m_bOpened = false;   // RefreshData has run through
    bool m_bTerminated = false;
    bool m_bClosing = false;
    std::function<void()> m_closed;
    bool m_bLoading = false;
    int32_t m_lPos = -1;
    int32_t m_lChannel = 0;
    int32_t m_lDisplayMode = 0;
    int32_t m_lError = 0;
    // A read-all or a Transfer under way (a run): its first answer lost, or request not sent, stops
    // it; the requests after it ask nothing (but the close of the bracket) and fail as not sent.
    enum class Run { None, Reading, Writing };
    Run m_run = Run::None;
    bool m_bRunStopped = false;
    bool m_bAskAnyway = false;   // the close of the bracket goes out after the run stopped
    bool m_bNotAsked = false;    // the last request was not asked, the run having stopped
    // A run from its start to its end; one begun inside another (the read-all of the opening) is
    // part of it and keeps its stop.
    class RunScope {
    public:
        RunScope(configQT2791& page, Run run) : m_page(page), m_outer(page.m_run == Run::None)
        {
            if (m_outer) {
                page.m_run = run;
                page.m_bRunStopped = false;
            }
        }
        ~RunScope()
        {
            if (m_outer) {
                m_page.m_run = Run::None;
                m_page.m_bRunStopped = false;
            }
        }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        configQT2791& m_page;
        bool m_outer;
    };
    bool m_bWroteNothingUnread = false;   // the last Apply wrote nothing: the registers had not been read
    int32_t m_lLanguageId = 7;
    QString m_szDeviceName;
    double m_dblMaxCoilCurrent = 5.0;
    std::array<stepper::PdPlace, 6> m_pd{};

    // Register image.
    int32_t m_lFeature = 0;
    int32_t m_lFeature2 = 0;
    std::array<int32_t, 64> m_alUserReg{};
    stepper::CurrentTable m_alCurrentTable{};
    bool m_bCurrentTableRead = false;
    std::array<int32_t, 64> m_alPosReg{};
    std::array<double, 17> m_adblTargetPos{};
    std::array<int32_t, 64> m_alVeloAccReg{};
    bool m_bRegistersRead = false;
    // The parts of the page the last read did not take: their fields are blank.
    struct PartsNotRead {
        bool feature = false, feature2 = false, targets = false, veloAcc = false, user = false, scaling = false;
    } m_partsNotRead;
    double m_dblFactorAccel = stepper::kDefaultFactorAccel;
    double m_dblFactorSpeed = stepper::kDefaultFactorSpeed;
    double m_dblClock = stepper::kClock;
    bool m_bUpdating = false;
    int m_iStepMode = 0;

    // Drive.
    int32_t m_lCtrl = 0;
    int32_t m_lVelocity = 0;
    int32_t m_lExtCtrl = 0;
    int32_t m_lStatus = 0;
    int32_t m_lExtStatus = 0;
    int32_t m_lPosition = 0;
    int32_t m_lLastPosition = 0;
    int32_t m_lPosition2 = 0;
    // The last read of the inputs / of R0..R9 was lost: told once when it is first lost.
    bool m_bInputsLost = false;
    bool m_bDriveRegsLost = false;
    // The refresh's resend of the outputs fails: told once when it first fails.
    bool m_bOutputsLost = false;
    bool m_bTickPending = false;     // the refresh tick's reading is in the station's queue
    bool m_bRefreshing = false;      // the refresh tick resends the outputs
    // Counts the stops: a target run, homing or setting of the position handed over before a stop
    // goes no further when its first write comes back.
    uint64_t m_stopCount = 0;
    // The entry of a drive's field told as refused (field, text), not told again while it stands.
    std::map<QString, QString> m_driveEntryTold;
    bool m_bDriveReady = false;
    bool m_bGoPosition = false;
    int m_bytGoTarget = 0;
    bool m_bMotorEnabled = false;
    bool m_bOutputsRead = false;   // the drive's outputs as the coupler holds them were read
    bool m_bDriveTouched = false;
    bool m_bJogging = false;
    bool m_bJogRenewed = false;
    QAbstractButton* m_jogButton = nullptr;
    std::function<void(bool)> m_watchDone;
    int32_t m_watchPrevious = 0;
    int m_watchReads = 0;
    uint64_t m_watchCount = 0;       // counts the waits: a reading of an earlier wait is not this one's
    bool m_watchReading = false;     // the wait's reading is in the station's queue
    bool m_watchLastRead = true;     // the wait's last reading brought R0..R9
    bool m_watchHeard = false;       // a reading of the wait was answered (the station took the stop)
    int32_t m_watchLastError = 0;
    std::function<void()> m_afterStop;
    QString m_stopFor;   // the command the stop being written comes first for
    bool m_afterStopSwitchesMotor = false;

    // Calculator.
    stepper::StepperCalculator m_calc;
    std::array<QString, 5> m_appTexts;   // Feedrate, MaxAcceleration, MaxDeceleration, MinVelocity, MaxVelocity
    std::array<QString, stepper::kBoxCount> m_calcTexts;   // what the page last put into each box
    bool m_bCalcQuiet = false;   // a calculation that tells nothing (the second of a pair)
    bool m_bAppLoaded = false;

    // Controls.
    static constexpr int kButtonColumnTwips = 2440;
    static constexpr int kButtonTwips = 1215;   // the least width of a button of the column
    std::optional<ButtonColumn> m_buttonColumn;
    QWidget* m_buttons = nullptr;   // Apply, Cancel and the manufacturer's commands, beside the scrolled area
    QTabWidget* m_tab = nullptr;
    QTabWidget* m_subTab = nullptr;
    QSlider* m_slider = nullptr;
    MyProgBar* m_stall = nullptr;
    stepper::CurrentChart* m_chart = nullptr;
    QFrame* m_wait = nullptr;
    stepper::ClockTimer* m_leaseTimer = nullptr;
    native::DYN_CLeaseHold* m_lease = nullptr;
    stepper::ClockTimer* m_driveTimer = nullptr;
    stepper::ClockTimer* m_jogTimer = nullptr;
    stepper::ClockTimer* m_standstillTimer = nullptr;
    std::unique_ptr<stepper::DriveLink> m_link;
};

} // namespace tvk::termhw
