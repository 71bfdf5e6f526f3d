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
    };

    explicit NotingDevice(DevComPtr inner) : m_inner(std::move(inner)) { m_clock.start(); }

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, int32_t* c) override
    {
        note(false, p, t, f, {});
        return m_inner->VbRegSyncReadReq(p, t, f, n, c);
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const int32_t* c) override
    {
        note(true, p, t, f, std::vector<int32_t>(c, c + std::max(n, 0)));
        return m_inner->VbRegSyncWriteReq(p, t, f, n, c);
    }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        note(false, p, t, f, {});
        return m_inner->RegSyncReadReq(p, t, f, n, w);
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t n, const uint16_t* w) override
    {
        note(true, p, t, f, std::vector<int32_t>(w, w + std::max(n, 0)));
        return m_inner->RegSyncWriteReq(p, t, f, n, w);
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
    void note(bool write, int32_t p, int32_t t, int32_t f, std::vector<int32_t> cells)
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({m_clock.elapsed(), QThread::currentThread() == QCoreApplication::instance()->thread(), write,
                              p, t, f, std::move(cells)});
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

// The page opened while the station stalls: each of its reads waits out its time-out off the window's
// thread, so the window's loop keeps a 10 ms timer going through the whole opening, and the page says
// what it did not read.
TEST_P(StepperLiveLine, APageOpenedInAStallNeverHoldsTheWindow)
{
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 2000")).startsWith(QLatin1String("ok")));
    const qint64 opened = m_noting->now();
    WindowLateness lateness;
    ASSERT_NO_FATAL_FAILURE(open());
    expectWindowAnswered(lateness, "through the opening");
    const auto requests = m_noting->since(opened);
    EXPECT_GT(requests.size(), 2u) << "the page read its registers";
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.windowThread; }), 0)
        << "requests on the window's thread";
    EXPECT_FALSE(reports().filter(QStringLiteral("nicht gelesen")).isEmpty()) << reports().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(m_sim->waitForStallEnd());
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
