// The process-data lease at a station that stalls: a lease request whose answer was lost may still
// wait there and be carried out when the station goes on, so no other lease request follows it
// until the station has answered again; and a view that keeps the lease without polling queues one
// look at a time, so nothing it leaves behind (the give-back) waits behind a heap of them.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "native/support/poll/LeaseHold.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/QueuedTransfers.h"

using namespace tvk;
using namespace tvk::native;

namespace {

// The simulated station behind a line that can stall: while it does, every request waits out a
// (short) time-out and gets no answer. Lease requests (writes to the command table) are counted.
class StallingDevice : public test::RefusingDevice {
public:
    static constexpr int kTimeoutMs = 100;

    explicit StallingDevice(DevComPtr inner) : RefusingDevice(std::move(inner), [](int, int, int) { return false; }) {}

    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        ++m_reads;
        if (silent())
            return ComErrTimeout1;
        return RefusingDevice::RegSyncReadReq(p, t, f, n, w);
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        if (t == family::kCommandTable)
            ++m_leaseRequests;
        if (silent())
            return ComErrTimeout1;
        return RefusingDevice::RegSyncWriteReq(p, t, f, n, w);
    }

    void stall(bool on) { m_stalled = on; }
    int leaseRequests() const { return m_leaseRequests; }
    int reads() const { return m_reads; }

private:
    bool silent()
    {
        if (!m_stalled)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimeoutMs));
        return true;
    }

    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_leaseRequests{0};
    std::atomic<int> m_reads{0};
};

class LeaseOneAtATime : public testing::Test {
protected:
    void SetUp() override
    {
        m_sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"));
        ASSERT_TRUE(m_sim);
        m_sim->station().poke(0, 0, family::kCouplerRegFeature, family::kOnlineMonitoringWord);
        m_dev = std::make_shared<StallingDevice>(m_sim);
    }
    void TearDown() override
    {
        m_dev->stall(false);
        ASSERT_TRUE(QTest::qWaitFor([] { return !devcom::queuedTransfersPending(); }, 5000));
        DYN_CStation::setInline(true);
    }

    std::shared_ptr<sim::SimDeviceObj> m_sim;
    std::shared_ptr<StallingDevice> m_dev;
};

} // namespace

// Two lease commands of the polling steps in a stall (three attempts each): one lease request goes
// out, every later attempt only asks the station. Once it answers, the lease is taken whole.
TEST_F(LeaseOneAtATime, NoLeaseRequestFollowsOneUnansweredUntilTheStationAnswers)
{
    DYN_CStation station(m_dev);
    m_dev->stall(true);
    EXPECT_EQ(station.leaseCommand(3000, 3, {}), -32763);
    EXPECT_EQ(station.leaseCommand(3000, 3, {}), -32763);
    EXPECT_EQ(m_dev->leaseRequests(), 1) << "lease requests piled up at the stalled station";
    EXPECT_EQ(m_dev->reads(), 5) << "the later attempts ask with a read";

    m_dev->stall(false);
    EXPECT_EQ(station.leaseCommand(3000, 3, {}), 0);
    EXPECT_EQ(m_dev->leaseRequests(), 3) << "the lease command went out whole: its arguments, then its word";
    EXPECT_GT(m_sim->station().monitorLease().leftMs(), 0);

    // A station that answers throughout takes every lease command at once, without a question first.
    const int reads = m_dev->reads();
    EXPECT_EQ(station.leaseCommand(3000, 3, {}), 0);
    EXPECT_EQ(m_dev->reads(), reads + 1) << "only the answer of the command was read";
}

// The stepper page keeps the lease without polling and looks whether it is due every few
// milliseconds while the station stalls. One lease request goes out, and its looks do not heap up
// in the station's queue: the give-back queued as it closes is the next job but one.
TEST_F(LeaseOneAtATime, AViewKeepingTheLeaseLooksOneAtATimeThroughAStall)
{
    DYN_CStation::setInline(false);
    auto hold = std::make_unique<DYN_CLeaseHold>();
    m_dev->stall(true);
    hold->take(m_dev, {});
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&hold] { hold->look(); });
    steps.start(StallingDevice::kTimeoutMs / 4);
    QTest::qWait(15 * StallingDevice::kTimeoutMs);
    steps.stop();
    EXPECT_EQ(m_dev->leaseRequests(), 1) << "lease requests piled up at the stalled station";

    hold.reset();   // the give-back is queued
    // At most the look under way (three attempts) and the give-back (three) are left.
    EXPECT_TRUE(QTest::qWaitFor([] { return !devcom::queuedTransfersPending(); }, 8 * StallingDevice::kTimeoutMs))
        << "the looks heaped up in the station's queue";
    EXPECT_EQ(m_dev->leaseRequests(), 1) << "the give-back was sent behind a request still unanswered";
}
