// The catalogue reader and writer: the shipped file, broken files, the round trip, and the
// offline editor's catalogue generated from the same data.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "platform/xml/Xml.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "support/GeneratorCheck.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

// Every type number the program knows of: the terminal resource catalogue and the station files.
std::set<uint32_t> typeNumbersInUse()
{
    std::set<uint32_t> types;
    // The load is checked with EXPECT and not ASSERT, because a fatal assertion returns without a
    // value and cannot stand in a function that returns one.
    xml::Document resource;
    EXPECT_TRUE(resource.load(QStringLiteral(TVK_RESOURCES_DIR "/TerminalResource.xml")));
    for (const xml::Node& n : resource.selectNodes(QStringLiteral("//TermTyp/@Terminal")))
        types.insert(n.nodeValue().toUInt());
    const QDir stations(QStringLiteral(TVK_RESOURCES_DIR "/stations"));
    for (const QString& file : stations.entryList({QStringLiteral("*.xml")})) {
        xml::Document station;
        EXPECT_TRUE(station.load(stations.filePath(file)));
        for (const xml::Node& t : station.selectNodes(QStringLiteral("//Terminal"))) {
            // The word attribute wins where a terminal has one, and type is only the fallback.
            const QString w = t.attribute(QStringLiteral("word"), t.attribute(QStringLiteral("type")));
            // Base 0 lets the prefix decide, so the station files may write a number as decimal or
            // with 0x.
            types.insert(w.toUInt(nullptr, 0));
        }
    }
    return types;
}

TEST(Catalogue, ShippedFileDescribesEveryTerminalInUse)
{
    TermDescriptions c;
    ASSERT_TRUE(c.loadXml(test::shippedCatalogue())) << c.lastError().toStdString();
    std::set<uint32_t> described;
    for (const auto& d : c.terminals()) {
        // A number in use may be either the plain type or the coded table 9 word, so both forms of
        // every description count as described.
        described.insert(d->type());
        described.insert(d->table9Word(false));
        // A description needs at least one channel or has to be a bit terminal; one with neither
        // would add up to 0 and fail here.
        EXPECT_GT(d->channelCount + (d->bitTerm ? 1 : 0), 0) << d->abbreviation.toStdString();
        for (int b = 0; b < kFieldbusCount; ++b)
            EXPECT_TRUE(d->busSupported[b]);
    }
    for (uint32_t type : typeNumbersInUse())
        EXPECT_TRUE(described.count(type)) << "type " << type << " (0x" << std::hex << type << ")";
}

TEST(Catalogue, ShippedDescriptionsAreConsistent)
{
    TermDescriptions c;
    ASSERT_TRUE(c.loadXml(test::shippedCatalogue()));
    for (const auto& d : c.terminals()) {
        SCOPED_TRACE(d->names[0].toStdString());
        const ChannelDesc& ch = d->busChannel(1);
        // Every variable lies inside its channel's data of its direction.
        for (const VarDesc& v : ch.variables) {
            EXPECT_GT(v.type, 0);
            // Inputs and outputs have separate data areas that both count from 0, so a variable is
            // measured against the size of its own direction. A variable that ends exactly at the
            // channel's size is still inside.
            EXPECT_LE(v.offs + v.size, v.inOut == 0 ? ch.sizeIn : ch.sizeOut);
        }
        EXPECT_TRUE(d->names[0].startsWith(d->abbreviation));
    }
    // Digital terminals are found by their coded table-9 word.
    EXPECT_EQ(c.findByTypeWord(0x8401)->table9Word(false), 0x8401);
    EXPECT_EQ(c.findByTypeWord(0x8803)->table9Word(false), 0x8803);
    EXPECT_EQ(c.findByTypeWord(0x18)->table9Word(false), 0x18);
    EXPECT_EQ(c.findByTypeWord(0x16)->table9Word(false), 0x16);
    EXPECT_EQ(c.findByTypeWord(0x05)->table9Word(false), 0x05);
    EXPECT_EQ(c.findByTypeWord(0x0A)->table9Word(false), 0x0A);
}

TEST(Catalogue, BrokenFilesLoadNothingAndSayWhy)
{
    // The two placeholders are the variable's size and the first terminal's channel count; the %d
    // in the channel name is ordinary text that arg() leaves alone. The second terminal has no
    // channel count, so its group is followed directly by its fieldbus element. The last case
    // below relies on this to change that terminal only.
    const QString good = QStringLiteral(
        "<terminalDescriptions><channels><channel><id>1</id><name LcId=\"1033\">Ch %d</name>"
        "<sizeIn>1</sizeIn><sizeOut>0</sizeOut><variables><variable><name LcId=\"1033\">In</name>"
        "<inOut>0</inOut><size>%1</size><offs>0</offs><type>BOOL</type></variable></variables></channel></channels>"
        "<terminals><terminal><type>1104</type><name LcId=\"1033\">A</name><group>qt_dig_in</group>"
        "<channelCount>%2</channelCount><fieldbus><profibus>1</profibus></fieldbus></terminal>"
        "<terminal><type>1108</type><name LcId=\"1033\">B</name><group>qt_dig_in</group>"
        "<fieldbus><profibus>1</profibus></fieldbus></terminal></terminals></terminalDescriptions>");
    struct Case {
        const char* what;
        QString text;
        const char* error;
    };
    // The faults sit at different depths: in the XML itself, in a channel's variable, in the first
    // terminal and in the second. In the last case a complete channel and a complete terminal come
    // before the fault, so a reader that added entries as it went would be caught.
    const std::vector<Case> cases = {
        {"not well-formed", QStringLiteral("<terminalDescriptions><terminals>"), "XML pasing error"},
        {"empty size", good.arg(QString(), QStringLiteral("4")), "variable/size: \"\" is not a number"},
        {"word for a number", good.arg(QStringLiteral("1"), QStringLiteral("four")), "channelCount: \"four\" is not a number"},
        {"bad truth value", QString(good).arg(1).arg(4).replace(QLatin1String("<group>qt_dig_in</group><fieldbus>"),
                                                                 QLatin1String("<group>qt_dig_in</group><bitTerm>maybe</bitTerm><fieldbus>")),
         "bitTerm: \"maybe\" is not a truth value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TermDescriptions cat;
        // The catalogue is filled first, so the failed load has something it could damage.
        ASSERT_TRUE(cat.loadXmlText(good.arg(1).arg(4)));
        ASSERT_EQ(cat.size(), 2u);
        EXPECT_FALSE(cat.loadXmlText(c.text, QStringLiteral("broken.xml")));
        // The message has to name the element and the offending text, and the next check wants the
        // statement that nothing was loaded as well.
        EXPECT_TRUE(cat.lastError().contains(QString::fromUtf8(c.error))) << cat.lastError().toStdString();
        EXPECT_TRUE(cat.lastError().contains(QLatin1String("No terminal descriptions loaded")));
        EXPECT_EQ(cat.size(), 2u);   // what was there stays, nothing of the broken file is added
    }
    TermDescriptions missing;
    EXPECT_FALSE(missing.loadXml(QStringLiteral("/nonexistent/GantrixTerminals.xml")));
    EXPECT_FALSE(missing.lastError().isEmpty());
    EXPECT_EQ(missing.size(), 0u);
}

// One channel of many variables named by many terminals on every fieldbus: the terminals share the
// channel's variables until one of them changes its own. 1,000 terminals naming one channel of 2,000
// variables for 10 fieldbuses (428 KB) took 1.9 GB.
QString sharedChannelCatalogue(int terminals, int variables)
{
    QString text = QStringLiteral("<terminalDescriptions><channels><channel><id>1</id><name LcId=\"1033\">Ch</name>"
                                  "<sizeIn>1</sizeIn><variables>");
    for (int v = 0; v < variables; ++v)
        text += QStringLiteral("<variable><name LcId=\"1033\">v</name></variable>");
    text += QStringLiteral("</variables></channel></channels><terminals>");
    QString buses;
    for (const QString& key : fieldbusKeys())
        buses += QStringLiteral("<%1>1</%1>").arg(key);
    for (int t = 0; t < terminals; ++t)
        text += QStringLiteral("<terminal><type>%1</type><name LcId=\"1033\">T</name><group>qt_dig_in</group>"
                               "<fieldbus>%2</fieldbus></terminal>")
                    .arg(1000 + t)
                    .arg(buses);
    return text + QStringLiteral("</terminals></terminalDescriptions>");
}

TEST(Catalogue, AChannelSharedByManyTerminalsIsBuiltOnce)
{
    TermDescriptions big;
    double ms = 0;
    double peakMiB = 0;
    auto make = [](int) { return sharedChannelCatalogue(1000, 2000); };
    // An ASSERT inside a lambda leaves only the lambda. The size is therefore checked again below,
    // before back() and front() are used.
    auto read = [&](const QString& text) { ASSERT_TRUE(big.loadXmlText(text)) << big.lastError().toStdString(); };
    test::timeAndPeak(make, read, 0, ms, peakMiB);
    ASSERT_EQ(big.size(), 1000u);
    // Looks at the last terminal on the last fieldbus, which would be the first to miss its
    // variables if sharing lost any.
    EXPECT_EQ(big.terminals().back()->busChannel(9).variables.size(), 2000);
    // Separate copies would mean 1,000 x 10 x 2,000 = 20 million variables. The limit of 200 MiB
    // lies far below what those need, so it holds only while the variables are shared.
    EXPECT_LT(peakMiB, 200);
    EXPECT_LT(ms, 3000 * tvk::test::kTimeAllowance);

    // A change of one terminal's channel stays its own.
    big.terminals().front()->busChannels[1].variables[0].names = QStringList{QStringLiteral("mine"), QStringLiteral("mein")};
    EXPECT_EQ(big.terminals().front()->busChannel(1).variables[0].names.front(), QStringLiteral("mine"));
    EXPECT_EQ(big.terminals().front()->busChannel(2).variables[0].names.front(), QStringLiteral("v"));
    EXPECT_EQ(big.terminals().back()->busChannel(1).variables[0].names.front(), QStringLiteral("v"));

    // The work grows with the file.
    const test::Growth g = test::measureGrowth(
        1000, [](int n) { return sharedChannelCatalogue(n, 200); },
        [](const QString& text) {
            TermDescriptions c;
            ASSERT_TRUE(c.loadXmlText(text)) << c.lastError().toStdString();
        });
    test::expectLinear(g);
}

TEST(Catalogue, SkippedTerminalsAndUnsupportedBuses)
{
    TermDescriptions c;
    // The first terminal lacks a group and the second a name, and each of these leaves the
    // terminal out without failing the load. The third has a group that is present but unknown,
    // which is not enough to drop it: it is kept with group 0.
    ASSERT_TRUE(c.loadXmlText(QStringLiteral(
        "<terminalDescriptions><terminals>"
        "<terminal><type>1</type><name LcId=\"1033\">no group</name></terminal>"
        "<terminal><type>2</type><group>qt_dig_in</group></terminal>"
        "<terminal><type>3</type><subType>-56</subType><name LcId=\"1031\">only German</name><group>nonsense</group>"
        "<fieldbus><raylink>9</raylink><profibus>1</profibus></fieldbus></terminal>"
        "</terminals><channels><channel><id>1</id><sizeIn>8</sizeIn></channel></channels></terminalDescriptions>")));
    ASSERT_EQ(c.size(), 1u);
    const TermDesc& d = *c.terminals()[0];
    // The subtype is stored as one byte, so -56 becomes 256 - 56 = 200 in the top byte of the type
    // word.
    EXPECT_EQ(d.typeWord, 3u + (200u << 24));
    // With only one language given, its text fills both name entries.
    EXPECT_EQ(d.names, (QStringList{QStringLiteral("only German"), QStringLiteral("only German")}));
    EXPECT_EQ(d.group, 0);
    EXPECT_EQ(d.busSupported[0], 0);   // no such channel
    EXPECT_EQ(d.busSupported[1], 0);   // a channel without names
}

// Writing and reading back keeps every description, every type code included.
TEST(Catalogue, RoundTripKeepsEveryTypeCode)
{
    TermDescriptions c;
    ASSERT_TRUE(c.loadXml(test::shippedCatalogue()));
    auto d = std::make_unique<TermDesc>();
    // Subtype 200 lies above 127, so the round trip also covers a byte that is negative when read
    // as signed.
    d->setType(7001, 200);
    d->abbreviation = QStringLiteral("QT7001");
    d->names = QStringList{QStringLiteral("QT7001 codes"), QStringLiteral("QT7001 Codes")};
    d->group = 20;
    d->channelCount = 1;
    ChannelDesc ch;
    ch.sizeIn = 64;
    ch.parameter = QByteArray::fromHex("01AB");
    // One variable is made per code, so a code that the writer or the reader does not know shows
    // up as a difference in the channel comparison below.
    const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 23, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 90};
    for (int code : codes) {
        VarDesc v;
        v.type = code;
        v.names = QStringList{QStringLiteral("v%1").arg(code), QStringLiteral("v%1").arg(code)};
        ch.variables.push_back(v);
    }
    // Only fieldbus 3 is supported, so the file must also keep the difference between supported
    // and unsupported fieldbuses.
    d->busSupported[3] = 1;
    d->busChannels[3] = ch;
    c.add(std::move(d));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(c.saveXml(path)) << c.lastError().toStdString();
    TermDescriptions back;
    ASSERT_TRUE(back.loadXml(path)) << back.lastError().toStdString();
    // Has to stop the test on a mismatch, because the loop below uses one index for both
    // catalogues. It also expects the order of the terminals to survive.
    ASSERT_EQ(back.size(), c.size());
    for (size_t i = 0; i < c.size(); ++i) {
        const TermDesc& a = *c.terminals()[i];
        const TermDesc& b = *back.terminals()[i];
        SCOPED_TRACE(a.names[0].toStdString());
        EXPECT_EQ(a.typeWord, b.typeWord);
        EXPECT_EQ(a.names, b.names);
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.bitTerm, b.bitTerm);
        EXPECT_EQ(a.table9Entry, b.table9Entry);
        EXPECT_EQ(a.busSupported, b.busSupported);
        for (int bus = 0; bus < kFieldbusCount; ++bus)
            EXPECT_TRUE(a.busChannels[bus].isSame(b.busChannels[bus])) << bus;
    }
    // Identical channels are written once.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The search text ends with the bracket, so neither the channels element nor channelCount is
    // counted. The limit covers the shipped channels together with the one added above.
    EXPECT_LE(QString::fromUtf8(file.readAll()).count(QLatin1String("<channel>")), 16);
}

// A catalogue of terminals whose channels on the first fieldbus are given, one terminal each.
std::unique_ptr<TermDescriptions> catalogueOfChannels(const std::vector<ChannelDesc>& channels)
{
    auto c = std::make_unique<TermDescriptions>();
    // Type numbers run upward from 7100, which gives every terminal a type word of its own however
    // alike the channels are.
    int type = 7100;
    for (const ChannelDesc& ch : channels) {
        auto d = std::make_unique<TermDesc>();
        d->setType(type++, 0);
        d->channelCount = 1;
        d->busSupported[0] = 1;
        d->busChannels[0] = ch;
        c->add(std::move(d));
    }
    return c;
}

// The channel ids the written file gives the terminals, in their order.
std::vector<int> writtenChannelIds(const QString& xml)
{
    std::vector<int> ids;
    // Takes the id only where the first fieldbus directly follows the opening tag, with white
    // space allowed between them. Each terminal of catalogueOfChannels supports just that
    // fieldbus, so there is one match per terminal, in file order.
    const QRegularExpression id(QStringLiteral("<fieldbus>\\s*<%1>(\\d+)</%1>").arg(fieldbusKeys()[0]));
    for (auto it = id.globalMatch(xml); it.hasNext();)
        ids.push_back(it.next().captured(1).toInt());
    return ids;
}

// Offsets run 0, 1, 2 and so on, except that the last variable gets lastOffset. Two channels of
// equal length and parameter can thus differ in their very last variable alone: four variables
// with 13 give 0, 1, 2, 13.
ChannelDesc channelOf(int variables, int lastOffset, const char* parameterHex)
{
    ChannelDesc ch;
    ch.sizeIn = 8;
    for (int v = 0; v < variables; ++v) {
        VarDesc var;
        var.offs = v + 1 == variables ? lastOffset : v;
        ch.variables.push_back(var);
    }
    ch.parameter = QByteArray::fromHex(parameterHex);
    return ch;
}

// A saved channel stands for every later one that is the same or lacks only the parameter block on
// one side (the block it lacked is taken from the first that has one); others are written anew.
TEST(Catalogue, ASavedChannelStandsForTheSameOrCompatibleOnes)
{
    struct Step {
        int base;            // channels of another base differ in a variable
        const char* param;   // hex, "" for none
        int id;              // the id the terminal's channel is written with
    };
    // Traced for base 0: the first step is written as 1 without a block, and the second gives it
    // 01AB. From then on 02CD and 03EF01 contradict 1 and get 2 and 3, while a channel without a
    // block goes back to 1, the earliest that suits. Base 1 repeats this with 4, which takes on
    // 01AB, so the final 02CD needs 5.
    const Step steps[] = {
        {0, "", 1},     {0, "01AB", 1}, {0, "", 1},   {0, "02CD", 2}, {0, "03EF01", 3},
        {1, "", 4},     {0, "02CD", 2}, {0, "", 1},   {1, "01AB", 4}, {0, "01AB", 1},
        {1, "", 4},     {1, "01AB", 4}, {1, "02CD", 5},
    };
    std::vector<ChannelDesc> channels;
    for (const Step& s : steps)
        channels.push_back(channelOf(4, 3 + s.base * 10, s.param));
    const QString xml = catalogueOfChannels(channels)->toXmlText();
    std::vector<int> expected;
    for (const Step& s : steps)
        expected.push_back(s.id);
    EXPECT_EQ(writtenChannelIds(xml), expected);

    TermDescriptions back;
    ASSERT_TRUE(back.loadXmlText(xml)) << back.lastError().toStdString();
    ASSERT_EQ(back.size(), std::size(steps));
    // This terminal was given no block. It reads back 01AB because it shares channel 1 with the
    // second step, so saving can add a parameter block to a terminal that had none.
    EXPECT_EQ(back.terminals()[0]->busChannel(0).parameter, QByteArray::fromHex("01AB"));   // taken on
    EXPECT_EQ(back.terminals()[5]->busChannel(0).parameter, QByteArray::fromHex("01AB"));
    EXPECT_EQ(back.terminals()[4]->busChannel(0).parameter, QByteArray::fromHex("03EF01"));
    EXPECT_EQ(back.terminals()[12]->busChannel(0).parameter, QByteArray::fromHex("02CD"));
}

// Channels that differ only in their last variable, each named by one terminal: saving finds each
// channel's equal without comparing it with every channel written before.
TEST(Catalogue, SavingDistinctChannelsGrowsWithTheCatalogue)
{
    // The first function builds the catalogue and the second only saves it. Comparing each channel
    // with all earlier ones would take 250 x 249 / 2 = 31,125 comparisons for 250 channels and
    // about four times as many for 500, which is not linear.
    const test::Growth g = test::measureGrowth(
        250,
        [](int n) {
            std::vector<ChannelDesc> channels;
            for (int i = 0; i < n; ++i)
                channels.push_back(channelOf(40, 100 + i, ""));
            return catalogueOfChannels(channels);
        },
        [](const std::unique_ptr<TermDescriptions>& c) { EXPECT_FALSE(c->toXmlText().isEmpty()); });
    test::expectLinear(g);
}

// The offline editor's catalogue says the same as the mapping's, terminal by terminal.
TEST(Catalogue, OfflineCatalogueAgrees)
{
    TermDescriptions c;
    ASSERT_TRUE(c.loadXml(test::shippedCatalogue()));
    xml::Document gx;
    ASSERT_TRUE(gx.load(QStringLiteral(TVK_RESOURCES_DIR "/GxTerminals.xml")));
    // Terminals refer to a channel by its id, so the sizes are gathered under the id text first
    // and looked up for each fieldbus below.
    std::map<QString, std::pair<int, int>> channels;
    for (const xml::Node& ch : gx.selectNodes(QStringLiteral("terminalDescriptions/channels/channel")))
        channels[ch.childElement(QStringLiteral("id")).text()] = {ch.childElement(QStringLiteral("sizeIn")).text().toInt(),
                                                                   ch.childElement(QStringLiteral("sizeOut")).text().toInt()};
    const xml::NodeList terms = gx.selectNodes(QStringLiteral("terminalDescriptions/terminals/terminal"));
    // Terminals are paired by index from here on, so both files must hold the same number in the
    // same order.
    ASSERT_EQ(terms.size(), c.size());
    for (size_t i = 0; i < terms.size(); ++i) {
        const TermDesc& d = *c.terminals()[i];
        const xml::Node& t = terms[i];
        SCOPED_TRACE(d.names[0].toStdString());
        EXPECT_EQ(t.childElement(QStringLiteral("type")).text().toUInt(), d.type());
        // The cast brings a negative subtype to the byte the mapping keeps: -56 becomes 200.
        EXPECT_EQ(static_cast<uint8_t>(t.childElement(QStringLiteral("subType")).text().toInt()), d.subType());
        EXPECT_EQ(t.childElement(QStringLiteral("abbreviation")).text(), d.abbreviation);
        EXPECT_EQ(t.childElement(QStringLiteral("name")).text(), d.names[0]);
        EXPECT_EQ(t.childElement(QStringLiteral("channelCount")).text().toInt(), d.channelCount);
        EXPECT_EQ(t.childElement(QStringLiteral("bitTerm")).text().toInt(), d.bitTerm);
        EXPECT_EQ(findGroup(t.childElement(QStringLiteral("group")).text())->number, d.group);
        for (int b = 0; b < kFieldbusCount; ++b) {
            const xml::Node bus = t.selectSingleNode(QStringLiteral("fieldbus/") + fieldbusKeys()[b]);
            // A fieldbus element must be present exactly when the mapping supports that fieldbus.
            // The comparison with 0 reduces the stored flag to true or false before the two are
            // compared.
            ASSERT_EQ(!bus.isNull(), d.busSupported[b] != 0);
            if (bus) {
                // at() throws for an id that has no channel, so a dangling reference fails the
                // test instead of passing as size 0.
                const auto sizes = channels.at(bus.text());
                EXPECT_EQ(sizes.first, d.busChannels[b].sizeIn);
                EXPECT_EQ(sizes.second, d.busChannels[b].sizeOut);
            }
        }
        // The attribute is optional. Where it is given, the bits above the low byte hold the
        // channel count, so a value of 1024 stands for 1024 / 256 = 4 channels.
        if (t.hasAttribute(QStringLiteral("R11")))
            EXPECT_EQ(t.attribute(QStringLiteral("R11")).toUInt(nullptr, 10) >> 8, static_cast<uint>(d.channelCount));
    }
    EXPECT_FALSE(gx.selectNodes(QStringLiteral("terminalDescriptions/groups/group")).empty());
}

// The shipped offline catalogue is what the script makes of the shipped mapping catalogue.
TEST(Catalogue, OfflineCatalogueIsUpToDate)
{
    // After a change to the mapping catalogue or to the script the offline file has to be
    // generated again, or this check fails.
    tvk::test::expectGeneratedFileUpToDate(QStringLiteral(TVK_SOURCE_DIR "/scripts/gen-gx-terminals.py"));
}

} // namespace
