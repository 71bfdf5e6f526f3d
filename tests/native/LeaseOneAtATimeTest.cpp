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
        // Queued jobs run at once unless a case asks for the station's own thread.
        DYN_CStation::setInline(true);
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

// The note of a lease request left unanswered is cleared by an answer to any request, a read as well,
// and by nothing else: a read the stalled station does not answer keeps it (else the next attempt
// sends another lease request to pile up there), and one it answers ends it (else every later lease
// command asks the station first, though it answers).
TEST_F(LeaseOneAtATime, OnlyAnAnswerEndsTheNoteOfALeaseRequestUnanswered)
{
    DYN_CStation station(m_dev);
    uint16_t word = 0;
    m_dev->stall(true);
    EXPECT_EQ(station.leaseCommand(3000, 1, {}), -32763);
    ASSERT_EQ(m_dev->leaseRequests(), 1);
    EXPECT_EQ(station.read(family::kOutputImageTable, 0, 1, &word), ComErrTimeout1) << "a poll in the stall";
    EXPECT_TRUE(station.lease.unanswered);
    EXPECT_EQ(station.leaseCommand(3000, 1, {}), -32763);
    EXPECT_EQ(m_dev->leaseRequests(), 1) << "a read without answer ended the note";

    m_dev->stall(false);
    EXPECT_EQ(station.read(family::kOutputImageTable, 0, 1, &word), ComErrNo) << "a poll answered";
    EXPECT_FALSE(station.lease.unanswered);
    const int reads = m_dev->reads();
    EXPECT_EQ(station.leaseCommand(3000, 1, {}), 0);
    EXPECT_EQ(m_dev->reads(), reads + 1) << "only the command's answer was read, without a question first";
}

// A view keeping the lease leaves a station alone while the polling engines back off from it, and
// takes the lease up again once they try it again.
TEST_F(LeaseOneAtATime, AViewKeepingTheLeaseKeepsToTheStationsBackOff)
{
    uint32_t now = 1000;
    DYN_CLeaseHold hold([&now] { return now; });
    bool granted = false;
    hold.take(m_dev, [&granted](bool held) { granted = held; });
    QTest::qWait(10);   // the answer comes through the window's loop
    ASSERT_TRUE(granted);
    ASSERT_EQ(m_dev->leaseRequests(), 2) << "arguments and command";

    const std::shared_ptr<DYN_CStation> station = DYN_CStation::of(m_dev);
    now += DYN_CMeasure::kLeaseRenewMs + 100;   // the lease is due
    station->backOff = 1;
    station->holdUntil = now + 2000;
    hold.look();
    EXPECT_EQ(m_dev->leaseRequests(), 2) << "a lease request to a station backed off from";

    now += 2100;   // the engines try it again
    hold.look();
    EXPECT_EQ(m_dev->leaseRequests(), 4) << "the lease taken up again";
    station->backOff = 0;
}
