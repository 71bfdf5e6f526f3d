/*
 * Shows and edits the settings of a radio terminal and runs its slave scan. readIdentity fetches
 * firmware and mode once; the text kept in m_mode then decides in DataToView between the master
 * layout with the slave boxes and the other one with the watchdog field. A scan spans two events:
 * the click saves output word 0, writes the start sequence and starts a TimedWait; endScan, called
 * from that wait, from a failed start or from the destructor, puts the outputs back. m_scan holds
 * a value from just before the first output write until endScan has restored the outputs.
 */
#include "views/term/serialcomm/clsQV6771.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "interfaces/DeviceFamily.h"
#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/TimedWait.h"
#include "viewkit/WriteProblem.h"

namespace tvk::term {

using forms::findControl;

namespace {

constexpr int kRegMode = 16;
constexpr int kRegChannel = 32;
constexpr int kRegWatchdog = 38;
constexpr int kRegSlaves = 40;
constexpr int kCouplerPosition = 0;

// The colour has red in its lowest byte, while a style sheet wants red first, so the bytes are
// emitted from low to high: 0x0000FF gives "color: #ff0000;". Each byte is padded to two digits,
// or a byte below 0x10 would shorten the colour and shift the rest.
QString colourSheet(uint32_t bgr)
{
    return QStringLiteral("color: #%1%2%3;")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

clsQV6771::clsQV6771(QWidget* parent) : TermViewBase(Generation::First, parent)
{
    QGroupBox* frame0 = buildForm(7200, 3960);
    setCaptionOf(QStringLiteral("lblChannel"), QStringLiteral("Klemmenkanal:"));
    for (const char* n : {"lblValuePos", "lblValueType", "lblValueChannel", "lblFirmwareValue"})
        setCaptionOf(QLatin1String(n), QStringLiteral("xxx"));

    auto* settings = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frmSettings"), 120, 120, 6960, 1395);
    settings->setTitle(QStringLiteral("Einstellungen"));
    addLabel(settings, QStringLiteral("lblModusDipSwitch"), QStringLiteral("Modus (Dip Switch):"), 120, 300, 2760);
    addLabel(settings, QStringLiteral("lblModusDipSwitchValue"), QStringLiteral("Unknown"), 3000, 300, 2400);
    addLabel(settings, QStringLiteral("lblChannelNumber"), QStringLiteral("Funkkanal für QV6771:"), 120, 660, 2760);
    addField(settings, QStringLiteral("txtChannelNumberValue"), 3000, 630, 1200);
    addLabel(settings, QStringLiteral("lblWatchdogTime"), QStringLiteral("Watchdog Zeit:"), 120, 1020, 2760);
    addField(settings, QStringLiteral("txtWatchdogTimevalue"), 3000, 990, 1200);

    auto* slaves = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frmSlaves"), 120, 1635, 6960, 855);
    slaves->setTitle(QStringLiteral("Slaves"));
    // The left edge is 120 twips for k = 7 and 120 + 6 * 960 = 5880 for k = 1; that last box is
    // 840 wide and ends at 6720, inside the frame's 6960.
    for (int k = 1; k <= 7; ++k) {
        // Slave 7 at the left, slave 1 at the right.
        QLabel* box = addLabel(slaves, forms::controlName(QStringLiteral("lblS"), k), QString::number(k),
                               120 + (7 - k) * 960, 300, 840, 375);
        box->setAlignment(Qt::AlignCenter);
        box->setAutoFillBackground(true);
    }

    auto* scan = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frmScan"), 120, 2610, 6960, 1230);
    scan->setTitle(QStringLiteral("Scan Einstellungen"));
    auto* button = forms::makeControl<QPushButton>(scan, QStringLiteral("cmdScan"), 120, 300, 1815, 375);
    button->setText(QStringLiteral("Scannen"));
    connect(button, &QPushButton::clicked, this, [this] { cmdScan_Click(); });
    auto* busy = forms::makeControl<QProgressBar>(scan, QStringLiteral("Animation1"), 2160, 345, 2400, 285);
    // With minimum and maximum both 0, Qt shows a moving busy bar instead of a percentage; the
    // scan has only a fixed waiting time and no progress to show.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->hide();
    addLabel(scan, QStringLiteral("lblNumberOfSlaves"), QStringLiteral("Gefundene Slaves"), 120, 810, 2760);
    // No number until the slaves were read: a view whose opening read nothing shows none.
    addLabel(scan, QStringLiteral("lblNumberOfSlavesValue"), QString(), 3000, 810, 600);

    // One channel's settings: the view writes its own channel only.
    if (auto* all = findChild<QWidget*>(QStringLiteral("chkAllChannels")))
        all->hide();
    // Stays last: the view's steps find their controls by name, and InitControls and setLayout
    // silently pass over one that does not exist yet.
    UserControl_Initialize();
}

clsQV6771::~clsQV6771()
{
    // A view closed while the terminal scans still gives the output image back.
    if (m_scan) {
        // The wait goes before the clean-up because its callback captures this view and would call
        // endScan itself.
        delete m_wait;
        m_wait = nullptr;
        // Neither R40 is read nor a message shown, as the view is going away; the two output
        // writes still run. The child widgets still exist here, since the QWidget base deletes
        // them only after this body.
        endScan(false, false);
    }
}

void clsQV6771::InitControls()
{
    // First register and count: the window covers R32 to R44, and so the channel, watchdog and
    // slave registers that DataToView takes from the image.
    setRegisterWindow(32, 13);
    for (int k = 1; k <= 7; ++k) {
        if (auto* box = findControl<QLabel>(this, QStringLiteral("lblS"), k))
            box->setStyleSheet(QStringLiteral("color: palette(mid);"));
    }
}

void clsQV6771::InitLanguage(int32_t languageId)
{
    // For other languages the German texts set in the constructor stay.
    if (!lang::isEnglish(languageId))
        return;
    setCaptionOf(QStringLiteral("lblChannel"), QStringLiteral("Terminal ") + stringOf(112).value_or(QStringLiteral("Channel:")));
    const struct {
        const char* name;
        const char* text;
    } captions[] = {{"frmSettings", "Settings"},
                    {"frmScan", "Scan Settings"},
                    {"lblModusDipSwitch", "Mode (Dip Switch):"},
                    {"lblWatchdogTime", "Watchdog Time:"},
                    {"lblChannelNumber", "Radio-channel for QV6771:"},
                    {"lblNumberOfSlaves", "Number of Slaves"},
                    {"cmdScan", "Scan"}};
    for (const auto& c : captions)
        setCaptionOf(QLatin1String(c.name), QLatin1String(c.text));
}

void clsQV6771::readIdentity()
{
    // Set before the online check and the reads, so the identity is asked for once per view,
    // whatever comes of it.
    m_identityRead = true;
    // Looked up even when offline, since it comes from the device node and not from the terminal;
    // cmdScan_Click refuses to start without it.
    m_control = radio::controlByteOf(deviceNode());
    if (!isOnline() || position() == -1)
        return;
    QString problem;
    // For example, a firmware word of 0x4231 is shown as "1B": 0x31 first, then 0x42.
    int32_t value = 0;
    // The firmware as its two characters, low byte first.
    if (deviceRead(channel(), family::kRegFirmware, 1, &value, problem) == 0)
        setCaptionOf(QStringLiteral("lblFirmwareValue"),
                     QString(QChar(static_cast<char16_t>(value & 0xFF))) + QChar(static_cast<char16_t>((value >> 8) & 0xFF)));
    value = 0;
    // A failed read counts as mode word 0, and its problem text is not shown.
    if (deviceRead(channel(), kRegMode, 1, &value, problem) != 0)
        value = 0;
    m_mode = radio::modeText(value);
    const radio::Mode mode = radio::modeOf(m_mode);
    if (auto* label = findControl<QLabel>(this, QStringLiteral("lblModusDipSwitchValue"))) {
        label->setText(mode.caption);
        label->setStyleSheet(colourSheet(mode.colour));
    }
}

void clsQV6771::ReadRegisters()
{
    // Comes before the base class reads, so that m_mode is set when DataToView next picks the
    // layout.
    if (!m_identityRead && isRefreshed())
        readIdentity();
    TermViewBase::ReadRegisters();
}

void clsQV6771::setLayout(bool master)
{
    for (const char* n : {"lblNumberOfSlaves", "lblNumberOfSlavesValue", "frmScan", "cmdScan", "frmSlaves"}) {
        if (auto* w = findControl<QWidget>(this, QLatin1String(n)))
            w->setVisible(master);
    }
    for (const char* n : {"txtWatchdogTimevalue", "lblWatchdogTime"}) {
        if (auto* w = findControl<QWidget>(this, QLatin1String(n)))
            w->setVisible(!master);
    }
}

void clsQV6771::showSlaveBoxes(int32_t r40)
{
    for (int k = 1; k <= 7; ++k) {
        if (auto* box = findControl<QLabel>(this, QStringLiteral("lblS"), k))
            box->setStyleSheet(radio::slaveFound(r40, k) ? QStringLiteral("background-color: #00ff00; color: #ffffff;")
                                                         : QStringLiteral("background-color: palette(button); color: palette(mid);"));
    }
}

void clsQV6771::showSlaves(int32_t r40)
{
    showSlaveBoxes(r40);
    setCaptionOf(QStringLiteral("lblNumberOfSlavesValue"), QString::number(radio::slaveCount(r40)));
}

void clsQV6771::DataToView()
{
    // The mask shows the 16-bit register as an unsigned number: a cell holding -1 appears as
    // 65535.
    showNumber(QStringLiteral("txtChannelNumberValue"), cell(kRegChannel) & 0xFFFF);
    showNumber(QStringLiteral("txtWatchdogTimevalue"), cell(kRegWatchdog) & 0xFFFF);
    const bool master = radio::modeOf(m_mode).master;
    setLayout(master);
    if (master)
        showSlaves(cell(kRegSlaves));
}

bool clsQV6771::ViewToData()
{
    // A channel number that is not accepted ends the check before the watchdog field is looked at.
    // The watchdog field is taken for a master too, where it is hidden and holds the value
    // DataToView put there.
    return takeField(QStringLiteral("txtChannelNumberValue"), kRegChannel, captionOf(QStringLiteral("lblChannelNumber")))
        && takeField(QStringLiteral("txtWatchdogTimevalue"), kRegWatchdog, captionOf(QStringLiteral("lblWatchdogTime")));
}

// Returns 0 on success; otherwise the error number, with one entry added to problems. Exceptions
// from the device access end here, so callers only test the result.
int32_t clsQV6771::writeOutput(int reg, int32_t value, QStringList& problems)
{
    int32_t err = 0;
    QString why;
    try {
        err = devCom()->VbRegSyncWriteReq(kCouplerPosition, family::kOutputImageTable, reg, 1, &value);
    } catch (const ComError& e) {
        // An exception without a number becomes -1, or the failure would pass for success.
        err = e.number() != 0 ? e.number() : -1;
        why = QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        err = -1;
        why = QString::fromStdString(e.what());
    }
    if (err != 0)
        problems << writeProblem(languageId(),
                                 pick(QStringLiteral("Ausgangswort %1"), QStringLiteral("Output word %1")).arg(reg), err,
                                 why.isEmpty() ? comErrText(err) : why);
    return err;
}

void clsQV6771::setScanning(bool scanning)
{
    if (auto* busy = findControl<QWidget>(this, QStringLiteral("Animation1")))
        busy->setVisible(scanning);
    setCaptionOf(QStringLiteral("cmdScan"), scanning ? QStringLiteral("Scanning ...") : pick(QStringLiteral("Scannen"), QStringLiteral("Scan")));
    // The buttons locked during the scan give the focus away; it comes back at its end.
    if (scanning)
        m_focus.before(this);
    // m_focus.before() has to run ahead of this loop, because Qt takes the focus from a widget
    // being disabled. back() has to follow it, because a disabled widget cannot receive the focus.
    for (const char* n : {"cmdScan", "cmdApply", "cmdCancel"}) {
        if (auto* w = findControl<QWidget>(this, QLatin1String(n)))
            w->setEnabled(!scanning);
    }
    if (scanning)
        m_focus.locked();
    else
        m_focus.back();
}

void clsQV6771::cmdScan_Click()
{
    if (m_scan || !isOnline() || position() == -1)
        return;
    if (!m_control) {
        forms::MsgBox::show(this,
                            pick(QStringLiteral("Die Prozessdaten der Klemme haben kein Steuerbyte (CONTROL). Ohne es "
                                                "kann kein Scan gestartet werden; es wurde nichts geschrieben."),
                                 QStringLiteral("The terminal's process data have no control byte (CONTROL). Without it "
                                                "no scan can be started; nothing was written.")),
                            QString(), forms::MsgBox::Icon::Exclamation);
        return;
    }
    Scan scan;
    // Output word 0 is written by the scan's start sequence; it gets its value back at the end.
    int32_t word0 = 0;
    int32_t err = 0;
    try {
        err = devCom()->VbRegSyncReadReq(kCouplerPosition, family::kOutputImageTable, 0, 1, &word0);
    } catch (const std::exception&) {
        err = -1;
    }
    // Nothing has been written yet and m_scan is still empty, so this exit needs no endScan.
    if (err != 0) {
        forms::MsgBox::show(this,
                            pick(QStringLiteral("Das Ausgangswort 0 des Kopplers konnte nicht gelesen werden. Der Scan "
                                                "wurde nicht gestartet."),
                                 QStringLiteral("Output word 0 of the coupler could not be read. The scan was not "
                                                "started.")),
                            QString(), forms::MsgBox::Icon::Critical);
        return;
    }
    scan.word0 = word0;
    // Set before the first output write: from here on, endScan has the saved word to restore, and
    // a second click is turned away.
    m_scan = scan;
    setScanning(true);
    // Only the boxes are redrawn; the number keeps the former count until endScan has read R40.
    showSlaveBoxes(0);
    // Lets the locked buttons and the busy bar paint before the synchronous writes; user input
    // stays queued meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Word 0 is set to 0 first, so that the 1 after it is a change whatever stood there; then the
    // scan command goes into the control word. The first failure skips the remaining writes.
    if (writeOutput(0, 0, m_scan->problems) != 0 || writeOutput(0, 1, m_scan->problems) != 0
        || writeOutput(m_control->word, m_control->scanCommand(), m_scan->problems) != 0) {
        endScan(false);
        return;
    }
    // The callback empties m_wait before endScan, so the destructor cannot delete a wait that has
    // already fired.
    m_wait = new TimedWait(this, kScanMs, {}, [this] {
        m_wait = nullptr;
        endScan(true);
    });
}

void clsQV6771::endScan(bool readSlaves, bool report)
{
    if (!m_scan)
        return;
    if (readSlaves) {
        int32_t r40 = 0;
        QString problem;
        if (deviceRead(channel(), kRegSlaves, 1, &r40, problem) == 0)
            showSlaves(r40);
        else
            m_scan->problems << problem;
    }
    // Both writes run even if the first fails. Word 0 comes last, so the saved value stands even
    // where the control word is word 0 itself.
    ignoreResult(writeOutput(m_control->word, 0, m_scan->problems), "a failure is among the scan's problems, told below");
    ignoreResult(writeOutput(0, m_scan->word0, m_scan->problems), "a failure is among the scan's problems, told below");
    // Copied because reset() destroys the list. The message comes last, when the buttons are
    // unlocked and scanRunning() is false again.
    const QStringList problems = m_scan->problems;
    m_scan.reset();
    setScanning(false);
    if (!problems.isEmpty() && report)
        tell(problems.join(u'\n'), true);
}

} // namespace tvk::term
