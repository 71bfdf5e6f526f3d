// The station's queue of transfers on its own thread: a job queued ahead (a drive's stop) runs as
// soon as the job under way ends, before every job queued before it by post, and the jobs queued
// ahead keep their own order.
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "native/support/poll/StationQueue.h"

using namespace tvk;
using namespace tvk::native;

namespace {

class StationQueue : public ::testing::Test {
protected:
    void SetUp() override { DYN_CStation::setInline(false); }
    void TearDown() override { DYN_CStation::setInline(true); }
};

} // namespace

TEST_F(StationQueue, AJobQueuedAheadRunsBeforeEveryJobWaitingButAfterTheOneUnderWay)
{
    auto station = std::make_shared<DYN_CStation>(nullptr);
    std::mutex mutex;
    std::vector<std::string> ran;
    auto note = [&](const char* name) {
        return [&, name](DYN_CStation&) {
            std::lock_guard lock(mutex);
            ran.emplace_back(name);
        };
    };
    // The job under way holds the thread (a transfer waiting for its time-out) until released.
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    station->post([&, released](DYN_CStation&) {
        started.set_value();
        released.wait();
        std::lock_guard lock(mutex);
        ran.emplace_back("under way");
    });
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    station->post(note("poll 1"));
    station->post(note("poll 2"));
    station->postFirst(note("stop 1"));
    station->post(note("poll 3"));
    station->postFirst(note("stop 2"));
    std::promise<void> done;
    station->post([&](DYN_CStation&) { done.set_value(); });
    release.set_value();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"under way", "stop 1", "stop 2", "poll 1", "poll 2", "poll 3"}));
}
