// The help window's pages: tables nested beyond the bound lose their table markup (the layout of
// each level doubled the work), and a picture named many times is read and decoded once.
#include <QDir>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "app/shell/HelpPage.h"
#include "app/shell/HelpPictures.h"
#include "app/shell/frmHelp.h"
#include "support/Growth.h"

using tvk::app::HelpPage;
using tvk::app::HelpPictures;
using tvk::app::frmHelp;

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

TEST(HelpPage, TablesNestedBeyondTheBoundLoseTheirTableMarkup)
{
    struct Case {
        const char* what;
        QString html;
        bool flattened;
        int depth;   // of the tables after the bound
    };
    const int max = HelpPage::kMaxTableDepth;
    const Case cases[] = {
        {"within the bound", nestedTables(max), false, max},
        {"one level more", nestedTables(max + 1), true, max},
        {"22 levels", nestedTables(22), true, max},
        {"side by side, not nested", QString(nestedTables(3)).repeated(40), false, 3},
        {"table tags in a comment count for nothing",
         QStringLiteral("<!-- ") + QStringLiteral("<table>").repeated(30) + QStringLiteral(" -->") + nestedTables(2), false, 2},
        {"a \">\" in a quoted value ends no tag",
         QStringLiteral("<table title=\"a>b\"><tr><td>") + nestedTables(max) + QStringLiteral("</td></tr></table>"), true, max},
        {"upper case", nestedTables(max + 2).toUpper(), true, max},
        {"a tag without its end", QStringLiteral("<table><tr><td>x</td></tr></table><table title=\"open"), false, 1},
        // A "<" that is text, then a table tag taken out: the two stood together as a new table tag.
        {"a \"<\" before a tag taken out", QStringLiteral("<table>").repeated(6) + QStringLiteral("<<table\"\">table>"), true, max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool flattened = false;
        const QString out = HelpPage::bounded(c.html, &flattened);
        EXPECT_EQ(flattened, c.flattened);
        EXPECT_EQ(HelpPage::tableDepth(out), c.depth);
        EXPECT_EQ(out.contains(HelpPage::flattenedNote()), c.flattened);
        if (!c.flattened)
            EXPECT_EQ(out, c.html);
    }
    // What the deeper tables held stays, a row a line, the cells apart.
    const QString out = HelpPage::bounded(nestedTables(max + 2, QStringLiteral("deepest")));
    EXPECT_TRUE(out.contains(QStringLiteral("deepest c0 <br>"))) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("<html><body>") + HelpPage::flattenedNote()));
}

// 22 nested tables in 727 bytes held the window for 87 s; each level doubled the layout's work.
TEST(HelpPage, APageOfDeeplyNestedTablesOpensAtOnce)
{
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
    const tvk::test::Growth g = tvk::test::measureGrowth(250, pageOf, [&](const QString& page) {
        frmHelp help;
        help.resize(600, 400);
        ASSERT_TRUE(help.showFile(page));
        help.show();
        help.browser()->verticalScrollBar()->setValue(help.browser()->verticalScrollBar()->maximum() / 2);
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

// The shipped help names, in both languages, every menu entry that leads somewhere of its own and
// the keys that move through the window.
TEST(HelpPage, TheShippedHelpNamesTheMenusAndTheKeys)
{
    const struct {
        const char* file;
        QStringList named;
    } pages[] = {
        {"1033", {QStringLiteral("Station &gt; Einstellung speichern in Datei..."), QStringLiteral("PLC Declaration-Generator..."),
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
