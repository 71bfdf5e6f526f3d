// The DALI station as the program meets it: scanned into its station document, logged in (the
// process image mapped into the document by the configuration data object), and the DALI master
// view opened on the scanned terminal's node, online against the simulated line.
#include <QAbstractButton>
#include <QMetaObject>
#include <QTimer>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/DaliMaster.h"
#include "views/dali/main/configMain.h"

namespace tvk::test {

using namespace tvk::dali;

class DaliStationLogin : public NativeTest {
protected:
    // Scans the shipped DALI station and maps its process image the way a login does.
    void login()
    {
        openStation(QStringLiteral("dali.xml"));
        native::CHvCfgData cfgData;
        const native::CfgOutcome outcome = cfgData.refresh(m_station, m_dev);
        ASSERT_EQ(outcome.status, S_OK) << outcome.reason.toStdString();
        m_master = m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='1']"));
        ASSERT_FALSE(m_master.isNull());
    }

    forms::ScopedMsgBoxAnswer m_answers;
    xml::Node m_master;
};

TEST_F(DaliStationLogin, TheLoginGivesTheMasterItsFourWords)
{
    login();
    EXPECT_TRUE(m_master.attribute(QStringLiteral("Name")).startsWith(QStringLiteral("QT6481"))) << m_master.xml().toStdString();
    // The status and control bytes first, the data words right behind them in the same register.
    const struct {
        const char* dir;
        const char* offset;
        const char* table;
    } expected[] = {{"STATUS", "0.0", "114"}, {"INPUT", "0.8", "114"}, {"CONTROL", "0.0", "110"}, {"OUTPUT", "0.8", "110"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.dir);
        const auto vars = m_master.selectNodes(QStringLiteral("ProcessData/Channel/Variable[@Dir='%1']").arg(QLatin1String(e.dir)));
        ASSERT_EQ(vars.size(), 1u) << m_master.xml().toStdString();
        EXPECT_EQ(vars[0].attribute(QStringLiteral("Offset")), QLatin1String(e.offset));
        EXPECT_EQ(vars[0].attribute(QStringLiteral("Table")), QLatin1String(e.table));
    }
}

TEST_F(DaliStationLogin, TheViewOnTheScannedStationGoesOnlineAndWorksTheLine)
{
    login();
    const xml::Node entry = m_master.selectSingleNode(QStringLiteral("CfgTool/Views//*[@ProgID='TvkTermQT6481.configQT6481']"));
    ASSERT_FALSE(entry.isNull()) << "the scan offers the DALI view";
    auto view = std::make_unique<configMain>(DaliVariant::qt6481());
    view->link().setSleeper([](int) {});
    view->show();
    xml::Node node = m_master;
    QVariant params = QStringLiteral("<Params><CompanyId>1</CompanyId><LanguageId>9</LanguageId><UserData>%1</UserData></Params>")
                          .arg(entry.attribute(QStringLiteral("UserData")));
    view->RefreshData(node, m_dev, params);
    EXPECT_TRUE(m_answers.texts().isEmpty()) << m_answers.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(view->refreshed());
    EXPECT_TRUE(view->findChild<QTimer*>(QStringLiteral("timerWatchdog"))->isActive());

    // The scan finds the one addressed ballast of the line.
    auto runTimer = [&view](const char* name) {
        auto* t = view->findChild<QTimer*>(QString::fromLatin1(name));
        for (int i = 0; i < 10000 && t->isActive(); ++i) {
            t->stop();
            QMetaObject::invokeMethod(t, "timeout");
        }
    };
    view->findChild<QAbstractButton*>(QStringLiteral("cmdScanDevices"))->click();
    runTimer("timerScanDevices");
    ASSERT_NE(view->devices().find(3), nullptr);

    // A broadcast reaches every ballast behind the master.
    sim::SimDaliLine& line = sim::findDaliMaster(m_sim->station(), 1)->line;
    for (sim::SimBallast& b : line.ballasts)
        b.actualLevel = 200;
    view->findChild<QAbstractButton*>(QStringLiteral("chkOpticalSelectionFeedback"))->click();
    EXPECT_EQ(line.frames.back(), 0xFF06) << "RECALL MIN LEVEL to all";
    for (const sim::SimBallast& b : line.ballasts)
        EXPECT_EQ(b.actualLevel, b.minLevel);
    EXPECT_TRUE(m_answers.texts().isEmpty()) << m_answers.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(DaliStationLogin, AScanWithTheStationsTimeRunningFindsTheBallastsOfTheFile)
{
    login();
    const xml::Node entry = m_master.selectSingleNode(QStringLiteral("CfgTool/Views//*[@ProgID='TvkTermQT6481.configQT6481']"));
    ASSERT_FALSE(entry.isNull());
    auto view = std::make_unique<configMain>(DaliVariant::qt6481());
    // The station's time runs while the view waits and between the scan's ticks: the digital
    // input terminal behind the master counts on its own bits meanwhile.
    sim::Station& station = m_sim->station();
    view->link().setSleeper([&station](int ms) { station.advance(ms); });
    view->show();
    xml::Node node = m_master;
    QVariant params = QStringLiteral("<Params><CompanyId>1</CompanyId><LanguageId>9</LanguageId><UserData>%1</UserData></Params>")
                          .arg(entry.attribute(QStringLiteral("UserData")));
    view->RefreshData(node, m_dev, params);
    ASSERT_TRUE(view->refreshed());
    station.advance(2000);

    auto* scan = view->findChild<QTimer*>(QStringLiteral("timerScanDevices"));
    view->findChild<QAbstractButton*>(QStringLiteral("cmdScanDevices"))->click();
    for (int i = 0; i < 10000 && scan->isActive(); ++i) {
        scan->stop();
        station.advance(scan->interval());
        QMetaObject::invokeMethod(scan, "timeout");
    }
    ASSERT_FALSE(scan->isActive());

    // The file's line: one ballast at short address 3, three without a short address.
    std::vector<int> found;
    for (const clsDevice& d : view->devices().list()) {
        found.push_back(d.m_nShortAddress);
        EXPECT_FALSE(d.m_bDALIConflict) << d.m_nShortAddress;
    }
    EXPECT_EQ(found, std::vector<int>{3});
    EXPECT_TRUE(m_answers.texts().isEmpty()) << m_answers.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace tvk::test
