// The XML colouring as RTF: runs of the keyword colours, line breaks, and RTF's own characters.
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/core/modHighlight.h"

namespace tvk::app::modHighlight {

namespace {

// \fs counts half-points, so \fs20 is 10 points, and \f2 picks the third font of the table, the
// one named by the caller. Expectations built on this hold only for a call with size 10.
const QString P = QStringLiteral("\\plain\\f2\\fs20 ");
// The colour comes after the opening P because \plain resets the character format. The closing P
// drops the colour again, so the text that follows needs no \cf, and two adjacent runs have P
// twice between them.
QString run(int colour, const QString& text)
{
    return P + QStringLiteral("\\cf%1 ").arg(colour) + text + P;
}

} // namespace

TEST(Highlight, RtfOfATagAnAttributeACommentAndABackslash)
{
    // Each test sets up the tables itself, so it passes alone and in any order.
    fInitHighlight();
    const QString rtf = highlightRtf(QStringLiteral("<Desc a=\"C:\\{x}\"><!--  optional: description --></Desc>\r\nText"),
                                     QStringLiteral("Verdana"), 10);
    // The \cf numbers count the entries of \colortbl from 0: 0 is black, 1 blue, 2 red and 3 grey.
    const QString header = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
                                          "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern Verdana;}}\r\n"
                                          "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green6\\blue0;"
                                          "\\red170\\green170\\blue170;}\r\n\\deflang1031\\pard");
    // The input C:\{x} comes out as C:\\\{x\}: the backslash is doubled and each brace gets one of
    // its own. The comment's inside is a single run of colour 3, while its angle brackets stay
    // runs of colour 1. CR LF gives one \par.
    const QString body = run(1, "<") + run(2, "Desc") + " a" + run(1, "=") + run(1, "\"") + "C:\\\\\\{x\\}" + run(1, "\"")
        + run(1, ">") + run(1, "<") + run(3, "!--  optional: description --") + run(1, ">") + run(1, "<") + run(1, "/")
        + run(2, "Desc") + run(1, ">") + "\\par Text";
    // The last brace closes the group that {\rtf1 opened in the header.
    EXPECT_EQ(rtf, header + P + body + "}");
}

TEST(Highlight, KeywordsMatchInsideWordsAndOnlyInTheirCase)
{
    fInitHighlight();
    // Colour 0 marks text that is no keyword, joined into one run up to the next keyword: "DESC
    // desc " is one run, since neither word has the spelling Desc, and DESC1031 is a keyword as a
    // whole.
    const struct {
        const char* text;
        std::vector<std::pair<int, const char*>> runs;
    } cases[] = {
        {"Tables", {{2, "Table"}, {0, "s"}}},
        {"Description", {{2, "Desc"}, {0, "ription"}}},
        {"DESC desc DESC1031", {{0, "DESC desc "}, {2, "DESC1031"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, QString>> got;
        for (const modHighlight::Run& r : highlightRuns(QString::fromLatin1(c.text)))
            got.emplace_back(r.colour, r.text);
        // Turned into QString so that the comparison is of contents; const char* would compare
        // addresses.
        std::vector<std::pair<int, QString>> want;
        for (const auto& [colour, text] : c.runs)
            want.emplace_back(colour, QString::fromLatin1(text));
        EXPECT_EQ(got, want) << c.text;
    }
}

// Without regard to case a keyword shows as the table spells it; no character of the text is lost,
// also none of the private use area.
TEST(Highlight, CaseInsensitiveKeywordsTakeTheirOwnSpellingAndEveryCharacterStays)
{
    fInitHighlight();
    const QString pua = QString(QChar(0xE000)) + QChar(0xE010) + QChar(0xE0FF);
    const struct {
        const char* what;
        QString text;
        bool caseSensitive;
        std::vector<std::pair<int, QString>> runs;
    } cases[] = {
        {"desc, any case", QStringLiteral("desc DESC"), false,
         {{2, QStringLiteral("Desc")}, {0, QStringLiteral(" ")}, {2, QStringLiteral("Desc")}}},
        {"a tag in small letters", QStringLiteral("<table>"), false,
         {{1, QStringLiteral("<")}, {2, QStringLiteral("Table")}, {1, QStringLiteral(">")}}},
        {"DESC1031 found again as Desc", QStringLiteral("desc1031"), false,
         {{2, QStringLiteral("Desc")}, {0, QStringLiteral("1031")}}},
        {"the same text in its case", QStringLiteral("desc DESC"), true, {{0, QStringLiteral("desc DESC")}}},
        {"private use characters as text", pua + QStringLiteral("<") + pua, true,
         {{0, pua}, {1, QStringLiteral("<")}, {0, pua}}},
        {"private use characters without keywords", pua, false, {{0, pua}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, QString>> got;
        for (const modHighlight::Run& r : highlightRuns(c.text, c.caseSensitive))
            got.emplace_back(r.colour, r.text);
        EXPECT_EQ(got, c.runs);
    }
    // The RTF carries them as well.
    EXPECT_TRUE(highlightRtf(pua, QStringLiteral("Verdana"), 10).contains(pua));
    // The found keyword is written in the table's spelling, so "value" appears in the RTF as
    // "Value".
    EXPECT_TRUE(highlightRtf(QStringLiteral("value"), QStringLiteral("Verdana"), 10, false).contains(run(2, "Value")));
}

TEST(Highlight, TablesAreTheSameAfterASecondInitialisationAndEmptyStaysEmpty)
{
    fInitHighlight();
    const QString first = colourTableText();
    fInitHighlight();
    EXPECT_EQ(colourTableText(), first);
    // Read after the second initialisation, so entries appended or moved by it would show here
    // too.
    EXPECT_EQ(keywordTable()[20].text, "!--  optional: description --");
    EXPECT_TRUE(keywordTable()[0].text.isEmpty());
    // Empty text gives an empty string, without even the RTF header.
    EXPECT_EQ(highlightRtf(QString(), QStringLiteral("Verdana"), 10), QString());

    QTextEdit box;
    fHighlightText(&box, QStringLiteral("Verdana"), 10, 0);
    EXPECT_TRUE(box.toPlainText().isEmpty());
    box.setPlainText(QStringLiteral("<Value>1</Value>"));
    fHighlightText(&box, QStringLiteral("Verdana"), 10, 0);
    EXPECT_EQ(box.toPlainText(), "<Value>1</Value>") << "the text stays, only its colours change";
}

} // namespace tvk::app::modHighlight
