// The station graphics live beside the channel server's views on one station: which outputs a
// view leaves on when it loses the focus or closes while another view still watches them, what a
// click writes after the graphics were not polled, and the window's thread through a stall of the
// simulated station program while two live views poll it.
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "interfaces/ClassIds.h"
#include "interfaces/ComError.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/chan/ChanModule.h"
#include "native/chan/IoChView.h"
#include "native/chan/TraceView.h"
#include "native/gfx/ATLGfxObj.h"
#include "native/gfx/GfxModule.h"
#include "native/support/poll/LeaseHold.h"
#include "interfaces/ViewContract.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "viewkit/Params.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;

namespace {

class LiveViews : public test::GraphicsTest {
protected:
    std::unique_ptr<CATLGfxObj> openGraphics()
    {
        QVariant result;
        auto ctl = open(2, &result);
        EXPECT_EQ(result.toInt(), S_OK);
        return ctl;
    }

    std::unique_ptr<CTraceView> openTrace()
    {
        auto view = std::make_unique<CTraceView>();
        xml::Node node = m_station;
        DevComPtr dev = m_device;
        QVariant none;
        EXPECT_EQ(view->RefreshData(node, dev, none).toInt(), S_OK);
        return view;
    }

    std::unique_ptr<CIoChView> openChannel(int pos, const QString& channel)
    {
        Params p;
        p.LanguageId = 9;
        p.UserData = channel;
        QVariant userData(p.fullText());
        auto view = std::make_unique<CIoChView>();
        xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='%1']").arg(pos));
        DevComPtr dev = m_device;
        EXPECT_EQ(view->RefreshData(node, dev, userData).toInt(), S_OK);
        return view;
    }

    bool wroteTable(int table) const
    {
        return std::any_of(m_device->writes.begin(), m_device->writes.end(),
                           [table](const auto& w) { return w.table == table; });
    }
};

} // namespace

// The trace view watches the outputs but switches none: an output the graphics switched on falls
// back to 0 when the graphics lose the focus or close, with the trace view open beside them.
TEST_F(LiveViews, TheTraceViewKeepsNoOutputOnThatTheGraphicsLeave)
{
    auto trace = openTrace();
    ASSERT_TRUE(trace->online());
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "the graphics close" : "the graphics lose the focus");
        auto ctl = openGraphics();
        ASSERT_TRUE(ctl->monitoring());
        ASSERT_EQ(gfxModule().measure().mode(), 0) << "lease mode";
        focus(*ctl, true);
        gfxModule().measure().Tick();
        chanMeasure().Tick();
        QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
        ASSERT_EQ(peek(110, 4), 0x0100) << "Pos 2 channel 1 on";
        chanMeasure().Tick();
        m_device->writes.clear();
        if (close)
            ctl.reset();
        else
            focus(*ctl, false);
        EXPECT_TRUE(wroteTable(110)) << "the outputs are zeroed";
        EXPECT_EQ(peek(110, 4), 0) << "no output stays on that no open view can switch off";
        EXPECT_TRUE(trace->online());
    }
}

// The graphics and an I/O channel view monitor the station under its one lease. The first of them
// that closes leaves the lease to the other, whichever it is; the last gives it back.
TEST_F(LiveViews, AViewThatClosesLeavesTheLeaseToTheOneStillMonitoring)
{
    const sim::MonitorLease& lease = m_sim->station().monitorLease();
    for (const bool graphicsFirst : {false, true}) {
        SCOPED_TRACE(graphicsFirst ? "the graphics close first" : "the channel view closes first");
        auto ctl = openGraphics();
        focus(*ctl, true);
        auto channel = openChannel(2, QStringLiteral("0"));
        ASSERT_TRUE(channel->online());
        gfxModule().measure().Tick();
        chanMeasure().Tick();
        ASSERT_EQ(gfxModule().measure().mode(), 0) << "lease mode";
        ASSERT_EQ(chanMeasure().mode(), 0) << "lease mode";
        ASSERT_TRUE(gfxModule().measure().running() && chanMeasure().running());
        ASSERT_GT(lease.leftMs(), 0) << "the lease is taken";

        if (graphicsFirst)
            ctl.reset();
        else
            channel.reset();
        EXPECT_GT(lease.leftMs(), 0) << "the view still monitoring holds the lease";
        if (graphicsFirst)
            channel.reset();
        else
            ctl.reset();
        EXPECT_EQ(lease.leftMs(), 0) << "the last view gives it back";
    }
}

// The graphics lose the focus while a channel view of the same output keeps it driven: the graphics
// read nothing any more, and the lamp they lit is drawn faded (as before the first read), not lit in
// full colour as if current; with the focus back and a read it is lit again.
TEST_F(LiveViews, TheLampsOfUnfocusedGraphicsFadeWhileTheirValuesAreNotCurrent)
{
    auto ctl = openGraphics();
    focus(*ctl, true);
    auto channel = openChannel(2, QStringLiteral("0"));
    ASSERT_TRUE(channel->online());
    gfxModule().measure().Tick();
    chanMeasure().Tick();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    gfxModule().measure().Tick();
    chanMeasure().Tick();
    ASSERT_EQ(peek(110, 4), 0x0100);
    const QRgb lit = ctl->renderFrame().pixel(lamp(*ctl, 2, 0));
    EXPECT_TRUE(ctl->lampsCurrent());

    focus(*ctl, false);
    gfxModule().measure().Tick();
    ASSERT_EQ(peek(110, 4), 0x0100) << "the channel view keeps the output on";
    EXPECT_FALSE(ctl->lampsCurrent());
    EXPECT_NE(ctl->renderFrame().pixel(lamp(*ctl, 2, 0)), lit) << "a lamp not read is not shown lit in full colour";

    focus(*ctl, true);
    gfxModule().measure().Tick();
    EXPECT_TRUE(ctl->lampsCurrent());
    EXPECT_EQ(ctl->renderFrame().pixel(lamp(*ctl, 2, 0)), lit);
}

// The graphics lost the focus (their outputs zeroed, the lease given back, polling paused); an I/O
// channel view then switched Pos 2 channel 1 on. A click on channel 2's lamp that comes with the
// focus, before any poll, reads first and takes the lease first: channel 1 stays on.
TEST_F(LiveViews, AClickBeforeTheFirstPollReadsFirstAndComesAfterTheLease)
{
    auto ctl = openGraphics();
    ASSERT_EQ(gfxModule().measure().mode(), 0) << "lease mode";
    focus(*ctl, true);
    gfxModule().measure().Tick();
    focus(*ctl, false);
    ASSERT_EQ(peek(110, 4), 0);
    ASSERT_TRUE(m_sim->station().poke(0, 110, 4, 0x0100)) << "set by another view meanwhile";
    m_device->writes.clear();
    focus(*ctl, true);
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    EXPECT_EQ(peek(110, 4), 0x0300) << "channel 2 on over what the station holds";
    EXPECT_TRUE(ctl->switchText().isEmpty()) << ctl->switchText().toStdString();
    const auto& w = m_device->writes;
    const auto lease = std::find_if(w.begin(), w.end(), [](const auto& x) { return x.table == 99; });
    const auto output = std::find_if(w.begin(), w.end(), [](const auto& x) { return x.table == 110; });
    ASSERT_NE(output, w.end());
    EXPECT_LT(lease, output) << "the lease comes before the output write";
    focus(*ctl, false);
}

// The stepper page drives its motor through the process image and holds the station's lease for it
// with the graphics: one lease, one lease command (0x0701 with 3 s, renewed when due); the graphics
// closing leave it held for the page, and the page closing gives it back.
TEST_F(LiveViews, TheStepperPageAndTheGraphicsHoldTheStationsOneLease)
{
    openStation(QStringLiteral("stepper.xml"));
    CHvCfgData data;
    ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
    m_device = std::make_shared<test::RefusingDevice>(m_dev, [](int, int, int) { return false; });
    QString error;
    ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMHW_LIBRARY), &error))
        << error.toStdString();
    const sim::MonitorLease& lease = m_sim->station().monitorLease();
    auto leaseWrites = [this] {
        QStringList out;
        for (const auto& w : m_device->writes)
            if (w.table == 99)
                out << QStringLiteral("R%1").arg(w.first);
        return out;
    };

    auto ctl = openGraphics();
    focus(*ctl, true);
    gfxModule().measure().Tick();
    ASSERT_GT(lease.leftMs(), 0) << "the graphics took the lease";
    const int taken = lease.taken();

    // The page, opened with online monitoring on, joins the lease the graphics hold.
    QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkTermHw.configQT2791"), &error);
    ASSERT_NE(obj, nullptr) << error.toStdString();
    std::unique_ptr<QWidget> page(qobject_cast<QWidget*>(obj));
    Params p;
    p.LanguageId = 9;
    p.UserData = QStringLiteral("0");
    p.DisplayMode = 1;
    QVariant userData(p.fullText());
    xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='1']"));
    ASSERT_FALSE(node.isNull());
    DevComPtr dev = m_device;
    dynamic_cast<IView*>(obj)->RefreshData(node, dev, userData);
    EXPECT_TRUE(page->property("holdsLease").toBool());
    EXPECT_EQ(lease.taken(), taken) << "held already: no lease command of its own";

    // The graphics close: the outputs they switched fall back, the lease stays the page's.
    m_device->writes.clear();
    focus(*ctl, false);
    ctl.reset();
    EXPECT_TRUE(leaseWrites().isEmpty()) << leaseWrites().join(u' ').toStdString();
    EXPECT_GT(lease.leftMs(), 0) << "the station still holds the lease for the page";

    // The page renews it as the graphics did: the lease command, every 2.5 s.
    m_device->writes.clear();
    QTest::qWait(static_cast<int>(DYN_CMeasure::kLeaseRenewMs) + 4 * DYN_CLeaseHold::kLookMs);
    EXPECT_EQ(leaseWrites(), (QStringList{QStringLiteral("R1"), QStringLiteral("R0")})) << "one renewal";
    EXPECT_GT(lease.taken(), taken);

    // The page closes: the last holder gives the lease back.
    page.reset();
    EXPECT_EQ(lease.leftMs(), 0) << "given back";
}

namespace {

using test::ThreadNotingDevice;

// The views against the simulated station program on its serial line, their transfers in the
// station's queue on its own thread, as in the program.
class LiveLine : public test::NativeTest {
protected:
    void SetUp() override
    {
        native::DYN_CStation::setInline(false);
        gfxModule().focus = false;
    }
    void TearDown() override
    {
        m_views.clear();
        // What the queue still does for the views closed (zeros, the lease given back) ends first.
        QTest::qWait(200);
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
        native::DYN_CStation::setInline(true);
    }

    void start()
    {
        m_sim = std::make_unique<test::SimProcess>(QStringLiteral("demo.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, 500, m_serial));
        m_scan = std::make_unique<test::StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_station = m_scan->scan(m_serial.get());
        ASSERT_FALSE(m_station.isNull());
        CHvCfgData data;
        DevComPtr serial = m_serial;
        ASSERT_EQ(data.refresh(m_station, serial).status, S_OK);
        m_noting = std::make_shared<ThreadNotingDevice>(m_serial);
        m_dev = m_noting;
    }

    CATLGfxObj* openGraphics()
    {
        auto ctl = std::make_unique<CATLGfxObj>();
        ctl->resize(800, 170);
        xml::Node node = m_station;
        QVariant userData(QStringLiteral("<Params><DisplayMode>2</DisplayMode></Params>"));
        EXPECT_EQ(ctl->RefreshData(node, m_dev, userData).toInt(), S_OK);
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(ctl.get(), &in);
        m_views.push_back(std::move(ctl));
        return static_cast<CATLGfxObj*>(m_views.back().get());
    }

    CIoChView* openChannel(int pos, const QString& channel)
    {
        Params p;
        p.LanguageId = 9;
        p.UserData = channel;
        QVariant userData(p.fullText());
        auto view = std::make_unique<CIoChView>();
        xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='%1']").arg(pos));
        EXPECT_EQ(view->RefreshData(node, m_dev, userData).toInt(), S_OK);
        m_views.push_back(std::move(view));
        return static_cast<CIoChView*>(m_views.back().get());
    }

    // A view of a component library, loaded and created as the program does it.
    QWidget* openFromLibrary(const char* library, const QString& progId, const xml::Node& node, const QString& params)
    {
        QString error;
        EXPECT_TRUE(com::ComponentRegistry::instance().loadLibrary(QString::fromUtf8(library), &error)) << error.toStdString();
        QObject* obj = com::ComponentRegistry::instance().create(progId, &error);
        EXPECT_NE(obj, nullptr) << error.toStdString();
        auto* view = dynamic_cast<IView*>(obj);
        auto* widget = qobject_cast<QWidget*>(obj);
        if (!view || !widget) {
            delete obj;
            return nullptr;
        }
        m_views.emplace_back(widget);
        xml::Node n = node;
        QVariant userData(params);
        EXPECT_EQ(view->RefreshData(n, m_dev, userData).toInt(), S_OK);
        return widget;
    }

    std::unique_ptr<test::SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::shared_ptr<ThreadNotingDevice> m_noting;
    std::vector<std::unique_ptr<QWidget>> m_views;
    forms::ScopedMsgBoxAnswer m_quiet;
};

} // namespace

// The graphics and an I/O channel view poll the station; it stalls for 3 s (the line's time-out is
// 500 ms: each attempt on the dead line waits that long). No request of the views runs on the
// window's thread, and the window's event loop keeps answering all the while (support/WindowLateness.h).
// The views say that the values are not read and show them again after the stall.
TEST_F(LiveLine, AStallWithTwoLiveViewsNeverHoldsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    CATLGfxObj* graphics = openGraphics();
    CIoChView* channel = openChannel(2, QStringLiteral("0"));
    ASSERT_TRUE(graphics->monitoring());
    ASSERT_TRUE(channel->online());
    DYN_CMeasure& g = gfxModule().measure();
    DYN_CMeasure& c = chanMeasure();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.current() && c.current(); }, 5000)) << "both views read";
    ASSERT_EQ(g.mode(), 0) << "lease mode";

    test::WindowLateness lateness;
    QTest::qWait(300);
    const qint64 stallBegan = m_noting->now();
    const int before = m_noting->requests();
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.readFailing() && c.readFailing(); }, 3000))
        << "the reads fail within the time-out";
    EXPECT_TRUE(graphics->valuesNotRead());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !g.readFailing() && !c.readFailing(); }, 10000))
        << "the values come back after the stall";
    lateness.stop();
    EXPECT_GT(m_noting->requests(), before + 2) << "the views kept trying the line";
    EXPECT_EQ(m_noting->onWindowThreadSince(stallBegan), 0) << "no request on the window's thread";
    EXPECT_GT(lateness.ticks(), 100);
    test::expectWindowAnswered(lateness, "through the stall, which began at 300 ms");
    // The lease is still the station's.
    QTest::qWait(300);
    EXPECT_TRUE(m_sim->command(QStringLiteral("status")).contains(QRegularExpression(QStringLiteral("lease=[1-9]"))));
}

// Logging out closes the views, then the port at once: the zeros of the outputs a closing view
// switched on and the lease given back, queued for the station when the view closed, still reach
// it before the port closes.
TEST_F(LiveLine, ThePortClosedRightAfterTheViewsStillTakesTheirZerosAndTheLease)
{
    ASSERT_NO_FATAL_FAILURE(start());
    CATLGfxObj* graphics = openGraphics();
    DYN_CMeasure& g = gfxModule().measure();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.current(); }, 5000)) << "the graphics read";
    ASSERT_EQ(g.mode(), 0) << "lease mode";
    const QPoint lamp(graphics->view().scrollX() + graphics->view().originOf(2) + 10, graphics->view().scrollY() + 19);
    QTest::mouseClick(graphics, Qt::LeftButton, {}, lamp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim->peek(0, 110, 4) == 0x0100; }, static_cast<int>(3000 * tvk::test::kTimeAllowance))) << "Pos 2 channel 1 on";
    // A poll stuck in a short stall holds the queue: the zeros wait behind it.
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 300")).startsWith(QLatin1String("ok")));
    QTest::qWait(60);
    m_views.clear();
    EXPECT_EQ(m_noting->PortClose(), ComErrNo);   // the station as the views know it
    EXPECT_EQ(m_sim->peek(0, 110, 4), 0) << "the output the closed view switched on is off";
    EXPECT_TRUE(m_sim->command(QStringLiteral("status")).contains(QStringLiteral("lease=0")))
        << m_sim->command(QStringLiteral("status")).toStdString();
}

// The port closes while the station stalls and jobs of several requests each (as a lease command
// is) wait in the station's queue, longer than closing waits for them. No job is cut in two: each
// sent all its requests to the open line or none of them (the port closed before it started).
TEST_F(LiveLine, APortClosedInAStallCutsNoQueuedJobInTwo)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 20000")).startsWith(QLatin1String("ok")));
    const auto station = DYN_CStation::of(m_dev);
    constexpr int kJobs = 4;
    constexpr int kRequests = 3;   // 1.5 s each at the line's 500 ms time-out
    std::mutex mutex;
    std::vector<std::vector<int32_t>> codes(kJobs);
    std::atomic<int> ended{0};
    for (int j = 0; j < kJobs; ++j)
        station->post([&, j](DYN_CStation& s) {
            for (int r = 0; r < kRequests; ++r) {
                // Between its requests a job lets go of the line a moment (a lease command hands its
                // progress back between them).
                if (r > 0)
                    QThread::msleep(30);
                const uint16_t args[2] = {1, 0};
                const int32_t code = s.write(family::kCommandTable, 1, 2, args);
                std::lock_guard lock(mutex);
                codes[static_cast<size_t>(j)].push_back(code);
            }
            ++ended;
        });
    // Closing waits 3 s for the queue: it ends in the middle of the third job.
    QTest::qWait(700);
    EXPECT_EQ(m_noting->PortClose(), ComErrNo);   // the station as its queue knows it
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == kJobs; }, 20000));
    std::lock_guard lock(mutex);
    int sent = 0;
    for (int j = 0; j < kJobs; ++j) {
        SCOPED_TRACE(j);
        const auto& c = codes[static_cast<size_t>(j)];
        const auto notSent = std::count(c.begin(), c.end(), ComErrNotSent);
        EXPECT_TRUE(notSent == 0 || notSent == kRequests) << "a job cut in two: " << notSent << " of " << kRequests << " not sent";
        if (notSent == 0)
            ++sent;
    }
    EXPECT_GE(sent, 2) << "the jobs before the bound went out";
    EXPECT_LT(sent, kJobs) << "closing waited no longer than its bound and the job under way";
}

// A click, then the station stalls and the views close at once, one while its write is still in the
// queue; the station program then ends. Nothing the queue still does reaches a view that is gone,
// the window's thread goes on, and a graphics view opened afterwards finds the station's state anew.
TEST_F(LiveLine, ViewsClosedDuringAStallAndAStationThatEndsLeaveNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(start());
    CATLGfxObj* graphics = openGraphics();
    openChannel(2, QStringLiteral("0"));
    DYN_CMeasure& g = gfxModule().measure();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.current() && chanMeasure().current(); }, 5000));
    const QPoint lamp(graphics->view().scrollX() + graphics->view().originOf(2) + 10, graphics->view().scrollY() + 19);
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
    QTest::mouseClick(graphics, Qt::LeftButton, {}, lamp);
    QElapsedTimer held;
    held.start();
    m_views.erase(m_views.begin());
    QTest::qWait(50);
    m_views.clear();
    EXPECT_LT(held.elapsed(), 400) << "closing waits for no transfer";
    QTest::qWait(2500);
    EXPECT_FALSE(g.busy());
    EXPECT_FALSE(chanMeasure().busy());
    m_sim.reset();
    graphics = openGraphics();
    // The coupler test fails (the station is gone) and monitoring stops; polling never ends by itself,
    // so wait for that verdict, not for an idle queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graphics->monitoring() || g.firstReadDone() || g.readFailing(); }, 8000));
    EXPECT_TRUE(!graphics->monitoring() || graphics->valuesNotRead()) << "no value shown as read";
    m_views.clear();
}

// The graphics open while the station stalls: until their first read comes back the lamps hold no
// value of the station and are faded, not shown as outputs that are off.
TEST_F(LiveLine, BeforeTheFirstReadTheLampsShowNoValue)
{
    ASSERT_NO_FATAL_FAILURE(start());
    CATLGfxObj* graphics = openGraphics();
    DYN_CMeasure& g = gfxModule().measure();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.current(); }, 5000));
    const QPoint lamp(graphics->view().scrollX() + graphics->view().originOf(2) + 10, graphics->view().scrollY() + 19);
    ASSERT_EQ(m_sim->peek(0, 110, 4), 0);
    const QRgb off = graphics->renderFrame().pixel(lamp);
    m_views.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.busy(); }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));

    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 1000")).startsWith(QLatin1String("ok")));
    graphics = openGraphics();
    ASSERT_TRUE(graphics->monitoring());
    EXPECT_FALSE(g.firstReadDone());
    EXPECT_NE(graphics->renderFrame().pixel(lamp), off) << "a lamp never read is not shown as off";
    // The coupler test comes through or not; the graphics then monitor or stop. While they monitor a
    // step is nearly always pending on a busy machine, so wait for the first read, not an idle queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graphics->monitoring() || g.firstReadDone() || g.readFailing(); }, 8000));
    if (graphics->monitoring() && !graphics->valuesNotRead())
        EXPECT_EQ(graphics->renderFrame().pixel(lamp), off) << "read, the lamp shows the output off";
}

// The first check of monitoring (the coupler's feature word) gets no answer: monitoring stops, and
// the foot of the graphics says why.
TEST_F(LiveLine, AFailedFirstCheckStopsMonitoringWithItsReasonAtTheFoot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer 1")).startsWith(QLatin1String("ok")));
    CATLGfxObj* graphics = openGraphics();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graphics->stoppedText().isEmpty(); }, 5000))
        << "the foot says nothing";
    EXPECT_TRUE(graphics->stoppedText().startsWith(QStringLiteral("Monitoring stopped: the coupler did not pass its first check (table 0 R244: ")))
        << graphics->stoppedText().toStdString();
    EXPECT_FALSE(graphics->monitoring());
    EXPECT_FALSE(graphics->footBand().isEmpty());
}

// The graphics and the I/O channel views come from component libraries of their own, each built with
// its own copy of the polling code; loaded as the program loads them, they hold the station's one
// lease together: the channel view closing while the graphics monitor gives nothing back.
TEST_F(LiveLine, TheGraphicsAndAChannelViewOfTheirOwnLibrariesShareOneLease)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QWidget* graphics = openFromLibrary(TVK_GFX_LIBRARY, QLatin1String(clsid::kStationGraphProgId), m_station,
                                        QStringLiteral("<Params><DisplayMode>2</DisplayMode></Params>"));
    ASSERT_NE(graphics, nullptr);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(graphics, &in);
    Params p;
    p.LanguageId = 9;
    p.UserData = QStringLiteral("0");
    QWidget* channel = openFromLibrary(TVK_CHAN_LIBRARY, QStringLiteral("HvChanSrv.IoChView"),
                                       m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='2']")),
                                       p.fullText());
    ASSERT_NE(channel, nullptr);
    const QRegularExpression held(QStringLiteral("lease=[1-9]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_sim->command(QStringLiteral("status")).contains(held); }, 5000))
        << "the lease is taken";
    QTest::qWait(500);   // both views poll a few steps
    ASSERT_EQ(m_noting->leaseGivenBack(), 0);

    m_views.pop_back();   // the channel view closes
    QTest::qWait(300);
    EXPECT_EQ(m_noting->leaseGivenBack(), 0) << "the graphics still hold the lease";
    EXPECT_TRUE(m_sim->command(QStringLiteral("status")).contains(held))
        << m_sim->command(QStringLiteral("status")).toStdString();

    m_views.clear();   // the graphics close: the last holder gives it back
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_noting->leaseGivenBack() == 1; }, static_cast<int>(3000 * tvk::test::kTimeAllowance)));
}

namespace {

// The width a header section needs for its text, as the style draws it.
int headerWidthFor(const QHeaderView* header, const QString& text)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = text;
    option.fontMetrics = header->fontMetrics();
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

// The headers of the value list that do not show whole in its window as it opens: a header wider
// than its column, or a column beyond the list's right edge.
QStringList cutHeaders(QTreeView* list)
{
    QStringList cut;
    QHeaderView* header = list->header();
    for (int i = 0; i < header->count(); ++i) {
        const QString text = list->model()->headerData(i, Qt::Horizontal).toString();
        const int needed = headerWidthFor(header, text);
        if (needed > header->sectionSize(i))
            cut << QStringLiteral("%1: %2 px of %3").arg(text).arg(header->sectionSize(i)).arg(needed);
        const int right = header->sectionViewportPosition(i) + header->sectionSize(i);
        if (right > list->viewport()->width())
            cut << QStringLiteral("%1: reaches %2 of %3").arg(text).arg(right).arg(list->viewport()->width());
    }
    return cut;
}

} // namespace

// The trace view and the channel view open wide enough for every column of their value list, in
// both languages of the channel view: no header is cut, the last one included.
TEST_F(LiveViews, TheValueListsShowEveryHeaderWholeAsTheyOpen)
{
    auto trace = openTrace();
    trace->show();
    QCoreApplication::processEvents();
    auto* traceList = trace->findChild<QTreeView*>(QStringLiteral("TraceList"));
    ASSERT_TRUE(traceList);
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    if (!pictures.isEmpty())
        trace->grab().save(pictures + QStringLiteral("/TraceView.png"));
    const QStringList traceCut = cutHeaders(traceList);
    EXPECT_TRUE(traceCut.isEmpty()) << "trace view: " << traceCut.join(QLatin1Char('\n')).toStdString();
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        Params p;
        p.LanguageId = language;
        p.UserData = QStringLiteral("0");
        QVariant userData(p.fullText());
        CIoChView view;
        xml::Node node = m_station.ownerDocument().selectSingleNode(QStringLiteral("//Device[@Pos='1']"));
        DevComPtr dev = m_device;
        ASSERT_EQ(view.RefreshData(node, dev, userData).toInt(), S_OK);
        view.show();
        QCoreApplication::processEvents();
        auto* list = view.findChild<QTreeView*>(QStringLiteral("PDList"));
        ASSERT_TRUE(list);
        if (!pictures.isEmpty())
            view.grab().save(pictures + QStringLiteral("/ChannelView-%1.png").arg(language));
        const QStringList cut = cutHeaders(list);
        EXPECT_TRUE(cut.isEmpty()) << "channel view: " << cut.join(QLatin1Char('\n')).toStdString();
    }
}
