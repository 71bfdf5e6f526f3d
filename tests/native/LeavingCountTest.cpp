// What a live view leaves to the station as it closes (its zeros, the lease given back), counted in the
// station's queue on its own thread, with the station behind a gate or stalled: what is still queued
// when the port closes counts as not answered, once; while the port stays open only what ended
// unanswered is told, as it ends. Closing one station's port waits for that station's queue only.
#include <atomic>
#include <future>
#include <QTest>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "native/support/poll/Polling.h"
#include "platform/devcom/QueuedTransfers.h"
#include "support/GateDevice.h"

using namespace tvk;
using namespace tvk::native;

namespace {

struct LeavingOutput : DYN_CNotify {
    using DYN_CNotify::DYN_CNotify;
    void VDeliverValue(uint32_t) override {}
};

struct LeavingView : DYN_CDispatcher {
    using DYN_CDispatcher::DYN_CDispatcher;
};

class LeavingCount : public testing::Test {
protected:
    void SetUp() override
    {
        m_sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"));
        ASSERT_TRUE(m_sim);
        m_sim->station().poke(0, 0, family::kCouplerRegFeature, family::kOnlineMonitoringWord);
        m_gate = std::make_shared<test::GateDevice>(m_sim);
        m_measure = std::make_unique<DYN_CMeasure>(m_log);
        DYN_CStation::setInline(false);
        (void)devcom::takeLeavingOutcome();   // what earlier tests of the program left
    }
    void TearDown() override
    {
        devcom::setLeavingListener({});
        m_gate->stall(false);
        m_gate->open();
        m_view.reset();
        m_measure.reset();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !devcom::queuedTransfersPending(m_gate.get()); }, 5000));
        DYN_CStation::setInline(true);
        (void)devcom::takeLeavingOutcome();
    }

    // A view polling an output of the station under its lease; then a transfer of it waits at the gate.
    void viewPollingBehindTheGate()
    {
        m_view = std::make_unique<LeavingView>(*m_measure);
        m_view->AddVariable(&m_output, 4, 0, 1, 16, 110, 1, DYN_CDispatcher::OnLeave::Zero);
        ASSERT_TRUE(m_view->RD_GoOnline(m_gate, 50));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_measure->current(); }, 5000)) << "the view reads";
        ASSERT_GT(m_sim->station().monitorLease().leftMs(), 0) << "under the lease";
        m_gate->shut();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_gate->waiting(); }, 5000)) << "a transfer waits at the gate";
    }
    bool queueRunsDry()
    {
        return QTest::qWaitFor([this] { return !devcom::queuedTransfersPending(m_gate.get()); }, 5000);
    }

    LOG_CReport m_log;
    std::shared_ptr<sim::SimDeviceObj> m_sim;
    std::shared_ptr<test::GateDevice> m_gate;
    std::unique_ptr<DYN_CMeasure> m_measure;
    LeavingOutput m_output{5};
    std::unique_ptr<LeavingView> m_view;
};

} // namespace

// The view closes while a transfer waits at the silent station: its zeros and its give-back are still
// queued when the port closes, and count as not sent. When they go out later they are not counted
// again.
TEST_F(LeavingCount, WhatIsStillQueuedWhenThePortClosesCountsAsUnansweredOnce)
{
    ASSERT_NO_FATAL_FAILURE(viewPollingBehindTheGate());
    m_view.reset();
    const devcom::LeavingOutcome atClose = devcom::takeLeavingOutcome();
    EXPECT_EQ(atClose.idleZeros.notSent, 1) << "nothing was switched on in the view";
    EXPECT_EQ(atClose.giveBacks.notSent, 1);
    EXPECT_FALSE(atClose.zeros.any());
    m_gate->open();
    ASSERT_TRUE(queueRunsDry());
    EXPECT_FALSE(devcom::takeLeavingOutcome().any()) << "counted again when they ended";
}

// Counted at the port's close as not sent, the view's zeros and give-back go out later and end
// unanswered (the station stalls): they belong to the log-out that counted them, and the next
// log-out or the online note tells nothing of them.
TEST_F(LeavingCount, WhatThePortsCloseCountedIsNotToldAgainWhenItEndsUnanswered)
{
    int heard = 0;
    devcom::setLeavingListener([&heard] { ++heard; });
    ASSERT_NO_FATAL_FAILURE(viewPollingBehindTheGate());
    m_view.reset();
    EXPECT_TRUE(devcom::takeLeavingOutcome().any());
    m_gate->stall(true);
    m_gate->open();
    ASSERT_TRUE(queueRunsDry());
    EXPECT_EQ(heard, 0) << "the online note told them";
    EXPECT_FALSE(devcom::takeEndedLeavingOutcome().any());
    EXPECT_FALSE(devcom::takeLeavingOutcome().any()) << "the next log-out tells them";
}

// While the port stays open, what is still queued is not told; once the zeros and the give-back have
// ended unanswered (the station stalls), the listener hears it and the count says so, once, together.
TEST_F(LeavingCount, WhileThePortStaysOpenWhatEndedUnansweredIsToldAsItEnds)
{
    int heard = 0;
    devcom::setLeavingListener([&heard] { ++heard; });
    ASSERT_NO_FATAL_FAILURE(viewPollingBehindTheGate());
    m_view.reset();
    EXPECT_FALSE(devcom::takeEndedLeavingOutcome().any()) << "told before it ended";
    m_gate->stall(true);
    m_gate->open();
    ASSERT_TRUE(queueRunsDry());
    EXPECT_EQ(heard, 1);
    const devcom::LeavingOutcome ended = devcom::takeEndedLeavingOutcome();
    EXPECT_EQ(ended.idleZeros.unanswered, 1);
    EXPECT_EQ(ended.giveBacks.unanswered + ended.giveBacks.notSent, 1);
    EXPECT_FALSE(devcom::takeEndedLeavingOutcome().any());
    EXPECT_FALSE(devcom::takeLeavingOutcome().any()) << "told again at the port's close";
}

// A transfer of this station waits at the gate: another station's port closes at once, this
// station's waits for its job under way (also when a device object that passes its calls on closes it).
TEST_F(LeavingCount, ClosingAPortWaitsForItsOwnStationsQueueOnly)
{
    ASSERT_NO_FATAL_FAILURE(viewPollingBehindTheGate());
    const int other = 0;
    bool otherClosed = false;
    auto closeOther = std::async(std::launch::async, [&] {
        return devcom::closeAfterQueuedTransfers(&other, devcom::kCloseSettleMs, [&] { otherClosed = true; });
    });
    ASSERT_EQ(closeOther.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "waited for another station";
    EXPECT_TRUE(closeOther.get());
    EXPECT_TRUE(otherClosed);
    EXPECT_TRUE(m_gate->waiting());

    bool ownClosed = false;
    auto closeOwn = std::async(std::launch::async, [&] {
        const devcom::ClosingAs outer(m_gate.get());   // the queue knows the station by the outer object
        return devcom::closeAfterQueuedTransfers(m_sim.get(), 50, [&] { ownClosed = true; });
    });
    EXPECT_EQ(closeOwn.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "closed under the job under way";
    EXPECT_FALSE(ownClosed);
    m_gate->open();
    ASSERT_EQ(closeOwn.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(closeOwn.get()) << "jobs were left when its time was up";
    EXPECT_TRUE(ownClosed);
}

// While the port stays open, what ended unanswered is told once everything a closing view left has
// ended: not while another of its transfers is still queued, then once, together.
TEST(LeavingNote, NothingIsToldWhileAnotherTransferIsStillQueued)
{
    (void)devcom::takeLeavingOutcome();
    int heard = 0;
    devcom::setLeavingListener([&heard] { ++heard; });
    const unsigned zeros = devcom::leavingTransferQueued(devcom::Leaving::IdleZeros);
    const unsigned giveBack = devcom::leavingTransferQueued(devcom::Leaving::GiveBack);
    devcom::leavingTransferDone(devcom::Leaving::IdleZeros, devcom::LeavingEnd::Unanswered, zeros);
    EXPECT_EQ(heard, 0) << "told while the give-back is still queued";
    EXPECT_FALSE(devcom::takeEndedLeavingOutcome().any()) << "told while the give-back is still queued";
    devcom::leavingTransferDone(devcom::Leaving::GiveBack, devcom::LeavingEnd::NotSent, giveBack);
    EXPECT_EQ(heard, 1);
    const devcom::LeavingOutcome ended = devcom::takeEndedLeavingOutcome();
    EXPECT_EQ(ended.idleZeros.unanswered, 1);
    EXPECT_EQ(ended.giveBacks.notSent, 1);
    EXPECT_FALSE(devcom::takeEndedLeavingOutcome().any()) << "told twice";
    devcom::setLeavingListener({});
    (void)devcom::takeLeavingOutcome();
}

// A port closes while a job of its station is under way and the next is already taken off the queue:
// the port waits for the job under way, and the job taken off the queue starts only once the port is
// closed (a lease command or a write is never cut by the close, nor sent into it).
TEST(LeavingNote, AJobTakenOffTheQueueWaitsUntilThePortIsClosed)
{
    const int station = 0;
    std::atomic<bool> firstRunning{true};
    std::atomic<bool> closed{false};
    std::atomic<bool> closedWhileRunning{false};
    std::atomic<bool> secondStarted{false};
    std::atomic<bool> secondStartedBeforeTheClose{false};
    devcom::queuedTransferAdded(&station);
    devcom::queuedTransferStarts(&station);   // the job under way
    devcom::queuedTransferAdded(&station);    // the next one
    auto close = std::async(std::launch::async, [&] {
        return devcom::closeAfterQueuedTransfers(&station, 0, [&] {
            closedWhileRunning = firstRunning.load();
            closed = true;
        });
    });
    QTest::qWait(100);   // the close waits for the job under way
    auto second = std::async(std::launch::async, [&] {
        devcom::queuedTransferStarts(&station);   // taken off the queue
        secondStartedBeforeTheClose = !closed.load();
        secondStarted = true;
        devcom::queuedTransferDone(&station);
    });
    QTest::qWait(200);
    EXPECT_FALSE(secondStarted) << "a job taken off the queue started while the port closed";
    EXPECT_FALSE(closed) << "closed under the job under way";
    firstRunning = false;
    devcom::queuedTransferDone(&station);
    ASSERT_EQ(close.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(close.get()) << "a job was still queued when its time was up";
    ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_FALSE(secondStartedBeforeTheClose);
    EXPECT_FALSE(devcom::queuedTransfersPending(&station));
}
