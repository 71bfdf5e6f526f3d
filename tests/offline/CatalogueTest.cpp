// The editor's terminal catalogue: where it is found, the terminal records it gives, its queries.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "OfflineFixture.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"

namespace {

using namespace tvk;
using namespace tvk::offline;

// Covers the terminal catalogue from the XML file to finished terminal records. A look-up by type
// word or order number gives an XML node, and buildTerminal turns that node and a bus number into
// a record with sizes, layout word and icon; groups offers the same nodes by menu group. The
// fixture queries a small test catalogue, while the shipped file is checked for its own
// consistency. The load tests go through the shared module() catalogue, whose folder comes from
// the registry or an environment variable, and the last test weighs look-up time against load
// time.
class CatalogueQueries : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(catalogue.loadFile(test::offlineCataloguePath())); }
    // Chains look-up and build; bus picks the fieldbus entry that supplies the sizes.
    OfflineTerminal build(const char* order, int bus = 1) const
    {
        return catalogue.buildTerminal(catalogue.findTerminalByOrderNumber(QString::fromLatin1(order)), bus);
    }
    TerminalCatalogue catalogue;
};

TEST_F(CatalogueQueries, BuildsTerminalRecordsFromTheirNodes)
{
    struct Row {
        const char* order;
        uint32_t typeWord;
        int32_t bitTerm, channels, sizeIn, sizeOut;
        uint16_t layout;
        int32_t image;
    };
    // The type word is subtype * 2^24 + type, so QT6022 with subtype 1 is 16,783,238. A computed
    // layout has the channel count in the high byte and the size in the low one: 2 channels of 16
    // give 0x0210. Input and output of 24 each give 0x18, which is 24 and not the sum.
    const Row rows[] = {
        {"QT1854", 1854, 1, 4, 1, 1, 0, 33},             // icon of its group
        {"QT2894", 2894, 1, 8, 0, 1, 0, 34},             // its own icon
        {"QT3102", 3102, 0, 2, 16, 0, 0x0210, 35},       // layout from channels and sizes
        {"QT4132", 4132, 0, 4, 0, 16, 1048, 36},         // the R11 attribute is kept (sizes say 0x0410)
        {"QT9100", 9100, 1, 0, 0, 0, 0, 38},             // bit terminal: 0 despite its R11
        {"QT5101", 5101, 0, 1, 24, 24, 0x0118, 37},      // no subType: 0
        {"QT6022", (1u << 24) + 6022, 0, 2, 24, 24, 0x0218, 37},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.order);
        const OfflineTerminal t = build(r.order);
        EXPECT_EQ(t.abbreviation, QString::fromLatin1(r.order));
        EXPECT_EQ(t.typeWord, r.typeWord);
        EXPECT_EQ(t.bitTerm, r.bitTerm);
        EXPECT_EQ(t.channelCount, r.channels);
        EXPECT_EQ(t.sizeIn, r.sizeIn);
        EXPECT_EQ(t.sizeOut, r.sizeOut);
        EXPECT_EQ(t.layout, r.layout);
        EXPECT_EQ(t.image, r.image);
    }
    // A bus the terminal does not name leaves its sizes at 0.
    const OfflineTerminal serial = build("QT3102", 3);
    EXPECT_EQ(serial.sizeIn, 0);
    // With no sizes only the channel count remains: 2 in the high byte, 0 in the low one.
    EXPECT_EQ(serial.layout, 0x0200);
}

TEST_F(CatalogueQueries, FindsTerminalsByTypesAndOrderNumber)
{
    EXPECT_EQ(catalogue.findTerminalByTypes(5101).childElement(QStringLiteral("abbreviation")).text(),
              QStringLiteral("QT5101"))
        << "a terminal without subType is found with subtype 0";
    EXPECT_EQ(catalogue.findTerminalByTypes((1u << 24) + 6022).childElement(QStringLiteral("abbreviation")).text(),
              QStringLiteral("QT6022"));
    // The whole word must match: 6022 alone has the right type but subtype 0, and the catalogue
    // holds this terminal with subtype 1.
    EXPECT_FALSE(catalogue.findTerminalByTypes(6022)) << "subtype 0 is another terminal";
    EXPECT_FALSE(catalogue.findTerminalByTypes((2u << 24) + 3102));
    // Both kinds of quote in one order number are taken as plain text and match nothing; the
    // trailing space in the next one is not trimmed away.
    EXPECT_FALSE(catalogue.findTerminalByOrderNumber(QStringLiteral("QT'1\"2")));
    EXPECT_FALSE(catalogue.findTerminalByOrderNumber(QStringLiteral("QT1854 ")));
}

TEST_F(CatalogueQueries, OffersTheGroupsInMenuOrder)
{
    // The keys are collected in the order given, so the comparison checks the sequence as well as
    // the choice.
    QStringList keys;
    for (const TerminalGroup& g : catalogue.groups(0))
        keys << g.key;
    // qt_power has no text and is left out; groups the catalogue lacks are not offered.
    EXPECT_EQ(keys, (QStringList{"qt_dig_in", "qt_dig_out", "qt_ana_in_x", "qt_ana_out_x", "qt_measuring", "qt_comm_x",
                                 "qt_system"}));
    const TerminalGroup first = catalogue.groups(0).front();
    EXPECT_EQ(first.desc, QStringLiteral("Digital inputs"));
    EXPECT_EQ(first.image, 33);
    ASSERT_EQ(first.terminals.size(), 2u);
    EXPECT_EQ(first.terminals[1].childElement(QStringLiteral("name")).text(),
              QStringLiteral("QT1082, 4 Ch. Dig. Input with Diag."));
    // The result depends on the argument: the groups offered for 0 do not appear for 1.
    EXPECT_TRUE(catalogue.groups(1).empty());
}

// The shipped catalogue's layout words say the channel count of every terminal with registers.
TEST(ShippedOfflineCatalogue, LayoutWordsHoldTheChannelCount)
{
    TerminalCatalogue catalogue;
    ASSERT_TRUE(catalogue.loadFile(QStringLiteral(TVK_RESOURCES_DIR "/GxTerminals.xml")));
    xml::Document doc;
    // The same file is opened a second time as plain XML, to walk over the terminal nodes and see
    // which have an R11 attribute. buildTerminal takes nodes from this document too.
    ASSERT_TRUE(doc.load(QStringLiteral(TVK_RESOURCES_DIR "/GxTerminals.xml")));
    int checked = 0;
    for (const xml::Node& node : doc.selectNodes(QStringLiteral("/terminalDescriptions/terminals/terminal"))) {
        const OfflineTerminal t = catalogue.buildTerminal(node, 1);
        // Bit terminals have layout 0, and without R11 the layout is worked out from the channel
        // count, so comparing the two would prove nothing.
        if (t.bitTerm != 0 || !node.hasAttribute(QStringLiteral("R11")))
            continue;
        // The high byte is the count: 1048 is 0x0418, and 0x0418 >> 8 is 4.
        EXPECT_EQ(t.layout >> 8, t.channelCount) << t.abbreviation.toStdString();
        ++checked;
    }
    // Without this the test would pass even if the path matched no node or the loop skipped them
    // all.
    EXPECT_GT(checked, 0);
}

// A new offline station from the shipped catalogue holds the coupler and all three of its terminals.
TEST(ShippedOfflineCatalogue, TheDefaultStationFindsItsThreeTerminals)
{
    TerminalCatalogue catalogue;
    ASSERT_TRUE(catalogue.loadFile(QStringLiteral(TVK_RESOURCES_DIR "/GxTerminals.xml")));
    const auto station = ArchiveStore::defaultStation(catalogue);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->couplerType, 0);
    // Listed in station order, as the loop compares by position. QT9580 has neither channels nor
    // sizes and still takes a place in the station.
    const struct {
        const char* order;
        uint32_t typeWord;
        int32_t channels, sizeIn, sizeOut;
    } want[] = {{"QT1854", 1854, 4, 1, 1}, {"QT2894", 2894, 8, 0, 1}, {"QT9580", 9580, 0, 0, 0}};
    ASSERT_EQ(station->terminals.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const OfflineTerminal& t = station->terminals[i];
        SCOPED_TRACE(want[i].order);
        EXPECT_EQ(t.abbreviation, QLatin1String(want[i].order));
        EXPECT_EQ(t.typeWord, want[i].typeWord);
        EXPECT_EQ(t.channelCount, want[i].channels);
        EXPECT_EQ(t.sizeIn, want[i].sizeIn);
        EXPECT_EQ(t.sizeOut, want[i].sizeOut);
    }
    EXPECT_NE(station->terminals[0].bitTerm, 0);
    EXPECT_EQ(station->terminals[0].layout, 0) << "a bit terminal has no layout word";
}

// ---- Where the catalogue is found ----------------------------------------------------------------

TEST(CatalogueLoad, FollowsInstallPathWithOrWithoutItsSeparator)
{
    // Joining folder and file name must work with and without a slash at the end. Each round gets
    // a new registry object and calls load again on the shared catalogue.
    for (const QString& folder : {test::offlineCatalogueFolder(), test::offlineCatalogueFolder() + QLatin1Char('/')}) {
        test::OfflineRegistry registry;
        RegAccess().WriteRegString(HKEY_LOCAL_MACHINE, ArchiveStore::key(), QStringLiteral("InstallPath"), folder);
        forms::ScopedMsgBoxAnswer boxes;
        TerminalCatalogue& catalogue = TerminalCatalogue::module();
        EXPECT_EQ(catalogue.load(nullptr, QStringLiteral("HvOffline")), TerminalCatalogue::kLoaded);
        EXPECT_TRUE(catalogue.findTerminalByOrderNumber(QStringLiteral("QT1854")));
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
}

TEST(CatalogueLoad, AnInstallPathThatIsNoTextFailsUntilItIsMended)
{
    test::OfflineRegistry registry(false);
    RegAccess reg;
    // The value exists but is stored as binary. That is an error, unlike an absent value, for
    // which the load has a fallback.
    reg.WriteRegBinary(HKEY_LOCAL_MACHINE, ArchiveStore::key(), QStringLiteral("InstallPath"), QByteArray("\x01\x02", 2));
    TerminalCatalogue& catalogue = TerminalCatalogue::module();
    {
        // The inner scope ends this collector before the second load, so the one message belongs
        // to the failed attempt.
        forms::ScopedMsgBoxAnswer boxes;
        EXPECT_EQ(catalogue.load(nullptr, QStringLiteral("HvOffline")), TerminalCatalogue::kNotLoaded);
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_EQ(boxes.messages()[0].text,
                  QStringLiteral("QueryStrValue failed\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Halvren\\Tarvik_V4\\Common\\InstallPath\n"
                                 "The data is invalid."));
        EXPECT_EQ(boxes.messages()[0].title, QStringLiteral("HvOffline"));
        EXPECT_EQ(boxes.messages()[0].icon, forms::MsgBox::Icon::Critical);
    }
    EXPECT_FALSE(catalogue.isLoaded());
    reg.WriteRegString(HKEY_LOCAL_MACHINE, ArchiveStore::key(), QStringLiteral("InstallPath"), test::offlineCatalogueFolder());
    // The failure is not remembered: the same object reads the registry again and loads.
    EXPECT_EQ(catalogue.load(nullptr, QStringLiteral("HvOffline")), TerminalCatalogue::kLoaded);
    EXPECT_TRUE(catalogue.findTerminalByOrderNumber(QStringLiteral("QT2894")));
}

TEST(CatalogueLoad, WithoutInstallPathTheInstalledResourcesServe)
{
    // No InstallPath is written here, so the load falls back on the folder named by the
    // environment variable.
    test::OfflineRegistry registry(false);
    qputenv("TARVIK_RESOURCE_DIR", test::offlineCatalogueFolder().toUtf8());
    forms::ScopedMsgBoxAnswer boxes;
    EXPECT_EQ(TerminalCatalogue::module().load(nullptr, QStringLiteral("HvOffline")), TerminalCatalogue::kLoaded);
    // Unset straight after the load, so that the variable cannot steer later tests in this
    // process. The check before it is an EXPECT, not an ASSERT, so this line is reached even when
    // the load fails.
    qunsetenv("TARVIK_RESOURCE_DIR");
    EXPECT_TRUE(TerminalCatalogue::module().findTerminalByOrderNumber(QStringLiteral("QT6022")));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST(CatalogueLoad, AMissingFileLeavesAnEmptyCatalogueThatCountsAsLoaded)
{
    test::OfflineRegistry registry(false);
    // A folder that exists but lacks the file, so InstallPath is read without trouble and just the
    // XML load fails.
    QTemporaryDir empty;
    RegAccess().WriteRegString(HKEY_LOCAL_MACHINE, ArchiveStore::key(), QStringLiteral("InstallPath"), empty.path());
    forms::ScopedMsgBoxAnswer boxes;
    // The absent file is reported once and the result is still kLoaded, with nothing in the
    // catalogue; an InstallPath of the wrong type gives kNotLoaded instead.
    EXPECT_EQ(TerminalCatalogue::module().load(nullptr, QStringLiteral("HvOffline")), TerminalCatalogue::kLoaded);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("Load failed\n") + empty.path() + QStringLiteral("/GxTerminals.xml"));
    EXPECT_TRUE(TerminalCatalogue::module().isLoaded());
    EXPECT_TRUE(TerminalCatalogue::module().groups(0).empty());
    // The default station still comes back as an object, only without the terminals that could not
    // be found.
    EXPECT_TRUE(ArchiveStore::defaultStation(TerminalCatalogue::module())->terminals.empty());
}

} // namespace

namespace {

// A catalogue of n terminals in one group, each on a bus channel of its own.
QByteArray largeCatalogue(int n)
{
    QByteArray text = "<terminalDescriptions><groups><group><name>qt_dig_in</name><desc>Digital inputs</desc>"
                      "<image>33</image></group></groups><channels>";
    // Sizes run from 1 to 16 and start over, so neighbouring channels differ and a record joined
    // to the one next to its own would show.
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("<channel><id>c%1</id><sizeIn>%2</sizeIn><sizeOut>0</sizeOut></channel>").arg(i).arg(i % 16 + 1).toUtf8();
    text += "</channels><terminals>";
    // Each %1 is filled with 10000 + i, so 20,000 terminals get the types 10000 to 29999, all of
    // five digits. The channel c%2 is the one with the same index i.
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("<terminal><type>%1</type><abbreviation>QT%1</abbreviation><name>T %1</name>"
                               "<group>qt_dig_in</group><channelCount>1</channelCount><fieldbus><profibus>c%2</profibus>"
                               "</fieldbus></terminal>")
                    .arg(10000 + i)
                    .arg(i)
                    .toUtf8();
    return text + "</terminals></terminalDescriptions>";
}

} // namespace

// Each stored terminal searched the whole catalogue for its node, its group's picture and its bus
// channel (255 terminals of a 16 MB catalogue: 8.3 s). The look-ups are indexed as the catalogue
// loads: a full station's look-ups cost a fraction of the load, and find what the searches found.
TEST(CatalogueLoad, AFullStationsLookUpsCostLessThanTheLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GxTerminals.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(largeCatalogue(20000));
    // Closing writes out what QFile still buffers; otherwise the load could read a file with its
    // end cut off.
    file.close();
    TerminalCatalogue catalogue;
    double loadMs = 0;
    double lookMs = 0;
    double peakMiB = 0;
    // Neither timed step needs an input, so this gives a dummy value that both ignore.
    auto make = [](int) { return 0; };
    tvk::test::timeAndPeak(make, [&](int) { ASSERT_TRUE(catalogue.loadFile(path)); }, 0, loadMs, peakMiB);
    std::vector<OfflineTerminal> station;
    tvk::test::timeAndPeak(
        make,
        [&](int) {
            for (int i = 0; i < 255; ++i) {
                // Takes the terminals from the end, types 29999 down to 29745, where a search from
                // the front would have the longest way.
                const xml::Node node = catalogue.findTerminalByTypes(uint32_t(10000 + 19999 - i));
                ASSERT_TRUE(node) << i;
                station.push_back(catalogue.buildTerminal(node, 1));
                ASSERT_TRUE(catalogue.findTerminalByOrderNumber(QStringLiteral("QT%1").arg(10000 + 19999 - i)));
            }
        },
        0, lookMs, peakMiB);
    // The 20 ms keep a very quick load from making the bound too tight: a load of 400 ms allows
    // 220 ms for the look-ups.
    EXPECT_LT(lookMs, loadMs / 2 + 20) << "load " << loadMs << " ms, 255 look-ups " << lookMs << " ms";
    // An ASSERT in the lambda ends only the lambda, so the count shows whether all 255 rounds ran;
    // front() below also needs a station that is not empty.
    ASSERT_EQ(station.size(), 255u);
    EXPECT_EQ(station.front().abbreviation, QStringLiteral("QT29999"));
    EXPECT_EQ(station.front().image, 33);
    // 19999 is 16 x 1249 + 15, so the last channel has size 16. Bus 1 reaches it through the
    // terminal's profibus entry.
    EXPECT_EQ(station.front().sizeIn, 19999 % 16 + 1);
    const std::vector<TerminalGroup> groups = catalogue.groups(0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].terminals.size(), 20000u);
}
