// The help window's pages: read into a bounded form (tables nested within the bound, the layout
// work, the pictures and the declared sizes bounded), and their pictures decoded at the size shown.
#include <functional>
#include <sys/stat.h>

#include <QDir>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <climits>
#include <gtest/gtest.h>

#include "app/shell/HelpPage.h"
#include "app/shell/HelpPictures.h"
#include "app/shell/frmHelp.h"
#include "platform/registry/RegAccess.h"
#include "support/Growth.h"
#include "support/WindowLateness.h"

using tvk::app::HelpPage;
using tvk::app::HelpPictures;
using tvk::app::frmHelp;
using tvk::LanguageHelper;

namespace {

QString nestedTables(int levels, const QString& inner = QStringLiteral("x"))
{
    QString html = inner;
    for (int i = 0; i < levels; ++i)
        html = QStringLiteral("<table border=\"1\"><tr><td>%1</td><td>c%2</td></tr></table>").arg(html).arg(i);
    return QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The page is read as the browser reads it: tables nested beyond the bound lose their table markup
// whatever stands around them, and what they held stays.
TEST(HelpPage, TablesNestedBeyondTheBoundLoseTheirTableMarkup)
{
    struct Case {
        const char* what;
        QString html;
        bool tooDeep;
    };
    const int max = HelpPage::kMaxTableDepth;
    const Case cases[] = {
        {"within the bound", nestedTables(max), false},
        {"one level more", nestedTables(max + 1), true},
        {"22 levels", nestedTables(22), true},
        {"side by side, not nested", QString(nestedTables(3)).repeated(40), false},
        {"table tags in a comment count for nothing",
         QStringLiteral("<!-- ") + QStringLiteral("<table>").repeated(30) + QStringLiteral(" -->") + nestedTables(2), false},
        {"a \">\" in a quoted value ends no tag",
         QStringLiteral("<table title=\"a>b\"><tr><td>") + nestedTables(max) + QStringLiteral("</td></tr></table>"), true},
        {"upper case", nestedTables(max + 2).toUpper(), true},
        // A quote out of place inside a tag hid every later table from the bound.
        {"a stray quote inside a tag", QStringLiteral("<p x\">stray</p>") + nestedTables(max + 3), true},
        {"a stray quote inside a table tag", QStringLiteral("<table x\"><tr><td>") + nestedTables(max + 3), true},
        {"a \"<\" that is text", QStringLiteral("<table>").repeated(6) + QStringLiteral("<<table\"\">table>"), true},
        {"tables left open", QStringLiteral("<table><tr><td>").repeated(max + 4) + QStringLiteral("x"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpPage::Outcome outcome;
        const QString out = HelpPage::bounded(c.html, &outcome);
        EXPECT_EQ(outcome.tablesTooDeep, c.tooDeep);
        EXPECT_LE(HelpPage::tableDepth(out), max) << out.toStdString();
        EXPECT_EQ(HelpPage::tableDepth(out), std::min(HelpPage::tableDepth(c.html), max));
        EXPECT_EQ(out.contains(QStringLiteral("nests tables more than")), c.tooDeep);
    }
    // What the deeper tables held stays, a row a line, the cells apart, and the line that says why
    // comes first.
    const QString out = HelpPage::bounded(nestedTables(max + 2, QStringLiteral("deepest")));
    EXPECT_TRUE(out.contains(QStringLiteral("deepest c0 <br>"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<body><p><i>This page nests tables more than 6 deep"))) << out.toStdString();
}

// The bounded form keeps what the browser shows and leaves out what runs or fetches; declared sizes
// stand within their bounds, in attributes, style attributes and the style sheet.
TEST(HelpPage, DeclaredSizesStandWithinTheirBounds)
{
    const struct {
        const char* what;
        QString html;
        QString contains;
        QString lacks;
    } cases[] = {
        {"a tall picture", QStringLiteral("<img src=\"p.png\" height=\"9000000\">"), QStringLiteral("height=\"2000\""),
         QStringLiteral("9000000")},
        {"a wide table", QStringLiteral("<table width=\"9000000\"><tr><td>x</td></tr></table>"), QStringLiteral("width=\"4000\""),
         QStringLiteral("9000000")},
        {"a width in percent", QStringLiteral("<table width=\"900%\"><tr><td>x</td></tr></table>"), QStringLiteral("width=\"100%\""),
         QStringLiteral("900")},
        {"a tall margin", QStringLiteral("<p style=\"margin-top:9000000px\">x</p>"), QStringLiteral("margin-top:100px"),
         QStringLiteral("9000000")},
        {"a margin in another unit", QStringLiteral("<p style=\"margin: 1e6in 2pt\">x</p>"), QStringLiteral("margin: 100px 2pt"),
         QStringLiteral("1e6")},
        {"padding in the sheet", QStringLiteral("<style>p.a { padding-bottom: 80000em; color: #900000 }</style><p class=a>x</p>"),
         QStringLiteral("padding-bottom: 100px; color: #900000"), QStringLiteral("80000")},
        {"a huge font", QStringLiteral("<span style=\"font-size: 5000pt\">x</span>"), QStringLiteral("font-size: 64px"),
         QStringLiteral("5000")},
        {"a tall line", QStringLiteral("<p style=\"line-height: 90000\">x</p>"), QStringLiteral("line-height: 4"),
         QStringLiteral("90000")},
        {"a size of the font tag", QStringLiteral("<font size=\"+90\">x</font>"), QStringLiteral("size=\"+4\""), QStringLiteral("90")},
        {"a size that is no number", QStringLiteral("<img src=\"p.png\" height=\"tall\">"), QStringLiteral("<img src=\"p.png\">"),
         QStringLiteral("tall")},
        {"a script", QStringLiteral("<p>shown</p><script>document.write('x')</script>"), QStringLiteral("shown"),
         QStringLiteral("document")},
        {"a handler", QStringLiteral("<p onclick=\"run()\">shown</p>"), QStringLiteral("<p>shown</p>"), QStringLiteral("run")},
        {"text that looks like markup", QStringLiteral("<p>a &lt;table&gt; &amp; b</p>"), QStringLiteral("a &lt;table&gt; &amp; b"),
         QStringLiteral("<table")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = HelpPage::bounded(c.html);
        EXPECT_TRUE(out.contains(c.contains)) << out.toStdString();
        EXPECT_FALSE(out.contains(c.lacks)) << out.toStdString();
        EXPECT_LE(HelpPage::measure(out).largestSide, 4000);
    }
    // A picture without a size of its own gets the size it is shown at: its own, or one side from
    // the other with its proportions, scaled down to the largest side.
    HelpPage::Options options;
    options.pictureSize = [](const QString& src) { return src == QLatin1String("big.png") ? QSize(8000, 2000) : QSize(); };
    const QString out = HelpPage::bounded(QStringLiteral("<img src=\"big.png\"><img src=\"big.png\" height=\"100\">"
                                                         "<img src=\"unknown.png\">"),
                                          options);
    EXPECT_TRUE(out.contains(QStringLiteral("<img src=\"big.png\" width=\"2000\" height=\"500\">"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<img src=\"big.png\" width=\"400\" height=\"100\">"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<img src=\"unknown.png\">"))) << out.toStdString();
}

namespace {

// A picture file of side x side pixels: a band at the left, so that it shows.
void writePicture(const QString& path, int side, QRgb band = qRgb(0, 0, 255))
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(0, 0, side / 4, side, QColor(band));
    ASSERT_TRUE(picture.save(path, "PNG"));
}

// Waits, a bounded time, until the pictures the help window has drawn so far are decoded beside it.
bool picturesDecoded(const frmHelp& help)
{
    const auto* pictures = help.findChild<HelpPictures*>();
    return pictures && QTest::qWaitFor([pictures] { return !pictures->decoding(); }, 30000);
}

QString pageOf(const QString& folder, const QString& name, const QString& body)
{
    const QString page = folder + QLatin1Char('/') + name;
    writeFile(page, (QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>")).toUtf8());
    return page;
}

} // namespace

// Pages that held the window for minutes, at n and at 4n: tables nested behind a stray quote,
// sibling tables each nested to the bound (8,000 of them took 13.7 s), a tall picture, a tall
// margin, tall blocks, references to a big picture at its own size, references under distinct
// queries. Each opens within about a second of processor time, in the bounded form, no taller than
// the bound, and says what was left out.
TEST(HelpPage, PagesBeyondTheBoundsOpenWithinASecond)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("p.png")), 2000);
    const struct {
        const char* what;
        int n;
        std::function<QString(int)> body;
        const char* note;   // what the page says of itself
    } shapes[] = {
        {"tables nested behind a stray quote", 5,
         [](int n) { return QStringLiteral("<p x\">stray</p>") + nestedTables(n); }, "stray"},
        {"sibling tables each nested to the bound", 2000,
         [](int n) { return nestedTables(HelpPage::kMaxTableDepth).repeated(n); }, "is cut after a part"},
        {"tall pictures", 1,
         [](int n) { return QStringLiteral("<p>x</p><img src=\"p.png\" height=\"9000000\">").repeated(n); }, "x"},
        {"tall margins", 1000,
         [](int n) { return QStringLiteral("<p style=\"margin-top:9000000px\">x</p>").repeated(n); }, "x"},
        {"tall blocks", 250,
         [](int n) { return QStringLiteral("<div style=\"height:9000000px\">x</div>").repeated(n); }, "would be taller than"},
        {"a big picture at its own size", 1125,
         [](int n) { return QStringLiteral("<img src=\"p.png\">").repeated(n); }, "names more than 1000 pictures"},
        {"paragraphs of long text", 250,
         [](int n) { return (QStringLiteral("<p>") + QStringLiteral("word ").repeated(400) + QStringLiteral("</p>")).repeated(n); },
         "is cut after a part"},
        {"many small elements", 20000, [](int n) { return QStringLiteral("<b>w</b> ").repeated(n); }, "is cut after a part"},
        {"references under distinct queries", 2500,
         [](int n) {
             QString body;
             for (int i = 0; i < n; ++i)
                 body += QStringLiteral("<img src=\"p.png?%1\" width=\"20\">").arg(i);
             return body;
         },
         "names more than 1000 pictures"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        QString shown;
        qreal height = 0;
        const tvk::test::GrowthBound bound(1000 * tvk::test::kTimeAllowance);
        const tvk::test::Growth g = tvk::test::measureGrowth(
            shape.n,
            [&](int n) { return pageOf(dir.path(), QStringLiteral("page%1.htm").arg(n), shape.body(n)); },
            [&](const QString& page) {
                frmHelp help;
                help.resize(600, 400);
                ASSERT_TRUE(help.showFile(page));
                help.show();
                height = help.browser()->document()->size().height();   // laid out whole
                help.browser()->verticalScrollBar()->setValue(help.browser()->verticalScrollBar()->maximum() / 2);
                ASSERT_FALSE(help.grab().isNull());
                shown = help.browser()->toPlainText();
            },
            2);
        EXPECT_LT(g.msAt4N, 1000 * tvk::test::kTimeAllowance) << g.msAtN << " ms at n";
        EXPECT_LT(g.msAt4N, 8 * std::max(g.msAtN, 100.0)) << g.msAtN << " ms at n";
        EXPECT_LT(height, 2.5 * HelpPage::kMaxPageHeight);
        EXPECT_TRUE(shown.contains(QLatin1String(shape.note))) << shown.left(300).toStdString();
    }
}

// Pages the bound let through held the window for seconds: one long word (125,000 characters 3.3 s,
// 500,000 more than half a minute: the browser looks for a place to break through the whole rest of
// the word at every line), anchors that link to each other (80,000: 1.4 s; every distinct name is
// looked for among those before it), a style sheet of many rules over classed paragraphs (each rule
// is matched against each element). The bound counts what each costs and a long word gets places to
// break: each page, at n and at 4n, shows within a tenth of a second of processor time (the window
// holds no longer), cut where the bound says so with a note, and the long word shows whole.
TEST(HelpPage, PagesWithinTheBoundsShowWithinATenthOfASecond)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    const struct {
        const char* what;
        int n;
        std::function<QString(int)> page;
        const char* shows;   // what the page shows of itself at 4n
    } shapes[] = {
        {"one long word", 31250,
         [](int n) { return QStringLiteral("<html><body><p>") + QString(n, u'x') + QStringLiteral("y</p></body></html>"); }, "xy"},
        // A line may not break at a no-break space either: 62,500 characters held the window 0.24 s.
        {"pieces joined by no-break spaces", 15625,
         [](int n) { return QStringLiteral("<html><body><p>") + QStringLiteral("w&nbsp;").repeated(n / 2) + QStringLiteral("</p></body></html>"); },
         "w w w"},
        {"a long word of many pieces", 8000,
         [](int n) { return QStringLiteral("<html><body><p>") + QStringLiteral("xxxxxxx<b>x</b>").repeated(n) + QStringLiteral("</p></body></html>"); },
         "xxx"},
        {"anchors that link to each other", 20000,
         [](int n) {
             QString body;
             for (int i = 0; i < n; ++i)
                 body += QStringLiteral("<a name=\"a%1\" href=\"#a%2\">%1</a> ").arg(i).arg((i * 7919) % n);
             return QStringLiteral("<html><body><p>") + body + QStringLiteral("</p></body></html>");
         },
         "is cut after a part"},
        {"ids of paragraphs", 2000,
         [](int n) {
             QString body;
             for (int i = 0; i < n; ++i)
                 body += QStringLiteral("<p id=\"p%1\">%1</p>").arg(i);
             return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
         },
         "is cut after a part"},
        {"a style sheet of many rules over classed paragraphs", 500,
         [](int n) {
             QString page = QStringLiteral("<html><head><style>");
             for (int i = 0; i < 40 * n; ++i)
                 page += QStringLiteral(".c%1 { color: #%2; }\n").arg(i).arg(i % 0xFFFFFF, 6, 16, QLatin1Char('0'));
             page += QStringLiteral("</style></head><body>");
             for (int i = 0; i < n; ++i)
                 page += QStringLiteral("<p class=\"c%1\">paragraph %1</p>").arg(i * 37 % (40 * n));
             return page + QStringLiteral("</body></html>");
         },
         "hold too many rules"},
        {"many small elements", 5000, [](int n) { return QStringLiteral("<html><body>") + QStringLiteral("<b>w</b> ").repeated(n) + QStringLiteral("</body></html>"); },
         "is cut after a part"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        QString shown;
        const tvk::test::GrowthBound bound(100 * tvk::test::kTimeAllowance);
        const tvk::test::Growth g = tvk::test::measureGrowth(
            shape.n,
            [&](int n) {
                const QString page = dir.filePath(QStringLiteral("within%1.htm").arg(n));
                writeFile(page, shape.page(n).toUtf8());
                return page;
            },
            [&](const QString& page) {
                frmHelp help;
                help.resize(600, 400);
                ASSERT_TRUE(help.showFile(page));
                help.show();
                help.browser()->document()->size();   // laid out whole
                ASSERT_FALSE(help.grab().isNull());
                shown = help.browser()->toPlainText();
            },
            2);
        EXPECT_LT(g.msAt4N, 100 * tvk::test::kTimeAllowance) << g.msAtN << " ms at n";
        EXPECT_LT(g.msAt4N, 8 * std::max(g.msAtN, 10.0)) << g.msAtN << " ms at n";
        EXPECT_TRUE(shown.remove(QChar(0x200B)).contains(QLatin1String(shape.shows))) << shown.left(300).toStdString();
    }
}

// A page with a large style sheet showed only its note (8,000 rules over 2,000 classed paragraphs,
// 270 KB, even its heading went): the rules are what cost, so they go and the text stays. The first
// rules are kept as far as the page's elements bear them, and the note says so.
TEST(HelpPage, AStyleSheetOfTooManyRulesLosesRulesNotText)
{
    const struct {
        int rules;
        int paragraphs;
    } pages[] = {{2000, 500}, {8000, 500}, {8000, 2000}, {80000, 2000}};
    for (const auto& [rules, paragraphs] : pages) {
        SCOPED_TRACE(std::to_string(rules) + " rules, " + std::to_string(paragraphs) + " paragraphs");
        QString page = QStringLiteral("<html><head><style>h1 { color: #123456; }\n");
        for (int i = 0; i < rules; ++i)
            page += QStringLiteral(".c%1 { color: #%2; }\n").arg(i).arg(i, 6, 16, QLatin1Char('0'));
        page += QStringLiteral("</style></head><body><h1>Heading</h1>");
        for (int i = 0; i < paragraphs; ++i)
            page += QStringLiteral("<p class=\"c%1\">paragraph %1</p>").arg(i);
        page += QStringLiteral("<p>last</p></body></html>");
        HelpPage::Outcome outcome;
        const QString out = HelpPage::bounded(page, &outcome);
        EXPECT_TRUE(out.contains(QStringLiteral("<h1>Heading</h1>")));
        EXPECT_TRUE(out.contains(QStringLiteral("paragraph %1</p><p>last</p>").arg(paragraphs - 1)));
        EXPECT_FALSE(outcome.cutByWork);
        EXPECT_TRUE(outcome.styleRulesCut);
        EXPECT_EQ(out.contains(QStringLiteral("h1 { color: #123456; }")), outcome.styleRulesKept > 0) << "the first rules stay";
        if (paragraphs == 500)
            EXPECT_GT(outcome.styleRulesKept, 100) << "as many as the page bears";
        EXPECT_FALSE(out.contains(QStringLiteral(".c%1 {").arg(rules - 1))) << "the last ones go";
        EXPECT_LE(HelpPage::measure(out).layoutWork, HelpPage::kMaxLayoutWork);
        EXPECT_TRUE(out.contains(outcome.styleRulesKept > 0 ? QStringLiteral("only the first %1 apply").arg(outcome.styleRulesKept)
                                                             : QStringLiteral("they are left out")))
            << out.left(400).toStdString();
    }
    HelpPage::Outcome outcome;
    HelpPage::bounded(QStringLiteral("<style>.a { color: red; }</style><p class=\"a\">few rules</p>"), &outcome);
    EXPECT_FALSE(outcome.changed()) << "a sheet the page bears stays whole";
}

// A page of one large table said its "later" tables lost their layout: which tables do goes by
// their cost, and the note tells how many.
TEST(HelpPage, TheNoteOnTablesTellsWhichLostTheirLayout)
{
    const auto table = [](int rows) {
        return QStringLiteral("<table>") + QStringLiteral("<tr><td>a</td><td>b</td><td>c</td></tr>").repeated(rows)
            + QStringLiteral("</table>");
    };
    const struct {
        const char* what;
        QString body;
        const char* note;
        int kept;
    } cases[] = {
        {"one large table", table(1000), "The table of this page would take too long to lay out: it is shown without", 0},
        {"a large table before a small one", table(1000) + table(2), "1 of 2 are shown without their table layout", 1},
        {"two large tables", table(700) + table(700), "they are shown without their table layout", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HelpPage::Outcome outcome;
        const QString out = HelpPage::bounded(QStringLiteral("<html><body>") + c.body + QStringLiteral("</body></html>"), &outcome);
        EXPECT_TRUE(outcome.tablesTooCostly);
        EXPECT_FALSE(outcome.cutByWork);
        EXPECT_TRUE(out.contains(QLatin1String(c.note))) << out.left(300).toStdString();
        EXPECT_EQ(out.count(QStringLiteral("<table")), c.kept);
    }
}

// The lines of a long word alternated 57 and 7 characters in a window of 57 (a place to break every
// 64 characters): each line of the word ends within a few characters of the window's width.
TEST(HelpPage, ALongWordFillsEachLineToTheWindowsWidth)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("word.htm"));
    writeFile(page, (QStringLiteral("<html><body><p>") + QString(3000, u'x') + QStringLiteral("</p></body></html>")).toUtf8());
    frmHelp help;
    // Lines of about 57 characters (fewer than 64, more than half of them).
    help.resize(help.browser()->fontMetrics().horizontalAdvance(QString(57, u'x')) + 40, 400);
    ASSERT_TRUE(help.showFile(page));
    help.show();
    help.browser()->document()->size();
    QTextBlock block = help.browser()->document()->begin();
    while (block.isValid() && !block.text().contains(QStringLiteral("xxxx")))
        block = block.next();
    ASSERT_TRUE(block.isValid());
    const QTextLayout* layout = block.layout();
    ASSERT_GT(layout->lineCount(), 4);
    int shortest = INT_MAX;
    int longest = 0;
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {   // the last line holds what is left
        const QTextLine line = layout->lineAt(i);
        const int xs = int(block.text().mid(line.textStart(), line.textLength()).count(u'x'));
        shortest = std::min(shortest, xs);
        longest = std::max(longest, xs);
    }
    EXPECT_LE(longest - shortest, 8) << shortest << " to " << longest << " characters a line";
    EXPECT_EQ(block.text().count(u'x'), 3000) << "the word shows whole";
}

// Reading a page into its bounded form grows with the file (up to 8 MB): it ran on the window's
// thread before the browser saw the page (4 MB of small elements with ids held it over 2 s). It runs
// beside the window: a page of 1 MB and one of 4 MB of them (read whole, of which the browser gets a
// part) open while the window answers all along, and say why they are cut.
TEST(HelpPage, APageIsReadIntoItsBoundedFormBesideTheWindow)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    for (const int kilobytes : {1024, 4096}) {
        SCOPED_TRACE(kilobytes);
        QString page = QStringLiteral("<html><body>");
        const QString element = QStringLiteral("<i id=\"i%1\">w</i> ");
        for (int i = 0; page.size() < kilobytes * 1024; ++i)
            page += element.arg(i);
        page += QStringLiteral("</body></html>");
        const QString file = dir.filePath(QStringLiteral("rules%1.htm").arg(kilobytes));
        writeFile(file, page.toUtf8());
        tvk::test::WindowLateness lateness;
        frmHelp help;
        help.resize(600, 400);
        help.show();
        ASSERT_TRUE(help.showFile(file));
        ASSERT_FALSE(help.grab().isNull());
        tvk::test::expectWindowAnswered(lateness, "while the page was read");
        EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("is cut after a part")))
            << help.browser()->toPlainText().left(300).toStdString();
    }
}

// A page cut or changed says why at its top, in the interface's language; a linked page that
// cannot be read says why in the window.
TEST(HelpPage, APageChangedOrRefusedSaysWhyInTheInterfacesLanguage)
{
    QTemporaryDir dir;
    const QString tall = pageOf(dir.path(), QStringLiteral("tall.htm"),
                                QStringLiteral("<div style=\"height:9000000px\">x</div>").repeated(1000));
    const struct {
        int32_t language;
        const char* cut;
        const char* refused;
    } languages[] = {
        {7, "Diese Seite wäre höher als 2000000 Pixel: sie ist dort abgeschnitten.",
         "Die Hilfeseite missing.htm kann nicht gezeigt werden"},
        {9, "This page would be taller than 2000000 pixels: it is cut there.", "The help page missing.htm cannot be shown"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        LanguageHelper().SetThreadLanguage(l.language, 1);
        frmHelp help;
        ASSERT_TRUE(help.showFile(tall));
        EXPECT_TRUE(help.browser()->toPlainText().startsWith(QString::fromUtf8(l.cut)))
            << help.browser()->toPlainText().left(200).toStdString();
        help.browser()->setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.htm"))));
        EXPECT_TRUE(help.browser()->toPlainText().startsWith(QString::fromUtf8(l.refused)))
            << help.browser()->toPlainText().toStdString();
    }
    LanguageHelper().SetThreadLanguage(9, 1);
}

// Why a page is not read comes from the file reader: on a German interface it is German as well,
// whether the page is opened or followed by a link; the sentence around it was German and the
// reason English ("... kann nicht gezeigt werden: It is larger than 8 MB").
TEST(HelpPage, TheReasonAPageIsRefusedIsInTheInterfacesLanguage)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("folder.htm")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.htm"))).constData(), 0600), 0);
    {
        QFile large(folder.filePath(QStringLiteral("large.htm")));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(HelpPage::kMaxPageBytes + 1));
    }
    writeFile(folder.filePath(QStringLiteral("page.htm")), "<p>a page</p>");
    const struct {
        const char* file;
        const char* german;   // the reason, as the window's sentence ends
        const char* english;
    } cases[] = {
        {"folder.htm", "ist ein Ordner, keine Datei", "is a folder, not a file"},
        {"pipe.htm", "ist keine gewöhnliche Datei (ein Gerät oder eine Pipe)", "is not a regular file (a device or a pipe)"},
        {"large.htm", "ist größer als 8 MB", "is larger than 8 MB"},
    };
    for (const int32_t language : {7, 9}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        const bool german = language == 7;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (german ? " German" : " English"));
            const QString path = folder.filePath(QString::fromLatin1(c.file));
            const QString reason = QString::fromUtf8(german ? c.german : c.english);
            frmHelp help;
            QString error;
            EXPECT_FALSE(help.showFile(path, &error));
            EXPECT_EQ(error, (german ? QStringLiteral("Die Hilfedatei %1 kann nicht geöffnet werden: sie %2.")
                                     : QStringLiteral("The help file %1 cannot be opened: it %2."))
                                 .arg(QDir::toNativeSeparators(path), reason));
            ASSERT_TRUE(help.showFile(folder.filePath(QStringLiteral("page.htm"))));
            help.browser()->setSource(QUrl::fromLocalFile(path));
            EXPECT_EQ(help.browser()->toPlainText(),
                      (german ? QStringLiteral("Die Hilfeseite %1 kann nicht gezeigt werden: Sie %2")
                              : QStringLiteral("The help page %1 cannot be shown: It %2"))
                          .arg(QString::fromLatin1(c.file), reason));
        }
        // A failure the system names: a page under a name that is a file, not a folder.
        SCOPED_TRACE(german ? "German" : "English");
        frmHelp help;
        ASSERT_TRUE(help.showFile(folder.filePath(QStringLiteral("page.htm"))));
        help.browser()->setSource(QUrl::fromLocalFile(folder.filePath(QStringLiteral("page.htm/under.htm"))));
        EXPECT_EQ(help.browser()->toPlainText(), german
                      ? QStringLiteral("Die Hilfeseite under.htm kann nicht gezeigt werden: Ein Teil des Pfades ist kein Ordner")
                      : QStringLiteral("The help page under.htm cannot be shown: Not a directory"));
    }
    LanguageHelper().SetThreadLanguage(9, 1);
}

// 22 nested tables in 727 bytes held the window for 87 s; each level doubled the layout's work.
TEST(HelpPage, APageOfDeeplyNestedTablesOpensAtOnce)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("nested.htm"));
    writeFile(page, nestedTables(20).toUtf8());
    frmHelp help;
    help.resize(600, 400);
    double ms = 0;
    double peakMiB = 0;
    auto make = [](int) { return 0; };
    auto read = [&](int) {
        ASSERT_TRUE(help.showFile(page));
        help.browser()->document()->size();   // laid out
    };
    tvk::test::timeAndPeak(make, read, 0, ms, peakMiB);
    EXPECT_LT(ms, 1500 * tvk::test::kTimeAllowance) << "each level of nesting doubled the layout";
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("This page nests tables more than")));
    EXPECT_TRUE(help.browser()->toPlainText().contains(QStringLiteral("x")));
}

// One picture named 200 times under distinct queries was read and decoded 200 times (3.18 GB for an
// 11 KB PNG of 2000 x 2000): it is read once, and the pages' work grows with their references.
TEST(HelpPage, APictureNamedManyTimesIsDecodedOnce)
{
    QTemporaryDir dir;
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.fillRect(10, 10, 100, 100, Qt::blue);
    }
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("p.png")), "PNG"));
    const auto pageOf = [&](int references) {
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < references; ++i)
            html += QStringLiteral("<img src=\"p.png?%1\" width=\"10\" height=\"10\">").arg(i);
        const QString page = dir.filePath(QStringLiteral("page%1.htm").arg(references));
        QFile f(page);
        if (f.open(QIODevice::WriteOnly))
            f.write((html + QStringLiteral("</body></html>")).toUtf8());
        return page;
    };
    int ready = 0;
    const tvk::test::Growth g = tvk::test::measureGrowth(
        100, pageOf, [&](const QString& page) {
            frmHelp help;
            help.resize(400, 300);
            ASSERT_TRUE(help.showFile(page));
            help.show();
            help.browser()->document()->size();
            QImage target(400, 300, QImage::Format_RGB32);
            QPainter painter(&target);
            help.browser()->document()->drawContents(&painter);   // every reference of the page
            ASSERT_TRUE(picturesDecoded(help));
            ready = help.findChild<HelpPictures*>() ? help.findChild<HelpPictures*>()->readyPictures() : -1;
        });
    // A picture decoded for each reference is a picture of its own for each: one is made ready.
    EXPECT_EQ(ready, 1) << "one picture at one size, however often named";
    EXPECT_LT(g.peakMiB, 40) << "one picture of 4 MB, however often named";
    // The time a read takes is the processor time of its thread, which a loaded machine still
    // stretches; the bound leaves room for that, far below the square of the references.
    EXPECT_LT(g.msAt4N, 8 * std::max(g.msAtN, 5.0)) << g.msAtN << " ms, " << g.msAt4N << " ms";
}

// A page of 1,000 references to one picture (a 774-byte PNG of 2000 x 2000 pixels) held the
// program 25 to 38 s before the help window showed: each reference was made into a screen copy of
// the whole picture whenever it was measured or drawn. A picture is made ready once for each size
// it is shown at; the page shows within a second.
TEST(HelpPage, APageOfManyReferencesToOnePictureShowsAtOnce)
{
    QTemporaryDir dir;
    QImage picture(2000, 2000, QImage::Format_Mono);
    picture.fill(1);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 400; ++x)
            picture.setPixel(x, y, 0);   // a band, so that the pictures show
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("p.png")), "PNG"));
    ASSERT_LT(QFileInfo(dir.filePath(QStringLiteral("p.png"))).size(), 4096);
    const auto pageOf = [&](int references) {
        QString html = QStringLiteral("<html><body><p>Pictures</p>");
        for (int i = 0; i < references; ++i)
            html += i % 2 ? QStringLiteral("<img src=\"p.png\">") : QStringLiteral("<img src=\"p.png\" width=\"40\">");
        const QString page = dir.filePath(QStringLiteral("page%1.htm").arg(references));
        writeFile(page, (html + QStringLiteral("</body></html>")).toUtf8());
        return page;
    };
    int ready = 0;
    const tvk::test::GrowthBound bound(1000 * tvk::test::kTimeAllowance);
    const tvk::test::Growth g = tvk::test::measureGrowth(250, pageOf, [&](const QString& page) {
        frmHelp help;
        help.resize(600, 400);
        ASSERT_TRUE(help.showFile(page));
        help.show();
        help.browser()->verticalScrollBar()->setValue(help.browser()->verticalScrollBar()->maximum() / 2);
        ASSERT_FALSE(help.grab().isNull());
        ASSERT_TRUE(picturesDecoded(help));
        const QImage shown = help.grab().toImage();
        ASSERT_FALSE(shown.isNull());
        if (const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !pictures.isEmpty())
            shown.save(pictures + QStringLiteral("/help-many-pictures.png"));
        ready = help.findChild<HelpPictures*>() ? help.findChild<HelpPictures*>()->readyPictures() : -1;
    });
    EXPECT_EQ(ready, 2) << "one copy at its own size, one at 40 pixels";
    EXPECT_LT(g.msAt4N, 1000 * tvk::test::kTimeAllowance) << "the help window waits for it";
    EXPECT_LT(g.msAt4N, 8 * std::max(g.msAtN, 5.0)) << g.msAtN << " ms at n";
    EXPECT_LT(g.peakMiBAt4N, 64);
}

// What one page makes ready is bounded: a page that shows one picture at a thousand sizes draws the
// first ones as they are and the rest as empty frames of their size, in bounded time and memory.
TEST(HelpPage, WhatOnePageMakesReadyIsBounded)
{
    QTemporaryDir dir;
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("p.png")), "PNG"));
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= 1000; ++i)
        html += QStringLiteral("<img src=\"p.png\" width=\"%1\" height=\"%1\">").arg(200 + i);
    const QString page = dir.filePath(QStringLiteral("sizes.htm"));
    writeFile(page, (html + QStringLiteral("</body></html>")).toUtf8());
    frmHelp help;
    help.resize(600, 400);
    ASSERT_TRUE(help.showFile(page));
    help.show();
    auto* pictures = help.findChild<HelpPictures*>();
    ASSERT_TRUE(pictures);
    double ms = 0;
    double peakMiB = 0;
    tvk::test::timeAndPeak([](int) { return 0; },
                           [&](int) {
                               QImage target(300, 300, QImage::Format_RGB32);
                               QPainter painter(&target);
                               help.browser()->document()->drawContents(&painter);   // every reference of the page
                               ASSERT_TRUE(picturesDecoded(help));
                           },
                           0, ms, peakMiB);
    EXPECT_LE(pictures->readyPixels(), HelpPictures::kMaxReadyPixels);
    EXPECT_GT(pictures->readyPictures(), 50);
    EXPECT_LT(pictures->readyPictures(), 1000);
    EXPECT_LT(ms, 2000 * tvk::test::kTimeAllowance);
    EXPECT_LT(peakMiB, 160);
    // The first reference shows its picture.
    QImage first(300, 300, QImage::Format_RGB32);
    first.fill(Qt::white);
    {
        QPainter painter(&first);
        help.browser()->document()->drawContents(&painter, QRectF(0, 0, 300, 300));
    }
    EXPECT_EQ(first.pixel(100, 100), qRgb(0, 0, 255));
}

// Pictures were kept decoded at their own size for the window's life (100 distinct pictures of
// 2000 x 2000 held 1.59 GB). A picture is decoded from its file at the size shown, and what a page
// holds ready is bounded: 25 and 100 distinct pictures take about the same memory.
TEST(HelpPage, DistinctPicturesAreHeldAtTheSizeShownWithinABound)
{
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("p0.png")), 2000);
    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("p0.png")), dir.filePath(QStringLiteral("p%1.png").arg(i))));
    const auto make = [&](int n) {
        QString body;
        for (int i = 0; i < n; ++i)
            body += QStringLiteral("<p><img src=\"p%1.png\"></p>").arg(i);
        return std::make_pair(pageOf(dir.path(), QStringLiteral("distinct%1.htm").arg(n), body), n);
    };
    qint64 ready = 0;
    const tvk::test::GrowthBound bound(1000 * tvk::test::kTimeAllowance);
    const tvk::test::Growth g = tvk::test::measureGrowth(
        25, make,
        [&](const std::pair<QString, int>& input) {
            const auto& [page, n] = input;
            frmHelp help;
            help.resize(600, 400);
            ASSERT_TRUE(help.showFile(page));
            help.show();
            ASSERT_GT(help.browser()->document()->size().height(), 2000.0 * n / 4);   // laid out
            QImage target(300, 300, QImage::Format_RGB32);
            QPainter painter(&target);
            help.browser()->document()->drawContents(&painter);   // every reference of the page
            ASSERT_TRUE(picturesDecoded(help));
            ready = help.findChild<HelpPictures*>()->readyPixels();
        },
        2);
    EXPECT_LE(ready, HelpPictures::kMaxReadyPixels);
    EXPECT_LT(g.peakMiB, 200) << "pictures held decoded at their own size";
    EXPECT_LT(g.msAt4N, 1000 * tvk::test::kTimeAllowance);

    // A big picture shown small is held at the size shown, and shows.
    const QString page = pageOf(dir.path(), QStringLiteral("small.htm"), QStringLiteral("<img src=\"p0.png\" width=\"100\">"));
    frmHelp help;
    help.resize(600, 400);
    ASSERT_TRUE(help.showFile(page));
    help.show();
    QImage target(300, 300, QImage::Format_RGB32);
    for (int pass = 0; pass < 2; ++pass) {   // the second once the picture is decoded
        target.fill(Qt::white);
        QPainter painter(&target);
        help.browser()->document()->drawContents(&painter, QRectF(0, 0, 300, 300));
        painter.end();
        ASSERT_TRUE(picturesDecoded(help));
    }
    auto* pictures = help.findChild<HelpPictures*>();
    EXPECT_EQ(pictures->readyPixels(), 100 * 100);
    const QPoint inBand = [&] {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (target.pixel(x, y) == qRgb(0, 0, 255))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }();
    EXPECT_NE(inBand, QPoint(-1, -1)) << "the picture's band shows";
}

// A picture whose reader can decode it at a size (a drawing, SVG) is decoded at the size shown, not at
// its own size and then enlarged: a line a fiftieth of a 10 x 10 drawing, shown at 400 x 400, is a
// sharp black line 8 pixels thick; decoded at 10 x 10 and enlarged it was a grey band 80 pixels wide.
TEST(HelpPage, ADrawingIsDecodedAtTheSizeShown)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("line.svg")),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
              "<rect width=\"10\" height=\"10\" fill=\"white\"/>"
              "<rect x=\"0\" y=\"4.9\" width=\"10\" height=\"0.2\" fill=\"black\"/></svg>");
    ASSERT_EQ(HelpPictures::pictureSize(dir.filePath(QStringLiteral("line.svg"))), QSize(10, 10));
    const QString page = pageOf(dir.path(), QStringLiteral("drawing.htm"),
                                QStringLiteral("<img src=\"line.svg\" width=\"400\" height=\"400\">"));
    frmHelp help;
    help.resize(600, 600);
    ASSERT_TRUE(help.showFile(page));
    help.show();
    QImage target(500, 500, QImage::Format_RGB32);
    for (int pass = 0; pass < 2; ++pass) {   // the second once the picture is decoded
        target.fill(Qt::white);
        QPainter painter(&target);
        help.browser()->document()->drawContents(&painter, QRectF(0, 0, 500, 500));
        painter.end();
        ASSERT_TRUE(picturesDecoded(help));
    }
    int black = 0;
    int grey = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const int v = qGray(target.pixel(x, y));
            black += v < 64;
            grey += v >= 64 && v < 240;
        }
    EXPECT_GT(black, 400 * 6) << "the line is not sharp";
    EXPECT_LT(grey, 400 * 4) << "a grey band: decoded small and enlarged";
}

// A picture was decoded at its own size on the window's thread, whatever the size shown (a page
// naming one PNG of 7000 x 7000 pixels under 25 names at 20 x 20 held it 11.9 s, under 100 names
// more than half a minute). The pictures are decoded beside the window, and the decoding counts in
// the page's budget of the pictures' own pixels: at n names and at 4n the window answers all along,
// the pictures within the budget show, the others stay empty frames, and the window's own work
// grows no more than with the names.
TEST(HelpPage, BigPicturesAreDecodedBesideTheWindowWithinThePagesBudget)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    constexpr int kSide = 2000;
    writePicture(dir.filePath(QStringLiteral("p0.png")), kSide);
    for (int i = 1; i < 20; ++i)
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("p0.png")), dir.filePath(QStringLiteral("p%1.png").arg(i))));
    const auto make = [&](int n) {
        QString body;
        for (int i = 0; i < n; ++i)
            body += QStringLiteral("<img src=\"p%1.png\" width=\"20\" height=\"20\"> ").arg(i);
        return std::make_pair(pageOf(dir.path(), QStringLiteral("names%1.htm").arg(n), body), n);
    };
    const qint64 withinBudget = HelpPictures::kMaxDecodedPixels / (qint64(kSide) * kSide);
    ASSERT_LT(withinBudget, 20);
    const tvk::test::Growth g = tvk::test::measureGrowth(
        5, make,
        [&](const std::pair<QString, int>& input) {
            const auto& [page, n] = input;
            tvk::test::WindowLateness lateness;
            frmHelp help;
            help.resize(600, 400);
            help.show();
            ASSERT_TRUE(help.showFile(page));
            ASSERT_FALSE(help.grab().isNull());
            ASSERT_TRUE(picturesDecoded(help));
            const QImage shown = help.grab().toImage();
            tvk::test::expectWindowAnswered(lateness, "while the pictures were decoded");
            const auto* pictures = help.findChild<HelpPictures*>();
            EXPECT_LE(pictures->decodedPixels(), HelpPictures::kMaxDecodedPixels);
            EXPECT_EQ(pictures->readyPictures(), std::min<qint64>(n, withinBudget));
            // Those past the budget stay empty frames, and the window says so.
            const auto* note = help.findChild<QLabel*>(QStringLiteral("lblPicturesNotShown"));
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->isVisible(), n > withinBudget);
            if (n > withinBudget)
                EXPECT_TRUE(note->text().startsWith(QStringLiteral("%1 pictures of this page are not shown").arg(n - withinBudget)))
                    << note->text().toStdString();
            // The first picture shows: its band's colour among its pixels.
            bool band = false;
            for (int y = 0; y < shown.height() && !band; ++y)
                for (int x = 0; x < shown.width() && !band; ++x)
                    band = shown.pixel(x, y) == qRgb(0, 0, 255);
            EXPECT_TRUE(band);
        },
        2);
    EXPECT_LT(g.msAt4N, 8 * std::max(g.msAtN, 10.0)) << g.msAtN << " ms at n";
}

namespace {

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const auto be32 = [](quint32 v) {
        QByteArray bytes(4, '\0');
        qToBigEndian(v, bytes.data());
        return bytes;
    };
    png += be32(quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    png += body;
    png += be32(crc32Of(body));
}

// A PNG header of a 16-bit picture with alpha of side x side pixels (its pixel data a few bytes):
// within the page's budget of pixels, past what the image reader allocates for one picture.
QByteArray wideHeaderPng(int side)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    for (int i = 0; i < 2; ++i) {
        QByteArray bytes(4, '\0');
        qToBigEndian(quint32(side), bytes.data());
        header += bytes;
    }
    header += QByteArray("\x10\x06\x00\x00\x00", 5);   // 16 bits, RGBA, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace

// Pictures the image reader refuses (a 16-bit picture of 5000 x 5000 pixels takes more than it
// allocates for one) stayed empty frames with nothing said: the window says that they are not shown,
// as it does of pictures past the page's budget, in the interface's language.
TEST(HelpPage, APictureTheReaderRefusesIsToldOf)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("wide.png")), wideHeaderPng(5000));
    writePicture(dir.filePath(QStringLiteral("small.png")), 100);
    const QString page = pageOf(dir.path(), QStringLiteral("refused.htm"),
                                QStringLiteral("<img src=\"wide.png\" width=\"50\" height=\"50\"><img src=\"small.png\">"));
    const QString plain = pageOf(dir.path(), QStringLiteral("plain.htm"), QStringLiteral("<img src=\"small.png\">"));
    for (const auto& [language, note] : {std::pair{7, "Ein Bild dieser Seite wird nicht gezeigt"},
                                         std::pair{9, "1 picture of this page is not shown"}}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        frmHelp help;
        help.resize(600, 400);
        help.show();
        ASSERT_TRUE(help.showFile(page));
        ASSERT_FALSE(help.grab().isNull());
        ASSERT_TRUE(picturesDecoded(help));
        const auto* label = help.findChild<QLabel*>(QStringLiteral("lblPicturesNotShown"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->text().startsWith(QString::fromUtf8(note))) << label->text().toStdString();
        EXPECT_EQ(help.findChild<HelpPictures*>()->notShown(), 1) << "the small picture shows";
        // The next page, whose pictures all show, says nothing of them.
        ASSERT_TRUE(help.showFile(plain));
        ASSERT_FALSE(help.grab().isNull());
        ASSERT_TRUE(picturesDecoded(help));
        EXPECT_FALSE(label->isVisible());
    }
    LanguageHelper().SetThreadLanguage(9, 1);
}

// The shipped help names, in both languages, every menu entry that leads somewhere of its own and
// the keys that move through the window.
TEST(HelpPage, TheShippedHelpNamesTheMenusAndTheKeys)
{
    const struct {
        const char* file;
        QStringList named;
    } pages[] = {
        {"1033", {QStringLiteral("Station &gt; Save station-settings in file..."), QStringLiteral("PLC Declaration-Generator..."),
                  QStringLiteral("Offline Mode"), QStringLiteral("<b>F6</b>"), QStringLiteral("<b>Ctrl+F4</b>"), QStringLiteral("<b>Esc</b>"),
                  QStringLiteral("<b>Shift+F10</b>"), QStringLiteral("<b>Ctrl+Shift+Right</b>"), QStringLiteral("<b>Ctrl+Shift+Left</b>")}},
        {"1031", {QStringLiteral("Station &gt; Einstellung speichern in Datei..."), QStringLiteral("SPS Deklarations-Generator..."),
                  QStringLiteral("Offline Mode"), QStringLiteral("<b>F6</b>"), QStringLiteral("<b>Strg+F4</b>"), QStringLiteral("<b>Esc</b>"),
                  QStringLiteral("<b>Umschalt+F10</b>"), QStringLiteral("<b>Strg+Umschalt+Rechts</b>"),
                  QStringLiteral("<b>Strg+Umschalt+Links</b>")}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        QFile f(QStringLiteral(TVK_SOURCE_DIR "/resources/files/Help/") + QLatin1String(page.file) + QStringLiteral("/Tarvik.chm"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (const QString& name : page.named)
            EXPECT_TRUE(html.contains(name)) << name.toStdString();
    }
}

// The help's Offline Mode entry says where the editor keeps its station: in the program's settings
// (the value the editor writes when it closes), never in a station file, which it does not write.
TEST(HelpPage, TheShippedHelpSaysWhereTheOfflineStationIsKept)
{
    const struct {
        const char* file;
        const char* said;
        const char* wrong;
    } pages[] = {
        {"1033", "keeps the station in the program's settings (not as a file)", "station file"},
        {"1031", "bleibt die Station in den Einstellungen des Programms (nicht als Datei)", "Stationsdatei"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        QFile f(QStringLiteral(TVK_SOURCE_DIR "/resources/files/Help/") + QLatin1String(page.file) + QStringLiteral("/Tarvik.chm"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        const int entry = html.indexOf(QStringLiteral("<b>Offline Mode</b>"));
        ASSERT_GE(entry, 0);
        const QString text = html.mid(entry, html.indexOf(QStringLiteral("</li>"), entry) - entry).simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(page.said))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(page.wrong))) << text.toStdString();
    }
}
