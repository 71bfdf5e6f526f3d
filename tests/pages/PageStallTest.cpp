// The register pages against the simulated station program on its serial line, in real time: each
// page of a station opened while the station stalls reads until its first lost answer and stops,
// every request off the window's thread. The window keeps painting, the opening takes one time-out
// (not one per register), the state line says what was not read and the report box hears it. A
// Transfer in a stall, on the serial line and on the device-access channel, stops alike and keeps
// what was typed.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "StationScan.h"
#include "app/station/frmDocument.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/TempDir.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"
#include "viewkit/ReportLine.h"
#include "views/termhw/export/ExportScript.h"

namespace tvk::test {
namespace {

constexpr int kTimeoutMs = 500;

class PageStall : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMHW_LIBRARY), &error))
            << error.toStdString();
    }

    void TearDown() override
    {
        if (m_serial)
            EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
    }

    // The station of a shipped file on the program's serial line, scanned.
    void start(const QString& stationFile)
    {
        m_sim = std::make_unique<SimProcess>(stationFile);
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        ASSERT_TRUE(openSerialTo(*m_sim, 7, kTimeoutMs, m_serial));
        m_noting = std::make_shared<ThreadNotingDevice>(m_serial);
        m_scan = std::make_unique<ScannedStation>(m_serial.get());
        ASSERT_TRUE(m_scan->stationNode());
    }

    ScopedRegistry m_registry;
    forms::ScopedMsgBoxAnswer m_answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<devcom::SerialDeviceObj> m_serial;
    std::shared_ptr<ThreadNotingDevice> m_noting;
    std::unique_ptr<ScannedStation> m_scan;
};

} // namespace

// drives.xml and measure.xml: the station stalls, and each page of the library in its tree is
// opened in turn. Its opening asks until the first answer lost and no further: it ends within two
// time-outs on a loaded machine (one per register before: 20 registers held the window for 10 s);
// no request runs on the window's thread, which keeps its 10 ms timer going; the page says what it
// did not read, in its state line and in the report box.
TEST_F(PageStall, APageOpenedInAStallStopsAtItsFirstLostAnswer)
{
    for (const char* file : {"drives.xml", "measure.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(start(QLatin1String(file)));
        ASSERT_TRUE(m_sim->command(QStringLiteral("stall 60000")).startsWith(QLatin1String("ok")));
        int opened = 0;
        for (const xml::Node& device : m_scan->stationNode().selectNodes(QStringLiteral("Devices/Device"))) {
            for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTermHw.config')]"))) {
                const QString progId = entry.attribute(QStringLiteral("ProgID"));
                SCOPED_TRACE(progId.toStdString() + " at " + device.attribute(QStringLiteral("Pos")).toStdString());
                ScopedReportCapture reports;
                const qint64 from = m_noting->now();
                const int failedBefore = m_noting->failed();
                WindowLateness lateness;
                ThreadClock opening;   // the machine's load left out
                const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, m_noting);
                const qint64 took = qint64(opening.elapsedMs());
                expectWindowAnswered(lateness, "while the page opened");
                ASSERT_NE(doc->oControl(), nullptr);
                ++opened;
                EXPECT_EQ(m_noting->failed() - failedBefore, 1) << "one request waited out its time-out";
                EXPECT_LT(static_cast<double>(took), 2 * kTimeoutMs * kTimeAllowance) << "the opening took " << took << " ms";
                EXPECT_EQ(m_noting->onWindowThreadSince(from), 0) << "no request on the window's thread";
                auto* state = doc->oControl()->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
                ASSERT_NE(state, nullptr);
                EXPECT_FALSE(state->isHidden());
                EXPECT_TRUE(state->text().contains(QStringLiteral("nicht gelesen"))) << state->text().toStdString();
                EXPECT_FALSE(reports.lines().filter(QStringLiteral("nicht gelesen")).isEmpty())
                    << reports.lines().join(u'\n').toStdString();
            }
        }
        EXPECT_GE(opened, 6);
        m_sim->command(QStringLiteral("stall 0"));
        QTest::qWait(300);
        EXPECT_EQ(m_serial->PortClose(), ComErrNo);
        m_serial.reset();
    }
}

namespace {

enum class Channel { Serial, DeviceAccess };

// drives.xml on the serial line or on the device-access channel, its analog output page (Pos 4)
// opened from the tree while the station answers.
class PageTransferStall : public testing::TestWithParam<Channel> {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMHW_LIBRARY), &error))
            << error.toStdString();
    }
    void SetUp() override
    {
        m_sim = std::make_unique<SimProcess>(QStringLiteral("drives.xml"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        if (GetParam() == Channel::Serial) {
            std::shared_ptr<devcom::SerialDeviceObj> serial;
            ASSERT_TRUE(openSerialTo(*m_sim, 7, kTimeoutMs, serial));
            m_line = serial;
        } else {
            qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(m_sim->tcpPort()));
            auto nelm = std::make_shared<devcom::NelmDeviceObj>();
            nelm->params().setNetId(QStringLiteral("127.0.0.1.1.1"));
            nelm->params().setPort(family::kNelmRegisterPort);
            nelm->params().setTimeout(kTimeoutMs);
            ASSERT_NE(nelm->PortOpen(), 0);
            m_line = nelm;
        }
        m_noting = std::make_shared<ThreadNotingDevice>(m_line);
        m_scan = std::make_unique<ScannedStation>(m_line.get());
        ASSERT_TRUE(m_scan->stationNode());
        const xml::Node device = m_scan->stationNode().selectSingleNode(QStringLiteral("Devices/Device[@Pos='4']"));
        const xml::Node entry = device.selectSingleNode(QStringLiteral(".//View[@ProgID='TvkTermHw.configQT42x4']"));
        ASSERT_TRUE(entry);
        m_doc = openTreeView(device, entry, m_noting);
        ASSERT_NE(m_doc->oControl(), nullptr);
    }
    void TearDown() override
    {
        m_doc.reset();
        if (m_sim)
            m_sim->command(QStringLiteral("stall 0"));
        QTest::qWait(300);
        if (m_line)
            EXPECT_EQ(m_line->PortClose(), ComErrNo);
        qunsetenv("TARVIK_SERIAL_DEVICE_7");
        qunsetenv("TARVIK_NELM_TCP_PORT");
    }
    template <class T = QWidget>
    T* ctl(const QString& name) const
    {
        return m_doc->oControl()->findChild<T*>(name);
    }

    ScopedRegistry m_registry;
    std::unique_ptr<SimProcess> m_sim;
    DevComPtr m_line;
    std::shared_ptr<ThreadNotingDevice> m_noting;
    std::unique_ptr<ScannedStation> m_scan;
    std::unique_ptr<app::frmDocument> m_doc;
};

std::string channelName(const testing::TestParamInfo<Channel>& info)
{
    return info.param == Channel::Serial ? "Serial" : "DeviceAccess";
}

} // namespace

// A value typed into a register field and Transfer pressed while the station stalls: the code word
// is lost, nothing more goes out but the close of the bracket, and nothing is read back, so the
// Transfer ends after those two time-outs (one per register and a read-back before, which blanked
// the field), no request of it on the window's thread and the window's loop going all the while.
// The field keeps what was typed and the box says so; once the station answers again Transfer
// writes it.
TEST_P(PageTransferStall, ATransferInAStallStopsAtItsFirstLostAnswerAndKeepsWhatWasTyped)
{
    auto* field = ctl<QLineEdit>(QStringLiteral("lblRegValue_1"));
    ASSERT_TRUE(field && field->isEnabled());
    const QString typed = field->text() == QLatin1String("1000") ? QStringLiteral("2000") : QStringLiteral("1000");
    field->setText(typed);
    emit field->editingFinished();
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    const qint64 pressed = m_noting->now();
    const int requestsBefore = m_noting->requests();
    const int failedBefore = m_noting->failed();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    WindowLateness lateness;
    ThreadClock transfer;   // the machine's load left out
    ctl<QAbstractButton>(QStringLiteral("cmdApply"))->click();
    const qint64 took = qint64(transfer.elapsedMs());
    expectWindowAnswered(lateness, "while Transfer ran");
    EXPECT_LT(static_cast<double>(took), 3 * kTimeoutMs * kTimeAllowance) << "the Transfer took " << took << " ms";
    EXPECT_EQ(m_noting->requests() - requestsBefore, 2) << "the code word and the close of the bracket";
    EXPECT_EQ(m_noting->failed() - failedBefore, 2);
    EXPECT_EQ(m_noting->onWindowThreadSince(pressed), 0) << "no request on the window's thread";
    EXPECT_EQ(field->text(), typed);
    ASSERT_EQ(answers.messages().size(), 1);
    const QString told = answers.messages()[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("R31: keine verwertbare Antwort"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Die Felder behalten, was Sie eingegeben haben"))) << told.toStdString();

    ASSERT_TRUE(m_sim->waitForStallEnd());
    forms::ScopedMsgBoxAnswer none;
    ctl<QAbstractButton>(QStringLiteral("cmdApply"))->click();
    EXPECT_TRUE(none.messages().empty()) << none.messages()[0].text.toStdString();
    EXPECT_EQ(field->text(), typed) << "read back as written";
    EXPECT_EQ(m_sim->peek(4, 0, family::kRegCodeWord), 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, PageTransferStall, testing::Values(Channel::Serial, Channel::DeviceAccess), channelName);

// The register export reads the chosen terminal step by step on its timer: started while the station
// stalls, no step's request (nor the setting back of the bracket) runs on the window's thread, which
// keeps its 10 ms timer going; the reading ends failed, and nothing is saved.
TEST_F(PageStall, TheRegisterExportReadsOffTheWindowsThreadThroughAStall)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("measure.xml")));
    const xml::Node coupler = m_scan->stationNode().selectSingleNode(QStringLiteral("Devices/Device[@Pos='0']"));
    const xml::Node entry = coupler.selectSingleNode(QStringLiteral(".//View[@ProgID='TvkTermHw.ExportScript']"));
    ASSERT_TRUE(entry);
    const std::unique_ptr<app::frmDocument> doc = openTreeView(coupler, entry, m_noting);
    QWidget* view = doc->oControl();
    ASSERT_NE(view, nullptr);
    auto* list = view->findChild<QTreeWidget*>(QStringLiteral("lvwTerminals"));
    ASSERT_TRUE(list && list->topLevelItemCount() > 0);
    list->setCurrentItem(list->topLevelItem(0));
    auto* exportButton = view->findChild<QAbstractButton*>(QStringLiteral("cmdExport"));
    ASSERT_TRUE(exportButton && exportButton->isEnabled());
    // No save dialog, should the reading come through.
    auto* page = dynamic_cast<termhw::ExportScript*>(view);
    ASSERT_NE(page, nullptr);
    page->setFileChooser([](const QString&, const QString&) { return QString(); });
    QSignalSpy finished(view, SIGNAL(exportFinished(bool)));
    const qint64 from = m_noting->now();
    ASSERT_TRUE(m_sim->command(QStringLiteral("stall 3000")).startsWith(QLatin1String("ok")));
    WindowLateness lateness;
    exportButton->click();
    ASSERT_TRUE(finished.wait(20000)) << "the reading ends";
    expectWindowAnswered(lateness, "while the export read in the stall");
    EXPECT_FALSE(finished.first().first().toBool()) << "nothing saved of a reading that failed";
    EXPECT_GT(m_noting->failed(), 0) << "the reading met the stall";
    EXPECT_EQ(m_noting->onWindowThreadSince(from), 0) << "no request on the window's thread";
    QTest::qWait(2000);
}

} // namespace tvk::test
