#pragma once
// A help page's markup as libxml2's HTML parser reads it, and the sizes it declares: the reading
// that the bounded form of a page (HelpPage) is written from, and the clamps that keep every
// declared length within its bound.
#include <memory>
#include <optional>

#include <QString>
#include <libxml/HTMLparser.h>

namespace tvk::app::helpmarkup {

// ---- reading the page --------------------------------------------------------------------------

struct Parsed {
    xmlDocPtr doc = nullptr;
    bool stoppedByNesting = false;   // the parser stopped at elements nested too deep
    Parsed() = default;
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed();
};

// The page as the parser reads it (its document null when the parser could not start).
std::unique_ptr<Parsed> parse(const QString& html);

QString nameOf(const xmlNode* node);
QString attributeValue(const xmlAttr* attribute);
QString textOf(const xmlNode* node);
// An element without content or end tag ("br", "img" ...).
bool isVoid(const xmlNode* node);
// Elements that are left out: they show nothing in the help window, or would take the page's
// links elsewhere.
bool isDropped(const QString& name);
// The parts of a table inside it: rows, cells, captions and columns.
bool isTableStructure(const QString& name);
// Elements that stand on lines of their own: each adds a line to the page's height.
bool isBlock(const QString& name);

// ---- declared sizes ----------------------------------------------------------------------------

// What a style declaration adds to the height of its element, in pixels.
struct Vertical {
    double px = 0;
    double fontPx = 0;   // a font size it declares, 0 when none
};

// A style sheet as it stands in the bounded page, its end tag escaped where its text spells one.
QString sheetText(QString css);
// Declarations ("name: value; ...") or a style sheet, every length within its bound; vertical gets
// what they add to the element's height, largest the largest length in pixels.
QString clampStyle(const QString& css, Vertical* vertical, double* largest);
// An attribute with a length ("width", "height", "cellpadding" ...) within its bound; nullopt
// when it is no number at all (it is then left out).
std::optional<QString> clampAttribute(const QString& element, const QString& name, const QString& value, double* largest,
                                      double* height);

} // namespace tvk::app::helpmarkup
