// Waits that end when their time is up: the rest of a wait after work that took longer than the
// wait, and the responsive wait whose events outlast it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <climits>
#include <gtest/gtest.h>

#include "platform/wait/Wait.h"
#include "support/Watchdog.h"

using namespace std::chrono_literals;
using tvk::test::Watchdog;

namespace {

struct RestCase {
    const char* name;
    qint64 total;
    qint64 elapsed;
    int step;   // 0: the whole rest
    int expected;
};

const RestCase kRests[] = {
    {"at the start the whole wait", 100, 0, 0, 100},
    {"part of it passed", 100, 40, 0, 60},
    {"the time is up", 100, 100, 0, 0},
    {"the work took longer than the wait", 100, 250, 0, 0},
    {"far past the wait", 5, 1'000'000'000'000LL, 0, 0},
    {"a wait of nothing", 0, 0, 0, 0},
    {"a negative wait", -5, 0, 0, 0},
    {"longer than an int", 10'000'000'000LL, 0, 0, INT_MAX},
    {"a step of the wait", 100, 40, 5, 5},
    {"the last step is the rest", 100, 98, 5, 2},
    {"no step once the work overran it", 100, 130, 5, 0},
};

TEST(WaitRest, NeverNegativeNeverLongerThanTheWait)
{
    for (const RestCase& c : kRests) {
        SCOPED_TRACE(c.name);
        if (c.step == 0)
            EXPECT_EQ(tvk::wait::restMs(c.total, c.elapsed), c.expected);
        else
            EXPECT_EQ(tvk::wait::nextStepMs(c.total, c.elapsed, c.step), c.expected);
    }
    EXPECT_EQ(tvk::wait::nextStepMs(100, 40, 0), 1) << "a step below 1 ms waits 1 ms";
}

// An event handler that takes longer than the whole wait: the wait ends when it returns, and the
// window's events ran meanwhile.
TEST(WaitPump, EndsWhenItsEventsOverrunIt)
{
    const struct {
        const char* name;
        int waitMs;
        int handlerMs;   // -1: no event
    } cases[] = {
        {"no events", 30, -1},
        {"an event shorter than the wait", 60, 10},
        {"an event longer than the wait", 10, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        if (c.handlerMs >= 0)
            QTimer::singleShot(0, [&ran, ms = c.handlerMs] {
                QThread::msleep(static_cast<unsigned long>(ms));
                ran = true;
            });
        QElapsedTimer clock;
        clock.start();
        {
            Watchdog guard(5s, c.name);
            tvk::wait::pumpFor(c.waitMs, QEventLoop::ExcludeUserInputEvents);
        }
        const qint64 took = clock.elapsed();
        EXPECT_EQ(ran, c.handlerMs >= 0);
        EXPECT_GE(took, std::max(c.waitMs, c.handlerMs) - 1);
        EXPECT_LT(took, std::max(c.waitMs, c.handlerMs) + 1000);
    }
}

TEST(WaitPump, NothingToWaitForReturnsAtOnce)
{
    for (int ms : {0, -1, INT_MIN}) {
        Watchdog guard(5s, "a wait of " + std::to_string(ms) + " ms");
        QElapsedTimer clock;
        clock.start();
        tvk::wait::pumpFor(ms);
        tvk::wait::sleepFor(ms);
        EXPECT_LT(clock.elapsed(), 1000) << ms;
    }
}

} // namespace
