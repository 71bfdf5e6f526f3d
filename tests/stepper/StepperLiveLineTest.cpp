// The stepper page's commissioning tab against the simulated station program, on its serial line
// and on the device-access channel, in real time, with the drive's transfers in the station's queue
// on its own thread as in the program: the window's thread through a stall of the station with the
// tab live, and a STOP pressed during the stall.
#include <QElapsedTimer>
#include <QThread>
#include <mutex>
#include <utility>

#include "StepperPageFixture.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "support/SimProcess.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

// A device object that hands every request to the one behind it and notes each: on which thread it
// began, when, where it went and what it wrote (the order of the requests after a STOP, which
// support/ThreadNotingDevice.h does not keep).
class NotingDevice : public IHvDeviceObj {
public:
    struct Request {
        qint64 at = 0;
        bool windowThread = false;
        bool write = false;
        int32_t position = 0, table = 0, first = 0;
        std::vector<int32_t> cells;
        int32_t code = ComErrNo;   // its result, once it has one
        // A request of the page's own registers (the coupler's feature word, the terminal's R4 and
        // above), not one of the drive's in the station's queue.
        bool pageRegister() const { return (position == 0 && table == 0) || (position == 1 && table == 0 && first >= 4); }
    };

    explicit NotingDevice(DevComPtr inner) : m_inner(std::move(inner)) { m_clock.start(); }

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, int32_t* c) override
    {
        const size_t i = note(false, p, t, f, {});
        return answered(i, m_inner->VbRegSyncReadReq(p, t, f, n, c));
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const int32_t* c) override
    {
        const size_t i = note(true, p, t, f, std::vector<int32_t>(c, c + std::max(n, 0)));
        return answered(i, m_inner->VbRegSyncWriteReq(p, t, f, n, c));
    }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        const size_t i = note(false, p, t, f, {});
        return answered(i, m_inner->RegSyncReadReq(p, t, f, n, w));
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        const size_t i = note(true, p, t, f, std::vector<int32_t>(w, w + std::max(n, 0)));
        return answered(i, m_inner->RegSyncWriteReq(p, t, f, n, w));
    }
    int32_t PortOpen() override { return m_inner->PortOpen(); }
    int32_t PortClose() override { return m_inner->PortClose(); }
    ILinkParams* GetDeviceParamObj() override { return m_inner->GetDeviceParamObj(); }
    int32_t PortSyncWriteReq(const uint8_t* b, int32_t n) override { return m_inner->PortSyncWriteReq(b, n); }
    int32_t PortSyncReadReq(uint8_t* b, int32_t n) override { return m_inner->PortSyncReadReq(b, n); }

    qint64 now() const { return m_clock.elapsed(); }
    std::vector<Request> since(qint64 from) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Request> out;
        for (const Request& r : m_requests)
            if (r.at >= from)
                out.push_back(r);
        return out;
    }

private:
    size_t note(bool write, int32_t p, int32_t t, int32_t f, std::vector<int32_t> cells)
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({m_clock.elapsed(), QThread::currentThread() == QCoreApplication::instance()->thread(), write,
                              p, t, f, std::move(cells)});
        return m_requests.size() - 1;
    }
    int32_t answered(size_t i, int32_t code)
    {
        std::lock_guard lock(m_mutex);
        m_requests[i].code = code;
        return code;
    }

    DevComPtr m_inner;
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

enum class Channel { Serial, DeviceAccess };

constexpr int kTimeoutMs = 500;

class StepperLiveLine : public PageTest, public ::testing::WithParamInterface<Channel> {
protected:
    void SetUp() override
    {
        native::DYN_CStation::setInline(false);
        m_sim = std::make_unique<SimProcess>(QStringLiteral("stepper.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        if (GetParam() == Channel::Serial) {
            qputenv("TARVIK_SERIAL_DEVICE_7", m_sim->linkPath().toLocal8Bit());
            auto serial = std::make_shared<devcom::SerialDeviceObj>();
            serial->params().setPort(7);
            serial->params().setTimeout(kTimeoutMs);
            m_line = serial;
        } else {
            qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(m_sim->tcpPort()));
            auto nelm = std::make_shared<devcom::NelmDeviceObj>();
            nelm->params().setNetId(QStringLiteral("127.0.0.1.1.1"));
            nelm->params().setPort(family::kNelmRegisterPort);
            nelm->params().setTimeout(kTimeoutMs);
            m_line = nelm;
        }
        ASSERT_NE(m_line->PortOpen(), 0);
        m_noting = std::make_shared<NotingDevice>(m_line);
    }
    void TearDown() override
    {
        m_view.reset();
        // What the queue still sends for the page closed (its stop) goes out first.
        QTest::qWait(300);
        if (m_line)
            EXPECT_EQ(m_line->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
        qunsetenv("TARVIK_NELM_TCP_PORT");
        native::DYN_CStation::setInline(true);
    }

    // The page on the station's stepper terminal (position 1; its process data at word 0 of the
    // images), opened on the commissioning tab with the motor enabled; in display mode 1 it keeps the
    // station's lease.
    void openEnabled(int displayMode = 0)
    {
        ASSERT_NO_FATAL_FAILURE(open(displayMode));
        auto* tabs = ctl<QTabWidget>(QStringLiteral("SSTab"));
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(4);
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_view->property("driveReady").toBool(); }, 5000)) << "the drive reports ready";
        click(QStringLiteral("cmdEnable"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return (m_sim->peek(0, family::kOutputImageTable, 0) & 1) == 1; }, 5000))
            << "the motor is enabled";
    }
    // The page on the station's stepper terminal, as it opens.
    void open(int displayMode = 0)
    {
        m_doc = std::make_shared<xml::Document>();
        ASSERT_TRUE(m_doc->loadXML(QStringLiteral("<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/>"
                                                  "<Device Name=\"QT2791-0000\" Pos=\"1\">%1</Device></Devices></Station>")
                                       .arg(QLatin1String(kProcessData))));
        xml::Node node = m_doc->selectSingleNode(QStringLiteral("/Station/Devices/Device"));
        QString error;
        m_view.reset(qobject_cast<QWidget*>(com::ComponentRegistry::instance().create(QStringLiteral("TvkTermHw.configQT2791"), &error)));
        ASSERT_TRUE(m_view) << error.toStdString();
        m_view->resize(1100, 800);
        m_view->show();
        Params p;
        p.UserData = QStringLiteral("0");
        p.DisplayMode = displayMode;
        QVariant userData(p.fullText());
        DevComPtr dev = m_noting;
        dynamic_cast<IView*>(m_view.get())->RefreshData(node, dev, userData);
    }
    // The terminal's actual position as the station holds it.
    int32_t position() { return (m_sim->peek(1, 0, 1) << 16) | (m_sim->peek(1, 0, 0) & 0xFFFF); }
    QStringList reports() const { return m_view->property("reports").toStringList(); }

    std::unique_ptr<SimProcess> m_sim;
    DevComPtr m_line;
    std::shared_ptr<NotingDevice> m_noting;
    forms::ScopedMsgBoxAnswer m_quiet{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
};

std::string channelName(const ::testing::TestParamInfo<Channel>& info)
{
    return info.param == Channel::Serial ? "Serial" : "DeviceAccess";
}

} // namespace

// The station stalls for 3 s while the commissioning tab refreshes the enabled drive: no request of
// the page runs on the window's thread, the window's loop keeps a 10 ms timer going, the page says
// what it did not read, and shows the drive again once the station answers.
TEST_P(StepperLiveLine, AStallWithTheDriveTabLiveNeverHoldsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(openEnabled());
    WindowLateness lateness;
    QTest::qWait(600);
    const qint64 stallBegan = m_noting->now();
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(QStringLiteral("lblPosition_1")).isEmpty(); }, 3000))
        << "the positions are not shown as read";
    EXPECT_FALSE(reports().filter(QStringLiteral("nicht gelesen")).isEmpty()) << reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !text(QStringLiteral("lblPosition_1")).isEmpty(); }, 10000))
        << "the drive is shown again after the stall";
    const auto requests = m_noting->since(stallBegan);
    EXPECT_GT(requests.size(), 2u) << "the page kept trying the line";
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.windowThread; }), 0)
        << "requests on the window's thread";
    expectWindowAnswered(lateness, "through the stall");
}

// The page opened while the station stalls reads until its first answer lost and asks nothing after
// it: the opening ends within two time-outs (one per request before, thirteen of them), no request of
// it runs on the window's thread, the window's loop keeps a 10 ms timer going while it opens, and the
// page says where reading stopped.
TEST_P(StepperLiveLine, APageOpenedInAStallStopsAtItsFirstLostAnswer)
{
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    const qint64 opened = m_noting->now();
    WindowLateness lateness;
    ThreadClock opening;   // the machine's load left out
    ASSERT_NO_FATAL_FAILURE(open());
    const qint64 took = qint64(opening.elapsedMs());
    expectWindowAnswered(lateness, "while the page opened");
    EXPECT_LT(static_cast<double>(took), 2 * kTimeoutMs * kTimeAllowance) << "the opening took " << took << " ms";
    const auto requests = m_noting->since(opened);
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.windowThread; }), 0)
        << "requests on the window's thread";
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.pageRegister(); }), 1)
        << "the page asked after its first lost answer";
    EXPECT_FALSE(reports().filter(QStringLiteral("Lesen abgebrochen")).isEmpty()) << reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(text(QStringLiteral("lblRegValue_38")), QString()) << "a register not read is shown";
    ASSERT_TRUE(m_sim->waitForStallEnd());
}

// "12" typed into "min. Geschwindigkeit" and Transfer pressed while the station stalls: the code word
// is lost, nothing more goes out but the close of the bracket, and nothing is read back, so the
// Transfer ends after those two time-outs (one per step before, with a read-back that blanked every
// field), no request of it on the window's thread and the window's loop going all the while. The
// field keeps what was typed, the page says the code word may still be set and that the fields keep
// the entries, and once the station answers again Transfer writes the 12.
TEST_P(StepperLiveLine, ATransferInAStallKeepsWhatWasTypedAndAsksNoFurther)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // On the first settings tab: the drive's readings stop, and the line is the Transfer's alone.
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(0);
    QTest::qWait(kTimeoutMs);
    ASSERT_TRUE(ctl(QStringLiteral("lblRegValue_38"))->isEnabled());
    type(QStringLiteral("lblRegValue_38"), QStringLiteral("12"));
    ASSERT_NE(m_sim->peek(1, 0, 38), 12);
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    const qint64 pressed = m_noting->now();
    WindowLateness lateness;
    ThreadClock transfer;
    click(QStringLiteral("cmdApply"));
    const qint64 took = qint64(transfer.elapsedMs());
    expectWindowAnswered(lateness, "while Transfer ran");
    EXPECT_LT(static_cast<double>(took), 3 * kTimeoutMs * kTimeAllowance) << "the Transfer took " << took << " ms";
    std::vector<std::string> asked;
    const auto requests = m_noting->since(pressed);
    for (const auto& r : requests)
        if (r.pageRegister())
            asked.push_back((r.write ? "w" : "r") + std::to_string(r.first) + (r.cells.empty() ? "" : "=" + std::to_string(r.cells[0])));
    EXPECT_EQ(asked, (std::vector<std::string>{"w31=" + std::to_string(devcom::stepperPageCodeWord()), "w31=0"}));
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.windowThread; }), 0)
        << "requests on the window's thread";
    EXPECT_EQ(text(QStringLiteral("lblRegValue_38")), QStringLiteral("12"));
    const QString told = reports().join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("Codewort R31: keine verwertbare Antwort"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("sonst ist das Codewort noch gesetzt"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Die Felder behalten, was Sie eingegeben haben"))) << told.toStdString();

    ASSERT_TRUE(m_sim->waitForStallEnd());
    click(QStringLiteral("cmdApply"));
    EXPECT_EQ(m_sim->peek(1, 0, 38), 12) << reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(text(QStringLiteral("lblRegValue_38")), QStringLiteral("12"));
    EXPECT_EQ(m_sim->peek(1, 0, family::kRegCodeWord), 0);
}

// The line falls silent part way through a Transfer of "12" in "min. Geschwindigkeit" (the code
// word answered, then the page select, a register of the current table or the target positions
// lost): the Transfer asks nothing after that first lost answer but the close of the bracket, reads
// nothing back, holds the window at no time, and the field keeps the 12, which the next Transfer
// writes once the station answers again.
TEST_P(StepperLiveLine, ATransferWhoseLineFallsSilentPartWayStopsAtItsFirstLostAnswer)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(0);
    QTest::qWait(kTimeoutMs);
    type(QStringLiteral("lblRegValue_38"), QStringLiteral("12"));
    // Answered before the silence: the code word; it, the page select R4 = 1 and five registers of
    // the current table; those and the rest of the table and R4 = 2.
    for (const int answered : {1, 7, 19}) {
        SCOPED_TRACE(answered);
        ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer after %1").arg(answered)).startsWith(QLatin1String("ok")));
        const qint64 pressed = m_noting->now();
        WindowLateness lateness;
        ThreadClock transfer;
        click(QStringLiteral("cmdApply"));
        const qint64 took = qint64(transfer.elapsedMs());
        expectWindowAnswered(lateness, "while Transfer ran");
        ASSERT_TRUE(m_sim->command(QStringLiteral("fault none")).startsWith(QLatin1String("ok")));
        EXPECT_LT(static_cast<double>(took), 3 * kTimeoutMs * kTimeAllowance) << "the Transfer took " << took << " ms";
        std::vector<std::string> after;   // what went out from the first lost answer on
        int before = 0;
        for (const auto& r : m_noting->since(pressed)) {
            if (!r.pageRegister())
                continue;
            if (after.empty() && r.code == ComErrNo)
                ++before;
            else
                after.push_back((r.write ? "w" : "r") + std::to_string(r.first) + (r.cells.empty() ? "" : "=" + std::to_string(r.cells[0])));
        }
        EXPECT_EQ(before, answered);
        ASSERT_EQ(after.size(), 2u) << "asked after the first lost answer: " << ::testing::PrintToString(after);
        EXPECT_EQ(after.back(), "w31=0") << "the bracket closed";
        EXPECT_EQ(text(QStringLiteral("lblRegValue_38")), QStringLiteral("12"));
        const QString told = reports().join(QLatin1Char('\n'));
        EXPECT_TRUE(told.contains(QStringLiteral("Die Felder behalten, was Sie eingegeben haben"))) << told.toStdString();
        // The station's late answers, if any, are over before the next case.
        QTest::qWait(kTimeoutMs);
    }
    click(QStringLiteral("cmdApply"));
    EXPECT_EQ(m_sim->peek(1, 0, 38), 12) << reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(text(QStringLiteral("lblRegValue_38")), QStringLiteral("12"));
}

// The station stalls for 3 s with the tab live, and the lease falls due during it: one lease request
// goes out, and until the station answers again the page only asks (reads), so no heap of lease
// requests waits at the station to be carried out once it goes on. Then the lease is held again.
// What waited is counted by the station's own clock: the requests its stall held (a lease command's
// argument write answered just before the stall is not among them, however the test's clock runs).
TEST_P(StepperLiveLine, ALeaseRequestLeftUnansweredInAStallIsNotRepeated)
{
    ASSERT_NO_FATAL_FAILURE(openEnabled(1));
    const auto leaseLeft = [this] {
        const QString status = m_sim->command(QStringLiteral("status"));
        return status.section(QStringLiteral("lease="), 1).section(QLatin1Char(' '), 0, 0).toInt();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaseLeft() > 0; }, 3000)) << "the page holds the lease";
    QTest::qWait(600);
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    // The stall is over when the station has handled what it held (a read of it answers again).
    QTest::qWait(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaseLeft() > 0; }, 5000)) << "the lease was not taken again";
    const auto held = m_sim->heldByLastStall();
    ASSERT_TRUE(held.has_value());
    QStringList commandWrites;
    for (const auto& r : *held)
        if (r.write && r.position == 0 && r.table == family::kCommandTable)
            commandWrites << r.text;
    EXPECT_LE(commandWrites.size(), 1) << "lease requests piled up at the stalled station: "
                                       << commandWrites.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(held->empty()) << "the page went on asking during the stall";
}

// STOP pressed while the station stalls and the motor runs: the press returns at once, the stop goes
// out ahead of every transfer queued (only the one under way comes before it), the page does not
// show the drive as stopped and says at once that the stop was not answered; once the station
// answers again the motor stands, and then the page shows it stopped.
TEST_P(StepperLiveLine, AStopDuringAStallGoesFirstAndIsToldUntilTheDriveIsHeard)
{
    ASSERT_NO_FATAL_FAILURE(openEnabled());
    ctl<QSlider>(QStringLiteral("sldSpeed"))->setValue(3000);
    const int32_t from = position();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(position() - from) > 100; }, 5000)) << "the motor runs";
    WindowLateness lateness;
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 4000")).startsWith(QLatin1String("ok")));
    QElapsedTimer stall;
    stall.start();
    QTest::qWait(700);   // the refresh's transfers wait in the queue behind one on the silent line
    const qint64 pressed = m_noting->now();
    QElapsedTimer held;
    held.start();
    click(QStringLiteral("cmdStop"));
    EXPECT_LT(static_cast<double>(held.elapsed()), WindowLateness::allowedMs()) << "the press held the window";
    EXPECT_EQ(text(QStringLiteral("lblSpeed_1")), QString()) << "shown as stopped before the drive answered";

    // Told once its time-out has run out (the one under way first, then its own).
    const QString notStopped = QStringLiteral("der Antrieb hat vielleicht nicht angehalten");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports().filter(notStopped).isEmpty(); }, 3 * kTimeoutMs + 500))
        << reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports().filter(notStopped).first().startsWith(QStringLiteral("STOP: ")));
    EXPECT_NE(text(QStringLiteral("lblSpeed_1")), QStringLiteral("0,000"));

    // The first request begun after the press (but the one under way) is the stop's write.
    const auto after = m_noting->since(pressed);
    const auto stop = std::find_if(after.begin(), after.end(), [](const auto& r) {
        return r.write && r.position == 0 && r.table == family::kOutputImageTable;
    });
    ASSERT_NE(stop, after.end());
    EXPECT_LE(stop - after.begin(), 1) << "requests before the stop";
    EXPECT_EQ(stop->cells.size(), 3u);
    EXPECT_EQ(stop->cells[0] & 0xFF04, 0) << "velocity and start bit cleared";

    // The station answers again: the stop it held takes effect first, the motor stands and the page
    // hears it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stall.elapsed() > 4000; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (m_sim->peek(0, family::kOutputImageTable, 0) & 0xFF04) == 0; }, 500))
        << "the drive does not hold the stop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(QStringLiteral("lblSpeed_1")) == QStringLiteral("0,000"); }, 5000));
    // It brakes and then stands.
    int32_t last = position();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(200);
            const int32_t now = position();
            return std::exchange(last, now) == now;
        },
        3000))
        << "the motor still runs";
    expectWindowAnswered(lateness, "through the stall and the STOP");
}

INSTANTIATE_TEST_SUITE_P(Channels, StepperLiveLine, ::testing::Values(Channel::Serial, Channel::DeviceAccess), channelName);

} // namespace tvk::test
