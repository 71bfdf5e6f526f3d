// The project record, its checksum, the project file and the text export.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LonFixture.h"
#include "ext/lon/model/ProjectFile.h"

using namespace tvk::lon;
using tvk::test::makeProject;
using tvk::test::shippedSnvtList;

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so callers need to
// check the size.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing truncates, so the new bytes replace the old file. A failed ASSERT leaves
// only this helper; the calling test runs on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts ids and names into one string such as "0:nvoName0 1:nvoName1", so a single comparison
// covers count, order and numbering.
QString names(const LonProject& p)
{
    QStringList out;
    for (const NvRecord& r : p.used())
        out << QStringLiteral("%1:%2").arg(r.id).arg(NameToText(r.name));
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(ProjectChecksum, OnesComplementOfLittleEndianWords)
{
    // The words are 0x6261 and 0x0063; their sum 0x62C4 complemented is 0x9D3B.
    EXPECT_EQ(ProjectChecksum(QByteArray("abc\0", 4)), 0x9D3B);
    // End-around carry: 0xFFFF + 0x0002 wraps to 0x0002, complemented.
    EXPECT_EQ(ProjectChecksum(QByteArray::fromHex("ffff0200")), static_cast<uint16_t>(~0x0002));
    // Without any words the sum is 0, and its complement is 0xFFFF.
    EXPECT_EQ(ProjectChecksum(QByteArray()), 0xFFFF);
}

TEST(ProjectNames, CutToSixteenWithoutTerminator)
{
    // This name fills the field to its last byte, so no terminating zero follows and reading it
    // back has to stop at the field's size.
    const NameField f = TextToName(QStringLiteral("exactlySixteen16"));
    EXPECT_EQ(f.back(), '6');
    EXPECT_EQ(NameToText(f), QStringLiteral("exactlySixteen16"));
    EXPECT_EQ(NameToText(TextToName(QStringLiteral("longer than sixteen"))), QStringLiteral("longer than sixt"));
}

TEST(ProjectEditing, AppendInsertAndRemoveRenumber)
{
    LonProject p;
    // Position -1 appends. The new record is named after the place it gets, here 0.
    p.insertNew(-1, kDefaultSnvtIndex);
    EXPECT_EQ(names(p), QStringLiteral("0:nvoName0"));
    // 94 is a position counted from 0, which in the shipped list is SNVT_switch with number 95.
    EXPECT_EQ(p.records[0].snvtIndex, 94u);
    EXPECT_TRUE(p.records[0].isOutput());
    for (int i = 0; i < 4; ++i)
        p.insertNew(-1, kDefaultSnvtIndex);
    // An insertion moves the records behind it up and gives them new ids, but their names stay.
    // That is why nvoName2 now stands at both 2 and 3: duplicate names are accepted.
    p.insertNew(1, kDefaultSnvtIndex);
    EXPECT_EQ(names(p), QStringLiteral("0:nvoName0 1:nvoName1 2:nvoName2 3:nvoName2 4:nvoName3 5:nvoName4"));
    // Removal closes the gap and numbers from 0 again, while the names again stay with their
    // records.
    p.remove(0);
    EXPECT_EQ(names(p), QStringLiteral("0:nvoName1 1:nvoName2 2:nvoName2 3:nvoName3 4:nvoName4"));
    // Six records became five, so place 5 is free and must be back at its defaults, with nothing
    // left of the record that stood there.
    EXPECT_EQ(p.records[5], NvRecord{});

    while (p.count < kMaxNv)
        p.insertNew(-1, 0);
    // A full project refuses the insertion by its return value and keeps its count.
    EXPECT_FALSE(p.insertNew(-1, 0));
    EXPECT_EQ(p.count, kMaxNv);
    LonProject empty;
    EXPECT_FALSE(empty.remove(0));
}

TEST(ProjectFile, SaveNamesAndTextExportBeside)
{
    struct Case {
        const char* chosen;
        const char* project;
        const char* text;
    };
    // Only ".hlc" and ".HLC" count as the project ending; "test.Hlc" gets another ".hlc" behind
    // it. The text export replaces the ending in all three spellings. A dot in a folder name, as
    // in "/d.x/plant", is not taken for an ending.
    const Case cases[] = {
        {"/d/test", "/d/test.hlc", "/d/test.txt"},
        {"/d/test.HLC", "/d/test.HLC", "/d/test.txt"},
        {"/d/test.Hlc", "/d/test.Hlc.hlc", "/d/test.txt"},
        {"/d.x/plant", "/d.x/plant.hlc", "/d.x/plant.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projectSavePath(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.project)) << c.chosen;
        EXPECT_EQ(textExportPath(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.text)) << c.chosen;
    }
}

TEST(ProjectFile, SavedFileOpensAgainAndAnyChangedByteIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.hlc"));
    LonProject p = makeProject("Pump", {{"nvoTemp", 104, true}, {"nviSet", 94, false}}, 0x12);
    p.records[1].polled = 1;
    ASSERT_TRUE(saveProjectFile(path, p));
    // The comparison with the reopened project below needs p itself to carry the magic that went
    // into the file.
    EXPECT_EQ(p.magic, kMagicChecked);
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), kProjectSize);
    // The record count stands at offset 20 as a 16-bit word, low byte first, so two variables give
    // 02 00.
    EXPECT_EQ(bytes.mid(20, 2), QByteArray::fromHex("0200"));

    LonProject back;
    ASSERT_EQ(openProjectFile(path, back), OpenResult::Ok);
    EXPECT_EQ(back, p);

    for (int at : {0, 3, 4, 100, kProjectSize - 1}) {
        QByteArray changed = bytes;
        // Flipping one bit makes the byte differ whatever its value was.
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        writeAll(path, changed);
        // A new target for each damaged file, whose name shows afterwards that a refused open
        // leaves the caller's project alone.
        LonProject untouched = makeProject("keep", {});
        const OpenResult r = openProjectFile(path, untouched);
        // Bytes 0 and 1 are the magic, so a change there may also be reported as Damaged. At the
        // other offsets only the checksum can reveal it.
        EXPECT_TRUE(r == OpenResult::DamagedChecksum || (at < 2 && r == OpenResult::Damaged)) << at;
        EXPECT_EQ(untouched.nameText(), QStringLiteral("keep"));
    }
    EXPECT_EQ(openResultText(OpenResult::DamagedChecksum), QStringLiteral("sorry, file is damaged! (chksum)."));
    EXPECT_EQ(openResultText(OpenResult::Damaged), QStringLiteral("sorry, file is damaged."));
}

TEST(ProjectFile, RecordsThatAreTakenOrRefused)
{
    LonProject old = makeProject("old", {{"a", 1, true}});
    old.magic = kMagicOld;
    old.checksum = 0x1234;   // not looked at
    QByteArray oldBytes = old.toBytes();
    QByteArray empty = makeProject("empty", {}).toBytes();
    empty[0] = static_cast<char>(0xFE);
    empty[1] = static_cast<char>(0xAF);
    QByteArray tooMany = oldBytes;
    // Offset 20 is the low byte of the count, so the record now claims 63 variables while the rest
    // stays as it was.
    tooMany[20] = 63;
    QByteArray otherMagic = oldBytes;
    otherMagic[0] = 0x16;

    struct Case {
        const char* what;
        QByteArray bytes;
        OpenResult expected;
    };
    // The size has to match exactly: one byte too many is refused like a record cut to 100 bytes.
    const Case cases[] = {
        {"old magic, wrong checksum", oldBytes, OpenResult::Ok},
        {"count 0", empty, OpenResult::Ok},
        {"count 63", tooMany, OpenResult::BadCount},
        {"other magic", otherMagic, OpenResult::Damaged},
        {"short", oldBytes.left(100), OpenResult::Damaged},
        {"long", oldBytes + QByteArray(1, 'x'), OpenResult::Damaged},
    };
    for (const Case& c : cases) {
        LonProject p = makeProject("before", {{"x", 2, false}});
        EXPECT_EQ(readProjectRecord(c.bytes, p), c.expected) << c.what;
        // Only a refusal must keep the earlier project; a record that is taken replaces it.
        if (c.expected != OpenResult::Ok)
            EXPECT_EQ(p.nameText(), QStringLiteral("before")) << c.what;
    }
}

TEST(ProjectFile, UnknownSnvtIndexIsSavedBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.hlc"));
    LonProject p = makeProject("u", {{"nvoOdd", 5000, true}});
    // Saving does not look the index up, so 5000 passes although the shipped list has 210 entries.
    // Only the name lookup below turns it into "?".
    ASSERT_TRUE(saveProjectFile(path, p));
    LonProject back;
    ASSERT_EQ(openProjectFile(path, back), OpenResult::Ok);
    EXPECT_EQ(back.records[0].snvtIndex, 5000u);
    EXPECT_EQ(snvtNameOf(shippedSnvtList(), back.records[0]), QStringLiteral("?"));
}

TEST(TextExport, ColumnsAndHeader)
{
    NvRecord r;
    r.id = 3;
    r.name = TextToName(QStringLiteral("nvoTemp"));
    r.direction = 1;
    const QString line = textExportLine(r, QStringLiteral("SNVT_temp"));
    // The line break is character 0, then come the id, right-aligned in two places, and three
    // blanks. Hence the name starts at 6.
    EXPECT_EQ(line.left(6), QStringLiteral("\n 3   "));
    EXPECT_EQ(line.indexOf(QStringLiteral("nvoTemp")), 6);
    EXPECT_EQ(line.indexOf(QStringLiteral("SNVT_temp")), 26);
    EXPECT_EQ(line.indexOf(QStringLiteral("OUT")), 51);
    // 7, 9 and 3 are the lengths of the three texts, 75 in all. OUT ends before 54, so 21
    // characters follow it.
    EXPECT_EQ(line.size(), 56 + 7 + 9 + 3);
    // A two-digit id uses up the leading blank, and the columns behind it stay where they were.
    r.id = 12;
    r.direction = 0;
    const QString two = textExportLine(r, QStringLiteral("?"));
    EXPECT_TRUE(two.startsWith(QStringLiteral("\n12   nvoTemp")));
    EXPECT_EQ(two.indexOf(QStringLiteral("IN")), 51);

    // Position 38 is SNVT_temp, number 39, and 999 lies beyond the list. The model 0xAB reappears
    // as the last byte of the Prog-ID.
    const LonProject p = makeProject("Pump", {{"nvoTemp", 38, true}, {"nviOdd", 999, false}}, 0xAB);
    // A fixed time keeps the header comparable; its one-digit day is padded with a blank.
    const QDateTime when(QDate(2026, 12, 7), QTime(9, 5, 3));
    const QString text = textExport(p, shippedSnvtList(), QStringLiteral("/d/Pump.hlc"), when);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Creation-Date: Mon Dec  7 09:05:03 2026\n\nProject-Name: Pump\n\n"
                                               "Prog-ID: 8F:F9:C2:46:00:02:04:AB\n\n"
                                               "related QT6251-Project-File: /d/Pump.hlc \n\n"
                                               "SNVT-Count: 2 (1IN/1OUT)\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nviOdd              ?")));
    EXPECT_TRUE(text.contains(QStringLiteral("nvoTemp             SNVT_temp")));
}
