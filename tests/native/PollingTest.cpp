// The polling engine against the simulated station, with its clock and timer steps driven by the
// test: merged watches, delivery of changes, back-off, the table-99 lease and the zeroing of
// watched outputs when a consumer leaves.
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/DeviceFamily.h"
#include "native/support/poll/Polling.h"

using namespace tvk;
using namespace tvk::native;

namespace {

// Table 99 answered as a coupler with the process-data lease answers it; the rest by the station.
class LeaseDevice : public test::RefusingDevice {
public:
    using RefusingDevice::RefusingDevice;
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        if (p == 0 && t == 99) {
            ++tries;
            if (onTry)
                onTry();
            if (silent)
                return ComErrTimeout1;
            ++leaseReads;
            for (int i = 0; i < n; ++i)
                w[i] = answer[static_cast<size_t>(f + i)];
            return 0;
        }
        return RefusingDevice::RegSyncReadReq(p, t, f, n, w);
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        if (p == 0 && t == 99) {
            ++tries;
            if (onTry)
                onTry();
            if (silent)
                return ComErrTimeout1;
            if (refusedWith != ComErrNo)
                return refusedWith;
            if (f == 1)
                leases.push_back(w[1]);
            writes.push_back({p, t, f, n});
            return 0;
        }
        return RefusingDevice::RegSyncWriteReq(p, t, f, n, w);
    }
    std::array<uint16_t, 3> answer{0x0701, 1, 0};
    std::vector<uint16_t> leases;
    int leaseReads = 0;
    bool silent = false;   // table 99 does not answer
    int32_t refusedWith = ComErrNo;   // the coupler refuses writes to table 99 with this code
    int tries = 0;         // requests to table 99, answered or not
    std::function<void()> onTry;   // called at each of them (a test's clock runs on while it waits)
};

struct Receiver : DYN_CNotify {
    using DYN_CNotify::DYN_CNotify;
    void VDeliverValue(uint32_t cell) override { values.push_back(cell); }
    std::vector<uint32_t> values;
};

struct View : DYN_CDispatcher {
    using DYN_CDispatcher::DYN_CDispatcher;
    void OnDataChanged(bool changed) override { changes.push_back(changed); }
    void OnReadFailed(int code) override { events.push_back(QStringLiteral("failed %1").arg(code)); }
    void OnReadAgain() override { events.push_back(QStringLiteral("again")); }
    std::vector<bool> changes;
    QStringList events;
};

class Polling : public test::NativeTest {
protected:
    void SetUp() override
    {
        m_sim = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"));
        ASSERT_TRUE(m_sim);
        // A coupler that needs the process-data lease.
        m_sim->station().poke(0, 0, family::kCouplerRegFeature, family::kOnlineMonitoringWord);
        m_lease = std::make_shared<LeaseDevice>(m_sim, [this](int p, int t, int) { return refuse && p == 0 && t >= 110; });
        m_measure = std::make_unique<DYN_CMeasure>(m_log, [this] { return now; });
    }
    LOG_CReport m_log;
    uint32_t now = 1000;
    bool refuse = false;
    std::shared_ptr<LeaseDevice> m_lease;
    std::unique_ptr<DYN_CMeasure> m_measure;
};

} // namespace

TEST_F(Polling, VariablesOfOneTableShareOneWatchThatCoversThemAll)
{
    View view(*m_measure);
    Receiver a(5), b(5), c(5);
    DYN_CWatch* w1 = view.AddVariable(&a, 0, 0, 2, 16, 114, 1);
    DYN_CWatch* w2 = view.AddVariable(&b, 10, 0, 1, 16, 114, 1);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(w1->first, 0);
    EXPECT_EQ(w1->count, 11);
    // A word at register 3, bit 8 needs registers 3 and 4.
    DYN_CWatch* w3 = view.AddVariable(&c, 3, 8, 1, 16, 116, 1);
    EXPECT_EQ(w3->first, 3);
    EXPECT_EQ(w3->count, 2);
    // A variable that cannot be polled gets no watch.
    Receiver bad(5);
    EXPECT_EQ(view.AddVariable(&bad, 255, 8, 1, 16, 114, 1), nullptr);
}

TEST_F(Polling, ChangesAreDeliveredAndReadFailuresBackOff)
{
    View view(*m_measure);
    Receiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 110, 1);
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    EXPECT_EQ(in.values.size(), 1u) << "a first read delivers every value";
    m_measure->Tick();
    EXPECT_EQ(in.values.size(), 1u) << "nothing changed";
    EXPECT_EQ(view.changes.back(), false);
    m_sim->station().poke(0, 110, 0, 0x1234);
    m_measure->Tick();
    ASSERT_EQ(in.values.size(), 2u);
    EXPECT_EQ(in.values.back(), 0x1234u);

    // Five failed attempts: back-off 1, 2, 4, 8, 16; 16 ticks skipped before the next attempt.
    refuse = true;
    const int before = m_lease->reads;
    int attempts = 0;
    for (int i = 0; i < 1 + 2 + 4 + 8 + 5; ++i) {
        const int r = m_lease->reads;
        m_measure->Tick();
        attempts += m_lease->reads > r ? 1 : 0;
    }
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(m_measure->backOff(), 16);
    refuse = false;
    for (int i = 0; i < 16; ++i)
        m_measure->Tick();
    EXPECT_EQ(m_lease->reads - before, 5) << "16 ticks skipped";
    m_measure->Tick();
    EXPECT_EQ(m_measure->backOff(), 8) << "a successful read halves it";
    for (int i = 0; i < 200; ++i)
        m_measure->Tick();
    EXPECT_EQ(m_measure->backOff(), 0);
    // It never grows past 128.
    refuse = true;
    for (int i = 0; i < 3000; ++i)
        m_measure->Tick();
    EXPECT_EQ(m_measure->backOff(), 128);
    EXPECT_TRUE(m_log.text().contains("Read Timeout. failed reads = 128"));
}

TEST_F(Polling, TheLeaseIsRenewedAndAWrongAnswerIsTriedAgain)
{
    View view(*m_measure);
    Receiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    EXPECT_EQ(m_measure->mode(), 0) << "the feature word asks for the lease";
    ASSERT_EQ(m_lease->leases, (std::vector<uint16_t>{3000}));
    now += 2499;
    m_measure->Tick();
    EXPECT_EQ(m_lease->leases.size(), 1u);
    now += 1;
    m_lease->answer = {0x0701, 1, 1};
    m_measure->Tick();
    EXPECT_EQ(m_lease->leases.size(), 2u);
    now += 10;
    m_lease->answer = {0x0701, 1, 0};
    m_measure->Tick();
    EXPECT_EQ(m_lease->leases.size(), 3u) << "a failed lease is tried on the next tick";
    now += 10;
    m_measure->Tick();
    EXPECT_EQ(m_lease->leases.size(), 3u);
    EXPECT_EQ(m_measure->KeepAlive(3000, nullptr), 0);
    m_lease->answer = {0x0701, 1, 1};
    EXPECT_EQ(m_measure->KeepAlive(3000, nullptr), -32761);
}

TEST_F(Polling, LeavingZeroesTheWatchedOutputsAndReleasesTheLease)
{
    {
        View view(*m_measure);
        Receiver out(5), in(5);
        const DYN_CWatch* w = view.AddVariable(&out, 2, 0, 1, 16, 112, 1, DYN_CDispatcher::OnLeave::Zero);
        view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
        ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
        int written = 1;
        view.WriteValue(view.entries()[0], 0xBEEF, [&written](int code) { written = code; });
        ASSERT_EQ(written, 0);
        EXPECT_EQ(m_sim->station().table(112)->values[2], 0xBEEF);
        (void)w;
        // A second view of the module stays offline.
        View second(*m_measure);
        EXPECT_FALSE(second.RD_GoOnline(m_lease, 1));
        EXPECT_TRUE(m_log.text().contains("Dyn: Only one added Dispatcher allowed"));
        m_lease->writes.clear();
    }
    // Table 112 was zeroed; table 114 was not written; the lease was released.
    EXPECT_EQ(m_sim->station().table(112)->values[2], 0);
    bool wrote114 = false, wrote112 = false;
    for (const auto& w : m_lease->writes) {
        wrote114 |= w.table == 114;
        wrote112 |= w.table == 112;
    }
    EXPECT_TRUE(wrote112);
    EXPECT_FALSE(wrote114);
    EXPECT_EQ(m_lease->leases.back(), 0);
    EXPECT_TRUE(m_measure->watches().empty()) << "no watch outlives its users";
    EXPECT_FALSE(m_measure->running());
}

// Values not read are not delivered as values: a first read that fails delivers nothing of its
// watch (its buffer holds nothing of the station), the consumer hears once that the reads fail,
// and when a read comes through again every value is delivered, changed or not.
TEST_F(Polling, ValuesNotReadAreNotDeliveredAndComeBackWhenReadAgain)
{
    View view(*m_measure);
    Receiver out(5), in(5);
    view.AddVariable(&out, 0, 0, 1, 16, 110, 1);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    m_sim->station().poke(0, 114, 0, 0x00AB);
    refuse = true;   // the process images do not answer
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    EXPECT_TRUE(out.values.empty()) << "nothing read, nothing delivered (no 0 for a value never read)";
    EXPECT_TRUE(in.values.empty());
    EXPECT_EQ(view.events, QStringList{QStringLiteral("failed %1").arg(ComErrTimeout1)});
    for (int i = 0; i < 10; ++i)
        m_measure->Tick();
    EXPECT_EQ(view.events.size(), 1) << "said once";
    EXPECT_TRUE(m_measure->readFailing());

    refuse = false;
    for (int i = 0; i < 300 && view.events.size() < 2; ++i)
        m_measure->Tick();
    EXPECT_EQ(view.events.back(), QStringLiteral("again"));
    EXPECT_FALSE(m_measure->readFailing());
    EXPECT_EQ(in.values, std::vector<uint32_t>{0xAB});
    EXPECT_EQ(out.values.size(), 1u);

    // Failing again in the middle: once more said once; read again, the unchanged values come
    // again, so that the consumer shows them as current.
    refuse = true;
    m_measure->Tick();
    m_measure->Tick();
    EXPECT_EQ(view.events.size(), 3);
    refuse = false;
    for (int i = 0; i < 300 && view.events.size() < 4; ++i)
        m_measure->Tick();
    EXPECT_EQ(view.events.back(), QStringLiteral("again"));
    EXPECT_EQ(in.values, (std::vector<uint32_t>{0xAB, 0xAB}));
    EXPECT_EQ(view.changes.back(), true);
    m_measure->Tick();
    EXPECT_EQ(in.values.size(), 2u) << "then only changes, as before";
}

// A station that falls silent while its lease is due: the lease command is tried again only at
// the ticks the back-off lets through, as the reads are, so that a dead line does not block every
// tick with its attempts; the consumer hears once that the values are not read, and when the line
// answers again the lease is taken and the values come back.
TEST_F(Polling, ALeaseTheLineDoesNotCarryBacksOffAsTheReadsDo)
{
    View view(*m_measure);
    Receiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    ASSERT_EQ(m_lease->leases.size(), 1u);

    refuse = true;
    m_lease->silent = true;
    now += DYN_CMeasure::kLeaseRenewMs;
    int ticksWithLease = 0;
    for (int i = 0; i < 150; ++i, ++now) {
        const int before = m_lease->tries;
        m_measure->Tick();
        ticksWithLease += m_lease->tries > before ? 1 : 0;
    }
    // Each lease command makes three attempts 20 ms apart; the commands back off 1, 2, 4 ...
    // skipped ticks: 10 in 150 ticks of 1 ms.
    EXPECT_LE(ticksWithLease, 10) << "not at every tick";
    EXPECT_GE(ticksWithLease, 2) << "but tried again";
    EXPECT_EQ(view.events, QStringList{QStringLiteral("failed %1").arg(ComErrTimeout1)}) << "told once, with the line's code";
    EXPECT_TRUE(m_measure->readFailing());

    refuse = false;
    m_lease->silent = false;
    for (int i = 0; i < 300 && view.events.size() < 2; ++i, ++now)
        m_measure->Tick();
    EXPECT_EQ(view.events.back(), QStringLiteral("again"));
    EXPECT_EQ(m_lease->leases.size(), 2u) << "the lease is taken again";
    const int taken = m_lease->tries;
    m_measure->Tick();
    EXPECT_EQ(m_lease->tries, taken) << "and held until the next renewal";
}

// The simulated station's coupler with online monitoring grants the lease as the engine asks for
// it, so a lease taken holds until it is renewed.
TEST_F(Polling, TheSimulatedCouplerWithOnlineMonitoringGrantsTheLease)
{
    EXPECT_EQ(m_measure->KeepAlive(3000, nullptr), -32763) << "no device yet";
    View view(*m_measure);
    Receiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    ASSERT_TRUE(view.RD_GoOnline(m_sim, 1));
    EXPECT_EQ(m_measure->mode(), 0);
    EXPECT_EQ(m_sim->station().monitorLease().leftMs(), 3000) << "taken when polling started";
    EXPECT_EQ(m_measure->KeepAlive(3000, nullptr), 0);
    EXPECT_EQ(m_measure->KeepAlive(0, nullptr), 0);
    EXPECT_EQ(m_sim->station().monitorLease().leftMs(), 0) << "given back";
}

// A lease write the station refuses is no silent line: the reads go on as with a lease the coupler
// answered but did not grant, and the views hear nothing of failed reads.
TEST_F(Polling, ALeaseWriteTheStationRefusesKeepsTheReadsGoing)
{
    View view(*m_measure);
    Receiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    m_lease->refusedWith = ComErrRegResponse;
    EXPECT_EQ(m_measure->KeepAlive(3000, nullptr), DYN_CMeasure::kLeaseRefused);
    now += DYN_CMeasure::kLeaseRenewMs;
    m_sim->station().poke(0, 114, 0, 77);
    for (int i = 0; i < 5; ++i, ++now)
        m_measure->Tick();
    EXPECT_FALSE(m_measure->readFailing());
    EXPECT_EQ(m_measure->backOff(), 0);
    EXPECT_TRUE(view.events.isEmpty()) << view.events.join('|').toStdString();
    ASSERT_FALSE(in.values.empty());
    EXPECT_EQ(in.values.back(), 77u) << "the values keep coming";
}

// A leave zeroes only the outputs that switch something: the bits of a register that hold a command
// word (a control byte, a data-out word) are written back as the station holds them at that moment,
// a register of command words alone is not written at all, and a register of outputs alone is
// written with zeros whole.
TEST_F(Polling, ALeaveZeroesTheOutputsThatSwitchSomethingAndWritesNoCommand)
{
    using OnLeave = DYN_CDispatcher::OnLeave;
    {
        View view(*m_measure);
        Receiver control(3), lamp(1), dataOut(5), level(5);
        view.AddVariable(&control, 4, 0, 1, 8, 110, 1, OnLeave::Keep);   // R4 low byte
        view.AddVariable(&lamp, 4, 9, 1, 1, 110, 1, OnLeave::Zero);      // R4 bit 9
        view.AddVariable(&dataOut, 6, 0, 1, 16, 110, 1, OnLeave::Keep);  // R6
        view.AddVariable(&level, 7, 0, 1, 16, 110, 1, OnLeave::Zero);    // R7
        ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
        // What the station holds when the view leaves (written meanwhile by another view).
        m_sim->station().poke(0, 110, 4, 0x0381);
        m_sim->station().poke(0, 110, 5, 0x00AA);
        m_sim->station().poke(0, 110, 6, 0x1234);
        m_sim->station().poke(0, 110, 7, 0x5678);
        m_lease->writes.clear();
    }
    uint16_t r[4] = {};
    for (int i = 0; i < 4; ++i)
        m_sim->station().peek(0, 110, 4 + i, r[i]);
    EXPECT_EQ(r[0], 0x0181) << "the lamp is off, the control byte and the bit beside the lamp stay";
    EXPECT_EQ(r[1], 0x00AA) << "a register of no variable of the view";
    EXPECT_EQ(r[2], 0x1234) << "the data-out word";
    EXPECT_EQ(r[3], 0) << "the output level";
    std::vector<int> written;
    for (const auto& w : m_lease->writes)
        if (w.table == 110)
            for (int i = 0; i < w.count; ++i)
                written.push_back(w.first + i);
    EXPECT_EQ(written, (std::vector<int>{4, 7})) << "no write to a register of command words alone";
}

// A value written changes its own bits only: the other bits of its register go out as the station
// holds them when the write goes, not as last polled (another view wrote them meanwhile: a DALI
// master's data-out byte beside a digital output).
TEST_F(Polling, AWriteChangesItsOwnBitsAndNothingPolledBefore)
{
    View view(*m_measure);
    Receiver lamp(1);
    view.AddVariable(&lamp, 4, 9, 1, 1, 110, 1, DYN_CDispatcher::OnLeave::Zero);
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    m_sim->station().poke(0, 110, 4, 0x0012);   // after the last poll
    int written = 1;
    view.WriteValue(view.entries()[0], 1, [&written](int code) { written = code; });
    ASSERT_EQ(written, 0);
    uint16_t r4 = 0;
    m_sim->station().peek(0, 110, 4, r4);
    EXPECT_EQ(r4, 0x0212);
}

// Two live views of one station share its one lease: renewed every 2.5 s whichever engine's step
// finds it due, kept while either monitors, given back when the last one stops; a view that stops
// zeroes only the outputs no other live view drives.
TEST_F(Polling, TwoLiveViewsShareTheStationsOneLease)
{
    DYN_CMeasure other(m_log, [this] { return now; });
    View graphics(*m_measure);
    View channel(other);
    Receiver all(5), one(5);
    graphics.AddVariable(&all, 0, 0, 5, 16, 110, 1, DYN_CDispatcher::OnLeave::Zero);
    channel.AddVariable(&one, 4, 0, 1, 16, 110, 1, DYN_CDispatcher::OnLeave::Zero);
    ASSERT_TRUE(graphics.RD_GoOnline(m_lease, 100));
    ASSERT_TRUE(channel.RD_GoOnline(m_lease, 100));
    EXPECT_EQ(m_lease->leases, (std::vector<uint16_t>{3000})) << "one lease for both";
    for (int step = 0; step < 100; ++step) {
        now += 100;
        m_measure->Tick();
        other.Tick();
    }
    EXPECT_EQ(m_lease->leases, (std::vector<uint16_t>(5, 3000))) << "renewed every 2.5 s over 10 s";

    m_sim->station().poke(0, 110, 0, 5);
    m_sim->station().poke(0, 110, 4, 7);
    m_measure->ReleaseLease();
    uint16_t r0 = 1, r4 = 0;
    m_sim->station().peek(0, 110, 0, r0);
    m_sim->station().peek(0, 110, 4, r4);
    EXPECT_EQ(r0, 0) << "the graphics' own output is zeroed";
    EXPECT_EQ(r4, 7) << "the channel view's output stays";
    EXPECT_EQ(m_lease->leases.back(), 3000) << "the lease stays while the channel view monitors";
    now += 2500;
    other.Tick();
    EXPECT_EQ(m_lease->leases.back(), 3000);
    other.StopMeasure();
    m_sim->station().peek(0, 110, 4, r4);
    EXPECT_EQ(r4, 0);
    EXPECT_EQ(m_lease->leases.back(), 0) << "given back with the last view";
}

// The attempts of a lease command lie 20 ms apart on steps of their own, a failed one holds the
// next step back for as long as it took, the renewal counts from the end of the command, and a
// lease failure is not logged as failed reads.
TEST_F(Polling, LeaseAttemptsArePausedOnStepsAndHeldBackAsLongAsTheyCost)
{
    View view(*m_measure);
    Receiver in(5);
    view.AddVariable(&in, 0, 0, 1, 16, 114, 1);
    ASSERT_TRUE(view.RD_GoOnline(m_lease, 1));
    m_lease->silent = true;
    m_lease->onTry = [this] { now += 500; };   // each request waits out its time-out
    now += DYN_CMeasure::kLeaseRenewMs;
    std::vector<uint32_t> triedAt;
    for (int i = 0; i < 3000; ++i, ++now) {
        const int before = m_lease->tries;
        const uint32_t at = now;
        m_measure->Tick();
        EXPECT_LE(m_lease->tries - before, 1) << "one attempt a step";
        if (m_lease->tries > before)
            triedAt.push_back(at);
    }
    ASSERT_GE(triedAt.size(), 4u);
    EXPECT_GE(triedAt[1] - triedAt[0], 520u) << "the pause after the attempt's own time";
    for (size_t k = 1; k < triedAt.size(); ++k)
        EXPECT_GE(triedAt[k] - triedAt[k - 1], 500u) << "never sooner than an attempt costs";
    EXPECT_FALSE(m_log.text().contains("Read Timeout")) << m_log.text().toStdString();

    // The line answers again: the lease is renewed 2.5 s after the end of the command that took it.
    m_lease->silent = false;
    m_lease->onTry = [this] { now += 200; };
    const size_t granted = m_lease->leases.size();
    for (int i = 0; i < 3000 && m_lease->leases.size() == granted; ++i, ++now)
        m_measure->Tick();
    ASSERT_EQ(m_lease->leases.size(), granted + 1);
    m_lease->onTry = nullptr;
    const uint32_t end = now;
    for (; now - end < DYN_CMeasure::kLeaseRenewMs - 1; ++now)
        m_measure->Tick();
    EXPECT_EQ(m_lease->leases.size(), granted + 1) << "not renewed again within 2.5 s";
}
