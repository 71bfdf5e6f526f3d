/*
 * Shows a running flow its log and bar, and holds the flow at the end until the user closes the
 * window. The flow runs on the window's own thread, so nothing paints or reacts unless it calls
 * pump, linger or waitForClose. The order is open, then log and step with pump in between, then
 * waitForClose or linger, then close. m_closed carries the button press from the click handler to
 * the waiting loop.
 */
#include "services/offline/tablesync/ProgressWindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QEventLoop>

#include "platform/forms/WindowPlacement.h"
#include "platform/wait/Wait.h"
#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

namespace {

ProgressWindow::WaitHook& waitHook()
{
    static ProgressWindow::WaitHook hook;
    return hook;
}

} // namespace

// Hands back the hook that was set, so that the caller can put it back afterwards.
ProgressWindow::WaitHook ProgressWindow::setWaitHook(WaitHook hook)
{
    WaitHook previous = std::move(waitHook());
    waitHook() = std::move(hook);
    return previous;
}

ProgressWindow::ProgressWindow(QWidget* owner, int language)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_owner(owner)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowModality(Qt::ApplicationModal);
    // The children are placed by hand, without a layout. With h 229 the log ends at 147, the bar
    // runs from 159 to 182 and the button from 194 to 217, 12 pixels apart.
    const int w = 327, h = 229;
    resize(w, h);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("txtLog"));
    m_log->setReadOnly(true);
    m_log->setGeometry(12, 12, w - 24, h - 94);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("prgProgress"));
    m_bar->setTextVisible(false);
    m_bar->setGeometry(12, h - 70, w - 24, 23);
    m_close = new QPushButton(text(TxtClose, language), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setEnabled(false);
    // Enter closes the window as Space does, once the flow has ended.
    m_close->setAutoDefault(true);
    m_close->setDefault(true);
    const int bw = std::max(75, m_close->sizeHint().width());
    m_close->setGeometry((w - bw) / 2, h - 35, bw, 23);
    connect(m_close, &QPushButton::clicked, this, [this] { m_closed = true; });
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::open(const QString& title, int steps)
{
    setWindowTitle(title);
    // A step count of 0 gives the range 0..0, which Qt shows as a busy bar.
    m_bar->setRange(0, std::max(steps, 0));
    m_bar->setValue(0);
    forms::placeOver(this, m_owner);
    show();
    raise();
    activateWindow();
    setFocus();
    pump();
}

// Appends the text as it comes, so the caller supplies the line breaks. m_text keeps them
// unchanged; the view gets plain \n.
void ProgressWindow::log(const QString& text)
{
    m_text += text;
    QString shown = m_text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_log->setPlainText(shown);
    m_log->moveCursor(QTextCursor::End);
}

void ProgressWindow::step(int n)
{
    // QProgressBar ignores a value beyond its range, so the sum is capped: at 9 of 10, a step of 3
    // gives 10. A negative n moves nothing.
    m_bar->setValue(std::min(m_bar->maximum(), m_bar->value() + std::max(n, 0)));
}

void ProgressWindow::pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void ProgressWindow::waitForClose()
{
    m_close->setEnabled(true);
    // Close in front with the focus and its focus mark: Enter or Space closes the window at once.
    raise();
    activateWindow();
    setAttribute(Qt::WA_KeyboardFocusChange);
    m_close->setFocus(Qt::TabFocusReason);
    // Cleared before the hook runs: a press made inside the hook must still be seen by the loop
    // below.
    m_closed = false;
    if (waitHook())
        waitHook()(*this);
    // Waits for events, not in steps: the window's thread sleeps only while nothing happens.
    while (!m_closed && isVisible()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void ProgressWindow::linger(int milliseconds)
{
    pump();
    wait::pumpFor(milliseconds, QEventLoop::AllEvents);
}

void ProgressWindow::close()
{
    // The widgets and the log text outlive this, and a waitForClose still running ends because the
    // window is no longer visible.
    hide();
}

} // namespace tvk::offline::sync
