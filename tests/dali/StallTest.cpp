// The DALI view against the simulated station program on its serial line while the station stalls:
// its opening reads, the scan's handshakes and the watchdog's lease all run off the window's thread,
// and the window's loop keeps going.
#include <memory>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "interfaces/Language.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "views/dali/main/configMain.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::test {

using namespace tvk::dali;

namespace {

class DaliStall : public NativeTest {
protected:
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(9, 1);
        native::DYN_CStation::setInline(false);
    }
    void TearDown() override
    {
        m_view.reset();
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
        LanguageHelper().SetThreadLanguage(7, 1);
        native::DYN_CStation::setInline(true);
    }

    // The shipped DALI station, scanned and mapped as a login does, and the view opened on its master.
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(prepare());
        openView();
        ASSERT_TRUE(m_view->refreshed()) << m_answers.texts().join(QLatin1Char('|')).toStdString();
    }
    void prepare()
    {
        m_sim = std::make_unique<SimProcess>(QStringLiteral("dali.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, 500, m_serial));
        m_scan = std::make_unique<StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_station = m_scan->scan(m_serial.get());
        ASSERT_FALSE(m_station.isNull());
        native::CHvCfgData cfgData;
        DevComPtr serial = m_serial;
        const native::CfgOutcome outcome = cfgData.refresh(m_station, serial);
        ASSERT_EQ(outcome.status, S_OK) << outcome.reason.toStdString();
        m_node = m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='1']"));
        ASSERT_FALSE(m_node.isNull());
        m_noting = std::make_shared<ThreadNotingDevice>(m_serial);
    }
    void openView()
    {
        m_view = std::make_unique<configMain>(DaliVariant::qt6401());
        m_view->show();
        DevComPtr dev = m_noting;
        QVariant params = QStringLiteral("<Params><CompanyId>1</CompanyId><LanguageId>9</LanguageId><UserData>0</UserData></Params>");
        m_view->RefreshData(m_node, dev, params);
    }

    forms::ScopedMsgBoxAnswer m_answers;
    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::shared_ptr<ThreadNotingDevice> m_noting;
    std::unique_ptr<configMain> m_view;
    xml::Node m_node;
};

} // namespace

// A scan steps on the view's timer while the watchdog renews the lease every 500 ms; 300 ms in, the
// station stalls for 1.5 s (each request on the silent line waits its 500 ms time-out). The scan
// stops at its first lost answer and says so; the watchdog goes on meeting the stall. No request of
// the view, its opening included, runs on the window's thread, and the window's loop keeps a 10 ms
// timer going (the test allows 250 ms on a loaded machine, half a time-out).
TEST_F(DaliStall, AStallDuringTheScanAndTheWatchdogNeverHoldsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto* scanTimer = m_view->findChild<QTimer*>(QStringLiteral("timerScanDevices"));
    auto* scan = m_view->findChild<QAbstractButton*>(QStringLiteral("cmdScanDevices"));
    ASSERT_TRUE(scanTimer && scan);
    WindowLateness lateness;
    bool stalled = false;
    QTimer::singleShot(300, [&] { stalled = m_sim->command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")); });
    scan->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scanTimer->isActive() && scan->isEnabled(); }, 20000));
    // The watchdog meets the rest of the stall.
    QTest::qWait(1500);

    EXPECT_TRUE(stalled);
    EXPECT_GT(m_noting->failed(), 0) << "the scan met the stall";
    EXPECT_TRUE(m_answers.texts().join(QLatin1Char('|')).contains(QStringLiteral("The station does not answer")))
        << m_answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_noting->onWindowThreadSince(0), 0) << "no request on the window's thread";
    expectWindowAnswered(lateness, "through the stall");
    // The station answers again before the port closes.
    ASSERT_TRUE(m_sim->waitForStallEnd());
}

// The view opens on a station that has just stalled for 1.5 s: the opening read stops at its first
// lost answer (one time-out, not one per register), says which register did not come and offers to
// read again, and the window's loop keeps going meanwhile.
TEST_F(DaliStall, AnOpeningThatMeetsAStallStopsAtItsFirstLostAnswer)
{
    ASSERT_NO_FATAL_FAILURE(prepare());
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
    WindowLateness lateness;
    const ThreadClock clock;   // the window's time, without what a loaded machine gave other work
    openView();
    const double took = clock.elapsedMs();
    expectWindowAnswered(lateness, "through the opening");
    EXPECT_FALSE(m_view->refreshed());
    EXPECT_EQ(m_noting->requests(), 1) << "the read stops at its first lost answer";
    EXPECT_LT(took, 500 + WindowLateness::allowedMs()) << "one time-out";
    EXPECT_TRUE(m_answers.texts().join(QLatin1Char('|')).contains(QStringLiteral("R32"))) << m_answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_view->findChild<QWidget*>(QStringLiteral("cmdReadAgain"))->isVisible());
    EXPECT_EQ(m_noting->onWindowThreadSince(0), 0) << "no request on the window's thread";
    // The station answers again before the port closes.
    QTest::qWait(1500);
}

} // namespace tvk::test
