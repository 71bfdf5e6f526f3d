// The declaration generator's rules without a window: generated names, declaration lines and text,
// the duplicate report and the bytes of a saved declaration file.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/Growth.h"
#include "views/plcvars/rules/DeclarationFile.h"
#include "views/plcvars/rules/PlcTable.h"

namespace tvk::plcvars {

namespace {

PlcRow row(const QString& pos, const QString& terminal, const QString& channel, const QString& kind,
           const QString& type, const QString& address, const QString& name = {}, const QString& comment = {})
{
    return PlcRow{pos, terminal, channel, kind, type, address, name, comment};
}

std::string visible(QString text)
{
    text.replace(QLatin1Char('\t'), QStringLiteral("<TAB>"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    return text.toStdString();
}

TEST(PlcNames, TheDigitalInputOfTheExampleGetsItsNameAndComment)
{
    PlcRows rows{row("Pos 1", "QT1552-0000", "2", "Input", "BIT", "0.1")};
    generateNames(rows, kEnglish);
    EXPECT_EQ(rows[0][ColName], QStringLiteral("bPos1QT1552ICh2"));
    EXPECT_EQ(rows[0][ColComment], QStringLiteral("No Info"));

    PlcRows german{row("Pos 12", "QT2xx4-0000", "3", "Data Out", "INT16", "7.0")};
    generateNames(german, kGerman);
    EXPECT_EQ(german[0][ColName], QStringLiteral("iPos12QT2xx4QCh3"));
    EXPECT_EQ(german[0][ColComment], QStringLiteral("Kein Info"));
}

TEST(PlcNames, WhatIsThereStaysAndASecondRunChangesNothing)
{
    PlcRows rows{row("Pos 1", "QT1552-0000", "1", "Input", "BIT", "0.0", "Start", "Button"),
                 row("Pos 1", "QT1552-0000", "2", "Input", "BIT", "0.1")};
    generateNames(rows, kEnglish);
    EXPECT_EQ(rows[0][ColName], QStringLiteral("Start"));
    EXPECT_EQ(rows[0][ColComment], QStringLiteral("Button"));
    const PlcRows once = rows;
    generateNames(rows, kEnglish);
    EXPECT_EQ(rows, once);
}

TEST(PlcNames, DirectionPrefixAndLanguageRules)
{
    // Names take the kind word only as the grid spells it: "output" is a memory flag here.
    PlcRows rows{row("", "Lamp", "", "output", "BIT", "1.0"),
                 // A type the rule does not know keeps the prefix of the row before.
                 row("", "Motor", "", "Memory", "INT32", "2.0"), row("", "Speed", "", "Output", "UINT8", "3.0")};
    generateNames(rows, kGerman);
    EXPECT_EQ(rows[0][ColName], QStringLiteral("bPosLampMCh"));
    EXPECT_EQ(rows[1][ColName], QStringLiteral("bPosMotorMCh"));
    EXPECT_EQ(rows[2][ColName], QStringLiteral("iPosSpeedQCh"));

    PlcRows other{row("Pos 1", "QT1552-0000", "2", "Input", "BIT", "0.1")};
    generateNames(other, 2);
    EXPECT_TRUE(other[0][ColName].isEmpty());
    EXPECT_TRUE(other[0][ColComment].isEmpty());
}

TEST(PlcLanguage, RegistryValues)
{
    const struct {
        uint32_t dword;
        int language;
    } dwords[] = {{0, kGerman}, {1, kEnglish}, {65537, kEnglish}, {0x10000, kGerman}, {0xFFFF, -1}, {0x8000, -32768}};
    for (const auto& c : dwords)
        EXPECT_EQ(languageOfDWord(c.dword), c.language) << c.dword;
    const struct {
        const char* text;
        int language;
    } texts[] = {{"1", kEnglish}, {" 0 ", kGerman}, {"65537", 65537}, {"-1", -1}, {"eins", kGerman}, {"", kGerman}};
    for (const auto& c : texts)
        EXPECT_EQ(languageOfText(QString::fromLatin1(c.text)), c.language) << c.text;
}

TEST(PlcDeclaration, TheExampleLineByteForByte)
{
    const PlcRow r = row("Pos 1", "QT1552-0000", "2", "Input", "BIT", "0.1", "bPos1QT1552ICh2", "No Info");
    EXPECT_EQ(visible(declarationLine(r)),
              visible(QStringLiteral("\tbPos1QT1552ICh2\t  AT%IX0.1\t : BOOL;\t(*Pos 1: QT1552-Channel2-No Info *)\r\n")));
}

TEST(PlcDeclaration, LocatedAddressesAndTabsByNameLength)
{
    struct Case {
        const char* what;
        PlcRow row;
        const char* line;
    };
    const Case cases[] = {
        {"short name: two tabs", row("", "Lamp", "", "Output", "BIT", "3.5", "Lamp1", "x"),
         "\tLamp1\t\t  AT%QX3.5\t : BOOL;\t(*: Lamp-Channel-x *)\r\n"},
        {"seven characters: one tab", row("", "", "", "Input", "BIT", "0.0", "Switch1", "x"),
         "\tSwitch1\t  AT%IX0.0\t : BOOL;\t(*: -Channel-x *)\r\n"},
        {"byte output without its bit", row("Pos 4", "QT2752-0000", "1", "Output", "UINT8", "4.0", "iOut", "c"),
         "\tiOut\t\t  AT%QB4\t : BYTE;\t(*Pos 4: QT2752-Channel1-c *)\r\n"},
        {"second byte of a register shares the address", row("", "", "", "Output", "UINT8", "4.8", "iOut2", "c"),
         "\tiOut2\t\t  AT%QB4\t : BYTE;\t(*: -Channel-c *)\r\n"},
        {"word input without a point", row("", "", "", "Input", "INT16", "12", "iWordInput", "c"),
         "\tiWordInput\t  AT%IW12\t : INT;\t\t(*: -Channel-c *)\r\n"},
        {"memory flag", row("", "", "", "Memory", "BIT", "10.3", "bFlag", "c"),
         "\tbFlag\t\t  AT%MX10.3\t : BOOL;\t(*: -Channel-c *)\r\n"},
        {"kind in small letters", row("", "", "", "output", "BIT", "1.0", "b", "c"),
         "\tb\t\t  AT%QX1.0\t : BOOL;\t(*: -Channel-c *)\r\n"},
        {"kind in capitals", row("", "", "", "INPUT", "BIT", "1.1", "b", "c"),
         "\tb\t\t  AT%IX1.1\t : BOOL;\t(*: -Channel-c *)\r\n"},
        {"analog data in", row("", "", "", "Data In", "INT16", "9.0", "iAnalogIn", "c"),
         "\tiAnalogIn\t  AT%IW9\t : INT;\t\t(*: -Channel-c *)\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visible(declarationLine(c.row)), visible(QString::fromLatin1(c.line))) << c.what;
}

TEST(PlcDeclaration, WholeTextAndRowsOfUnknownType)
{
    EXPECT_EQ(visible(declarationText({})), visible(QStringLiteral("VAR_GLOBAL\r\n\r\n\r\nEND_VAR")));

    // Every row gives its line: a row of another type (or none) as a comment that says why, and it
    // lends nothing to the rows after it.
    const PlcRows rows{row("", "", "", "Output", "UINT8", "4.0", "iA", "c"),
                       row("Pos 3", "QT3xx2-0000", "1", "Output", "INT32", "6.0", "iB", "c"),
                       row("", "", "", "Input", "", "", "", ""),
                       row("", "", "", "Input", "BIT", "1.2", "bC", "c")};
    EXPECT_FALSE(isDeclarableType(QStringLiteral("INT32")));
    EXPECT_FALSE(isDeclarableType(QStringLiteral("bit")));
    EXPECT_EQ(visible(declarationText(rows, kEnglish)),
              visible(QStringLiteral("VAR_GLOBAL\r\n\r\n"
                                     "\tiA\t\t  AT%QB4\t : BYTE;\t(*: -Channel-c *)\r\n"
                                     "\t(* iB\t  AT%Q6.0\t : \"INT32\" has no PLC type (BIT, UINT8 or INT16) *)"
                                     "\t(*Pos 3: QT3xx2-Channel1-c *)\r\n"
                                     "\t(* \t  AT%I\t : \"\" has no PLC type (BIT, UINT8 or INT16) *)\t(*: -Channel- *)\r\n"
                                     "\tbC\t\t  AT%IX1.2\t : BOOL;\t(*: -Channel-c *)\r\n"
                                     "\r\nEND_VAR")));
    // German for every language but English.
    for (int language : {kGerman, 2}) {
        EXPECT_EQ(visible(declarationLine(rows[1], language)),
                  visible(QStringLiteral("\t(* iB\t  AT%Q6.0\t : \"INT32\" hat keinen SPS-Typ (BIT, UINT8 oder INT16) *)"
                                         "\t(*Pos 3: QT3xx2-Channel1-c *)\r\n")))
            << language;
    }
}

// Texts of a row that stand inside a comment never end it: a type, name or comment holding "*)" or
// "(*" gives no live declaration.
TEST(PlcDeclaration, TextsInsideACommentNeverEndIt)
{
    const PlcRows rows{row("", "", "", "Output", "BIT*) x AT%QX0.0 : BOOL; (*", "0.0", "n", "c"),
                       row("", "", "", "Output", "INT32", "1.0", "y*) z AT%QX0.1 : BOOL; (*", "c"),
                       row("", "", "", "Output", "BIT", "2.0", "w", "note *) v AT%QX0.2 : BOOL; (*")};
    for (int language : {kEnglish, kGerman}) {
        QString text = declarationText(rows, language);
        // What a PLC reads: the text without its comments (they do not nest).
        QString live;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype open = text.indexOf(QStringLiteral("(*"), i);
            if (open < 0) {
                live += text.mid(i);
                break;
            }
            live += text.mid(i, open - i);
            const qsizetype close = text.indexOf(QStringLiteral("*)"), open + 2);
            ASSERT_GE(close, 0) << text.toStdString();
            i = close + 2;
        }
        EXPECT_EQ(live.count(QStringLiteral("AT%")), 1) << live.toStdString();
        EXPECT_TRUE(live.contains(QStringLiteral("w\t\t  AT%QX2.0\t : BOOL;"))) << live.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("BIT* ) x AT%QX0.0 : BOOL; ( *"))) << "the type stays readable";
    }
}

TEST(PlcDuplicates, AddressesAndNames)
{
    const LanguageTexts german = textsFor(kGerman);
    const LanguageTexts english = textsFor(kEnglish);
    struct Case {
        const char* what;
        PlcRows rows;
        const LanguageTexts& texts;
        const char* report;
    };
    const Case cases[] = {
        {"same address and kind", {row("", "", "", "Input", "BIT", "4.8"), row("", "", "", "Input", "BIT", "4.8")}, german,
         "Doppelte Adressen in den Zeilen:   1-->2  2-->1"},
        {"same address, other kind", {row("", "", "", "Input", "BIT", "4.8"), row("", "", "", "Output", "BIT", "4.8")},
         german, ""},
        {"empty names are no duplicates",
         {row("", "", "", "Input", "BIT", "1.0"), row("", "", "", "Input", "BIT", "2.0")}, english, ""},
        {"rows 2 and 5 of five",
         {row("", "", "", "Input", "BIT", "1.0"), row("", "", "", "Input", "BIT", "2.0", "bX"),
          row("", "", "", "Input", "BIT", "3.0"), row("", "", "", "Input", "BIT", "4.0"),
          row("", "", "", "Input", "BIT", "5.0", "bX")},
         english, "Double variable in the rows:   2-->5  5-->2"},
        {"names first, then addresses",
         {row("", "", "", "Input", "BIT", "1.0", "a"), row("", "", "", "Input", "BIT", "1.0", "a")}, english,
         "Double variable in the rows:   1-->2  2-->1\r\nDouble address in the rows:   1-->2  2-->1"},
        {"case matters", {row("", "", "", "Input", "BIT", "1.0", "a"), row("", "", "", "input", "BIT", "1.0", "A")},
         english, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visible(duplicateReport(c.rows, c.texts)), visible(QString::fromLatin1(c.report))) << c.what;

    // A language other than 0 or 1 has no prefixes: the pairs stand alone.
    EXPECT_EQ(duplicateReport(cases[0].rows, textsFor(2)), QStringLiteral("  1-->2  2-->1"));
}

// Many rows on one address: the pairs up to the limit in the usual form, in the order of the rows,
// then one line that counts the rest; rows of other groups in between keep their places.
TEST(PlcDuplicates, TheReportIsCutAfterItsLimitAndCountsTheRest)
{
    PlcRows rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(row("", "", "", "Input", "BIT", "4.8", QStringLiteral("n%1").arg(i % 2)));
    rows.insert(rows.begin() + 1, row("", "", "", "Output", "BIT", "4.8"));
    // Addresses: rows 1, 3, 4, 5 (12 pairs); names: n0 on 1 and 4, n1 on 3 and 5 (4 pairs).
    EXPECT_EQ(visible(duplicateReport(rows, textsFor(kEnglish), 5)),
              visible(QStringLiteral("Double variable in the rows:   1-->4  3-->5  4-->1  5-->3\r\n"
                                     "Double address in the rows:   1-->3  1-->4  1-->5  3-->1  3-->4\r\n"
                                     "... and 7 more pairs")));
    EXPECT_EQ(visible(duplicateReport(rows, textsFor(kGerman), 2)),
              visible(QStringLiteral("Doppelte Variablen in den Zeilen:   1-->4  3-->5\r\n... und 2 weitere Paare\r\n"
                                     "Doppelte Adressen in den Zeilen:   1-->3  1-->4\r\n... und 10 weitere Paare")));
    // Up to the limit nothing is cut.
    EXPECT_FALSE(duplicateReport(rows, textsFor(kEnglish), 12).contains(QStringLiteral("more pairs")));
}

// 100 terminals of 64 channels on one address made 40 million pairs; the report is grouped and cut,
// so its work grows with the rows and its text stays short.
TEST(PlcDuplicates, ManyRowsOnOneAddressAreReportedInLinearTime)
{
    const auto make = [](int n) {
        PlcRows rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(row(QStringLiteral("Pos %1").arg(i / 64 + 1), "QV25x8-0000", QString::number(i % 64 + 1),
                               "Input", "BIT", "4.8", QStringLiteral("bSame")));
        return rows;
    };
    QString report;
    const test::GrowthBound bound(2000 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(
        60000, make, [&report](const PlcRows& rows) { report = duplicateReport(rows, textsFor(kEnglish)); });
    test::expectLinear(g);
    EXPECT_LT(g.msAt4N, 2000 * test::kTimeAllowance);
    EXPECT_LT(report.size(), 20000);

    const qint64 pairs = qint64(240000) * 239999;
    EXPECT_TRUE(report.endsWith(QStringLiteral("... and %1 more pairs").arg(pairs - kReportPairLimit))) << report.right(80).toStdString();
    // Many groups: rows in pairs on their addresses and names. A report that searched its groups
    // one by one grew with the square of the rows here (a ratio of 16).
    const auto inPairs = [](int n) {
        PlcRows rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(row(QStringLiteral("Pos %1").arg(i / 64 + 1), "QV25x8-0000", QString::number(i % 64 + 1), "Input",
                               "BIT", QStringLiteral("%1.%2").arg(i / 32).arg(i / 2 % 16), QStringLiteral("b%1").arg(i / 2)));
        return rows;
    };
    const test::Growth grouped = test::measureGrowth(
        30000, inPairs, [&report](const PlcRows& rows) { report = duplicateReport(rows, textsFor(kEnglish)); });
    test::expectLinear(grouped);
}

TEST(PlcDeclarationFile, LineEndsCodePageAndWrite)
{
    // The box gives its lines with LF; the file has CR LF and one CR LF after the last line.
    EXPECT_EQ(declarationFileBytes(QStringLiteral("VAR_GLOBAL\n\n\tx\nEND_VAR")),
              QByteArray("VAR_GLOBAL\r\n\r\n\tx\r\nEND_VAR\r\n"));
    EXPECT_EQ(declarationFileBytes(QStringLiteral("a\r\nb")), QByteArray("a\r\nb\r\n"));
    // Windows-1252: umlauts and the euro sign as single bytes, what it lacks as "?".
    EXPECT_EQ(declarationFileBytes(QStringLiteral("K\u00fchler \u20ac \u4e00")), QByteArray("K\xfchler \x80 ?\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("decl.exp"));
    ASSERT_TRUE(writeDeclarationFile(path, QStringLiteral("VAR_GLOBAL\nEND_VAR")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("VAR_GLOBAL\r\nEND_VAR\r\n"));

    QString error;
    EXPECT_FALSE(writeDeclarationFile(dir.filePath(QStringLiteral("missing/decl.exp")), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

} // namespace tvk::plcvars
