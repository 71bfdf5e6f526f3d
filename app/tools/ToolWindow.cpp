/*
 * Gives the tool windows their common ground: device calls whose outcome is kept as a number, a
 * state line for messages, and a wait for a station that stopped answering. Register reads and
 * writes pass through deviceCall, which turns exceptions and the offline case into codes. Code
 * that reports a failure goes through showError, which feeds both the state line and the report
 * box. After a lost answer a timer probes the station and runs the stored reload once the probe
 * succeeds. The wait function and the service factory are shared by all windows.
 */
#include "app/tools/ToolWindow.h"

#include <algorithm>
#include <vector>
#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "app/core/modLogger.h"
#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/HvService.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "platform/wait/Wait.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"

namespace tvk::tools {

namespace {

// A static inside the function is constructed at its first use, so it is ready even if a caller
// runs during static initialization. An empty function stands for the default behaviour.
ToolWindow::WaitFunction& waitFunction()
{
    static ToolWindow::WaitFunction f;
    return f;
}

ToolWindow::ServiceFactory& serviceFactory()
{
    static ToolWindow::ServiceFactory f;
    return f;
}

constexpr int kContainerMarginTwips = 120;

} // namespace

// The language and the service object are taken once, here. A factory set later has an effect only
// on windows constructed after that.
ToolWindow::ToolWindow(QWidget* parent) : ViewBase(parent), m_languageId(LanguageHelper::current())
{
    const ServiceFactory& make = serviceFactory();
    m_service = make ? make() : std::make_unique<devcom::HvService>();
}

ToolWindow::~ToolWindow() = default;

ToolWindow::WaitFunction ToolWindow::setWaitFunction(WaitFunction wait)
{
    // The old function is moved out before the new one moves in, and is returned so that a test
    // can restore it.
    WaitFunction previous = std::move(waitFunction());
    waitFunction() = std::move(wait);
    return previous;
}

ToolWindow::ServiceFactory ToolWindow::setServiceFactory(ServiceFactory factory)
{
    ServiceFactory previous = std::move(serviceFactory());
    serviceFactory() = std::move(factory);
    return previous;
}

void ToolWindow::waitInPlace(int milliseconds)
{
    if (const WaitFunction& wait = waitFunction()) {
        wait(milliseconds);
        return;
    }
    // User input is left out of the events handled during the wait, so no click or key starts an
    // action in the middle of it.
    wait::pumpFor(milliseconds, QEventLoop::ExcludeUserInputEvents);
}

void ToolWindow::unload()
{
    // In a document area the direct parent is the sub-window frame. Closing that frame takes the
    // window with it, whereas closing the inner widget alone is meant for a window standing on its
    // own.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

ScrolledWindow* ToolWindow::createContainer()
{
    // Created once; later calls return the same container. Until the first call contents() is null
    // and a resize does nothing.
    if (!m_container)
        m_container = ScrolledWindow::createIn(this, kContainerMarginTwips);
    return m_container;
}

QWidget* ToolWindow::contents() const
{
    return m_container ? m_container->contents() : nullptr;
}

void ToolWindow::ResizeScrolledWindow()
{
    if (m_container)
        m_container->fitToHost();
}

int32_t ToolWindow::deviceCall(const std::function<int32_t(IHvDeviceObj&)>& call)
{
    // Offline the call is not made at all, and the kept outcome becomes kNoDevice, so an older
    // success cannot be mistaken for this call's result.
    if (!isOnline())
        return m_lastResult = kNoDevice;
    try {
        // The hourglass belongs to the try block and is therefore gone again before the handler
        // runs when the call throws.
        forms::Hourglass hourglass;
        m_lastResult = call(*devCom());
    } catch (const ComError& e) {
        // An exception numbered 0 would read as success, so it is stored as kNoDevice instead.
        m_lastResult = e.number() != 0 ? e.number() : kNoDevice;
    }
    return m_lastResult;
}

int32_t ToolWindow::readCells(int position, int table, int first, int count, int32_t* cells)
{
    return deviceCall([&](IHvDeviceObj& dev) { return dev.VbRegSyncReadReq(position, table, first, count, cells); });
}

int32_t ToolWindow::writeCells(int position, int table, int first, int count, const int32_t* cells)
{
    return deviceCall([&](IHvDeviceObj& dev) { return dev.VbRegSyncWriteReq(position, table, first, count, cells); });
}

bool ToolWindow::readCouplerBlock(int table, int count, int32_t* cells)
{
    // The read goes into a copy, because a failed call may have filled part of the buffer. The
    // caller's cells are overwritten only after a result of 0.
    std::vector<int32_t> read(cells, cells + count);
    const int32_t err = readCells(0, table, 0, count, read.data());
    if (err == 0) {
        std::copy(read.begin(), read.end(), cells);
        return true;
    }
    // Offline the method returns false without a message. A count of 4 reads R0 to R3, hence count
    // - 1 in the text. The last two texts go in with one arg call, so a percent sign in the first
    // is not taken as a place marker.
    if (isOnline())
        showError(QStringLiteral("Die Register R0..R%1 der Tabelle %2 konnten nicht gelesen werden (%3); "
                                 "\"%4\" schreibt nichts.").arg(count - 1).arg(table).arg(describe(err), applyCaption()),
                  QStringLiteral("Registers R0..R%1 of table %2 could not be read (%3); \"%4\" writes nothing.")
                      .arg(count - 1).arg(table).arg(describe(err), applyCaption()));
    return false;
}

bool ToolWindow::reportWriteFailure(int table, int32_t code)
{
    // The one case that returns true: the station may already hold the new values, so the caller
    // cannot assume the old ones. In the two cases below the result is false.
    if (comErrAnswerLost(code)) {
        showError(QStringLiteral("Tabelle %1: %2.").arg(table).arg(answerLostText(code, 7)),
                  QStringLiteral("Table %1: %2.").arg(table).arg(answerLostText(code, 9)));
        return true;
    }
    if (comErrNotSent(code)) {
        showError(QStringLiteral("Tabelle %1: %2.").arg(table).arg(notSentText(code, 7)),
                  QStringLiteral("Table %1: %2.").arg(table).arg(notSentText(code, 9)));
        return false;
    }
    showError(QStringLiteral("Das Schreiben der Tabelle %1 ist fehlgeschlagen (%2).").arg(table).arg(describe(code)),
              QStringLiteral("Writing table %1 failed (%2).").arg(table).arg(describe(code)));
    return false;
}

void ToolWindow::readBackWhenAnswering(int position, int table, std::function<void()> reload)
{
    // The timer is created at the first wait and reused afterwards. A further call replaces
    // position, table and reload and restarts the interval, so a window has one wait at a time.
    if (!m_answerTimer) {
        m_answerTimer = new QTimer(this);
        m_answerTimer->setInterval(kAnswerPollMs);
        connect(m_answerTimer, &QTimer::timeout, this, &ToolWindow::timerAwaitAnswer_Timer);
    }
    m_answerPosition = position;
    m_answerTable = table;
    m_reload = std::move(reload);
    // The note is added below the text already there, so the error that led to the wait stays
    // readable.
    if (m_state) {
        const QString note = english() ? QStringLiteral("The registers are read again as soon as the station answers.")
                                       : QStringLiteral("Die Register werden neu gelesen, sobald die Station wieder "
                                                        "antwortet.");
        setStateText(m_state->text().isEmpty() ? note : m_state->text() + QLatin1Char('\n') + note);
    }
    m_answerTimer->start();
}

void ToolWindow::stopAwaitingAnswer()
{
    if (m_answerTimer)
        m_answerTimer->stop();
    // Clearing the reload also ends a probe that is still under way: when it returns it finds no
    // reload and leaves the window as it is.
    m_reload = nullptr;
}

bool ToolWindow::awaitingAnswer() const
{
    return m_answerTimer && m_answerTimer->isActive();
}

void ToolWindow::timerAwaitAnswer_Timer()
{
    if (!m_reload || !isOnline()) {
        stopAwaitingAnswer();
        return;
    }
    // A probe can outlast the timer's interval. A tick arriving meanwhile must not start a second
    // one.
    if (m_probing)
        return;
    // The probe runs beside the window: a station that still stalls waits out its time-out there,
    // once a second, and the window keeps answering.
    const DevComPtr dev = devCom();
    // These values are captured by value together with dev, so the probe reads no member of the
    // window from the other thread.
    const int position = m_answerPosition;
    const int table = m_answerTable;
    const QPointer<ToolWindow> self(this);
    m_probing = true;
    // The outcome stays in this local and does not go to m_lastResult, so polling leaves the
    // result of the window's last call unchanged.
    const int32_t answered = wait::offWindowThreadResult([dev, position, table]() -> int32_t {
        int32_t probe = 0;
        try {
            return dev->VbRegSyncReadReq(position, table, 0, 1, &probe);
        } catch (const ComError& e) {
            return e.number() != 0 ? e.number() : kNoDevice;
        }
    });
    // The window can be destroyed while the probe is awaited. No member may be touched before this
    // check, m_probing included.
    if (!self)
        return;
    m_probing = false;
    // A failed probe leaves the timer running for the next try. If the device went offline
    // meanwhile, the next tick ends the wait.
    if (answered != 0 || !m_reload || !isOnline())
        return;
    // Taken out of the member before it is called, since stopAwaitingAnswer clears the member and
    // the reload itself may start a new wait that sets it again.
    const std::function<void()> reload = std::move(m_reload);
    stopAwaitingAnswer();
    clearState();
    reload();
    // The line was cleared before the reload, so text in it now comes from the reload, such as a
    // new read error, and must not be replaced by the good news.
    if (stateText().isEmpty())
        setState(QStringLiteral("Die Station antwortet wieder; die angezeigten Werte sind von ihr gelesen."),
                 QStringLiteral("The station answers again; the values shown are read from it."));
}

IService* ToolWindow::service()
{
    return m_service.get();
}

int32_t ToolWindow::writeProtected(const std::function<int32_t()>& write)
{
    if (!isOnline())
        return m_lastResult = kNoDevice;
    forms::Hourglass hourglass;
    // Reset at the start of an online call, so a failure of the previous call does not linger. An
    // offline call returns earlier and leaves the step as it was.
    m_protectionStep = ProtectionStep::Done;
    const auto step = [this](const QString& german, const QString& english, int32_t code) {
        showError(writeProblem(7, german, code, comErrText(code)), writeProblem(9, english, code, comErrText(code)));
    };
    // The request takes 0 to lift the protection and -1 to set it again.
    const int32_t lifted = m_service->WriteProtectionReq(devCom().get(), 0);
    if (lifted != ComErrNo) {
        // Nothing is written while the protection is not known to be lifted; a lift that may have
        // been taken is closed again all the same.
        m_protectionStep = ProtectionStep::NotLifted;
        step(QStringLiteral("Schreibschutz aufheben"), QStringLiteral("Lift write protection"), lifted);
        // With a lost answer the lift may have worked, so the protection is set again. After
        // another failure no such request is sent. The step stays NotLifted either way, even if
        // setting it again fails.
        if (comErrAnswerLost(lifted)) {
            const int32_t closed = m_service->WriteProtectionReq(devCom().get(), -1);
            if (closed != ComErrNo) {
                step(QStringLiteral("Schreibschutz wieder setzen"), QStringLiteral("Set write protection again"), closed);
                showError(QStringLiteral("Der Koppler ist vielleicht für Schreibzugriffe offen, bis er neu startet."),
                          QStringLiteral("The coupler may be open to writes until it restarts."));
            }
        }
        showError(QStringLiteral("Es wurde nichts geschrieben."), QStringLiteral("Nothing was written."));
        return m_lastResult = lifted;
    }
    const int32_t result = write();
    const int32_t closed = m_service->WriteProtectionReq(devCom().get(), -1);
    if (closed != ComErrNo) {
        m_protectionStep = ProtectionStep::NotSetAgain;
        step(QStringLiteral("Schreibschutz wieder setzen"), QStringLiteral("Set write protection again"), closed);
        showError(QStringLiteral("Der Koppler ist vielleicht für Schreibzugriffe offen, bis er neu startet."),
                  QStringLiteral("The coupler may be open to writes until it restarts."));
    }
    // The outcome of the write is kept and returned even if the protection could not be set again.
    // That second failure shows in protectionStep(), so a caller has to look at both.
    m_lastResult = result;
    return result;
}

std::optional<uint16_t> ToolWindow::takeEntry(QLineEdit* field, const QString& name, const QString& shown,
                                              EntryRange range)
{
    const RegisterEntry entry = RegisterEntry::read(field->text(), EntryFormat::Decimal, range);
    if (entry.ok())
        return entry.word();
    // Only an emptied field gets its old value back. A wrong text stays in place, selected, for
    // the user to correct.
    if (entry.empty())
        field->setText(shown);
    tellUser(m_languageId, entry.notTakenMessage(name, m_languageId),
             false);
    field->setFocus();
    field->selectAll();
    return std::nullopt;
}

bool ToolWindow::askReboot()
{
    const auto answer = forms::MsgBox::show(this, rebootQuestion(), lang::rebootTitle(m_languageId), forms::MsgBox::Icon::Question,
                                            forms::MsgBox::Buttons::YesNo);
    // On No nothing is sent and there is no wait.
    if (answer != forms::MsgBox::Result::Yes)
        return false;
    // True means the user agreed, not that the restart succeeded: a failed request is seen only in
    // lastResult(). Offline no request goes out, yet the wait still takes place.
    if (isOnline())
        m_lastResult = m_service->ResetSoftwareReq(devCom().get());
    // Disabled for the wait, because events are still handled and an action in the window would
    // meet a restarting station.
    setEnabled(false);
    waitInPlace(kRebootWaitMs);
    setEnabled(true);
    return true;
}

QLabel* ToolWindow::createStateLine(QWidget* parent, int left, int top, int width, int height)
{
    // The lines of the state begin at its top; more lines than its height scroll, none is cut off.
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("scrState"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets the label follow the area's width, which the word wrap needs.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setBackgroundRole(QPalette::Window);
    // No Tab stop: the state shows no focus and takes no key (the wheel scrolls it).
    area->setFocusPolicy(Qt::NoFocus);
    forms::placeTwips(area, left, top, width, height);
    // Created without a parent; setWidget below hands it to the area, which then owns it.
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("lblState"));
    m_state->setWordWrap(true);
    m_state->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_state->setStyleSheet(QStringLiteral("color: #b00000;"));
    area->setWidget(m_state);
    return m_state;
}

void ToolWindow::setStateText(const QString& text)
{
    // Callers make sure that m_state exists. The label's parent is the area's viewport, so the
    // area is two steps up. An empty text resets the minimum height to 0, otherwise the old scroll
    // range would remain.
    m_state->setText(text);
    // A word-wrapped label tells its scroll area no height of its own: it gets the height its lines
    // take at the area's width, and the area scrolls what does not fit.
    if (auto* area = qobject_cast<QScrollArea*>(m_state->parentWidget() ? m_state->parentWidget()->parentWidget() : nullptr))
        m_state->setMinimumHeight(text.isEmpty() ? 0 : m_state->heightForWidth(area->viewport()->width()));
}

void ToolWindow::clearState()
{
    if (m_state)
        setStateText(QString());
}

void ToolWindow::showError(const QString& germanText, const QString& englishText)
{
    const QString text = english() ? englishText : germanText;
    // Errors pile up line by line, so the several messages of one writeProtected call stay
    // together in order. A window without a state line still reports to the report box.
    if (m_state) {
        const QString before = m_state->text();
        setStateText(before.isEmpty() ? text : before + QLatin1Char('\n') + text);
    }
    // The report box names the window as the user sees it and tells what the window tells, in the
    // interface's language.
    const QString window = windowTitle().isEmpty() ? objectName() : windowTitle();
    app::modLogger::writeLog((english() ? QStringLiteral("Error: %1: %2\r") : QStringLiteral("Fehler: %1: %2\r"))
                                 .arg(window, text));
}

void ToolWindow::setState(const QString& germanText, const QString& englishText)
{
    if (m_state)
        setStateText(english() ? englishText : germanText);
}

QString ToolWindow::stateText() const
{
    return m_state ? m_state->text() : QString();
}

QString ToolWindow::describe(int32_t code) const
{
    // This code is set by the window itself, not by the device, so it gets a text of its own.
    if (code == kNoDevice)
        return english() ? QStringLiteral("no device") : QStringLiteral("kein Gerät");
    return (english() ? QStringLiteral("device error %1 (%2)") : QStringLiteral("Gerätefehler %1 (%2)"))
        .arg(code)
        .arg(comErrText(code));
}

QString ToolWindow::applyCaption() const
{
    // A missing button or an empty caption leads to the default word below.
    if (const auto* apply = findChild<QAbstractButton*>(QStringLiteral("cmdApply")); apply && !apply->text().isEmpty())
        return forms::withoutMnemonics(apply->text());
    return english() ? QStringLiteral("Apply") : QStringLiteral("Übernehmen");
}

} // namespace tvk::tools
