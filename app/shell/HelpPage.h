#pragma once
// A help page read into a bounded form before the browser lays it out. The page is read with
// libxml2's HTML parser, so that its elements, their nesting and its picture references are counted
// as the browser will see them (a quote or a "<" out of place hides nothing), and written out again
// within these bounds:
//
// - Tables nest at most kMaxTableDepth deep: the browser's layout of a table inside a table costs
//   twice that of the table alone. Deeper tables lose their table markup (their rows become lines,
//   their cells stand side by side).
// - The whole layout work of the page is bounded, not only its depth: each element and each 16
//   characters of text cost one unit, doubled for each table around them; every 64 rules of the
//   page's style sheets cost each element one unit more (each rule is matched against each element);
//   the n-th distinct anchor name or id costs n / 100 units (each is looked for among those before
//   it). Tables that would take the page past kMaxLayoutWork lose their table markup. Rules that
//   would take it past the bound are left out (the first ones kept, as many as the page's elements
//   bear within half the bound): the text goes before its styling. A page whose elements, text and
//   anchors alone go past the bound is cut there. The bound keeps the browser's
//   layout of a page within some 50 ms of processor time; the reading into the bounded form (which
//   grows with the file) runs beside the window.
// - A word longer than 64 characters gets a place to break (an invisible space) after its first 64
//   and then after every 8: the browser looks for one through the whole rest of a word at every
//   line, so a long word's layout grew with its square. No-break spaces join a word, as the browser
//   does not break there either.
// - Declared sizes are clamped (widths, heights, margins, padding, font sizes, line heights, in
//   attributes, in style attributes and in the page's style sheet), every picture reference gets the
//   size it is shown at (its own, scaled down to kMaxPictureSide), at most kMaxPictures references
//   show their picture, and the page is cut where its estimated height passes kMaxPageHeight: the
//   browser's layout runs away on content some million pixels tall.
//
// A page that was changed starts with a line that says why, in the interface's language.
#include <cstdint>
#include <functional>

#include <QSize>
#include <QString>
#include <QStringList>

namespace tvk::app {

struct HelpPage {
    // The deepest nesting of tables a page is laid out with.
    static constexpr int kMaxTableDepth = 6;
    // The layout work of one page, in units of one element or 16 characters, doubled per table.
    static constexpr qint64 kMaxLayoutWork = 12000;
    // The most picture references that show their picture; later ones show their text.
    static constexpr int kMaxPictures = 1000;
    // The longest side a picture is shown at.
    static constexpr int kMaxPictureSide = 2000;
    // The estimated height past which a page is cut, in pixels.
    static constexpr qint64 kMaxPageHeight = 2000000;
    // The largest page file that is read.
    static constexpr qint64 kMaxPageBytes = qint64(8) << 20;

    // What the bound did to a page.
    struct Outcome {
        bool tablesTooDeep = false;    // tables nested beyond kMaxTableDepth lost their markup
        bool tablesTooCostly = false;  // tables beyond the layout work lost their markup
        bool cutByWork = false;        // the page was cut where its layout work ran out
        bool cutByHeight = false;      // the page was cut where its estimated height ran out
        bool cutByNesting = false;     // the parser stopped at elements nested too deep
        int picturesNotShown = 0;      // references past kMaxPictures
        bool styleRulesCut = false;    // the style sheets' rules past styleRulesKept were left out
        int styleRulesKept = 0;
        int tables = 0;                // the tables within the depth, and of them those that lost
        int tablesFlat = 0;            // their markup by their cost
        bool changed() const
        {
            return tablesTooDeep || tablesTooCostly || cutByWork || cutByHeight || cutByNesting || picturesNotShown > 0
                || styleRulesCut;
        }
    };

    struct Options {
        int32_t languageId = 9;   // 7 German, 9 English: the language of the line that tells why
        // The size of the picture a reference names (src as written), invalid when it cannot be
        // read; without it references keep the sizes they declare.
        std::function<QSize(const QString& src)> pictureSize;
    };

    // The page in its bounded form.
    static QString bounded(const QString& html, const Options& options, Outcome* outcome = nullptr);
    static QString bounded(const QString& html, Outcome* outcome = nullptr) { return bounded(html, Options(), outcome); }

    // What a page holds as the parser reads it (comments and scripts left out).
    struct Measure {
        int tableDepth = 0;        // how deep its tables nest
        qint64 layoutWork = 0;     // its layout work as above, each table as deep as it stands
        int pictures = 0;          // its picture references
        qint64 height = 0;         // its estimated height in pixels
        int largestSide = 0;       // the largest width or height it declares in pixels
    };
    static Measure measure(const QString& html);
    static int tableDepth(const QString& html) { return measure(html).tableDepth; }

    // The line put at the top of a page that was changed, telling why.
    static QString note(const Outcome& outcome, int32_t languageId);
    // The page shown in place of one that cannot be read, telling why.
    static QString refusedPage(const QString& file, const QString& reason, int32_t languageId);
};

} // namespace tvk::app
