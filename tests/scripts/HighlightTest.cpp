// The XML colouring as RTF: runs of the keyword colours, line breaks, and RTF's own characters.
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/shell/modHighlight.h"

namespace tvk::app::modHighlight {

namespace {

const QString P = QStringLiteral("\\plain\\f2\\fs20 ");
QString run(int colour, const QString& text)
{
    return P + QStringLiteral("\\cf%1 ").arg(colour) + text + P;
}

} // namespace

TEST(Highlight, RtfOfATagAnAttributeACommentAndABackslash)
{
    fInitHighlight();
    const QString rtf = highlightRtf(QStringLiteral("<Desc a=\"C:\\{x}\"><!--  optional: description --></Desc>\r\nText"),
                                     QStringLiteral("Verdana"), 10);
    const QString header = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
                                          "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern Verdana;}}\r\n"
                                          "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green6\\blue0;"
                                          "\\red170\\green170\\blue170;}\r\n\\deflang1031\\pard");
    const QString body = run(1, "<") + run(2, "Desc") + " a" + run(1, "=") + run(1, "\"") + "C:\\\\\\{x\\}" + run(1, "\"")
        + run(1, ">") + run(1, "<") + run(3, "!--  optional: description --") + run(1, ">") + run(1, "<") + run(1, "/")
        + run(2, "Desc") + run(1, ">") + "\\par Text";
    EXPECT_EQ(rtf, header + P + body + "}");
}

TEST(Highlight, KeywordsMatchInsideWordsAndOnlyInTheirCase)
{
    fInitHighlight();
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
        std::vector<std::pair<int, QString>> want;
        for (const auto& [colour, text] : c.runs)
            want.emplace_back(colour, QString::fromLatin1(text));
        EXPECT_EQ(got, want) << c.text;
    }
}

TEST(Highlight, TablesAreTheSameAfterASecondInitialisationAndEmptyStaysEmpty)
{
    fInitHighlight();
    const QString first = colourTableText();
    fInitHighlight();
    EXPECT_EQ(colourTableText(), first);
    EXPECT_EQ(keywordTable()[20].text, "!--  optional: description --");
    EXPECT_TRUE(keywordTable()[0].text.isEmpty());
    EXPECT_EQ(highlightRtf(QString(), QStringLiteral("Verdana"), 10), QString());

    QTextEdit box;
    fHighlightText(&box, QStringLiteral("Verdana"), 10, 0);
    EXPECT_TRUE(box.toPlainText().isEmpty());
    box.setPlainText(QStringLiteral("<Value>1</Value>"));
    fHighlightText(&box, QStringLiteral("Verdana"), 10, 0);
    EXPECT_EQ(box.toPlainText(), "<Value>1</Value>") << "the text stays, only its colours change";
}

} // namespace tvk::app::modHighlight
