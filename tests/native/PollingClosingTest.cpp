// What the station's queue still does for a view that stops, starts again or closes: the transfers
// run on the queue's own thread (as in the program), held at a gate by the test, so that a step's
// result comes back only after the view moved on. A result from before a stop and start is not the
// new run's; a write waiting for its first read and the lease taken by a holder that closed answer
// nobody.
#include <condition_variable>
#include <mutex>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "support/GateDevice.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "native/support/poll/LeaseHold.h"
#include "native/support/poll/Polling.h"

using namespace tvk;
using namespace tvk::native;

namespace {

using test::GateDevice;

struct ClosingReceiver : DYN_CNotify {
    using DYN_CNotify::DYN_CNotify;
    void VDeliverValue(uint32_t cell) override { values.push_back(cell); }
    std::vector<uint32_t> values;
};

struct ClosingView : DYN_CDispatcher {
    using DYN_CDispatcher::DYN_CDispatcher;
    void OnReadFailed(int code) override { failures.push_back(code); }
    std::vector<int> failures;
};

class PollingClosing : public test::NativeTest {
protected:
    void SetUp() override
    {
        m_sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"));
        ASSERT_TRUE(m_sim);
        m_sim->station().poke(0, 0, family::kCouplerRegFeature, family::kOnlineMonitoringWord);
        m_gate = std::make_shared<GateDevice>(m_sim);
        m_measure = std::make_unique<DYN_CMeasure>(m_log);
        DYN_CStation::setInline(false);
    }
    void TearDown() override
    {
        m_gate->open();
        m_measure.reset();
        QTest::qWait(50);   // the queue's last jobs end
        DYN_CStation::setInline(true);
    }

    // Until the gate holds a request of the queue.
    void untilWaiting() { ASSERT_TRUE(QTest::qWaitFor([this] { return m_gate->waiting(); }, 5000)); }

    LOG_CReport m_log;
    std::shared_ptr<GateDevice> m_gate;
    std::unique_ptr<DYN_CMeasure> m_measure;
};

} // namespace

// The view starts monitoring while the station does not answer: its coupler check waits at the gate.
// It stops and starts again (the graphics closed and opened again in a stall); then the old check
// fails. That failure is the old run's: the new run monitors and reads.
TEST_F(PollingClosing, AResultFromBeforeAStopAndStartLeavesTheNewRunMonitoring)
{
    ClosingView view(*m_measure);
    ClosingReceiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    m_gate->shut();
    ASSERT_TRUE(view.RD_GoOnline(m_gate, 50));
    ASSERT_NO_FATAL_FAILURE(untilWaiting());
    m_measure->StopMeasure();
    ASSERT_TRUE(m_measure->RestartMeasure()) << "the view is still the engine's";
    ASSERT_TRUE(m_measure->running());
    m_gate->open(ComErrTimeout1);   // the old coupler check gets no answer
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_measure->current() || !m_measure->running(); }, 5000));
    EXPECT_TRUE(m_measure->running()) << "the old run's failed check stopped the new run";
    EXPECT_TRUE(m_measure->current()) << "the new run reads";
    EXPECT_TRUE(view.online());
    EXPECT_TRUE(view.failures.empty());
}

// A write waits for the first read of the view's values (a click before the first poll came back);
// the view closes before the read answers. The write is not sent, and nobody is told of it: the view
// that asked is gone.
TEST_F(PollingClosing, AViewClosedWithAWriteWaitingForItsReadHearsNothing)
{
    int told = 0;
    auto view = std::make_unique<ClosingView>(*m_measure);
    ClosingReceiver out(5);
    view->AddVariable(&out, 2, 0, 1, 16, 112, 1);
    m_gate->shut();
    ASSERT_TRUE(view->RD_GoOnline(m_gate, 50));
    ASSERT_NO_FATAL_FAILURE(untilWaiting());
    view->WriteValue(view->entries()[0], 0xBEEF, [&told](int) { ++told; });
    view.reset();
    m_gate->open();
    QTest::qWait(200);
    EXPECT_EQ(told, 0) << "a write of a closed view was answered into it";
    EXPECT_NE(m_sim->station().table(112)->values[2], 0xBEEF);
}

// A view that keeps the lease without polling takes it while the station does not answer, and
// closes before the answer came: the answer reaches nothing of it.
TEST_F(PollingClosing, AHolderClosedWithItsTakeStillQueuedHearsNothing)
{
    int told = 0;
    auto hold = std::make_unique<DYN_CLeaseHold>();
    m_gate->shut();
    hold->take(m_gate, [&told](bool) { ++told; });
    ASSERT_NO_FATAL_FAILURE(untilWaiting());
    hold.reset();
    m_gate->open();
    QTest::qWait(200);
    EXPECT_EQ(told, 0) << "the answer of a take reached a holder that closed";
}

// The reply box of the queue: what is sent to it is run on its target's thread, until it is closed.
TEST_F(PollingClosing, AClosedReplyBoxHandsNothingOver)
{
    QObject target;
    DYN_CReplyBox box(&target);
    int ran = 0;
    box.send([&ran] { ++ran; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
    box.close();
    box.send([&ran] { ++ran; });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}
