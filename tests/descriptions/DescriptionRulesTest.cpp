// The rules of the description builders beyond the golden examples: lookup tables, the access
// level, the cache after failed reads, the report-box lines, the table directory and the texts of
// box channels.
#include <QFileInfo>

#include "DescriptionFixture.h"
#include "app/core/AppStrings.h"
#include "app/station/DeviceTables.h"

namespace tvk::test {

using station::DeviceXmlBuilder;
namespace tables = station::tables;

namespace {

// A coupler without terminals. Only table 1 is declared here, 64 registers long; the simulated
// station supplies the others by itself, which is why tests can use table 127 without declaring
// it.
const char* const kBareHV3580 = R"(<Station name="c"><Coupler type="3580" class="0x0001" subClass="0" firmware="0xB500">
  <Table number="1" length="64" parameter="true"/></Coupler></Station>)";

// One two-channel terminal at position 1 behind a coupler. Its channel count reaches a description
// only through the layout read of R11, so a failure of that one request is enough to spoil the
// build.
const char* const kAnalog = R"(<Station name="t"><Coupler type="3880" class="0x0001"/>
  <Terminal type="3852" firmware="1A" channels="2" layout="0x10"/></Station>)";

// Looks among the top-level views only and matches on Desc1031, which holds the English word for
// this folder. A device without the folder gives a null node, so callers assert on isNull() before
// they count its children.
xml::Node reportsFolder(const xml::Node& device)
{
    for (const xml::Node& v : device.selectNodes("CfgTool/Views/View")) {
        if (v.attribute("Desc1031") == QLatin1String("Reports"))
            return v;
    }
    return {};
}

// Gives "number/length" for each table in document order, for example "1/64", so one string
// comparison checks numbers, lengths and order together.
QStringList tableNumbers(const xml::Node& device)
{
    QStringList numbers;
    for (const xml::Node& t : device.selectNodes("Tables/Table"))
        numbers << t.attribute("Number") + "/" + t.attribute("Length");
    return numbers;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lookup tables

TEST(DeviceTables, IconByNamePrefix)
{
    // QT16 and QT26 have icons of their own (58 and 59) beside 5 and 6 for QT1x and QT2x, so a
    // specific key must win over its wider group. "4" is the fallback icon. RJ29 in the last block
    // is not a miss: it shares 33 with RJ22.
    const struct {
        const char* key;
        const char* icon;
    } cases[] = {
        {"HV35", "2"}, {"VF05", "2"}, {"NW38", "3"}, {"NH82", "3"}, {"VK18", "46"}, {"NJ95", "46"},
        {"QT1x", "5"}, {"YJN5", "5"}, {"QT16", "58"}, {"QT2x", "6"}, {"QT26", "59"}, {"QT38", "7"},
        {"AI2T", "7"}, {"QT45", "8"}, {"QT58", "11"}, {"QV67", "11"}, {"QT66", "60"}, {"QT95", "9"},
        {"QXK5", "9"}, {"RG16", "21"}, {"RG26", "22"}, {"RH29", "25"}, {"RG36", "23"}, {"RG46", "24"},
        {"RG56", "27"}, {"RG66", "27"}, {"RJ16", "29"}, {"RJ26", "30"}, {"RJ22", "33"}, {"RJ36", "31"},
        {"RJ46", "32"}, {"RJ56", "35"}, {"RJ66", "35"}, {"RH75", "54"}, {"RH78", "54"},
        // No group: unknown prefixes, lower case, short keys.
        {"RG29x", "4"}, {"hv35", "4"}, {"qt1x", "4"}, {"QT", "4"}, {"", "4"}, {"RJ29", "33"}, {"RH76", "4"},
        {"QT96", "4"}, {"775-", "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables::deviceIcon(QString::fromLatin1(c.key)).toStdString(), c.icon) << c.key;
}

TEST(DeviceTables, BoxSettingsViewByTypeWord)
{
    // Some entries cover a whole family, others a single type: 27, 270 and 2791 all give the 27xx
    // view while 2 alone is too short, and 1752 matches but 1753 does not. 34819 is 0x8803, a word
    // with bit 15 set, and gets no view. An empty string means there is none.
    const struct {
        int type;
        const char* progId;
    } cases[] = {
        {1752, "TvkBox.clsRq1752"}, {27, "TvkBox.clsRq27xx"},   {270, "TvkBox.clsRq27xx"},
        {2791, "TvkBox.clsRq27xx"}, {3077, "TvkBox.clsRq30xx"}, {3901, "TvkBox.clsRq39xx"},
        {3852, "TvkBox.clsRq3852"}, {3882, "TvkBox.clsRq3882"}, {4882, "TvkBox.clsRq4882"},
        {4892, "TvkBox.clsRq4892"}, {5559, "TvkBox.clsRq5559"}, {5859, "TvkBox.clsRq5859"},
        {5059, "TvkBox.clsRq5059"}, {6552, "TvkBox.clsRq6552"}, {6582, "TvkBox.clsRq6582"},
        {6502, "TvkBox.clsRq6502"}, {4000, ""},                  {0, ""},
        {34819, ""},                {2, ""},                     {1753, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables::boxSettingsProgId(c.type).toStdString(), c.progId) << c.type;
}

TEST(DeviceTables, FieldbusViewByFamilyKey)
{
    // Keys come in two forms, three digits or two letters with four digits, and the letters count:
    // HV3850 leads to the HV3550 view but NW3850 to the HV3580 view. Matching is case-sensitive,
    // so "hv3580" finds nothing, and an unknown key gives an empty string instead of a default
    // view.
    const struct {
        const char* key;
        const char* progId;
    } cases[] = {
        {"318", "TvkTerm.clsSpecificHV3580"}, {"510", "TvkTerm.clsSpecificHV5880"},
        {"528", "TvkTerm.clsSpecificRG505"},  {"738", "TvkTerm.clsSpecificHV7950"},
        {"818", "TvkTerm.clsSpecificHV8550"}, {"208", "TvkTerm.clsSpecificHV2550"},
        {"HV3850", "TvkTerm.clsSpecificHV3550"}, {"NW3850", "TvkTerm.clsSpecificHV3580"},
        {"NW4550", "TvkTerm.clsSpecificHV4550"}, {"HV5880", "TvkTerm.clsSpecificHV5850"},
        {"VF0550", "TvkTerm.clsSpecificHV5850"}, {"NH5050", "TvkTerm.clsSpecificHV5050"},
        {"HV7550", "TvkTerm.clsSpecificHV7550"}, {"NW7970", "TvkTerm.clsSpecificHV7970"},
        {"HV7750", "TvkTerm.clsSpecificHV7750"}, {"NH8950", "TvkTerm.clsSpecificHV8550"},
        {"905", "TvkTerm.clsSpecificHV9550"},  {"NW9861", "TvkTerm.clsSpecificNW9x00"},
        {"HV9750", "TvkTerm.clsSpecificHV9750"}, {"NJ9550", ""}, {"hv3580", ""}, {"311", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables::fieldbusSettingsProgId(QString::fromLatin1(c.key)).toStdString(), c.progId) << c.key;
}

TEST(DeviceTables, CouplerTableNames)
{
    // The samples sit on the edges of the numbered runs: 10 is input image 1 and 23 is number 14,
    // while 24 is already back to the plain "Table 24". Likewise 113 is still an output image and
    // 114 starts the input images.
    const struct {
        int n;
        const char* name;
    } cases[] = {
        {0, "Configuration Coupler"}, {1, "Configuration Controller"}, {2, "Table 2"},
        {8, "Terminal typ (user)"}, {9, "Terminal typ (auto)"}, {10, "Config local inputimage 1"},
        {23, "Config local inputimage 14"}, {24, "Table 24"}, {30, "Config PLC inputimage 1"},
        {63, "Config local outputimage 14"}, {83, "Config PLC outputimage 14"}, {90, "Diagnostic coupler"},
        {91, "Diagnostic processimage"}, {95, "Diagnostic terminal channel 4"}, {98, "Diagnostic Controller"},
        {99, "Table 99"}, {100, "Configuration coupler (fieldbus spec.)"}, {109, "Table 109"},
        {113, "Local output image 4"}, {114, "Local input image 1"}, {119, "Table 119"},
        {126, "Fieldbus spec. table 7"}, {127, "Table administration"},
    };
    // Table names live in the program's string table at 3000 plus the table number, so table 127
    // is string 3127. Moving that block would break the names of the coupler tables.
    for (const auto& c : cases)
        EXPECT_EQ(app::appString(3000 + c.n).toStdString(), c.name) << c.n;
    // One past the last table: an unknown string number gives an empty text, not a made-up "Table
    // 128".
    EXPECT_TRUE(app::appString(3128).isEmpty());
    EXPECT_EQ(app::appString(501).toStdString(), "&Cancel");
}

TEST(DeviceTables, ChannelTypedEntries)
{
    // Neighbouring types may share an entry: 3581 has the text of 3881, and the settings view of
    // 3881 is the one named after 3882.
    EXPECT_EQ(tables::channelTypedEntry(3581).desc1031, tables::channelTypedEntry(3881).desc1031);
    EXPECT_EQ(tables::channelTypedEntry(3881).settingsProgId.toStdString(), "TvkBox.clsRq3882");
    // Both ends and the middle of the range 7500 to 7508. These types have a text but no settings
    // view, so an empty settingsProgId alone does not mean that the type is unknown.
    for (int t : {7500, 7504, 7508}) {
        EXPECT_EQ(tables::channelTypedEntry(t).desc1033.toStdString(), "digital Inputs/Outputs") << t;
        EXPECT_TRUE(tables::channelTypedEntry(t).settingsProgId.isEmpty()) << t;
    }
    // 7499 and 7509 lie just outside the range, and 3580 just below 3581. An unknown type is
    // recognised by its empty desc1031.
    for (int t : {0, 7499, 7509, 3580, 4880})
        EXPECT_TRUE(tables::channelTypedEntry(t).desc1031.isEmpty()) << t;
}

// ---------------------------------------------------------------------------------------------
// Access level: the developer entry is never cached; it is added when the description is used.

TEST_F(DescriptionFixture, DeveloperEntryIsNotCachedAndFollowsTheAccessLevel)
{
    loadStation(kBareHV3580);
    // Set before the build on purpose: the count of four reports below shows that the builder
    // leaves the entry out even at the developer level. With the flag off, that check would prove
    // nothing.
    m_ctx.developer = true;
    // The document is loaded back from the written file, so what follows looks at the cached text
    // and not at the builder's own nodes.
    xml::Document doc = buildCached("HV3580-0000", 0);
    xml::Node device = doc.documentElement();
    ASSERT_FALSE(reportsFolder(device).isNull());
    EXPECT_EQ(reportsFolder(device).childElements("View").size(), 4u) << "the cache holds no developer entry";

    DeviceXmlBuilder::applyAccessLevel(device, true);
    DeviceXmlBuilder::applyAccessLevel(device, true);   // applying twice adds it once
    QStringList rows = viewRows(reportsFolder(device));
    ASSERT_EQ(rows.size(), 5);
    // The row reads Desc1033|Icon|ProgID|UserData; nothing stands between the first two bars
    // because the entry has no icon.
    EXPECT_EQ(rows.last().toStdString(), "Developer: Tools||TvkTermHw.AdminTool|0");
    xml::Node entry = reportsFolder(device).lastChild();
    EXPECT_EQ(entry.attribute("Desc1031").toStdString(), "Entwickler: Tools");
    // Attributes are name and value pairs in the order they are written, and the German text has
    // to come first.
    EXPECT_EQ(entry.attributes().front().first.toStdString(), "Desc1031");

    // A description that holds the entry (an older cache file) loses it below the developer level.
    DeviceXmlBuilder::applyAccessLevel(device, false);
    // Five entries become four again: only the developer entry goes, the reports stay.
    EXPECT_EQ(reportsFolder(device).childElements("View").size(), 4u);

    // Terminals have no reports and stay as they are.
    loadStation(kAnalog);
    xml::Document term = buildCached("QT3852-0000", 1);
    // A text copy is needed because termDevice is a handle into the same document. Comparing the
    // whole XML catches a change anywhere in it, not just an added view.
    const QString before = term.documentElement().xml();
    xml::Node termDevice = term.documentElement();
    DeviceXmlBuilder::applyAccessLevel(termDevice, true);
    EXPECT_EQ(termDevice.xml(), before);
}

// ---------------------------------------------------------------------------------------------
// Failed reads: the description is handed back for this scan but not cached.

TEST_F(DescriptionFixture, FailedLayoutReadIsNotCached)
{
    loadStation(kAnalog);
    // R29 has to be in the storage before the builder runs, as in a real scan. buildCached does
    // this itself; tests that call the builder directly must do it first.
    scanTerminal(1);
    const QString path = cachePath("QT3852-0000");

    // A request can fail in two ways, by returning an error code or by failing as a call. Both
    // must end the same way: no file, the code kept in the storage and a usable description.
    for (bool asCall : {false, true}) {
        SCOPED_TRACE(asCall ? "fails as a call" : "error code");
        // Aimed at the single request that starts at R11 of position 1, the channel layout; the
        // other reads still succeed.
        sim::SimDeviceObj::Failure f;
        f.method = "VbRegSyncReadReq";
        f.position = 1;
        f.first = 11;
        f.throwError = asCall;
        f.code = ComErrTimeout1;
        // Nothing takes the failure back later. With times left at its default it has to be used
        // up by the one build below, or the successful build after the loop could not work.
        m_dev->addFailure(f);

        // A new builder for each round, so that lastBuildComplete() cannot carry over from the
        // round before.
        DeviceXmlBuilder builder(m_ctx);
        xml::Document built;
        // False says that nothing was cached, not that there is no description: the result still
        // arrives through the last argument.
        EXPECT_FALSE(builder.fCreateDeviceXml(m_dev.get(), "QT3852-0000", 1, false, false, path, &built));
        EXPECT_FALSE(builder.lastBuildComplete());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(m_ctx.storage.glngDevErr, ComErrTimeout1);
        xml::Node device = built.documentElement();
        ASSERT_FALSE(device.isNull());
        // The type word is known without the failed read, so the text still says analog input. The
        // number of channels comes from the layout and stays 0, and with it the tables and views,
        // which are made per channel.
        EXPECT_EQ(device.childElement("Desc1031").text().toStdString(), "0 Kanal ana. Eingang");
        EXPECT_TRUE(device.selectNodes("Tables/Table").empty());
        EXPECT_TRUE(device.selectNodes("CfgTool/Views/View").empty());
    }

    // The next build, with the terminal answering, is cached with its channels.
    DeviceXmlBuilder builder(m_ctx);
    EXPECT_TRUE(builder.fCreateDeviceXml(m_dev.get(), "QT3852-0000", 1, false, false, path));
    // The loop left ComErrTimeout1 here and the test does not reset it, so the build itself must
    // clear the error before it reads.
    EXPECT_EQ(m_ctx.storage.glngDevErr, 0);
    xml::Document cached;
    ASSERT_TRUE(cached.load(path));
    EXPECT_EQ(cached.documentElement().childElement("Desc1031").text().toStdString(), "2 Kanal ana. Eingang");
    // One table per channel, and the terminal has two.
    EXPECT_EQ(cached.selectNodes("/Device/Tables/Table").size(), 2u);
}

TEST_F(DescriptionFixture, DescriptionsWithoutDeviceAreNotCached)
{
    loadStation(kBareHV3580);
    // No device object: the coupler's table list cannot be read, the terminal's layout neither.
    for (const auto& [name, position] : {std::pair<QString, int>{"HV3580-0000", 0}, {"QT3852-0000", 1}}) {
        DeviceXmlBuilder builder(m_ctx);
        xml::Document built;
        // Without a device object the build must count as incomplete instead of crashing. The name
        // is passed in by the caller, so the description still carries it.
        EXPECT_FALSE(builder.fCreateDeviceXml(nullptr, name, position, false, false, cachePath(name), &built));
        EXPECT_FALSE(QFileInfo::exists(cachePath(name))) << name.toStdString();
        EXPECT_EQ(built.documentElement().attribute("Name"), name);
    }
}

TEST_F(DescriptionFixture, FailedSubDeviceReadsAreNotCached)
{
    // General path: R11 of the built-in module fails.
    loadStation(R"(<Station name="b"><Coupler type="2951" class="0x0002" order="2951-310-0"/>
        <Terminal type="3852" channels="2"/></Station>)");
    // Position 1 is the module built into the box. The description asked for is that of the box at
    // position 0, so a failed read of a nested device must keep the whole box out of the cache.
    sim::SimDeviceObj::Failure f;
    f.method = "VbRegSyncReadReq";
    f.position = 1;
    f.first = 11;
    m_dev->addFailure(f);
    DeviceXmlBuilder builder(m_ctx);
    xml::Document built;
    EXPECT_FALSE(builder.fCreateDeviceXml(m_dev.get(), "RG2951-B310-0000", 0, true, false,
                                          cachePath("RG2951-B310-0000"), &built));
    EXPECT_FALSE(QFileInfo::exists(cachePath("RG2951-B310-0000")));
    // The nested device is still handed back inside the box's description, for use in this scan.
    EXPECT_FALSE(built.selectSingleNode("/Device/SubDevice/Device").isNull());

    // Channel-typed path: channels that do not exist do not count as failures...
    loadStation(R"(<Station name="b"><Coupler type="2951" class="0x0002" order="2951-310-0"/>
        <Terminal type="15517" channels="1"><Channel><Register address="8" value="3511"/></Channel></Terminal></Station>)");
    // loadStation made a new device object, so the failure set above is gone. The builder is the
    // same one as before: an incomplete build must not spoil the next.
    EXPECT_TRUE(builder.fCreateDeviceXml(m_dev.get(), "RG2951-B310-0000", 0, true, false,
                                         cachePath("RG2951-B310-0000")));
    // ...but a module that answers on no channel does.
    QFile::remove(cachePath("RG2951-B310-0000"));
    // f still names the method and position 1. The value -1 widens it to any start register and,
    // in times, keeps it in force for every request, so the module answers for none of its
    // channels.
    f.first = -1;
    f.times = -1;
    m_dev->addFailure(f);
    EXPECT_FALSE(builder.fCreateDeviceXml(m_dev.get(), "RG2951-B310-0000", 0, true, false,
                                          cachePath("RG2951-B310-0000")));
}

// ---------------------------------------------------------------------------------------------
// Coupler tables

TEST_F(DescriptionFixture, TableDirectoryLengthsAndProbes)
{
    loadStation(kBareHV3580);
    // Lengths 0 and 65535 leave a table out; any other length is listed as it stands.
    m_dev->station().table(127)->values[100] = 0xFFFF;
    // Register n of table 127 holds the length of table n. These changes need no refreshStorage(),
    // which copies only tables 0 and 9.
    m_dev->station().table(127)->values[9] = 0;
    m_dev->station().table(127)->values[5] = 3;
    xml::Document doc = buildCached("HV3580-0000", 0);
    // Tables 9 and 100 are absent, for their lengths 0 and 65535. Table 5 appears with the 3
    // written above, table 1 with its declared 64, and the directory lists itself as 127/128.
    EXPECT_EQ(tableNumbers(doc.documentElement()).join(' ').toStdString(),
              "0/256 1/64 5/3 90/128 99/16 110/256 111/256 112/256 113/256 114/256 115/256 116/256 117/256 127/128");
    QStringList listed;
    for (const xml::Node& v : doc.selectNodes("/Device/CfgTool/Views/View[@Desc1031='Tabellen']/View"))
        listed << v.attribute("Desc1033");
    // Third in the list after tables 0 and 1. The number is padded to three digits, and value()
    // gives an empty string instead of failing on a short list.
    EXPECT_EQ(listed.value(2).toStdString(), "005: Table 5");
    // One view for each of the 14 tables in the string above, so the folder and the Tables element
    // cannot drift apart.
    EXPECT_EQ(listed.size(), 14);

    // Without a table directory every table is probed; those that answer get the length 255.
    loadStation(R"(<Station name="c"><Coupler type="3580" class="0x0001">
        <Table number="127" length="0"/><Table number="90" length="0"/><Table number="99" length="0"/>
        <Table number="110" length="0"/><Table number="111" length="0"/><Table number="112" length="0"/>
        <Table number="113" length="0"/><Table number="114" length="0"/><Table number="115" length="0"/>
        <Table number="116" length="0"/><Table number="117" length="0"/><Table number="9" length="0"/>
        </Coupler></Station>)");
    doc = buildCached("HV3580-0001", 0);
    // Every other table the station would supply is switched off by length 0, so only 0 and 100
    // answer the probe. Table 0 shows 255 here although the directory gave it 256: a probe tells
    // that a table exists, not how long it is.
    EXPECT_EQ(tableNumbers(doc.documentElement()).join(' ').toStdString(), "0/255 100/255");
    // UserData carries the table number, 0 and 100, without the padding used in the label.
    EXPECT_EQ(viewRows(doc.selectSingleNode("/Device/CfgTool/Views/View[@Desc1031='Tabellen']")).join(';').toStdString(),
              "000: Configuration Coupler|43|TableView|0;100: Configuration coupler (fieldbus spec.)|43|TableView|100");
}

TEST_F(DescriptionFixture, StationSettingsNeedTheIdentificationWord)
{
    // R247 and R248 of table 0 must both hold the expected values. The first case keeps the
    // station's defaults and gets the entries; the other two spoil one register each. Language 7
    // gives the German log text and 9 the English one.
    const struct {
        const char* regs;   // Register elements of table 0
        int language;
        bool entries;
        const char* firstLine;
    } cases[] = {
        {"", 7, true, nullptr},
        {R"(<Register address="247" value="1"/>)", 7, false,
         "Stations-Einstellungen speichern bei dieser Kopplergeneration nicht möglich, diese Funktion wird vom "
         "Kopplerfirmware nicht unterstützt."},
        {R"(<Register address="248" value="0"/>)", 9, false,
         "Save station-settings: Maybe the feature is not automatically supported by this coupler-firmware."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regs);
        loadStation(QStringLiteral(R"(<Station name="c"><Coupler type="3580" class="0x0001"><Table number="0">%1</Table></Coupler></Station>)")
                        .arg(QString::fromUtf8(c.regs)));
        m_ctx.languageId = c.language;
        // The fixture's log keeps growing, so it is emptied for each case before lines are
        // counted.
        m_log.clear();
        DeviceXmlBuilder builder(m_ctx);
        xml::Document doc = builder.buildDescription(m_dev.get(), "HV3580-0000", 0, false, false);
        // The two station-settings entries share this ProgID and differ in UserData, 1 and 2, so
        // one query finds both or neither.
        const xml::NodeList first = doc.selectNodes("/Device/CfgTool/Views/View[@ProgID='HvOffline.TableSync']");
        EXPECT_EQ(first.size(), c.entries ? 2u : 0u);
        if (c.entries) {
            EXPECT_TRUE(m_log.isEmpty());
            EXPECT_EQ(first[0].attribute("UserData").toStdString(), "1");
            EXPECT_EQ(first[1].attribute("UserData").toStdString(), "2");
        } else {
            // An assertion, because the next line indexes the log and must not run on an empty
            // one.
            ASSERT_EQ(m_log.size(), 2);
            EXPECT_EQ(m_log[0].toStdString(), c.firstLine);
        }
    }
    // R247 and R248 not read (the request of R200..R254 got no answer): no entry, and not a word of
    // the feature, in either language.
    for (const int language : {7, 9}) {
        loadStation(R"(<Station name="c"><Coupler type="3580" class="0x0001"/></Station>)");
        // Must follow loadStation: refreshStorage() sets the flag from the length of table 0 and
        // would overwrite an earlier false.
        m_ctx.storage.couplerFeaturesRead = false;
        m_ctx.languageId = language;
        m_log.clear();
        DeviceXmlBuilder builder(m_ctx);
        xml::Document doc = builder.buildDescription(m_dev.get(), "HV3580-0000", 0, false, false);
        EXPECT_EQ(doc.selectNodes("/Device/CfgTool/Views/View[@ProgID='HvOffline.TableSync']").size(), 0u);
        EXPECT_TRUE(m_log.isEmpty()) << m_log.join('\n').toStdString();
    }
}

TEST_F(DescriptionFixture, VkAndNjCouplersHaveNoSettingsFolder)
{
    // Both names are built on the same station with the same type word, so it is the name that
    // decides that the Settings folder is left out.
    for (const char* name : {"VK1850-0001", "NJ3850-0000"}) {
        loadStation(R"(<Station name="c"><Coupler type="1850" class="0x0401"/></Station>)");
        DeviceXmlBuilder builder(m_ctx);
        xml::Document doc = builder.buildDescription(m_dev.get(), name, 0, false, false);
        QStringList top;
        for (const xml::Node& v : doc.selectNodes("/Device/CfgTool/Views/View"))
            top << v.attribute("Desc1033");
        EXPECT_EQ(top.join('|').toStdString(),
                  "Save station-settings in file...|Restore station-settings from file...|Reports|Tables")
            << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Terminal channels

TEST_F(DescriptionFixture, BoxExtensionModulesGetTheirSettingsView)
{
    const struct {
        int type;
        const char* settings;   // empty: none
    } cases[] = {{2791, "TvkBox.clsRq27xx"}, {3077, "TvkBox.clsRq30xx"}, {3852, "TvkBox.clsRq3852"}, {4000, ""}};
    // The catalogue has rows for 3852, yet on a box that type gets only its TvkBox view and
    // neither Calibration nor the TvkTerm settings. Type 4000 has no box view, so its channel goes
    // straight from Register to Process Data.
    for (const auto& c : cases) {
        loadStation(QStringLiteral(R"(<Station name="b"><Coupler type="2951" class="0x0002" order="2951-310-0"/>
            <Terminal type="3852" channels="1"/><Terminal type="%1" channels="1"/></Station>)")
                        .arg(c.type));
        // The module under test is at position 2, behind the built-in one at position 1, so its
        // R29 must be the one in the storage.
        scanTerminal(2);
        DeviceXmlBuilder builder(m_ctx);
        xml::Document doc = builder.buildDescription(m_dev.get(), QStringLiteral("RJ%1-0000").arg(c.type), 2, true, false);
        QStringList expected{"Register|43|TableView|0"};
        if (*c.settings)
            expected << QStringLiteral("Settings|36|%1|0").arg(c.settings);
        expected << "Process Data|39|HvChanSrv.IoChView|0";
        EXPECT_EQ(viewRows(doc.selectSingleNode("/Device/CfgTool/Views/View")).join(';').toStdString(),
                  expected.join(';').toStdString())
            << c.type;
    }
}

TEST_F(DescriptionFixture, CatalogueRowsFollowTypeAndExtension)
{
    // Extension 27: the row of every extension and the row of 27, in catalogue order; an extension
    // 0xFFFF counts as 0, as in the device's name.
    const struct {
        // Goes into the station as the terminal's suffix and comes back as R29. With 5 no row has
        // that extension, so only Calibration is left, whose extension is empty. 0xFFFF counts as
        // 0 and therefore picks Settings but not Special.
        int r29;
        const char* views;
    } cases[] = {
        {27, "Register;Special;Calibration;Process Data"},
        {0xFFFF, "Register;Settings;Calibration;Process Data"},
        {5, "Register;Calibration;Process Data"},
    };
    for (const auto& c : cases) {
        loadStation(QStringLiteral(R"(<Station name="t"><Coupler type="3880" class="0x0001"/>
            <Terminal type="3852" channels="1" suffix="%1"/></Station>)")
                        .arg(c.r29));
        scanTerminal(1);
        DeviceXmlBuilder builder(m_ctx);
        // The name ends in 0027 in every case, yet the views differ: the extension is taken from
        // R29 in the storage, not from the name.
        xml::Document doc = builder.buildDescription(m_dev.get(), "QT3852-0027", 1, false, false);
        QStringList names;
        // The second level holds the views inside the channel folder. With a single channel each
        // view appears once.
        for (const xml::Node& v : doc.selectNodes("/Device/CfgTool/Views/View/View"))
            names << v.attribute("Desc1033");
        EXPECT_EQ(names.join(';').toStdString(), c.views) << c.r29;
    }
}

TEST_F(DescriptionFixture, IntelligentDescriptionsByType)
{
    // The safety types must be recognised before the wider groups: 6654 and 6021 both start with
    // 6, but only 6021 is communication. Types without a group of their own, such as 9010 and
    // 2752, fall back to "intelligent".
    const struct {
        int type;
        int channels;
        const char* desc1031;
        const char* desc1033;
    } cases[] = {
        {1654, 2, "2 Kanal Safety Eingang", "2 channel Safety input"},
        {2654, 1, "1 Kanal Safety Ausgang", "1 channel Safety output"},
        {6654, 1, "1 Kanal Safety Logik", "1 channel Safety logic"},
        {3852, 4, "4 Kanal ana. Eingang", "4 channel ana. input"},
        {4552, 2, "2 Kanal ana. Ausgang", "2 channel ana. output"},
        {5851, 1, "1 Kanal Winkel/Wegmessung", "1 channel position/displacement"},
        {6021, 1, "1 Kanal Kommunikation", "1 channel communication"},
        {9010, 1, "1 Kanal intelligent", "1 channel intelligent"},
        {2752, 2, "2 Kanal intelligent", "2 channel intelligent"},
    };
    for (const auto& c : cases) {
        loadStation(QStringLiteral(R"(<Station name="t"><Coupler type="3880" class="0x0001"/>
            <Terminal type="%1" channels="%2"/></Station>)")
                        .arg(c.type)
                        .arg(c.channels));
        scanTerminal(1);
        DeviceXmlBuilder builder(m_ctx);
        // The same neutral name for every case, so the text can come only from the type word and
        // the channel count at position 1.
        xml::Document doc = builder.buildDescription(m_dev.get(), "QT0000-0000", 1, false, false);
        EXPECT_EQ(doc.selectSingleNode("/Device/Desc1031").text().toStdString(), c.desc1031);
        EXPECT_EQ(doc.selectSingleNode("/Device/Desc1033").text().toStdString(), c.desc1033);
        EXPECT_EQ(doc.selectNodes("/Device/Tables/Table").size(), static_cast<size_t>(c.channels));
    }
}

TEST_F(DescriptionFixture, DigitalFixedNamesAndBoxPaths)
{
    // QV1124-0000 on a station of terminals: four folders with "Switch" and "Output".
    loadStation(R"(<Station name="t"><Coupler type="3880" class="0x0001"/><Terminal word="0x8400"/></Station>)");
    DeviceXmlBuilder builder(m_ctx);
    xml::Document doc = builder.buildDescription(m_dev.get(), "QV1124-0000", 1, false, false);
    // The blank at the end belongs to the expected text; trimming it in the builder would change
    // the description.
    EXPECT_EQ(doc.selectSingleNode("/Device/Desc1033").text().toStdString(), "4 channel input ");
    const xml::NodeList folders = doc.selectNodes("/Device/CfgTool/Views/View");
    ASSERT_EQ(folders.size(), 4u);
    // UserData counts channels from 0 while the folder title counts from 1, so 3 belongs to "Kanal
    // 4".
    EXPECT_EQ(viewRows(folders[3]).join(';').toStdString(),
              "Switch|41|HvChanSrv.IoChView|3;Output|42|HvChanSrv.IoChView|3");
    EXPECT_EQ(folders[3].attribute("Desc1031").toStdString(), "Kanal 4");

    // The same name on a box station: the fixed texts, no folders (no bit count there).
    loadStation(R"(<Station name="b"><Coupler type="2951" class="0x0002" order="2951-310-0"/>
        <Terminal type="3852" channels="1"/><Terminal word="0x05"/></Station>)");
    // The builder is kept, but m_dev.get() has to be fetched again: loadStation has replaced the
    // device object.
    doc = builder.buildDescription(m_dev.get(), "QV1124-0000", 2, true, false);
    EXPECT_EQ(doc.selectSingleNode("/Device/Desc1031").text().toStdString(), "4 Kanal Eingang");
    EXPECT_TRUE(doc.selectNodes("/Device/CfgTool/Views/View").empty());

    // A type word of 0 is never digital: the layout read decides.
    doc = builder.buildDescription(m_dev.get(), "QT0000-0000", 7, true, false);
    EXPECT_EQ(doc.selectSingleNode("/Device/Desc1033").text().toStdString(), "0 channel intelligent");
    EXPECT_FALSE(builder.lastBuildComplete()) << "nothing answers at position 7";
}

TEST_F(DescriptionFixture, BoxChannelsWithoutTextKeepTheirNumber)
{
    // Mixed family, layout 0, 13 channels: channel 1 and channels 11, 12 have no text of their own.
    loadStation(R"(<Station name="b"><Coupler type="2951" class="0x0002" order="2951-310-0"/>
        <Terminal type="15500" channels="13"/></Station>)");
    DeviceXmlBuilder builder(m_ctx);
    xml::Node sub;
    // Called directly with the type word 15500, so only the nested device is built, without the
    // box around it and without a file.
    builder.fCreateSubDevices(m_dev.get(), sub, 15500, true, false);
    const xml::NodeList channels = sub.selectNodes("Device/CfgTool/Views/View");
    ASSERT_EQ(channels.size(), 13u);
    // An empty attribute would show up as a nameless folder, so every channel needs a text in both
    // languages, its own or the numbered one.
    for (const xml::Node& v : channels) {
        EXPECT_FALSE(v.attribute("Desc1031").isEmpty());
        EXPECT_FALSE(v.attribute("Desc1033").isEmpty());
    }
    EXPECT_EQ(channels[1].attribute("Desc1031").toStdString(), "Kanal 2");
    EXPECT_EQ(channels[12].attribute("Desc1033").toStdString(), "Channel 13");
    // The channel still has its registers, and UserData is the channel's index, 12 for channel 13.
    EXPECT_EQ(viewRows(channels[12]).join(';').toStdString(), "Register|43|TableView|12");
    EXPECT_EQ(sub.selectNodes("Device/Tables/Table").size(), 13u);
}

TEST_F(DescriptionFixture, MissingCacheFolderIsMade)
{
    loadStation(kAnalog);
    scanTerminal(1);
    // Neither "new" nor "deeper" exists yet, so the builder has to make the whole path and not
    // just the last folder.
    const QString path = m_dir.filePath("new/deeper/Devices/QT3852-0000.xml");
    DeviceXmlBuilder builder(m_ctx);
    EXPECT_TRUE(builder.fCreateDeviceXml(m_dev.get(), "QT3852-0000", 1, false, false, path));
    xml::Document doc;
    ASSERT_TRUE(doc.load(path));
    // The file keeps the element and attribute order of the description.
    const xml::Node device = doc.documentElement();
    QStringList children;
    for (const xml::Node& c : device.childElements())
        children << c.nodeName();
    // The order is part of the format: a rebuilt file is compared byte for byte with an earlier
    // one in the cache tests, so moving an element would show as a difference.
    EXPECT_EQ(children.join(' ').toStdString(),
              "NameCompID1 NameCompID2 NameCompID3 SelCompID Desc1031 Desc1033 CfgTool Tables");
    EXPECT_EQ(device.attributes().size(), 3u);
    EXPECT_EQ(device.attributes()[0].first.toStdString(), "Name");
    // The device name stands behind a fixed prefix that differs between the two elements.
    EXPECT_EQ(device.selectSingleNode("NameCompID2").text().toStdString(), "Orvenne: QT3852-0000");
    EXPECT_EQ(device.selectSingleNode("NameCompID3").text().toStdString(), "I/O-Velkator: QT3852-0000");
}

} // namespace tvk::test
