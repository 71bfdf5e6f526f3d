#pragma once
// How long the window's thread is held while something runs (a stall of the station, a log-out):
// a precise 10 ms timer ticks on that thread, and every tick that comes later than its interval
// after the one before counts by how much. The time the thread stood ready while the machine's
// processors ran other work does not count (the kernel tells it for each thread): that is the
// machine's load, not the program holding its window; what counts is the thread running something
// else, or waiting (for a transfer, a lock, a sleep). The window keeps answering within kBoundMs; a
// tick still comes a little late on a loaded machine, so a test allows allowedMs(): 250 ms,
// kTimeAllowance times that under a sanitizer. A window held by a transfer waits for a time-out
// (500 ms and more), well beyond that.
//
//   test::WindowLateness lateness;        // ticks from now on, in every event loop of the thread
//   ... stall the station, log out, QTest::qWait ...
//   lateness.stop();
//   test::expectWindowAnswered(lateness, "through the log-out");
#include <algorithm>
#include <cstdio>
#include <string>

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/Growth.h"

namespace tvk::test {

// The milliseconds the calling thread has stood ready to run while the processors ran other work,
// since it began (the second field of the kernel's schedstat of the thread); 0 where the kernel does
// not tell it.
inline double readyWaitMs()
{
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f)
        return 0;
    unsigned long long running = 0, waiting = 0;
    const int read = std::fscanf(f, "%llu %llu", &running, &waiting);
    std::fclose(f);
    return read == 2 ? double(waiting) / 1.0e6 : 0;
}

// A clock of the calling thread that leaves out the time it stood ready while the processors ran
// other work: what a wait or a piece of work of that thread took, whatever the machine's load.
class ThreadClock {
public:
    ThreadClock() { restart(); }
    void restart()
    {
        m_wall.start();
        m_readyAtStart = readyWaitMs();
    }
    double elapsedMs() const { return std::max(0.0, double(m_wall.elapsed()) - (readyWaitMs() - m_readyAtStart)); }

private:
    QElapsedTimer m_wall;
    double m_readyAtStart = 0;
};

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
        m_readyAtLast = readyWaitMs();
        m_readyAtStart = m_readyAtLast;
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
    // The same without the time the thread stood ready while the machine ran other work: the time in
    // which its loop could have run.
    qint64 runnableMs() const { return std::max<qint64>(0, m_clock.elapsed() - qint64(readyWaitMs() - m_readyAtStart)); }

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
        const double ready = readyWaitMs();
        const qint64 waitedForAProcessor = qint64(ready - m_readyAtLast);
        m_readyAtLast = ready;
        const qint64 late = now - m_last - kTickMs - waitedForAProcessor;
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
    double m_readyAtLast = 0;
    double m_readyAtStart = 0;
    qint64 m_worst = 0;
    qint64 m_worstAt = 0;
    int m_ticks = 0;
};

// The window answered all along: its timer ticked (at least every tenth tick of the time the thread
// could run came, so the loop ran at all), and no tick came later than allowedMs().
inline void expectWindowAnswered(WindowLateness& lateness, const std::string& what)
{
    lateness.stop();
    const qint64 span = lateness.runnableMs();
    EXPECT_GE(lateness.ticks(), std::max<qint64>(1, span / (10 * WindowLateness::kTickMs)))
        << what << ": the window's loop hardly ran; " << lateness.describe();
    EXPECT_LT(static_cast<double>(lateness.worstMs()), WindowLateness::allowedMs()) << what << ": " << lateness.describe();
}

} // namespace tvk::test
