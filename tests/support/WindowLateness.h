#pragma once
// How long the window's thread is held while something runs (a stall of the station, a log-out):
// a precise 10 ms timer ticks on that thread, and every tick that comes later than its interval
// after the one before counts by how much. The window keeps answering within kBoundMs; on a loaded
// machine a tick also comes late for reasons of its own (up to 139 ms beyond the 10 ms were
// measured, with 8 cores at a load of 21 and no request on the window's thread), so a test allows
// allowedMs(): 250 ms, kTimeAllowance times that under a sanitizer. A window held by a transfer
// waits for a time-out (500 ms and more), well beyond that.
//
//   test::WindowLateness lateness;        // ticks from now on, in every event loop of the thread
//   ... stall the station, log out, QTest::qWait ...
//   lateness.stop();
//   test::expectWindowAnswered(lateness, "through the log-out");
#include <algorithm>
#include <string>

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/Growth.h"

namespace tvk::test {

class WindowLateness {
public:
    static constexpr int kTickMs = 10;
    // What the window keeps to on an idle machine.
    static constexpr int kBoundMs = 100;
    // What a test allows on a shared, busy machine.
    static double allowedMs() { return 250 * kTimeAllowance; }

    WindowLateness()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    WindowLateness(const WindowLateness&) = delete;
    WindowLateness& operator=(const WindowLateness&) = delete;

    // Ends the measure; the last stretch since the last tick counts as well (a thread still held
    // when the measure ends was held that long).
    void stop()
    {
        if (!m_timer.isActive())
            return;
        tick();
        m_timer.stop();
    }

    // The most one tick came late beyond its interval, and when (ms since the start).
    qint64 worstMs() const { return m_worst; }
    qint64 worstAtMs() const { return m_worstAt; }
    int ticks() const { return m_ticks; }
    // Milliseconds since the start: the moments a test notes (a stall began) compare with worstAtMs.
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    std::string describe() const
    {
        return "the window's thread was held " + std::to_string(m_worst) + " ms beyond a " + std::to_string(kTickMs)
               + " ms tick, at " + std::to_string(m_worstAt) + " ms of " + std::to_string(m_clock.elapsed()) + " ms ("
               + std::to_string(m_ticks) + " ticks)";
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 late = now - m_last - kTickMs;
        if (late > m_worst) {
            m_worst = late;
            m_worstAt = now;
        }
        m_last = now;
        ++m_ticks;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_worstAt = 0;
    int m_ticks = 0;
};

// The window answered all along: its timer ticked (at least every tenth tick came, so the loop ran
// at all), and no tick came later than allowedMs().
inline void expectWindowAnswered(WindowLateness& lateness, const std::string& what)
{
    lateness.stop();
    const qint64 span = lateness.elapsedMs();
    EXPECT_GE(lateness.ticks(), std::max<qint64>(1, span / (10 * WindowLateness::kTickMs)))
        << what << ": the window's loop hardly ran; " << lateness.describe();
    EXPECT_LT(static_cast<double>(lateness.worstMs()), WindowLateness::allowedMs()) << what << ": " << lateness.describe();
}

} // namespace tvk::test
