// The stepper page's opening against the in-process simulated station when an answer is lost: the
// coupler's feature word, the terminal's R0..R9 and its inputs. Each loss is told, and what was not
// read is left blank rather than shown as zero.
#include <algorithm>

#include <QLabel>
#include <QTabWidget>

#include "PageFixture.h"
#include "interfaces/HResult.h"
#include "platform/com/ComponentRegistry.h"
#include "interfaces/DeviceFamily.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/ReportLine.h"
#include "viewkit/TimedWait.h"

namespace tvk::test {
namespace {

// The process-data variables of the stepper terminal at word 0 of the images, byte-packed.
const char* const kOpeningProcessData =
    "<ProcessData><Channel Number=\"0\">"
    "<Variable Name=\"Ctrl\" Offset=\"0.0\" Table=\"110\"/><Variable Name=\"Velocity\" Offset=\"0.8\" Table=\"110\"/>"
    "<Variable Name=\"ExtCtrl\" Offset=\"1.8\" Table=\"110\"/><Variable Name=\"Status\" Offset=\"0.0\" Table=\"114\"/>"
    "<Variable Name=\"Position\" Offset=\"0.8\" Table=\"114\"/><Variable Name=\"ExtStatus\" Offset=\"1.8\" Table=\"114\"/>"
    "</Channel></ProcessData>";

class StepperOpening : public PageTest {
protected:
    void SetUp() override
    {
        native::DYN_CStation::setInline(true);
        const QString text = QStringLiteral("<Station name=\"stepper\"><Coupler type=\"3880\" monitoring=\"true\"/>"
                                            "<Terminal type=\"2791\" firmware=\"3D\"/></Station>");
        QString error;
        std::shared_ptr<sim::Station> s(sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        m_dev = std::make_shared<sim::SimDeviceObj>(s);
    }
    void TearDown() override { m_view.reset(); }

    // Opens the page (in the thread's language, German here); displayMode 1 takes the station's online monitoring.
    void open(int displayMode = 1, int width = 1100)
    {
        m_doc = std::make_shared<xml::Document>();
        const QString text = QStringLiteral("<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/>"
                                            "<Device Name=\"QT2791-0000\" Pos=\"1\">%1</Device></Devices></Station>")
                                 .arg(QLatin1String(kOpeningProcessData));
        ASSERT_TRUE(m_doc->loadXML(text));
        xml::Node node = m_doc->selectSingleNode(QStringLiteral("/Station/Devices/Device"));
        QString error;
        QObject* obj = com::ComponentRegistry::instance().create(QStringLiteral("TvkTermHw.configQT2791"), &error);
        ASSERT_NE(obj, nullptr) << error.toStdString();
        m_view.reset(qobject_cast<QWidget*>(obj));
        m_view->resize(width, 800);
        m_view->show();
        Params p;
        p.LanguageId = 9;
        p.UserData = QStringLiteral("0");
        p.DisplayMode = displayMode;
        QVariant userData(p.fullText());
        DevComPtr dev(m_dev);
        forms::ScopedMsgBoxAnswer answers;
        dynamic_cast<IView*>(obj)->RefreshData(node, dev, userData);
    }
    QStringList reports() const { return m_view->property("reports").toStringList(); }
    QStringList reportsWith(const QString& part) const { return reports().filter(part); }
    QString label(const QString& name) const { return ctl<QLabel>(name)->text(); }
    // The answer of the next matching read is lost.
    void loseRead(int position, int table, int first, int times = 1)
    {
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncReadReq"), position, table, first, times};
        f.answerLost = true;
        m_dev->addFailure(f);
    }

    void advance(int ms)
    {
        for (; ms > 0; ms -= 100)
            m_clock.advance(std::min(ms, 100));
    }

    ScopedWaitClock m_clock;
};

TEST_F(StepperOpening, EachLostReadIsToldAndWhatWasNotReadIsLeftBlank)
{
    struct Case {
        const char* what;
        int position, table, first;
        const char* told;
        std::vector<const char*> blank;   // labels left blank
        std::vector<const char*> shown;   // labels still showing what was read
        std::vector<const char*> driveBlank;   // the drive tab's labels left blank when its tick loses the read
    };
    const std::vector<Case> cases = {
        {"feature word", 0, 0, family::kCouplerRegFeature,
         "Das Merkmalswort des Kopplers (Tabelle 0 R244) wurde nicht gelesen", {}, {"lblTemperature", "lblPzDValue_1"}, {}},
        {"R0..R9", 1, 0, 0, "Register R0..R9 der Klemme (Position, Temperatur) wurden nicht gelesen",
         {"lblTemperature", "lblPzDValue_1"}, {"lblPzDValue_0", "lblPzDValue_2"}, {"lblPosition_1", "lblSollPosition_1"}},
        {"inputs", 0, family::kInputImageTable, 0, "Prozessdaten der Klemme (Status) wurden nicht gelesen",
         {"lblPzDValue_0", "lblPzDValue_2"}, {"lblTemperature", "lblPzDValue_1"}, {"lblStallValue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_view.reset();
        m_dev->clearFailures();
        loseRead(c.position, c.table, c.first);
        open();
        const QStringList told = reportsWith(QLatin1String(c.told));
        ASSERT_EQ(told.size(), 1) << reports().join(QLatin1Char('\n')).toStdString();
        for (const char* name : c.blank)
            EXPECT_EQ(label(QLatin1String(name)), QString()) << name;
        for (const char* name : c.shown)
            EXPECT_NE(label(QLatin1String(name)), QString()) << name;
        // The German page opens on the drive tab: it shows what the opening read, and leaves blank
        // what it did not (positions without R0..R9, the load angle without the status).
        ASSERT_EQ(ctl<QTabWidget>(QStringLiteral("SSTab"))->currentIndex(), 4);
        for (const char* name : {"lblPosition_1", "lblSollPosition_1", "lblStallValue"}) {
            const bool lost = std::find_if(c.driveBlank.begin(), c.driveBlank.end(),
                                           [name](const char* b) { return qstrcmp(b, name) == 0; })
                != c.driveBlank.end();
            EXPECT_EQ(label(QLatin1String(name)).isEmpty(), lost) << name;
        }

        // The drive tab's first tick loses the same read: what it would show stays blank, the rest is shown.
        auto* tabs = ctl<QTabWidget>(QStringLiteral("SSTab"));
        tabs->setCurrentIndex(0);
        loseRead(c.position, c.table, c.first);
        tabs->setCurrentIndex(4);
        advance(500);
        for (const char* name : {"lblPosition_1", "lblSollPosition_1", "lblStallValue"}) {
            const bool lost = std::find_if(c.driveBlank.begin(), c.driveBlank.end(),
                                           [name](const char* b) { return qstrcmp(b, name) == 0; })
                != c.driveBlank.end();
            EXPECT_EQ(label(QLatin1String(name)).isEmpty(), lost) << name;
        }
    }
}

// Opened on the drive tab (where a German page opens), the drive is shown as read and read again at
// every tick, as when the tab is chosen.
TEST_F(StepperOpening, PageOpenedOnTheDriveTabGoesOnReadingTheDrive)
{
    open(0);
    ASSERT_EQ(ctl<QTabWidget>(QStringLiteral("SSTab"))->currentIndex(), 4);
    EXPECT_NE(label(QStringLiteral("lblPosition_1")), QString());
    EXPECT_NE(label(QStringLiteral("lblStallValue")), QString());
    auto driveReads = [this] {
        const auto calls = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
        return std::count_if(calls.begin(), calls.end(), [](const sim::SimDeviceObj::Call& c) {
            return c.position == 1 && c.tableOrChannel == 0 && c.first == 0;
        });
    };
    const auto before = driveReads();
    advance(1600);
    EXPECT_GE(driveReads() - before, 2) << "the drive tab's timer did not run";
}

TEST_F(StepperOpening, LostFeatureWordTakesNoMonitoringAndSaysSo)
{
    loseRead(0, 0, family::kCouplerRegFeature);
    {
        // The line too long for the header goes to the report box naming the terminal, although it
        // is the page's first read.
        ScopedReportCapture capture;
        open(1, 700);
        const QStringList told = capture.lines().filter(QStringLiteral("Merkmalswort"));
        ASSERT_EQ(told.size(), 1) << capture.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("QT2791-0000 (Pos. 1): "))) << told.first().toStdString();
    }
    EXPECT_FALSE(m_view->property("holdsLease").toBool());
    EXPECT_EQ(reportsWith(QStringLiteral("Online-Überwachung der Station wird nicht übernommen")).size(), 1);

    // Read, the same station grants it.
    m_view.reset();
    open(1);
    EXPECT_TRUE(m_view->property("holdsLease").toBool());
    EXPECT_TRUE(reportsWith(QStringLiteral("Merkmalswort")).isEmpty());
}

TEST_F(StepperOpening, RepeatedLossInTheDriveTabIsToldOnceAndPositionsComeBackWhenRead)
{
    open(0);
    ASSERT_TRUE(reportsWith(QStringLiteral("R0..R9")).isEmpty());
    auto* tabs = ctl<QTabWidget>(QStringLiteral("SSTab"));
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(4);
    advance(600);
    ASSERT_NE(label(QStringLiteral("lblPosition_1")), QString());

    // Three ticks of the drive lose their reading: told once, the positions blank meanwhile.
    loseRead(1, 0, 0, 3);
    advance(1000);
    EXPECT_EQ(label(QStringLiteral("lblPosition_1")), QString());
    advance(600);
    EXPECT_EQ(reportsWith(QStringLiteral("R0..R9")).size(), 1) << reports().join(QLatin1Char('\n')).toStdString();
    advance(1000);
    EXPECT_NE(label(QStringLiteral("lblPosition_1")), QString());
    EXPECT_NE(label(QStringLiteral("lblTemperature")), QString());
}

} // namespace
} // namespace tvk::test
