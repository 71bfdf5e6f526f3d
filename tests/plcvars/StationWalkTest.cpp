// The walk of the saved station document: which devices, channels and variables become rows, and
// that the walk follows element names rather than positions.
#include <gtest/gtest.h>

#include "platform/xml/Xml.h"
#include "views/plcvars/rules/StationWalk.h"

namespace tvk::plcvars {

namespace {

// A device element with its process data: channels of (name, type, offset) variables.
struct Var {
    const char* name;
    const char* type;
    const char* offset;
};

QString device(int pos, const QString& name, const std::vector<std::vector<Var>>& channels)
{
    QString xml = QStringLiteral("<Device Name=\"%1\" Pos=\"%2\"><NameCompID1>%1</NameCompID1><NameCompID2/>"
                                 "<NameCompID3/><SelCompID>0</SelCompID><Desc1031/><Desc1033/><CfgTool/><Tables/>")
                      .arg(name)
                      .arg(pos);
    if (!channels.empty()) {
        xml += QStringLiteral("<ProcessData>");
        for (size_t c = 0; c < channels.size(); ++c) {
            xml += QStringLiteral("<Channel Number=\"%1\">").arg(c);
            for (const Var& v : channels[c])
                xml += QStringLiteral("<Variable Name=\"%1\" Dir=\"INPUT\" Type=\"%2\" Offset=\"%3\" Table=\"114\"/>")
                           .arg(QLatin1String(v.name), QLatin1String(v.type), QLatin1String(v.offset));
            xml += QStringLiteral("</Channel>");
        }
        xml += QStringLiteral("</ProcessData>");
    }
    return xml + QStringLiteral("</Device>");
}

QString station(const QString& devices, bool withGlobal = true)
{
    return QStringLiteral("<?xml version=\"1.0\" ?><Station Name=\"S\"><Comment/><Devices>%1%2</Devices></Station>")
        .arg(withGlobal ? QStringLiteral("<ProcessDataGlobal EndianFormat=\"INTEL\"/>") : QString(),
             device(0, QStringLiteral("HV3880-0000"), {}) + devices);
}

PlcRows walk(const QString& text, int language = kEnglish)
{
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML(text)) << doc.parseError().text().toStdString();
    return readStationRows(doc, language);
}

QStringList summary(const PlcRows& rows)
{
    QStringList out;
    for (const PlcRow& r : rows)
        out << QStringList{r[ColPosition], r[ColTerminal], r[ColChannel], r[ColKind], r[ColType], r[ColAddress]}.join(
            QLatin1Char('|'));
    return out;
}

TEST(StationWalk, DigitalTerminalGivesOneRowPerChannel)
{
    const PlcRows rows = walk(station(device(1, QStringLiteral("QT1552-0000"),
                                             {{{"Input", "BIT", "0.0"}}, {{"Input", "BIT", "0.1"}}})));
    EXPECT_EQ(summary(rows), (QStringList{"Pos 1|QT1552-0000|1|Input|BIT|0.0", "Pos 1|QT1552-0000|2|Input|BIT|0.1"}));
    for (const PlcRow& r : rows) {
        EXPECT_TRUE(r[ColName].isEmpty());
        EXPECT_TRUE(r[ColComment].isEmpty());
    }
}

TEST(StationWalk, TheLastDeviceOnTheBusIsListed)
{
    // A station without an end terminal: its last terminal has rows of its own.
    const PlcRows rows = walk(station(device(1, QStringLiteral("QT1xx4-0000"), {{{"Input", "BIT", "4.8"}}})
                                      + device(2, QStringLiteral("QT2xx4-0000"), {{{"Output", "BIT", "4.8"}}})));
    EXPECT_EQ(summary(rows), (QStringList{"Pos 1|QT1xx4-0000|1|Input|BIT|4.8", "Pos 2|QT2xx4-0000|1|Output|BIT|4.8"}));
}

TEST(StationWalk, OnlyTheListedVariableNamesBecomeRows)
{
    // An analog terminal is walked with four variables a channel; the mapping's own names of
    // intelligent terminals ("InVar 1") are not listed.
    const PlcRows rows = walk(station(
        device(1, QStringLiteral("QT3552-0000"),
               {{{"Data In", "INT16", "6.0"}, {"Status", "UINT8", "7.0"}, {"Data Out", "INT16", "6.0"}, {"Input", "BIT", "8.0"},
                 {"Output", "BIT", "8.1"}}})
        + device(2, QStringLiteral("QT2752-0000"), {{{"InVar 1", "UINT8", "0.0"}, {"OutVar 1", "UINT8", "0.0"}}})));
    EXPECT_EQ(summary(rows), (QStringList{"Pos 1|QT3552-0000|1|Data In|INT16|6.0", "Pos 1|QT3552-0000|1|Data Out|INT16|6.0",
                                          "Pos 1|QT3552-0000|1|Input|BIT|8.0"}));
}

TEST(StationWalk, MissingChannelsAndVariablesAddNoRows)
{
    // The name promises four channels and the analog family four variables each; the document holds
    // fewer. Nothing is repeated for what is missing.
    const PlcRows rows = walk(station(device(1, QStringLiteral("QT4554-0000"),
                                             {{{"Data Out", "INT16", "1.0"}}, {{"Data Out", "INT16", "2.0"}}})));
    EXPECT_EQ(summary(rows), (QStringList{"Pos 1|QT4554-0000|1|Data Out|INT16|1.0", "Pos 1|QT4554-0000|2|Data Out|INT16|2.0"}));
}

TEST(StationWalk, ChannelAndVariableCountsByTerminalName)
{
    struct Case {
        const char* name;
        int channelsInDocument;
        int variablesInDocument;
        int rows;
    };
    const Case cases[] = {
        {"QV25x4-0000", 33, 2, 32},   // 32 channels of one variable
        {"QV15x2-0000", 20, 1, 16},
        {"QT5801-0000", 1, 9, 8},     // eight variables in its one channel
        {"QT3976-0000", 2, 8, 7},     // one channel of seven
        {"QT1xx8-0000", 9, 1, 8},     // the 6th character
        {"QT9580-0000", 1, 1, 0},     // the end terminal: no channel
    };
    for (const Case& c : cases) {
        std::vector<std::vector<Var>> channels(static_cast<size_t>(c.channelsInDocument),
                                               std::vector<Var>(static_cast<size_t>(c.variablesInDocument),
                                                                Var{"Input", "BIT", "1.0"}));
        EXPECT_EQ(walk(station(device(1, QString::fromLatin1(c.name), channels))).size(), static_cast<size_t>(c.rows))
            << c.name;
    }
    // A name without a channel digit keeps the count of the terminal before it.
    const std::vector<std::vector<Var>> three(3, {Var{"Input", "BIT", "1.0"}});
    EXPECT_EQ(walk(station(device(1, QStringLiteral("QT1xx2-0000"), three) + device(2, QStringLiteral("XY"), three))).size(),
              4u);
}

TEST(StationWalk, FormattingAndLanguage)
{
    const QString compact = station(device(1, QStringLiteral("QT1552-0000"), {{{"Input", "BIT", "0.0"}}, {{"Input", "BIT", "0.1"}}}));
    // Indented, with comments, and without ProcessDataGlobal: the same rows.
    QString edited = station(device(1, QStringLiteral("QT1552-0000"), {{{"Input", "BIT", "0.0"}}, {{"Input", "BIT", "0.1"}}}),
                             false);
    edited.replace(QStringLiteral("><"), QStringLiteral(">\n    <"));
    edited.replace(QStringLiteral("<Devices>"), QStringLiteral("<Devices><!-- edited by hand -->"));
    EXPECT_EQ(summary(walk(edited)), summary(walk(compact)));

    // A language other than 0 or 1 leaves the channel column empty.
    const PlcRows other = walk(compact, 2);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_TRUE(other[0][ColChannel].isEmpty());
    EXPECT_EQ(other[1][ColKind], QStringLiteral("Input"));
}

TEST(StationWalk, DocumentsThatAreNoStationGiveNoRows)
{
    for (const char* text : {"<Other/>", "<Station/>", "<Station><Devices/></Station>",
                             "<Station><Devices><Device Name=\"QT1552-0000\" Pos=\"0\"/></Devices></Station>"}) {
        EXPECT_TRUE(walk(QString::fromLatin1(text)).empty()) << text;
    }
}

} // namespace

} // namespace tvk::plcvars
