#pragma once
// How long the window's thread is held while something runs (a stall of the station, a log-out):
// a precise 10 ms timer ticks on that thread, and every tick that comes later than its interval
// after the one before counts by how much. The time the thread stood ready while the machine's
// processors ran other processes' work does not count: that is the machine's load, not the program
// holding its window. The kernel tells how long the thread stood ready (its schedstat), not who held
// the processor meanwhile, so only the part of that wait beyond the processor time the program's
// other threads used meanwhile is left out: a window starved by the program's own threads (three
// workers on its processor) is held, whatever the load. What counts is the thread running something
// else, waiting (for a transfer, a lock, a sleep) or standing behind the program's own threads. The
// window keeps answering within kBoundMs; a tick still comes a little late on a loaded machine, so a
// test allows allowedMs(): 250 ms, kTimeAllowance times that under a sanitizer. A window held by a
// transfer waits for a time-out (500 ms and more), well beyond that.
//
//   test::WindowLateness lateness;        // ticks from now on, in every event loop of the thread
//   ... stall the station, log out, QTest::qWait ...
//   lateness.stop();
//   test::expectWindowAnswered(lateness, "through the log-out");
#include <algorithm>
#include <cstdio>
#include <ctime>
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

inline double cpuClockMs(clockid_t clock)
{
    timespec t{};
    return clock_gettime(clock, &t) == 0 ? double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6 : 0;
}

// What the calling thread stood ready, what it ran and what the whole program ran, at a moment.
struct ThreadTimes {
    double readyMs = 0;
    double ownMs = 0;
    double programMs = 0;
    static ThreadTimes now()
    {
        ThreadTimes t;
        t.readyMs = readyWaitMs();
        t.ownMs = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
        t.programMs = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
        return t;
    }
};

// Of the time the thread stood ready between two moments, the part that other processes' work
// explains: the wait beyond the processor time the program's other threads used meanwhile (they may
// have held its processor; the kernel does not say).
inline double machineWaitMs(const ThreadTimes& from, const ThreadTimes& to)
{
    const double others = std::max(0.0, (to.programMs - from.programMs) - (to.ownMs - from.ownMs));
    return std::max(0.0, (to.readyMs - from.readyMs) - others);
}

// A clock of the calling thread that leaves out the time it stood ready while the machine's other
// processes ran: what a wait or a piece of work of that thread took, whatever the machine's load
// (but not whatever the program's own threads did).
class ThreadClock {
public:
    ThreadClock() { restart(); }
    void restart()
    {
        m_wall.start();
        m_atStart = ThreadTimes::now();
    }
    double elapsedMs() const
    {
        return std::max(0.0, double(m_wall.elapsed()) - machineWaitMs(m_atStart, ThreadTimes::now()));
    }

private:
    QElapsedTimer m_wall;
    ThreadTimes m_atStart;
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
        m_atLast = ThreadTimes::now();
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
    // The same without the time the thread stood ready while the machine's other processes ran (up
    // to the last tick): the time in which its loop could have run.
    qint64 runnableMs() const { return std::max<qint64>(0, m_clock.elapsed() - qint64(m_machineWait)); }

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
        const ThreadTimes times = ThreadTimes::now();
        const double waitedForTheMachine = machineWaitMs(m_atLast, times);
        m_atLast = times;
        m_machineWait += waitedForTheMachine;
        const qint64 late = now - m_last - kTickMs - qint64(waitedForTheMachine);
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
    ThreadTimes m_atLast;
    double m_machineWait = 0;   // left out so far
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
