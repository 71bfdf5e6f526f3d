// The shipped SNVT list and its reader.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LonFixture.h"

using namespace tvk::lon;
using tvk::test::shippedSnvtList;

namespace {

// The file name is the same on each call, so a second list replaces the first in that folder. The
// file is closed when the function returns, before a caller loads it.
QString writeList(const QTemporaryDir& dir, const QString& body)
{
    const QString path = dir.filePath(QStringLiteral("SnvtTypes.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(("<?xml version=\"1.0\"?><List>" + body + "</List>").toUtf8());
    return path;
}

} // namespace

TEST(ShippedSnvtList, OrderedByNumberWithTheUnusedNumbersLeftOut)
{
    const SnvtList& list = shippedSnvtList();
    ASSERT_EQ(list.count(), 210);
    // Up to 139 no number is missing, so the position is the number less one.
    for (int number = 1; number <= 139; ++number)
        EXPECT_EQ(list.at(static_cast<uint32_t>(number - 1))->number, number);
    EXPECT_EQ(list.at(94)->name, QStringLiteral("SNVT_switch"));
    EXPECT_EQ(list.at(94)->number, 95);
    EXPECT_EQ(list.at(94)->length, 2);
    // A number without a type gives an empty optional, not the position of a neighbour.
    for (int gap : {140, 141, 142, 167})
        EXPECT_FALSE(list.positionOfNumber(gap)) << gap;
    // Behind the gaps: 143..166 four places down, 168 on five.
    EXPECT_EQ(list.positionOfNumber(143), 139u);
    // Counted from 0, 166 would stand at 165; the three missing numbers before it make that 162.
    // For 168 the missing 167 is a fourth: 167 - 4 = 163.
    EXPECT_EQ(list.positionOfNumber(166), 162u);
    EXPECT_EQ(list.positionOfNumber(168), 163u);
    EXPECT_EQ(list.positionOfNumber(139), 138u);
    EXPECT_FALSE(list.positionOfNumber(0));
}

TEST(ShippedSnvtList, XifLinesOfAStructAndOfAScalar)
{
    const SnvtList& list = shippedSnvtList();
    // SNVT_switch: unsigned value byte and signed enumeration state.
    EXPECT_EQ(list.xifTextByNumber(95), QStringLiteral("95 * 2\n1 0 1 0 1\n0 1 1 1 1\n"));
    // A lookup by name puts 0 where the lookup by number puts the SNVT number; the element lines
    // are the same.
    EXPECT_EQ(list.xifTextByName(QStringLiteral("SNVT_switch")), QStringLiteral("0 * 2\n1 0 1 0 1\n0 1 1 1 1\n"));
    // SNVT_temp: one unsigned 16-bit field.
    EXPECT_EQ(list.xifTextByNumber(39), QStringLiteral("39 * 1\n3 0 2 0 1\n"));
    // An unknown number gives no text at all, not a header without elements.
    EXPECT_TRUE(list.xifTextByNumber(140).isEmpty());
}

TEST(SnvtListReader, TakesAtMost256AndToleratesMissingFields)
{
    QTemporaryDir dir;
    QString body;
    // 300 entries are offered, and the list keeps the first 256, T0 to T255.
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("<SnvtTag><snvtName>T%1</snvtName><snvtIndex>%2</snvtIndex><snvtLength>2</snvtLength></SnvtTag>")
                    .arg(i)
                    .arg(i + 1);
    body += QStringLiteral("<Other/>");
    SnvtList list;
    ASSERT_TRUE(list.load(writeList(dir, body)));
    EXPECT_EQ(list.count(), 256);
    EXPECT_EQ(list.at(255)->name, QStringLiteral("T255"));
    EXPECT_EQ(list.at(255)->number, 0);   // 256 reduced to its low byte

    // Loading again replaces the old entries instead of adding to them. Fields missing from the
    // file read as 0.
    ASSERT_TRUE(list.load(writeList(dir, QStringLiteral("<SnvtTag><snvtName>OnlyName</snvtName></SnvtTag>"))));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->number, 0);
    EXPECT_EQ(list.at(0)->length, 0);
    EXPECT_FALSE(list.at(1));

    // A failed load also drops the entries loaded before, so lookups find nothing from the old
    // file.
    EXPECT_FALSE(list.load(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.xifTextByNumber(1).isEmpty());
}

TEST(SnvtListReader, XifLinesStopAtElementCountAndNeedOne)
{
    QTemporaryDir dir;
    SnvtList list;
    list.load(writeList(dir, QStringLiteral(
        "<SnvtTag><snvtName>A</snvtName><snvtIndex>7</snvtIndex><elementCount>1</elementCount>"
        "<Xif><type>1</type><size>1</size></Xif><Xif><type>9</type></Xif></SnvtTag>"
        "<SnvtTag><snvtName>B</snvtName><snvtIndex>8</snvtIndex><elementCount>0</elementCount>"
        "<Xif><type>1</type></Xif></SnvtTag>")));
    // Two Xif elements are present, but elementCount 1 lets only the first through. Its missing
    // fields are written as 0.
    EXPECT_EQ(list.xifTextByNumber(7), QStringLiteral("7 * 1\n1 0 1 0 0\n"));
    EXPECT_TRUE(list.xifTextByNumber(8).isEmpty());
    // Names are matched with case: "A" exists and has an element, but "a" does not find it.
    EXPECT_TRUE(list.xifTextByName(QStringLiteral("a")).isEmpty());
}
