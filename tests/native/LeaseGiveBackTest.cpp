// The station's lease as its holders leave it: a lease command that may have been taken leaves the
// lease perhaps held, so the last holder to leave gives it back even when it is not known as held,
// and a give-back the station did not answer is given back again by the next holder that leaves.
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "native/support/poll/LeaseHold.h"
#include "native/support/poll/StationQueue.h"

using namespace tvk;
using namespace tvk::native;

namespace {

class LeaseGiveBack : public test::NativeTest {
protected:
    void SetUp() override
    {
        DYN_CStation::setInline(true);
        m_sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"));
        ASSERT_TRUE(m_sim);
        m_sim->station().poke(0, 0, family::kCouplerRegFeature, family::kOnlineMonitoringWord);
    }

    // Every request of the lease command to `method` (first register `first`) fails with code.
    void failLease(const char* method, int first, int32_t code, int times = -1)
    {
        m_sim->addFailure({QString::fromLatin1(method), 0, family::kCommandTable, first, times, false, code});
    }
    // Takes the lease with a holder; whether it was granted.
    bool take(DYN_CLeaseHold& hold)
    {
        bool granted = false;
        hold.take(m_sim, [&granted](bool g) { granted = g; });
        return granted;
    }
    int leaseLeftMs() { return m_sim->station().monitorLease().leftMs(); }
};

} // namespace

// The lease command went out but its answer was not read: the station holds the lease, the holder
// does not know it holds it. Leaving, it gives the lease back.
TEST_F(LeaseGiveBack, ALeaseWhoseAnswerWasLostIsGivenBack)
{
    DYN_CLeaseHold hold;
    failLease("RegSyncReadReq", 0, ComErrTimeout1);
    EXPECT_FALSE(take(hold));
    ASSERT_GT(leaseLeftMs(), 0) << "the command was taken";
    m_sim->clearFailures();

    hold.release();
    EXPECT_EQ(leaseLeftMs(), 0) << "left held after the holder left";
}

// A give-back that never reached the station leaves the lease perhaps held: the next holder, whose
// own lease command the station refused, gives it back when it leaves. The station's queue lives on
// between them (a live view's polling engine keeps it).
TEST_F(LeaseGiveBack, AGiveBackNotAnsweredIsGivenBackByTheNextHolderToLeave)
{
    const std::shared_ptr<DYN_CStation> queue = DYN_CStation::of(m_sim);
    {
        DYN_CLeaseHold first;
        ASSERT_TRUE(take(first));
        failLease("RegSyncWriteReq", 1, ComErrNotSent);
        first.release();
        ASSERT_GT(leaseLeftMs(), 0) << "the give-back did not reach the station";
        m_sim->clearFailures();
    }

    DYN_CLeaseHold second;
    failLease("RegSyncWriteReq", 1, ComErrTableNr, 1);   // refused: not granted to this holder
    EXPECT_FALSE(take(second));
    m_sim->clearFailures();
    ASSERT_GT(leaseLeftMs(), 0);

    second.release();
    EXPECT_EQ(leaseLeftMs(), 0) << "the lease the first holder could not give back is still held";
}
