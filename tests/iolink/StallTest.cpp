// The IO-Link master view against the simulated station program on its serial line: a parameter
// read whose request the terminal keeps running, its status polled, while the station stalls. The
// window's loop keeps going and no request of the view runs on the window's thread.
#include <memory>

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "IoddFixture.h"
#include "app/station/frmDocument.h"
#include "ext/iolink/view/GxExtPPControl.h"
#include "ext/iolink/view/ParameterPage.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "viewkit/Params.h"

namespace tvk::test {

namespace {

class IoLinkStall : public IoddFolderFixture {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_IOLINK_LIBRARY), &error))
            << error.toStdString();
    }

    void TearDown() override
    {
        m_doc.reset();
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
        IoddFolderFixture::TearDown();
    }

    // The station of stations/iolink.xml with the master's port 1 keeping every request running.
    void start()
    {
        install({QStringLiteral("sensor-v101.xml"), iolink::kStandardDefinitions, iolink::kSchema101, iolink::kSchema11});
        QFile shipped(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/iolink.xml"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(shipped.readAll());
        const QString master = QStringLiteral("name=\"IO-Link master\"/>");
        ASSERT_TRUE(text.contains(master));
        text.replace(master, QStringLiteral("name=\"IO-Link master\"><Option name=\"port1.stuck\" value=\"true\"/></Terminal>"));
        const QString path = m_files.filePath(QStringLiteral("iolink-stuck.xml"));
        QFile station(path);
        ASSERT_TRUE(station.open(QIODevice::WriteOnly));
        station.write(text.toUtf8());
        station.close();

        m_sim = std::make_unique<SimProcess>(path);
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, 500, m_serial));
        m_scan = std::make_unique<StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_station = m_scan->scan(m_serial.get());
        ASSERT_FALSE(m_station.isNull());
        // Port 1's identifiers stand in its registers: the opening asks the stuck device nothing.
        const std::pair<int, uint16_t> ids[] = {{4, 4}, {32, 0x0B0C}, {33, 0x000A}, {34, 0x0123}, {35, 0}};
        for (const auto& [reg, value] : ids)
            ASSERT_EQ(m_serial->RegSyncWriteReq(2, 0, reg, 1, &value), 0) << "R" << reg;
        m_noting = std::make_shared<ThreadNotingDevice>(m_serial);
        xml::Node node = m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='2']"));
        ASSERT_TRUE(node);
        m_doc = std::make_unique<app::frmDocument>();
        m_doc->setAttribute(Qt::WA_DeleteOnClose, false);
        DevComPtr dev = m_noting;
        m_doc->fKonstructor(node, dev, QStringLiteral("GxSmIOLinkExtension.GxExtPP"), Params().fullText());
        m_view = qobject_cast<iolink::GxExtPP*>(m_doc->oControl());
        ASSERT_NE(m_view, nullptr);
    }

    ScopedRegistry m_registry;
    forms::ScopedMsgBoxAnswer m_answers;
    QTemporaryDir m_files;
    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::shared_ptr<ThreadNotingDevice> m_noting;
    std::unique_ptr<StationScan> m_scan;
    xml::Node m_station;
    std::unique_ptr<app::frmDocument> m_doc;
    iolink::GxExtPP* m_view = nullptr;
};

} // namespace

// Port 1's read keeps running and its status is polled; 300 ms in, the station stalls for 2.5 s
// (each attempt on the silent line waits its 500 ms time-out). Every request of the view, its
// opening included, runs off the window's thread, and the window's loop keeps a 10 ms timer going:
// the bound is 100 ms, and on a loaded machine a tick comes late for reasons of its own (as the
// live views' test measured), so the test allows 250 ms, half an attempt's time-out.
TEST_F(IoLinkStall, AStallDuringTheStatusPollsNeverHoldsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    m_view->showPage(QStringLiteral("Port1::Parameter"));
    auto* page = static_cast<iolink::dlgIOLinkParameter*>(m_view->page(QStringLiteral("Port1::Parameter")));
    ASSERT_NE(page, nullptr);
    auto* variables = page->findChild<QTreeWidget*>(QStringLiteral("treeVariables"));
    ASSERT_NE(variables, nullptr);
    ASSERT_GT(variables->topLevelItemCount(), 0) << "the sensor's description was found";
    variables->setCurrentItem(variables->topLevelItem(0));
    const int before = m_noting->requests();

    WindowLateness lateness;
    bool stalled = false;
    QTimer::singleShot(300, [&] { stalled = m_sim->command(QStringLiteral("stall 2500")).startsWith(QLatin1String("ok")); });
    page->findChild<QPushButton*>(QStringLiteral("cmdRead"))->click();

    EXPECT_TRUE(stalled) << "the stall began while the read was under way";
    EXPECT_GT(m_noting->requests(), before + 3) << "the status was polled";
    EXPECT_GT(m_noting->failed(), 0) << "the read met the stall";
    EXPECT_EQ(m_noting->onWindowThreadSince(0), 0) << "no request on the window's thread";
    expectWindowAnswered(lateness, "through the stall");
    auto* log = page->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("Error while reading"))) << log->toPlainText().toStdString();
    // The station answers again before the port closes.
    QTest::qWait(2500);
}

} // namespace tvk::test
