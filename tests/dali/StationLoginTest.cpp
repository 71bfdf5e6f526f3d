// The DALI station as the program meets it: scanned into its station document, logged in (the
// process image mapped into the document by the configuration data object), and the DALI master
// view opened on the scanned terminal's node, online against the simulated line.
#include <QAbstractButton>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "interfaces/ClassIds.h"
#include "interfaces/HvCfgData.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/DaliMaster.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"
#include "support/TempDir.h"
#include "views/dali/main/configMain.h"

namespace tvk::test {

using namespace tvk::dali;

namespace {

const QString kStationFile = QStringLiteral(TVK_DALI_STATION_FILE);

} // namespace

class DaliStationLogin : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir data;
        qputenv("TARVIK_DATA_DIR", data.path().toLocal8Bit());
        qputenv("TARVIK_RESOURCE_DIR", QByteArray(TVK_SHARE_DIR));
        for (const char* library : {"libHvMapping.so", "libHvConfigTerm.so"}) {
            QString error;
            ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_PLUGIN_DIR "/") + QLatin1String(library), &error))
                << error.toStdString();
        }
    }

    // Scans the station and maps its process image the way a login does.
    void login()
    {
        m_sim = sim::SimDeviceObj::fromFile(kStationFile);
        ASSERT_TRUE(m_sim);
        m_dev = m_sim;
        m_scan = std::make_unique<StationScan>(QStringLiteral(TVK_SHARE_DIR));
        m_station = m_scan->scan(m_dev.get());
        ASSERT_FALSE(m_station.isNull());
        QString error;
        std::unique_ptr<QObject> object(com::ComponentRegistry::instance().create(clsid::kHvCfgData, &error));
        auto* cfgData = dynamic_cast<IHvCfgData*>(object.get());
        ASSERT_NE(cfgData, nullptr) << error.toStdString();
        QVariant none;
        cfgData->RefreshData(m_station, m_dev, none);
        m_master = m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='1']"));
        ASSERT_FALSE(m_master.isNull());
    }

    ScopedRegistry m_registry;
    forms::ScopedMsgBoxAnswer m_answers;
    std::shared_ptr<sim::SimDeviceObj> m_sim;
    DevComPtr m_dev;
    std::unique_ptr<StationScan> m_scan;
    xml::Node m_station;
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

} // namespace tvk::test
