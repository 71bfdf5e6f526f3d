#pragma once
// The structure of a help page, bounded before the browser lays it out: the browser's layout of a
// table inside a table costs twice that of the table alone, so each level of nesting doubles the
// work, and a page of a few hundred bytes could hold the window for minutes. Tables nested deeper
// than kMaxTableDepth lose their table markup (their rows become lines, their cells stand side by
// side), and a line at the top of the page says so.
#include <QString>

namespace tvk::app {

struct HelpPage {
    // The deepest nesting of tables a page is laid out with.
    static constexpr int kMaxTableDepth = 6;

    // The page with its tables nested at most kMaxTableDepth deep. flattened tells whether any
    // table was taken apart (the page then starts with a line that says so).
    static QString bounded(const QString& html, bool* flattened = nullptr);
    // How deep the page's tables nest (comments left out).
    static int tableDepth(const QString& html);
    // The line put at the top of a page whose deeper tables were taken apart.
    static QString flattenedNote();
};

} // namespace tvk::app
