// What login and logout do through the main window: texts, tree, diagnostics, feature test,
// mapping decision, "test2b.xml", station graphics and the delete question.
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include "LoginSupport.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/OnlineHandler.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "interfaces/DeviceFamily.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/SimDeviceObj.h"

using namespace tvk;
using namespace tvk::app;
using tvk::sim::SimDeviceObj;

namespace {

// The coupler has no monitoring attribute, so a login with this station writes the two "Online
// Monitoring" lines and switches that option off.
const char* kPlainStation = R"(<Station><Coupler type="3880"/><Terminal type="3052"/></Station>)";

// Builds the device from station XML. The parse check is an EXPECT because a gtest ASSERT cannot
// be used in a function that returns a value.
std::shared_ptr<SimDeviceObj> simStation(const QString& text)
{
    QString error;
    std::shared_ptr<sim::Station> st = sim::Station::fromXml(text, &error);
    EXPECT_TRUE(st) << error.toStdString();
    return std::make_shared<SimDeviceObj>(std::move(st));
}

class OnlineHandlerTest : public testing::Test {
protected:
    // The mapping server stands installed unless a test takes it away.
    void SetUp() override
    {
        // A bare QObject will do as the server's instance: the calculation itself goes to the
        // window's fCalculateMapping, which here just logs the call.
        com::ComponentRegistry::instance().registerClass(
            QString::fromLatin1(OnlineHandler::kMappingServer),
            QUuid::fromString(QStringLiteral("{6f1b2a10-1d5e-4c3b-9a57-0c2e4f9d1a01}")), [] { return new QObject; });
    }
    void TearDown() override
    {
        // The registry is a singleton and outlives the fixture, so the entry is taken out again.
        // This also runs after a test that has already removed it.
        com::ComponentRegistry::instance().unregisterClass(QString::fromLatin1(OnlineHandler::kMappingServer));
    }

    // Access level 2 leaves the write protection requests out of the login's log; the tests that
    // want to see them pass 1. May be called again in the same test, which replaces device,
    // service and handler while the window keeps its options and log.
    void start(const QString& stationText, int accessLevel = 2)
    {
        dev = simStation(stationText);
        Globals& g = globals();
        g.gobjDevCom = dev;
        // The service writes into the window's own log, so one list shows the order of service
        // requests and window calls together.
        g.gobjService = std::make_shared<test::RecordingService>(window.log);
        g.gtxtLogBox = window.txtLogBox;
        clsCommon::instance().setAccessLevel(accessLevel);
        clsCommon::instance().setLanguageType(1);
        handler = new OnlineHandler(window, &window);
        // Stands in for the real scan: whatever the device holds, it yields one coupler at
        // position 0 with a single view, "Settings". That makes two tree nodes, and the name
        // "Station X" can be found again in the saved file.
        handler->setScanHooks({[this](xml::Node& station) {
                                   ++scans;
                                   xml::Document doc;
                                   doc.loadXML(QStringLiteral(
                                       "<Station Name=\"Station X\"><Devices><Device Name=\"C\" Pos=\"0\" Icon=\"10\">"
                                       "<NameCompID1>C</NameCompID1><NameCompID2>C2</NameCompID2><SelCompID>0</SelCompID>"
                                       "<Desc1031>Koppler</Desc1031><Desc1033>Coupler</Desc1033><CfgTool><Views>"
                                       "<View Desc1031=\"Einstellungen\" Desc1033=\"Settings\" Icon=\"36\" "
                                       "ProgID=\"CommonSetting\" UserData=\"0\"/></Views></CfgTool></Device>"
                                       "</Devices></Station>"));
                                   // The null node plays a scan that found no station; the scan is
                                   // counted all the same.
                                   station = scanGivesNothing ? xml::Node() : doc.documentElement();
                               },
                               [this] { ++deletions; }});
        // From here on setOnline() on the project reaches this handler, which is why the tests
        // never call the handler to log in or out.
        handler->bind(clsProject::instance());
    }

    // Picks the logged calls that begin with the prefix, in their order. "fShowStationGraph" thus
    // finds "fShowStationGraph(1,2)" with its arguments still to be compared.
    QStringList calls(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : window.log) {
            if (c.startsWith(prefix))
                out << c;
        }
        return out;
    }

    QString test2b() const { return env.dataFolder() + QStringLiteral("/test2b.xml"); }

    // Declared first, so the temporary program state is set up before the window is built and is
    // torn down after it.
    test::LoginEnvironment env;
    test::FakeMainWindow window;
    std::shared_ptr<SimDeviceObj> dev;
    OnlineHandler* handler = nullptr;
    int scans = 0;
    int deletions = 0;
    bool scanGivesNothing = false;
};

TEST_F(OnlineHandlerTest, LoginRunsTheWholeSequence)
{
    start(QString::fromLatin1(kPlainStation));
    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());

    // The whole log is compared, so an additional call or a changed order fails as well. The texts
    // are read before the tree is refreshed, and at access level 2 no WriteProtectionReq appears.
    EXPECT_EQ(window.log, (QStringList{"fSetMenuState", "fCloseDocuments", "fCloseDocuments",
                                       "fReadTextInfos(Station)", "fRefreshTree"}));
    EXPECT_EQ(scans, 1);
    // The status text carries a trailing space that the report box line "Online" does not have.
    EXPECT_EQ(window.statusText, QStringLiteral("Online "));
    EXPECT_EQ(test::boxLines(window.txtLogBox),
              (QStringList{"Online", "Check diagnostic data ...", "Check diagnostic data is OK",
                           "Check diagnostic data finished",
                           "Online Monitoring: Maybe the feature is not automatically supported by this coupler-firmware.",
                           "Online Monitoring: The function Online Monitoring is deactivated."}));
    // The coupler lacks the feature, so the option is both unticked and greyed out.
    EXPECT_EQ(window.checkedOptions[OnlineHandler::kOptionMonitoring], false);
    EXPECT_EQ(window.enabledOptions[OnlineHandler::kOptionMonitoring], false);

    // The tree shows the scanned station, "test2b.xml" holds it.
    ASSERT_EQ(window.tvTreeView->topLevelItemCount(), 1);
    // The scanned device has a German and an English description; language type 1 takes "Coupler"
    // from Desc1033. Two spaces stand before the bracket.
    EXPECT_EQ(window.tvTreeView->topLevelItem(0)->text(0), QStringLiteral("Pos 0: C  (Coupler)"));
    // One record for the coupler and one for its "Settings" view.
    EXPECT_EQ(gcolViews().count(), 2);
    xml::Document saved;
    ASSERT_TRUE(saved.load(test2b()));
    EXPECT_EQ(saved.documentElement().attribute(QStringLiteral("Name")), QStringLiteral("Station X"));

    // The register reads of the feature test, the type list and table 0.
    QStringList reads;
    // Each read becomes table/first register/count: "0/244/1" is one register, number 244, of
    // table 0.
    for (const auto& c : dev->callsOf(QStringLiteral("VbRegSyncReadReq")))
        reads << QStringLiteral("%1/%2/%3").arg(c.tableOrChannel).arg(c.first).arg(c.count);
    // The order counts too: the feature test comes first and ends with the coupler's register 244,
    // then the type list and table 0 follow with 255 registers each.
    EXPECT_EQ(reads, (QStringList{"9/0/2", "90/0/65", "0/244/1", "9/0/255", "0/0/255"}));
}

TEST_F(OnlineHandlerTest, LogoutEmptiesEverything)
{
    // Access level 1 brings the write protection requests into the log, and the ticked graph
    // option below gives the logout a station graph to close.
    start(QString::fromLatin1(kPlainStation), 1);
    window.checkedOptions[OnlineHandler::kOptionStationGraph] = true;
    clsProject::instance().setOnline(true);
    // Drops the login's calls, so the list below is the logout alone.
    window.log.clear();
    clsProject::instance().setOnline(false);

    // The request with -1 comes twice, before the menu is set and again after the tree is
    // refreshed. The graphics are closed after that, with show = 0.
    EXPECT_EQ(window.log, (QStringList{"WriteProtectionReq(-1)", "fSetMenuState", "fCloseDocuments", "fRefreshTree",
                                       "WriteProtectionReq(-1)", "fShowStationGraph(0,0)", "fCloseDocuments"}));
    // Nothing of the login's report is left: the box was emptied before "Offline" was written.
    EXPECT_EQ(test::boxLines(window.txtLogBox), QStringList{"Offline"});
    EXPECT_EQ(window.statusText, QStringLiteral("Offline"));
    EXPECT_FALSE(globals().gobjStationNode);
    // The refresh runs while the project is already offline, so the fake window turns to the
    // offline station, and none is set here.
    EXPECT_EQ(window.tvTreeView->topLevelItemCount(), 0);
    EXPECT_EQ(gcolViews().count(), 0);
}

TEST_F(OnlineHandlerTest, DeveloperLoginRemovesTheWriteProtectionAfterTheTree)
{
    start(QString::fromLatin1(kPlainStation), 1);
    clsProject::instance().setOnline(true);
    const qsizetype tree = window.log.indexOf(QStringLiteral("fRefreshTree"));
    const qsizetype wp = window.log.indexOf(QStringLiteral("WriteProtectionReq(0)"));
    // indexOf gives -1 for a missing call. Without this check a log with no fRefreshTree and the
    // request at index 0 would pass, as -1 + 1 is 0.
    ASSERT_GE(tree, 0);
    EXPECT_EQ(wp, tree + 1);
}

// One row of the table: a station and the state of two options go in; the mapping call, the
// graphics call and the state of the monitoring option are expected back.
struct FeatureCase {
    const char* name;
    const char* station;
    bool graphOption;
    bool monitoringOption;
    bool mapping;
    QString graph;             // the fShowStationGraph call, empty for none
    // True when the login greys out the option and writes the "Online Monitoring:" lines; the test
    // expects both or neither.
    bool monitoringDisabled;
};

// gtest finds this overload through the type's namespace and prints the row's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const FeatureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FeatureTest : public OnlineHandlerTest, public testing::WithParamInterface<FeatureCase> {};

TEST_P(FeatureTest, MappingAndGraphics)
{
    const FeatureCase& c = GetParam();
    start(QString::fromLatin1(c.station));
    // Set after start() and before the login, since the handler asks the window for its options
    // while it logs in.
    window.checkedOptions[OnlineHandler::kOptionStationGraph] = c.graphOption;
    window.checkedOptions[OnlineHandler::kOptionMonitoring] = c.monitoringOption;
    clsProject::instance().setOnline(true);
    EXPECT_EQ(calls(QStringLiteral("fCalculateMapping")).size(), c.mapping ? 1 : 0);
    EXPECT_EQ(calls(QStringLiteral("fShowStationGraph")), c.graph.isEmpty() ? QStringList() : QStringList{c.graph});
    // count() is asked first because operator[] would insert a missing entry as false, and an
    // option never touched would then look disabled.
    const bool disabled = window.enabledOptions.count(OnlineHandler::kOptionMonitoring)
        && !window.enabledOptions[OnlineHandler::kOptionMonitoring];
    EXPECT_EQ(disabled, c.monitoringDisabled);
    const bool linesWritten = window.txtLogBox->toPlainText().contains(QStringLiteral("Online Monitoring:"));
    EXPECT_EQ(linesWritten, c.monitoringDisabled);
    // The mapping, when asked for, comes before the station is saved and the graphics open.
    if (c.mapping && !c.graph.isEmpty())
        EXPECT_LT(window.log.indexOf(QStringLiteral("fCalculateMapping")), window.log.indexOf(c.graph));
}

// The mapping is wanted when the coupler has the feature, or when table 0 has bit 7 in register 5
// (128) or bit 6 in register 3 (64). Bit 5 of register 4 (32) and bits 6 and 7 of register 7 (192)
// do not ask for it. Coupler 3850 together with terminal 5551 is a special station and gets no
// mapping despite its feature; 3850 without that terminal does. The graphics open in mode 2 with
// feature and monitoring option, in mode 0 without them.
const FeatureCase kFeatureCases[] = {
    {"NoFeatureGraphMode0", R"(<Station><Coupler type="3880"/><Terminal type="3052"/></Station>)", true, false,
     false, "fShowStationGraph(1,0)", true},
    {"FeatureMapsAndMonitors", R"(<Station><Coupler type="3880" monitoring="true"/><Terminal type="3052"/></Station>)",
     true, true, true, "fShowStationGraph(1,2)", false},
    {"FeatureWithoutGraphOption", R"(<Station><Coupler type="3880" monitoring="true"/></Station>)", false, true,
     true, "", false},
    {"SpecialStationGetsNoMapping",
     R"(<Station><Coupler type="3850" monitoring="true"/><Terminal type="3052"/><Terminal type="5551"/></Station>)",
     false, false, false, "", false},
    {"SpecialCouplerWithoutTheTerminalMaps",
     R"(<Station><Coupler type="3850" monitoring="true"/><Terminal type="3052"/></Station>)", false, false, true, "",
     false},
    {"Bit7OfRegister5Maps",
     R"(<Station><Coupler type="3880"><Table number="0"><Register address="5" value="128"/></Table></Coupler></Station>)",
     false, false, true, "", true},
    {"Bit6OfRegister3Maps",
     R"(<Station><Coupler type="3880"><Table number="0"><Register address="3" value="64"/></Table></Coupler></Station>)",
     false, false, true, "", true},
    {"OtherBitsDoNotMap",
     R"(<Station><Coupler type="3880"><Table number="0"><Register address="4" value="32"/><Register address="7" value="192"/></Table></Coupler></Station>)",
     false, false, false, "", true},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, FeatureTest, testing::ValuesIn(kFeatureCases),
                         [](const testing::TestParamInfo<FeatureCase>& info) { return std::string(info.param.name); });

TEST_F(OnlineHandlerTest, WithoutTheMappingServerOneLineAndOn)
{
    // Undoes what SetUp installed. The coupler has the feature, so with the server present this
    // login would call fCalculateMapping.
    com::ComponentRegistry::instance().unregisterClass(QString::fromLatin1(OnlineHandler::kMappingServer));
    start(R"(<Station><Coupler type="3880" monitoring="true"/></Station>)");
    window.checkedOptions[OnlineHandler::kOptionStationGraph] = true;
    window.checkedOptions[OnlineHandler::kOptionMonitoring] = true;
    clsProject::instance().setOnline(true);
    EXPECT_TRUE(calls(QStringLiteral("fCalculateMapping")).isEmpty());
    // The server's name occurs once in the whole box, so the missing server is told a single time.
    EXPECT_EQ(window.txtLogBox->toPlainText().count(QStringLiteral("HvConfigTerm.HvCfgData")), 1);
    EXPECT_EQ(test::boxLines(window.txtLogBox).last(), OnlineHandler::mappingServerMissingText(false));
    // The login is not cut short: the graphics still open in mode 2 and the station is still
    // saved.
    EXPECT_EQ(calls(QStringLiteral("fShowStationGraph")), QStringList{"fShowStationGraph(1,2)"});
    EXPECT_TRUE(QFile::exists(test2b()));
}

TEST_F(OnlineHandlerTest, SpecialStationRule)
{
    // Entry 0 is the coupler, the later entries are terminals, and unused places stay 0. The rule
    // is a static function of this list, so no login is needed.
    std::array<int32_t, 256> list{};
    list[0] = 3850;
    list[3] = 5551;
    EXPECT_TRUE(OnlineHandler::isSpecialStation(list));
    list[3] = 55512;   // the first four digits count
    EXPECT_TRUE(OnlineHandler::isSpecialStation(list));
    // The cut to four digits holds for the coupler too: 38501 counts as 3850, beside 55512 as
    // 5551.
    list[0] = 38501;
    EXPECT_TRUE(OnlineHandler::isSpecialStation(list));
    // The terminal still matches; the coupler alone takes the station out of the rule.
    list[0] = 3880;
    EXPECT_FALSE(OnlineHandler::isSpecialStation(list));
    list[0] = 5871;
    list[3] = 5552;
    EXPECT_FALSE(OnlineHandler::isSpecialStation(list));
}

// Register 5 holds 128, so the first login asks for the mapping. The failure then aims at table 0
// from register 0, the login's own read of that table. Were the values of the first login kept,
// bit 7 would still be set and the mapping would be calculated again, which the second half rules
// out.
TEST_F(OnlineHandlerTest, FailedTableReadsNeverReuseThePreviousStation)
{
    start(R"(<Station><Coupler type="3880"><Table number="0"><Register address="5" value="128"/></Table></Coupler></Station>)");
    clsProject::instance().setOnline(true);
    EXPECT_EQ(calls(QStringLiteral("fCalculateMapping")).size(), 1);
    clsProject::instance().setOnline(false);
    // Empties the log so that the first login's fCalculateMapping is not found when the second is
    // checked.
    window.log.clear();

    // Next login: table 0 cannot be read.
    dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 0, 0, 0, 1, false, ComErrTimeout1});
    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());
    EXPECT_TRUE(calls(QStringLiteral("fCalculateMapping")).isEmpty());
    // Not judged from zeros: the report box says the mapping's need is not known.
    EXPECT_TRUE(test::boxLines(window.txtLogBox).contains(OnlineHandler::mappingNotJudgedText(false, ComErrTimeout1)))
        << test::boxLines(window.txtLogBox).join(u'|').toStdString();
}

// A type list not read is not taken as a station of ordinary terminals: table 0 asks for the
// mapping, but whether the station is a special one is not known, so nothing is calculated.
TEST_F(OnlineHandlerTest, ATypeListNotReadLeavesTheMappingNotJudged)
{
    start(R"(<Station><Coupler type="3880"><Table number="0"><Register address="5" value="128"/></Table></Coupler></Station>)");
    // The scan reads the type list first; the login's own read of it is the one lost.
    SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncReadReq"), 0, family::kTypeListTable, 0, 1, false, ComErrTimeout1};
    // Lets one matching read through before the failure takes hold.
    lost.after = 1;
    dev->addFailure(lost);
    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());
    EXPECT_TRUE(calls(QStringLiteral("fCalculateMapping")).isEmpty());
    // The line carries the error code of the lost read, so the text is built from the same code
    // that was injected.
    EXPECT_TRUE(test::boxLines(window.txtLogBox).contains(OnlineHandler::mappingNotJudgedText(false, ComErrTimeout1)))
        << test::boxLines(window.txtLogBox).join(u'|').toStdString();
}

// The coupler's feature word lost at the login: neither "offers monitoring" nor "does not" is taken
// from it; the report box says it was not read, the option stays as it is, and the mapping, which
// the feature would call for, is not judged.
TEST_F(OnlineHandlerTest, AFeatureWordNotReadIsToldAndDecidesNothing)
{
    start(QString::fromLatin1(kPlainStation));
    // Ticked beforehand, because an option that starts unticked could not show whether the login
    // had switched it off.
    window.checkedOptions[OnlineHandler::kOptionMonitoring] = true;
    // Aims at the single feature register of table 0; the device answers the request with a
    // time-out code instead of a value.
    SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncReadReq"), 0, 0, family::kCouplerRegFeature, 1, false, ComErrTimeout1};
    dev->addFailure(lost);
    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());
    const QStringList lines = test::boxLines(window.txtLogBox);
    EXPECT_TRUE(lines.contains(OnlineHandler::monitoringNotReadText(false, ComErrTimeout1))) << lines.join(u'|').toStdString();
    // "Not read" and "not supported" are separate lines, and the second would claim something
    // about the coupler that was never learned.
    EXPECT_FALSE(lines.contains(OnlineHandler::monitoringUnsupportedText(false)));
    EXPECT_TRUE(window.checkedOptions[OnlineHandler::kOptionMonitoring]) << "the option stays on";
    EXPECT_TRUE(lines.contains(OnlineHandler::mappingNotJudgedText(false, ComErrTimeout1))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(calls(QStringLiteral("fCalculateMapping")).isEmpty());
}

TEST_F(OnlineHandlerTest, TheDeleteQuestionComesOncePerMainWindow)
{
    start(QString::fromLatin1(kPlainStation));
    window.checkedOptions[OnlineHandler::kOptionNewDeviceFiles] = true;
    window.german = true;
    {
        // Answers the message boxes with Cancel while it lives and keeps what they showed, so no
        // real dialog waits for a user.
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Cancel};
        clsProject::instance().setOnline(true);
        ASSERT_EQ(answers.messages().size(), 1);
        // The question follows the window's German item, although start() has set the common
        // language to type 1.
        EXPECT_EQ(answers.messages()[0].text,
                  QStringLiteral("Erstelle neue XML Geräte Dateien. Alte XML Geräte Dateien wirklich löschen?"));
        EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Erstelle neue XML Geräte Dateien"));
        EXPECT_EQ(answers.messages()[0].buttons, forms::MsgBox::Buttons::OkCancel);
        EXPECT_EQ(answers.messages()[0].icon, forms::MsgBox::Icon::Question);
        // Cancel keeps the old files but does not stop the login.
        EXPECT_EQ(deletions, 0);
        // The second login of the same window must pass without a question, so the number of
        // messages stays at 1.
        clsProject::instance().setOnline(false);
        clsProject::instance().setOnline(true);
        EXPECT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(handler->deleteQuestionAsked());
    }
    // A new main window asks again; OK deletes the files before the scan.
    clsProject::instance().setOnline(false);
    // Plays the new main window: the mark that the question was asked is cleared while handler and
    // fixture stay the same.
    handler->resetDeleteQuestion();
    window.german = false;
    // The first answer object ended with its block, so this one starts with no messages and the
    // count of 1 below belongs to this login.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    clsProject::instance().setOnline(true);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Create new XML device files"));
    EXPECT_EQ(deletions, 1);
}

// A coupler without online monitoring switches the option off: the report box says that it stays off
// for every station and the next start only when it was on (off already, nothing changed).
TEST_F(OnlineHandlerTest, TheMonitoringLineSaysTheOptionStaysOffOnlyWhenItWasOn)
{
    const QString staysOff = QStringLiteral("Options > Online Monitoring now stays off for every station, also at the next "
                                            "start, until it is ticked again (once logged out).");
    // The second round uses the same window, with a new device and handler from start(). The
    // logout at the end of a round makes the next setOnline(true) a fresh login.
    for (const bool wasOn : {true, false}) {
        SCOPED_TRACE(wasOn ? "the option was on" : "the option was off");
        start(QString::fromLatin1(kPlainStation));
        window.checkedOptions[OnlineHandler::kOptionMonitoring] = wasOn;
        clsProject::instance().setOnline(true);
        const QStringList lines = test::boxLines(window.txtLogBox);
        // QStringList::contains compares whole lines, so the further sentence must be there when
        // the option was on and must be absent when it was off. The short line cannot be left from
        // the first round, whose line is the long one.
        EXPECT_TRUE(lines.contains(QStringLiteral("Online Monitoring: The function Online Monitoring is deactivated.")
                                   + (wasOn ? QStringLiteral(" ") + staysOff : QString())))
            << lines.join(u'\n').toStdString();
        EXPECT_FALSE(window.checkedOptions[OnlineHandler::kOptionMonitoring]);
        clsProject::instance().setOnline(false);
    }
}

TEST_F(OnlineHandlerTest, GermanTextsFollowTheLanguageItem)
{
    start(QString::fromLatin1(kPlainStation));
    // The window's menu item alone is switched to German; the common language stays at type 1, so
    // the report texts are shown to follow the item.
    window.german = true;
    clsProject::instance().setOnline(true);
    const QString text = window.txtLogBox->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Online Monitoring: Eventuell wird Online Monitoring auf dem Koppler-Firmware nicht automatisch unterstützt.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Online Monitoring: Die Funktion Online Monitoring ist deaktiviert.")));
}

// The scan's report counts in words that agree with the number: "1 request", "1 further request".
TEST(ScanReport, TheCountsAgreeWithTheirNouns)
{
    // The two counts choose singular or plural independently: with 3 and 1 the first sentence says
    // "requests" and the second "1 further request was". A single failure is placed "at position
    // 2", several with "the first at position 2". With notSent = 0 the second sentence is left
    // out.
    struct Case {
        int count, notSent;
        bool german;
        const char* first;
        const char* rest;   // empty: nothing further told
    } cases[] = {
        {1, 0, false, "Scan incomplete: 1 request to the station got no valid answer (at position 2: ComErrTimeout1).", ""},
        {3, 1, false, "Scan incomplete: 3 requests to the station got no valid answer (the first at position 2: ComErrTimeout1).",
         " 1 further request was not sent, as the station no longer answered."},
        {3, 5, false, "Scan incomplete: 3 requests to the station got no valid answer (the first at position 2: ComErrTimeout1).",
         " 5 further requests were not sent, as the station no longer answered."},
        {1, 1, true, "Scan unvollständig: 1 Anfrage an die Station blieb ohne gültige Antwort (an Position 2: ComErrTimeout1).",
         " 1 weitere Anfrage wurde nicht mehr gesendet, weil die Station nicht mehr antwortete."},
        {2, 2, true, "Scan unvollständig: 2 Anfragen an die Station blieben ohne gültige Antwort (die erste an Position 2: "
                     "ComErrTimeout1).",
         " 2 weitere Anfragen wurden nicht mehr gesendet, weil die Station nicht mehr antwortete."},
    };
    // The function is static and gets its counts in a plain struct, so neither station nor window
    // is needed.
    for (const Case& c : cases) {
        station::LinkFailures lost;
        lost.count = c.count;
        lost.notSent = c.notSent;
        lost.firstPosition = 2;
        lost.firstCode = ComErrTimeout1;
        const QStringList lines = OnlineHandler::scanIncompleteLines(c.german, lost);
        ASSERT_EQ(lines.size(), 2);
        // Both sentences form the first line, joined by the space that starts rest. The German
        // texts hold umlauts, hence fromUtf8.
        EXPECT_EQ(lines[0], QString::fromUtf8(c.first) + QString::fromUtf8(c.rest));
    }
}

TEST_F(OnlineHandlerTest, AScanWithoutStationGoesOnQuietly)
{
    start(QString::fromLatin1(kPlainStation));
    scanGivesNothing = true;
    // Makes sure that a file found after the login could come from this login alone.
    QFile::remove(test2b());
    clsProject::instance().setOnline(true);
    EXPECT_TRUE(clsProject::instance().Online());
    // The texts are not asked for when there is no station node; the project is online
    // nevertheless.
    EXPECT_TRUE(calls(QStringLiteral("fReadTextInfos")).isEmpty());
    EXPECT_FALSE(QFile::exists(test2b()));
    // The fake window builds nothing from a null station, so the tree stays empty.
    EXPECT_EQ(window.tvTreeView->topLevelItemCount(), 0);
}

} // namespace
