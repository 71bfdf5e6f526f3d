// The terminal resource catalogue and the name reference list: formats, lookups, the failures of a
// missing or malformed file, and the shipped files.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::station;

namespace {

void writeBytes(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

const QByteArray kCatalogue = R"(<?xml version="1.0"?>
<TerminalResource>
  <TermTyp Terminal="3052" Extension="0" Desc1031="A" Desc1033="a" Icon="36" ProgID="TvkTerm.clsQT3052" UserData="0"/>
  <TermTyp Terminal="3052" Extension="9191" Desc1031="B" Desc1033="b" Icon="36" ProgID="TvkTerm.clsQT30529191" UserData="0"/>
  <TermTyp Terminal="3052" Extension="0" Desc1031="C" Desc1033="c" Icon="41" ProgID="Second.View" UserData="7"/>
  <TermTyp Terminal="4552" Extension="" Desc1031="D" Desc1033="d" Icon="42" ProgID="TvkTerm.clsQT4552" UserData="0"/>
  <TermTyp Terminal="x" Extension="5" ProgID="Any.Five"/>
</TerminalResource>
)";

} // namespace

TEST(TerminalResourceCatalogue, RowsInDocumentOrderAndMatching)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("TerminalResource.xml"), kCatalogue);
    TerminalResource tr(dir.path());
    forms::ScopedMsgBoxAnswer boxes;
    ASSERT_TRUE(tr.fLoadTerminalResource());
    EXPECT_TRUE(boxes.messages().isEmpty());
    ASSERT_EQ(tr.glngTermResCount(), 5);
    EXPECT_EQ(tr.rows()[2].progId, QStringLiteral("Second.View"));
    EXPECT_EQ(tr.rows()[4].desc1031, QString());   // a missing attribute leaves its cell empty

    struct Case {
        int terminal, extension;
        QStringList progIds;
    };
    const Case cases[] = {
        // Two rows of the same type and extension: both, in document order.
        {3052, 0, {"TvkTerm.clsQT3052", "Second.View"}},
        {3052, 9191, {"TvkTerm.clsQT30529191"}},
        // An empty extension matches every extension; a type that is not a number every type.
        {4552, 17, {"TvkTerm.clsQT4552"}},
        {1234, 5, {"Any.Five"}},
        {3052, 5, {"Any.Five"}},
        {9999, 0, {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const TermResRow& row : tr.matchingRows(c.terminal, c.extension))
            found << row.progId;
        EXPECT_EQ(found, c.progIds) << c.terminal << "/" << c.extension;
    }
}

TEST(TerminalResourceCatalogue, MissingOrMalformedGivesMessageAndKeepsTable)
{
    QTemporaryDir dir;
    writeBytes(dir.filePath("TerminalResource.xml"), kCatalogue);
    TerminalResource tr(dir.path());
    ASSERT_TRUE(tr.fLoadTerminalResource());

    for (const QByteArray& content : {QByteArray("<TerminalResource><TermTyp Terminal=\"1\"></TerminalResource>"),
                                      QByteArray()}) {
        if (content.isNull())
            QFile::remove(dir.filePath("TerminalResource.xml"));
        else
            writeBytes(dir.filePath("TerminalResource.xml"), content);
        forms::ScopedMsgBoxAnswer boxes;
        EXPECT_FALSE(tr.fLoadTerminalResource());
        ASSERT_EQ(boxes.messages().size(), 1);
        EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("Cannot load TerminalResource.XML"));
        EXPECT_EQ(boxes.messages()[0].title, QStringLiteral("Tarvik"));
        EXPECT_EQ(boxes.messages()[0].buttons, forms::MsgBox::Buttons::Ok);
        EXPECT_EQ(tr.glngTermResCount(), 5);   // the table as it stood
        EXPECT_FALSE(tr.lastError().isEmpty());
    }

    // Never loaded: no rows.
    TerminalResource empty(dir.path());
    forms::ScopedMsgBoxAnswer boxes;
    EXPECT_FALSE(empty.fLoadTerminalResource());
    EXPECT_EQ(empty.glngTermResCount(), 0);
    EXPECT_TRUE(empty.matchingRows(3052, 0).empty());
}

// The catalogue is read again for every terminal a scan describes, and each matching row becomes a
// view entry in every channel: the file has a bound of its own, and a terminal takes at most
// kMaxMatchingRows rows, so that a file of rows matching every terminal keeps a scan small.
TEST(TerminalResourceCatalogue, TheFileAndTheRowsATerminalTakesAreBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TerminalResource.xml");
    QByteArray many = "<TerminalResource>";
    for (int i = 0; i < 5000; ++i)
        many += "<TermTyp Terminal=\"x\" ProgID=\"Any." + QByteArray::number(i) + "\"/>";
    many += "</TerminalResource>";
    writeBytes(path, many);
    TerminalResource tr(dir.path());
    forms::ScopedMsgBoxAnswer boxes;
    ASSERT_TRUE(tr.fLoadTerminalResource()) << tr.lastError().toStdString();
    const std::vector<TermResRow> rows = tr.matchingRows(3052, 0);
    ASSERT_EQ(rows.size(), TerminalResource::kMaxMatchingRows);
    EXPECT_EQ(rows.front().progId, QStringLiteral("Any.0"));
    EXPECT_EQ(rows.back().progId, QStringLiteral("Any.15"));

    // Past its bound the file is not read: the message of a file that cannot be loaded, the table
    // as it stood.
    many.insert(many.size() - 19, QByteArray(TerminalResource::kMaxFileBytes, ' '));
    writeBytes(path, many);
    EXPECT_FALSE(tr.fLoadTerminalResource());
    EXPECT_TRUE(tr.lastError().contains(QStringLiteral("larger than 1 MB"))) << tr.lastError().toStdString();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Cannot load TerminalResource.XML")});
    EXPECT_EQ(tr.glngTermResCount(), 5000);
}

TEST(NameReferenceList, LookupsFallbacksAndFirstEntryWins)
{
    RefList list;
    ASSERT_TRUE(list.loadXml(QStringLiteral(R"(<?xml version="1.0"?>
<Devices>
  <Device><NameCompID1>QT3052-0000</NameCompID1><NameCompID2>OV3052</NameCompID2><NameCompID3>IV3052</NameCompID3></Device>
  <Device><NameCompID1>QT3052-0000</NameCompID1><NameCompID2>second</NameCompID2><NameCompID3>second</NameCompID3></Device>
  <Device><NameCompID1>QT1xxx-0000(5)</NameCompID1><NameCompID2>grouped</NameCompID2></Device>
  <Device><NameCompID2>no key</NameCompID2></Device>
</Devices>)")));
    EXPECT_EQ(list.count(), 2);

    QString text;
    list.fRefNameCompID2(QStringLiteral("QT3052-0000"), text);
    EXPECT_EQ(text, QStringLiteral("OV3052"));
    list.fRefNameCompID3(QStringLiteral("QT3052-0000"), text);
    EXPECT_EQ(text, QStringLiteral("IV3052"));
    // A missing child keeps the previous entry's value.
    EXPECT_EQ(list.nameCompID3(QStringLiteral("QT1xxx-0000(5)")), QStringLiteral("second"));
    EXPECT_EQ(list.nameCompID2(QStringLiteral("QT9999-0000")), QStringLiteral("Orvenne: QT9999-0000"));
    EXPECT_EQ(list.nameCompID3(QStringLiteral("QT9999-0000")), QStringLiteral("I/O-Velkator: QT9999-0000"));
    // Without a list at all.
    modRefList::fRefNameCompID2(nullptr, QStringLiteral("HV3880-0000"), text);
    EXPECT_EQ(text, QStringLiteral("Orvenne: HV3880-0000"));
    modRefList::fRefNameCompID3(&list, QStringLiteral("QT3052-0000"), text);
    EXPECT_EQ(text, QStringLiteral("IV3052"));
}

TEST(NameReferenceList, MissingChildrenCarryThePreviousEntrysValues)
{
    RefList list;
    ASSERT_TRUE(list.loadXml(QStringLiteral(R"(<Devices>
  <Device><NameCompID2>lone 2</NameCompID2></Device>
  <Device><NameCompID1>A</NameCompID1><NameCompID3>A3</NameCompID3></Device>
  <Device><NameCompID2>B2</NameCompID2></Device>
  <Device><NameCompID1>C</NameCompID1></Device>
  <Device><NameCompID1>D</NameCompID1><NameCompID2/><NameCompID3>D3</NameCompID3></Device>
</Devices>)")));
    struct Case { const char* key; const char* name2; const char* name3; };
    // The keyless first entry is not added; the keyless third repeats key A (the first A stays)
    // but hands its second name on to C.
    const Case cases[] = {{"A", "lone 2", "A3"}, {"C", "B2", "A3"}, {"D", "", "D3"}};
    EXPECT_EQ(list.count(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(list.find(QString::fromLatin1(c.key)), nullptr);
        EXPECT_EQ(list.nameCompID2(QString::fromLatin1(c.key)), QString::fromUtf8(c.name2));
        EXPECT_EQ(list.nameCompID3(QString::fromLatin1(c.key)), QString::fromUtf8(c.name3));
    }
}

TEST(NameReferenceList, MissingOrMalformedFileLeavesListUnchanged)
{
    QTemporaryDir dir;
    RefList list;
    ASSERT_TRUE(list.loadXml(QStringLiteral(
        "<Devices><Device><NameCompID1>A</NameCompID1><NameCompID2>B</NameCompID2></Device></Devices>")));
    forms::ScopedMsgBoxAnswer boxes;
    EXPECT_FALSE(list.fLoadRefList(dir.filePath("RefList.xml")));
    writeBytes(dir.filePath("RefList.xml"), "<Devices><Device>");
    EXPECT_FALSE(list.fLoadRefList(dir.filePath("RefList.xml")));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.nameCompID2(QStringLiteral("A")), QStringLiteral("B"));
    EXPECT_TRUE(boxes.messages().isEmpty());   // no message for the name list
}

TEST(ShippedCatalogues, LoadAndServeTheNamedViews)
{
    TerminalResource tr(QStringLiteral(TVK_SHARE_DIR));
    forms::ScopedMsgBoxAnswer boxes;
    ASSERT_TRUE(tr.fLoadTerminalResource()) << tr.lastError().toStdString();
    EXPECT_TRUE(boxes.messages().isEmpty());
    const auto only = [&](int type, int extension) {
        const auto rows = tr.matchingRows(type, extension);
        return rows.size() == 1 ? rows.front().progId : QStringLiteral("%1 rows").arg(rows.size());
    };
    EXPECT_EQ(only(2752, 0), QStringLiteral("TvkTerm.clsQT2752"));
    EXPECT_EQ(only(3052, 0), QStringLiteral("TvkTerm.clsQT3052"));
    EXPECT_EQ(only(3052, 9191), QStringLiteral("TvkTerm.clsQT30529191"));
    EXPECT_EQ(only(2334, 1001), QStringLiteral("TvkTerm.clsQV23341001"));
    EXPECT_EQ(only(3912, 0), QStringLiteral("TvkTermHw.configQT3912"));
    EXPECT_EQ(only(6481, 0), QStringLiteral("TvkTermQT6481.configQT6481"));
    EXPECT_EQ(only(6004, 0), QStringLiteral("GxSmIOLinkExtension.GxExtPP"));
    EXPECT_EQ(only(6251, 0), QStringLiteral("HvTermLon.QT6251"));
    for (const TermResRow& row : tr.rows()) {
        EXPECT_FALSE(row.progId.isEmpty());
        EXPECT_FALSE(row.desc1031.isEmpty());
        EXPECT_FALSE(row.desc1033.isEmpty());
    }

    RefList list;
    ASSERT_TRUE(list.fLoadRefList(QStringLiteral(TVK_SHARE_DIR "/RefList.xml"))) << list.lastError().toStdString();
    EXPECT_NE(list.find(QStringLiteral("HV3880-0000")), nullptr);
    EXPECT_NE(list.find(QStringLiteral("QT9580-0000")), nullptr);
    EXPECT_NE(list.find(QStringLiteral("775-400_000-012")), nullptr);
}

// A scan asks for the catalogue at every terminal: a catalogue near its bound was read 255 times
// (7 s). It is read again only when the file changed, and a terminal's rows are matched without
// taking the cells apart anew.
TEST(TerminalResourceCatalogue, AScanReadsTheCatalogueOnceUnlessItChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TerminalResource.xml");
    QByteArray many = "<TerminalResource>";
    for (int i = 0; many.size() < TerminalResource::kMaxFileBytes - 200; ++i)
        many += "<TermTyp Terminal=\"" + QByteArray::number(1000 + i) + "\" Extension=\"0\" ProgID=\"V." + QByteArray::number(i) + "\"/>";
    many += "</TerminalResource>";
    writeBytes(path, many);
    TerminalResource tr(dir.path());
    forms::ScopedMsgBoxAnswer boxes;
    double ms = 0;
    double peakMiB = 0;
    auto make = [](int) { return 0; };
    tvk::test::timeAndPeak(
        make,
        [&](int) {
            for (int terminal = 0; terminal < 255; ++terminal) {
                ASSERT_TRUE(tr.fLoadTerminalResource()) << tr.lastError().toStdString();
                ASSERT_EQ(tr.matchingRows(1000 + terminal, 0).size(), 1u);
            }
        },
        0, ms, peakMiB);
    EXPECT_LT(ms, 1500 * tvk::test::kTimeAllowance) << "255 reads of a catalogue of 1 MB";
    EXPECT_TRUE(boxes.texts().isEmpty());

    // A changed file is read again at the next terminal.
    writeBytes(path, kCatalogue);
    ASSERT_TRUE(tr.fLoadTerminalResource());
    EXPECT_EQ(tr.glngTermResCount(), 5);
    EXPECT_EQ(tr.matchingRows(3052, 9191).size(), 1u);
    EXPECT_EQ(tr.matchingRows(99, 5).front().progId, QStringLiteral("Any.Five")) << "a cell that is no number matches any";
}
