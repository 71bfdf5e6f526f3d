/*
 * Measures a wait by comparing the clock with its reading at the start, on each timer tick and
 * after each manual advance. Ticks only prompt a look, so a late tick does not distort the time
 * counted.
 */
#include "viewkit/TimedWait.h"

#include <algorithm>
#include <QElapsedTimer>

#include "platform/wait/Wait.h"

namespace tvk {

WaitClock& WaitClock::instance()
{
    static WaitClock clock;
    return clock;
}

qint64 WaitClock::now() const
{
    if (m_manual)
        return m_manualNow;
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void WaitClock::setManual(bool manual)
{
    m_manual = manual;
    m_manualNow = 0;
}

void WaitClock::advance(qint64 milliseconds)
{
    m_manualNow += milliseconds;
    emit advanced();
}

TimedWait::TimedWait(QObject* parent, int durationMs, std::function<void(int)> progress, std::function<void()> done)
    : QObject(parent), m_duration(std::max(durationMs, 0)), m_start(WaitClock::instance().now()),
      m_progress(std::move(progress)), m_done(std::move(done))
{
    connect(&m_timer, &QTimer::timeout, this, &TimedWait::check);
    // Queued, so the check runs from the event loop and not inside advance(); a test has to let
    // events run before it sees the result.
    connect(&WaitClock::instance(), &WaitClock::advanced, this, &TimedWait::check, Qt::QueuedConnection);
    m_timer.start(kStepMs);
    if (m_progress)
        m_progress(0);
}

void TimedWait::check()
{
    if (!m_running)
        return;
    const qint64 passed = WaitClock::instance().now() - m_start;
    if (wait::restMs(m_duration, passed) > 0) {
        // 500 ms passed of 2000 report 25.
        if (m_progress)
            m_progress(static_cast<int>(passed * 100 / std::max(m_duration, 1)));
        return;
    }
    // Cleared before the callbacks, so a check still queued returns at once and done cannot run
    // twice.
    m_running = false;
    m_timer.stop();
    if (m_progress)
        m_progress(100);
    if (m_done)
        m_done();
}

} // namespace tvk
