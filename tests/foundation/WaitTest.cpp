// Waits that end when their time is up: the rest of a wait after work that took longer than the
// wait, and the responsive wait whose events outlast it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <climits>
#include <stdexcept>
#include <gtest/gtest.h>

#include "platform/wait/OffWindow.h"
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

// A request made off the window's thread returns when its call has ended, with the window's events
// going on meanwhile, also when a timer's handler makes a request of its own inside the wait, and
// whichever of the two ends first; an exception of the call comes back to the caller.
TEST(OffWindowThread, NestedRequestsEachReturnWhenTheirCallHasEnded)
{
    for (const bool innerEndsFirst : {true, false}) {
        SCOPED_TRACE(innerEndsFirst ? "the inner request ends first" : "the outer request ends first");
        int ticks = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start();
        bool innerDone = false;
        bool innerReturned = false;
        QTimer::singleShot(20, [&] {
            tvk::wait::offWindowThread([&] {
                QThread::msleep(innerEndsFirst ? 40 : 300);
                innerDone = true;
            });
            innerReturned = innerDone;
        });
        bool outerDone = false;
        const int result = tvk::wait::offWindowThreadResult([&] {
            QThread::msleep(innerEndsFirst ? 300 : 100);
            outerDone = true;
            return 7;
        });
        EXPECT_EQ(result, 7);
        EXPECT_TRUE(outerDone);
        EXPECT_TRUE(innerReturned) << "the inner request returned only after its call";
        EXPECT_GT(ticks, 5) << "the window's timers went on during the waits";
    }
    EXPECT_THROW(tvk::wait::offWindowThread([] { throw std::runtime_error("lost"); }), std::runtime_error);
}
