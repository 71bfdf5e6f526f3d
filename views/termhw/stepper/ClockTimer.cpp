/*
 * Runs a callback at a fixed interval measured on the shared wait clock. start sets the due time
 * and arms a single-shot Qt timer; its timeout and the clock's advanced signal both lead to check,
 * which fires what is due and arms again. start and stop raise a generation count, by which check
 * notices that the callback changed the timer.
 */
#include "views/termhw/stepper/ClockTimer.h"

#include <algorithm>

#include "viewkit/TimedWait.h"

namespace tvk::termhw::stepper {

ClockTimer::ClockTimer(QObject* parent, int intervalMs, std::function<void()> tick)
    : QObject(parent)
    , m_interval(intervalMs)
    , m_tick(std::move(tick))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::check);
    connect(&WaitClock::instance(), &WaitClock::advanced, this, &ClockTimer::check);
}

void ClockTimer::start()
{
    m_active = true;
    ++m_generation;
    m_due = WaitClock::instance().now() + m_interval;
    arm();
}

void ClockTimer::stop()
{
    m_active = false;
    ++m_generation;
    m_timer.stop();
}

void ClockTimer::arm()
{
    // A clock run by hand needs no Qt timer, since its advanced signal calls check.
    if (!m_active || WaitClock::instance().manual())
        return;
    m_timer.start(static_cast<int>(std::max<qint64>(0, m_due - WaitClock::instance().now())));
}

void ClockTimer::check()
{
    // Fires every tick that is due; a tick that restarts or stops the timer takes over.
    int guard = 1000;
    while (m_active && WaitClock::instance().now() >= m_due && guard-- > 0) {
        const quint64 generation = m_generation;
        // Counted from the old due time, not from now: interval 100, due 100 and a clock at 350
        // give three ticks, then due 400.
        m_due += m_interval;
        m_tick();
        if (generation != m_generation)
            break;
    }
    arm();
}

} // namespace tvk::termhw::stepper
