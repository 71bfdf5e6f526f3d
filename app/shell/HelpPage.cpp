#include "app/shell/HelpPage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QStringView>
#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>

#include "app/shell/HelpMarkup.h"
#include "platform/forms/LongWords.h"

namespace tvk::app {

namespace {

using namespace helpmarkup;

// ---- the page's cost ---------------------------------------------------------------------------

constexpr double kLinePx = 20;           // one line of text at the browser's font
constexpr int kCharactersPerUnit = 16;   // characters of text that cost as much as one element
constexpr int kCharactersPerLine = 80;   // characters on one line of a page, for its height

qint64 textUnits(const xmlNode* text)
{
    const qint64 bytes = text->content ? qint64(xmlStrlen(text->content)) : 0;
    return 1 + bytes / kCharactersPerUnit;
}

double textHeight(const xmlNode* text, double linePx)
{
    const qint64 bytes = text->content ? qint64(xmlStrlen(text->content)) : 0;
    return double(bytes / kCharactersPerLine) * linePx;
}

// What the browser's layout costs beyond an element and its text. Every rule of the page's style
// sheets is matched against every element: kRulesPerUnit rules cost each element one unit more. Every
// distinct anchor name or id is looked for among those before it: the n-th costs n / kAnchorsPerUnit
// units, so that n of them cost about n * n / (2 * kAnchorsPerUnit) (8,000 ids held the window over a
// second). A word is looked for a place to break through its whole rest at every line: past its
// first kLongWord characters a word gets a place to break (an invisible space) after every
// kBreakEvery characters, so that its layout grows with the word, not with its square, and its lines
// end within kBreakEvery characters of where the window's width ends.
constexpr qint64 kRulesPerUnit = 64;
constexpr qint64 kAnchorsPerUnit = 100;
constexpr qsizetype kLongWord = 64;
constexpr qsizetype kBreakEvery = 8;

// The rules of the page's style sheets: one a block of declarations.
qint64 sheetRulesOf(xmlNode* root, qint64* bytes = nullptr)
{
    qint64 rules = 0;
    std::vector<xmlNode*> work{root};
    while (!work.empty()) {
        xmlNode* node = work.back();
        work.pop_back();
        if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "style") == 0) {
            for (const xmlNode* child = node->children; child; child = child->next) {
                if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content) {
                    for (const xmlChar* c = child->content; *c; ++c)
                        rules += *c == '{' ? 1 : 0;
                    if (bytes)
                        *bytes += qint64(xmlStrlen(child->content));
                }
            }
            continue;
        }
        for (xmlNode* child = node->last; child; child = child->prev)
            work.push_back(child);
    }
    return rules;
}

// Whether a text node is laid out in lines of the page (not a style sheet, not the window's title).
bool inLines(const xmlNode* text)
{
    const xmlNode* parent = text->parent;
    return !(parent && parent->name
             && (xmlStrcasecmp(parent->name, BAD_CAST "style") == 0 || xmlStrcasecmp(parent->name, BAD_CAST "title") == 0));
}

// Where a text gets its places to break: before the character that makes a run without a place to
// break (white space other than a no-break space) longer than kLongWord, and after every kBreakEvery
// characters from there (never inside a character of two code units or before a mark that belongs to
// the character before it). run is the run the text goes on from (an inline element goes on with the
// word around it), and ends as the text leaves it. Calls at(i) for each place (before text[i]) and
// returns how many there are.
template <class At>
qsizetype breaksIn(QStringView text, qsizetype& run, At&& at)
{
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (forms::isBreakSpace(c)) {
            run = 0;
        } else if (++run > kLongWord && !c.isLowSurrogate() && !c.isMark()) {
            at(i);
            ++breaks;
            run = kLongWord - kBreakEvery + 1;
        }
    }
    return breaks;
}

// The units the places to break add to a text (each three bytes more).
qint64 breakUnits(qsizetype breaks)
{
    return (3 * qint64(breaks) + kCharactersPerUnit - 1) / kCharactersPerUnit;
}

// The anchors of a page as the browser meets them: each distinct name (an "a" element's name, any
// element's id) costs more than the one before.
struct Anchors {
    QSet<QString> names;
    qint64 carry = 0;   // of the units, in kAnchorsPerUnit-ths

    // The units the element's anchor names cost (0 for an element without new ones).
    qint64 unitsOf(const xmlNode* node)
    {
        qint64 units = 0;
        const bool a = xmlStrcasecmp(node->name, BAD_CAST "a") == 0;
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            if (xmlStrcasecmp(attribute->name, BAD_CAST "id") != 0 && !(a && xmlStrcasecmp(attribute->name, BAD_CAST "name") == 0))
                continue;
            xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(value ? value : BAD_CAST ""));
            xmlFree(value);
            if (name.isEmpty() || names.contains(name))
                continue;
            names.insert(name);
            carry += qint64(names.size());
            units += carry / kAnchorsPerUnit;
            carry %= kAnchorsPerUnit;
        }
        return units;
    }
};

// A style sheet with the rules past the first left rules left out (each block of declarations a rule,
// as sheetRulesOf counts them; a rule that holds others goes whole); left counts down by the rules
// kept. A negative left keeps every rule.
QString keptRules(const QString& css, qint64& left)
{
    if (left < 0)
        return css;
    int depth = 0;
    qsizetype ruleStart = 0;   // where the outermost rule the scan is in begins
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (c == u'{') {
            if (left == 0)
                return css.left(ruleStart);
            --left;
            ++depth;
        } else if (c == u'}' && depth > 0) {
            if (--depth == 0)
                ruleStart = i + 1;
        }
    }
    return css;
}

// Whether a text node is a style sheet's.
bool isSheetText(const xmlNode* text)
{
    return text->parent && text->parent->name && xmlStrcasecmp(text->parent->name, BAD_CAST "style") == 0;
}

// The units of a sheet's text as it is kept.
qint64 sheetTextUnits(const QString& kept)
{
    return 1 + qint64(kept.toUtf8().size()) / kCharactersPerUnit;
}

// The cost of a table that is never kept as a table (one the count did not reach).
constexpr qint64 kTooCostly = qint64(1) << 40;

// The cost of every table's content as if no table were around it (one unit an element, one a
// text's 16 characters, and what rules, anchors and long words add), by the table, and of the whole
// page, counted until it is past the bound. One walk, without recursion.
struct Costs {
    QHash<const xmlNode*, qint64> tables;
    qint64 page = 0;
    qint64 elements = 0;   // the elements counted
};

Costs costsOf(xmlNode* root, qint64 elementUnits, qint64 rulesLeft = -1)
{
    Costs costs;
    Anchors anchors;
    qsizetype run = 0;
    struct Open {
        const xmlNode* node;
        qint64 at;   // the page's cost when the node was entered
    };
    std::vector<Open> open;
    std::vector<std::pair<xmlNode*, bool>> work{{root, false}};
    while (!work.empty()) {
        const auto [node, leaving] = work.back();
        work.pop_back();
        if (leaving) {
            costs.tables.insert(node, costs.page - open.back().at);
            open.pop_back();
            continue;
        }
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (rulesLeft >= 0 && isSheetText(node)) {
                costs.page += sheetTextUnits(keptRules(textOf(node), rulesLeft));
                continue;
            }
            costs.page += textUnits(node);
            if (inLines(node))
                costs.page += breakUnits(breaksIn(textOf(node), run, [](qsizetype) {}));
            continue;
        }
        if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE)
            continue;
        if (node->type == XML_ELEMENT_NODE) {
            if (isDropped(nameOf(node)))
                continue;
            costs.page += elementUnits + anchors.unitsOf(node);
            ++costs.elements;
            if (isBlock(nameOf(node).toLower()))
                run = 0;
            if (nameOf(node) == QLatin1String("table")) {
                open.push_back({node, costs.page});
                work.push_back({node, true});
            }
        }
        for (xmlNode* child = node->last; child; child = child->prev)
            work.push_back({child, false});
        if (costs.page > HelpPage::kMaxLayoutWork) {
            // Past the bound the page is cut before this point (at half the bound): the rest need
            // not be counted, and a table still open is too costly to keep.
            for (const Open& table : open)
                costs.tables.insert(table.node, kTooCostly);
            break;
        }
    }
    return costs;
}

// ---- writing the page --------------------------------------------------------------------------


void escapeInto(QString& out, const QString& text, bool attribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"':
            if (attribute) {
                out += QLatin1String("&quot;");
                break;
            }
            out += c;
            break;
        default: out += c;
        }
    }
}

struct Writer {
    const HelpPage::Options& options;
    HelpPage::Outcome outcome;
    QString out;
    qsizetype notePosition = -1;
    // The bounds, and what was spent of them.
    qint64 baseLimit = 0;
    qint64 extraBudget = 0;
    qint64 base = 0;
    qint64 extra = 0;
    double height = 0;
    int pictures = 0;
    bool cut = false;
    // What each element costs (its style sheets' rules matched against it), its anchors.
    qint64 elementUnits = 1;
    Anchors anchors;
    // The characters since the last place the line may break (white space, a block, a break added).
    qsizetype run = 0;
    // A sheet's declarations may give any block a margin: the most one of them adds.
    double sheetVertical = 0;
    // The rules of the page's style sheets still kept (negative: all of them).
    qint64 rulesLeft = -1;
    // Sizes of pictures by their reference, asked once each.
    QHash<QString, QSize> pictureSizes;

    QSize pictureSize(const QString& src)
    {
        if (!options.pictureSize)
            return {};
        const auto found = pictureSizes.constFind(src);
        if (found != pictureSizes.cend())
            return *found;
        const QSize size = options.pictureSize(src);
        pictureSizes.insert(src, size);
        return size;
    }

    // Spends units of the page's own cost; false (the page cut) past its bound.
    bool spend(qint64 units)
    {
        if (base + units > baseLimit) {
            cut = true;
            outcome.cutByWork = true;
            return false;
        }
        base += units;
        return true;
    }
    // Text escaped as escapeInto does, with its places to break (breaksIn) as invisible spaces.
    void writeText(const QString& text, qsizetype& textRun)
    {
        qsizetype from = 0;
        breaksIn(text, textRun, [&](qsizetype at) {
            escapeInto(out, text.mid(from, at - from), false);
            out += QChar(0x200B);
            from = at;
        });
        escapeInto(out, text.mid(from), false);
    }

    bool grow(double px)
    {
        if (height + px > double(HelpPage::kMaxPageHeight)) {
            cut = true;
            outcome.cutByHeight = true;
            return false;
        }
        height += px;
        return true;
    }
};

// Writes an element's start tag with its attributes within their bounds; vertical gets what the
// element declares for its height. A picture reference gets the size it is shown at.
void writeStartTag(Writer& w, const xmlNode* node, const QString& name, double* vertical, double* fontPx)
{
    w.out += QLatin1Char('<');
    w.out += name;
    QString src;
    QString width;
    QString height;
    double attributeHeight = 0;
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        const QString attribute = QString::fromUtf8(reinterpret_cast<const char*>(a->name)).toLower();
        QString value = attributeValue(a);
        if (attribute.startsWith(QLatin1String("on")))
            continue;   // nothing runs here
        if (attribute == QLatin1String("style")) {
            Vertical v;
            value = clampStyle(value, &v, nullptr);
            *vertical += v.px;
            *fontPx = std::max(*fontPx, v.fontPx);
        } else {
            const std::optional<QString> clamped = clampAttribute(name, attribute, value, nullptr, &attributeHeight);
            if (!clamped)
                continue;
            value = *clamped;
        }
        if (name == QLatin1String("img")) {
            if (attribute == QLatin1String("src"))
                src = value;
            if (attribute == QLatin1String("width")) {
                width = value;
                continue;
            }
            if (attribute == QLatin1String("height")) {
                height = value;
                continue;
            }
        }
        w.out += QLatin1Char(' ');
        w.out += attribute;
        if (a->children) {
            w.out += QLatin1String("=\"");
            escapeInto(w.out, value, true);
            w.out += QLatin1Char('"');
        }
    }
    if (name == QLatin1String("img")) {
        // The size the picture is shown at: as declared, one side from the other with the
        // picture's proportions, or its own; scaled down to the largest side.
        const bool widthInPixels = !width.isEmpty() && !width.endsWith(QLatin1Char('%'));
        const bool heightInPixels = !height.isEmpty() && !height.endsWith(QLatin1Char('%'));
        const bool inPercent = width.endsWith(QLatin1Char('%')) || height.endsWith(QLatin1Char('%'));
        double shownWidth = widthInPixels ? width.toDouble() : -1;
        double shownHeight = heightInPixels ? height.toDouble() : -1;
        if (!inPercent && (shownWidth < 0 || shownHeight < 0)) {
            const QSize own = src.isEmpty() ? QSize() : w.pictureSize(src);
            if (own.isValid() && !own.isEmpty()) {
                if (shownWidth < 0 && shownHeight < 0) {
                    shownWidth = own.width();
                    shownHeight = own.height();
                } else if (shownWidth < 0) {
                    shownWidth = shownHeight * own.width() / own.height();
                } else {
                    shownHeight = shownWidth * own.height() / own.width();
                }
            }
        }
        if (shownWidth >= 0 && shownHeight >= 0) {
            const double side = std::max(shownWidth, shownHeight);
            const double scale = side > HelpPage::kMaxPictureSide ? HelpPage::kMaxPictureSide / side : 1.0;
            width = QString::number(std::max(qRound(shownWidth * scale), 0));
            height = QString::number(std::max(qRound(shownHeight * scale), 0));
        }
        if (!width.isEmpty())
            w.out += QStringLiteral(" width=\"%1\"").arg(width);
        if (!height.isEmpty())
            w.out += QStringLiteral(" height=\"%1\"").arg(height);
        *vertical += height.endsWith(QLatin1Char('%')) ? kLinePx : std::max(height.toDouble(), kLinePx);
    } else {
        *vertical += attributeHeight;
    }
    w.out += QLatin1Char('>');
}

QString writeBounded(xmlNode* root, const HelpPage::Options& options, HelpPage::Outcome& outcome, bool stoppedByNesting)
{
    Writer w{options, {}, {}};
    w.outcome.cutByNesting = stoppedByNesting;
    qint64 sheetBytes = 0;
    const qint64 rules = sheetRulesOf(root, &sheetBytes);
    w.elementUnits = 1 + rules / kRulesPerUnit;
    Costs costs = costsOf(root, w.elementUnits);
    if (costs.page > HelpPage::kMaxLayoutWork && rules > 0) {
        // Where the style sheets' rules are what takes the page past the bound (their text, and
        // their matching against each element), the page keeps its text and as many of the first
        // rules as it bears within half the bound (the other half stays for its tables); the rest
        // are left out.
        const Costs plain = costsOf(root, 1, 0);
        if (plain.page <= HelpPage::kMaxLayoutWork) {
            qint64 kept = 0;
            if (plain.page < HelpPage::kMaxLayoutWork / 2) {
                const double perRule = double(plain.elements) / kRulesPerUnit
                    + double(sheetBytes) / double(rules) / kCharactersPerUnit;
                kept = std::min<qint64>(rules, qint64(double(HelpPage::kMaxLayoutWork / 2 - plain.page) / std::max(perRule, 1e-3)));
            }
            costs = costsOf(root, 1 + kept / kRulesPerUnit, kept);
            if (costs.page > HelpPage::kMaxLayoutWork / 2) {
                kept = 0;
                costs = plain;
            }
            w.elementUnits = 1 + kept / kRulesPerUnit;
            w.rulesLeft = kept;
            w.outcome.styleRulesCut = true;
            w.outcome.styleRulesKept = int(kept);
        }
    }
    // The page's own cost within half the bound when it is larger than the bound; what is left of
    // the bound goes to the tables that are laid out as tables.
    w.baseLimit = costs.page <= HelpPage::kMaxLayoutWork ? costs.page : HelpPage::kMaxLayoutWork / 2;
    w.extraBudget = HelpPage::kMaxLayoutWork - w.baseLimit;

    enum class Table { Kept, Flat };
    std::vector<Table> tables;   // the tables around the node, innermost last
    int keptDepth = 0;
    double fontPx = 16;
    struct Step {
        xmlNode* node = nullptr;
        bool leaving = false;
        QString close;       // written when the node is left
        bool table = false;  // a table's own step: leaving pops it
        bool kept = false;
        double font = 0;     // the font size to restore when leaving, 0 when unchanged
    };
    std::vector<Step> work;
    work.push_back({root});
    while (!work.empty()) {
        Step step = std::move(work.back());
        work.pop_back();
        if (step.leaving) {
            w.out += step.close;
            if (step.table) {
                tables.pop_back();
                if (step.kept)
                    --keptDepth;
            }
            if (step.font > 0)
                fontPx = step.font;
            continue;
        }
        xmlNode* node = step.node;
        if (w.cut)
            continue;
        const double linePx = std::max(kLinePx, fontPx * 1.25);
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            // The places to break it gets cost as the bytes they add.
            QString text = textOf(node);
            const bool raw = isSheetText(node);
            if (raw && w.rulesLeft >= 0) {
                // A sheet whose later rules are left out costs what is kept of it.
                text = keptRules(text, w.rulesLeft);
                if (!w.spend(sheetTextUnits(text)))
                    continue;
                Vertical v;
                w.out += sheetText(clampStyle(text, &v, nullptr));
                continue;
            }
            qsizetype run = w.run;
            const qsizetype breaks = inLines(node) ? breaksIn(text, run, [](qsizetype) {}) : 0;
            if (!w.spend(textUnits(node) + breakUnits(breaks)) || !w.grow(textHeight(node, linePx)))
                continue;
            if (raw) {
                Vertical v;
                w.out += sheetText(clampStyle(text, &v, nullptr));
            } else if (!inLines(node)) {
                escapeInto(w.out, text, false);   // the window's title
            } else {
                w.writeText(text, w.run);
            }
            continue;
        }
        if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE) {
            for (xmlNode* child = node->last; child; child = child->prev)
                work.push_back({child});
            continue;
        }
        if (node->type != XML_ELEMENT_NODE)
            continue;   // comments, processing instructions, declarations
        const QString name = nameOf(node).toLower();
        if (isDropped(name))
            continue;
        if (!w.spend(w.elementUnits + w.anchors.unitsOf(node)))
            continue;
        if (isBlock(name))
            w.run = 0;
        Step leave;
        leave.node = node;
        leave.leaving = true;
        if (name == QLatin1String("img")) {
            if (++w.pictures > HelpPage::kMaxPictures) {
                // Past the bound a reference shows its text.
                ++w.outcome.picturesNotShown;
                for (const xmlAttr* a = node->properties; a; a = a->next) {
                    if (xmlStrcasecmp(a->name, BAD_CAST "alt") == 0)
                        escapeInto(w.out, attributeValue(a), false);
                }
                continue;
            }
        }
        // A table is laid out as a table while it stands within the depth and its cost, doubled
        // for each table around it, within what is left of the bound.
        if (name == QLatin1String("table")) {
            const qint64 cost = std::min(costs.tables.value(node, kTooCostly), kTooCostly) << std::min(keptDepth, 20);
            const bool deep = keptDepth >= HelpPage::kMaxTableDepth;
            const bool kept = !deep && w.extra + cost <= w.extraBudget;
            if (!deep)
                ++w.outcome.tables;
            if (kept) {
                w.extra += cost;
                ++keptDepth;
            } else if (deep) {
                w.outcome.tablesTooDeep = true;
            } else {
                w.outcome.tablesTooCostly = true;
                ++w.outcome.tablesFlat;
            }
            tables.push_back(kept ? Table::Kept : Table::Flat);
            leave.table = true;
            leave.kept = kept;
            if (!kept) {
                // Its content in its place; the table's own markup goes.
                work.push_back(std::move(leave));
                for (xmlNode* child = node->last; child; child = child->prev)
                    work.push_back({child});
                continue;
            }
        } else if (isTableStructure(name) && !tables.empty() && tables.back() == Table::Flat) {
            // A row ends a line, a cell stands apart from the next; the rest of the markup goes.
            if (name == QLatin1String("tr")) {
                if (!w.grow(linePx))
                    continue;
                leave.close = QStringLiteral("<br>");
            } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
                leave.close = QStringLiteral(" ");
            }
            work.push_back(std::move(leave));
            for (xmlNode* child = node->last; child; child = child->prev)
                work.push_back({child});
            continue;
        }
        double vertical = 0;
        double declaredFont = 0;
        const qsizetype tagStart = w.out.size();
        writeStartTag(w, node, name, &vertical, &declaredFont);
        if (isBlock(name) || name == QLatin1String("img"))
            vertical += (name == QLatin1String("img") ? 0 : linePx) + w.sheetVertical;
        if (!w.grow(vertical)) {
            w.out.truncate(tagStart);
            continue;
        }
        if (name == QLatin1String("body"))
            w.notePosition = w.out.size();
        if (isVoid(node))
            continue;
        if (declaredFont > 0) {
            leave.font = fontPx;
            fontPx = std::min(declaredFont, 64.0);
        }
        if (name == QLatin1String("style")) {
            // What the sheet's declarations may add to any block.
            for (xmlNode* child = node->children; child; child = child->next) {
                if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                    Vertical v;
                    double largest = 0;
                    clampStyle(textOf(child), &v, &largest);
                    w.sheetVertical = std::max(w.sheetVertical, std::min(4 * largest, 4.0 * 100));
                }
            }
        }
        leave.close = QStringLiteral("</") + name + QLatin1Char('>');
        work.push_back(std::move(leave));
        for (xmlNode* child = node->last; child; child = child->prev)
            work.push_back({child});
    }
    outcome = w.outcome;
    if (outcome.changed()) {
        const QString line = HelpPage::note(outcome, options.languageId);
        w.out.insert(w.notePosition < 0 ? 0 : w.notePosition, line);
    }
    return w.out;
}

} // namespace

QString HelpPage::note(const Outcome& outcome, int32_t languageId)
{
    const bool german = languageId == 7;
    QStringList why;
    if (outcome.tablesTooDeep)
        why << (german ? QStringLiteral("Diese Seite schachtelt Tabellen tiefer als %1 Ebenen: die tieferen werden ohne ihr "
                                        "Tabellenlayout gezeigt.")
                       : QStringLiteral("This page nests tables more than %1 deep: the deeper ones are shown without their "
                                        "table layout."))
                   .arg(kMaxTableDepth);
    if (outcome.tablesTooCostly) {
        // Which tables lose their layout goes by their cost, not by their order.
        if (outcome.tables <= 1)
            why << (german ? QStringLiteral("Die Tabelle dieser Seite bräuchte zu lange zum Anordnen: sie wird ohne ihr "
                                            "Tabellenlayout gezeigt.")
                           : QStringLiteral("The table of this page would take too long to lay out: it is shown without its "
                                            "table layout."));
        else if (outcome.tablesFlat >= outcome.tables)
            why << (german ? QStringLiteral("Die Tabellen dieser Seite brauchten zu lange zum Anordnen: sie werden ohne ihr "
                                            "Tabellenlayout gezeigt.")
                           : QStringLiteral("The tables of this page would take too long to lay out: they are shown without "
                                            "their table layout."));
        else
            why << (german ? QStringLiteral("Die Tabellen dieser Seite brauchten zu lange zum Anordnen: %1 von %2 werden ohne "
                                            "ihr Tabellenlayout gezeigt.")
                           : QStringLiteral("The tables of this page would take too long to lay out: %1 of %2 are shown "
                                            "without their table layout."))
                       .arg(outcome.tablesFlat)
                       .arg(outcome.tables);
    }
    if (outcome.styleRulesCut) {
        if (outcome.styleRulesKept > 0)
            why << (german ? QStringLiteral("Die Stilvorlagen dieser Seite haben zu viele Regeln, um sie rechtzeitig anzuordnen: "
                                            "nur die ersten %1 gelten.")
                           : QStringLiteral("The style sheets of this page hold too many rules to lay it out in time: only the "
                                            "first %1 apply."))
                       .arg(outcome.styleRulesKept);
        else
            why << (german ? QStringLiteral("Die Stilvorlagen dieser Seite haben zu viele Regeln, um sie rechtzeitig anzuordnen: "
                                            "sie werden weggelassen.")
                           : QStringLiteral("The style sheets of this page hold too many rules to lay it out in time: they are "
                                            "left out."));
    }
    if (outcome.cutByWork)
        why << (german ? QStringLiteral("Diese Seite bräuchte zu lange, um sie ganz anzuordnen (ihre Elemente, ihr Text, ihre "
                                        "Anker und ihre Stilregeln): sie ist nach einem Teil abgeschnitten.")
                       : QStringLiteral("This page would take too long to lay out whole (its elements, its text, its anchors and "
                                        "its style rules): it is cut after a part of it."));
    if (outcome.cutByHeight)
        why << (german ? QStringLiteral("Diese Seite wäre höher als %1 Pixel: sie ist dort abgeschnitten.")
                       : QStringLiteral("This page would be taller than %1 pixels: it is cut there."))
                   .arg(kMaxPageHeight);
    if (outcome.cutByNesting)
        why << (german ? QStringLiteral("Diese Seite schachtelt Elemente zu tief: sie ist dort abgeschnitten.")
                       : QStringLiteral("This page nests elements too deep: it is cut there."));
    if (outcome.picturesNotShown > 0)
        why << (german ? QStringLiteral("Diese Seite nennt mehr als %1 Bilder: von den übrigen %2 wird nur ihr Text gezeigt.")
                       : QStringLiteral("This page names more than %1 pictures: the other %2 show only their text."))
                   .arg(kMaxPictures)
                   .arg(outcome.picturesNotShown);
    QString line = QStringLiteral("<p><i>");
    escapeInto(line, why.join(QLatin1Char(' ')), false);
    return line + QStringLiteral("</i></p>");
}

QString HelpPage::refusedPage(const QString& file, const QString& reason, int32_t languageId)
{
    QString text = languageId == 7 ? QStringLiteral("Die Hilfeseite %1 kann nicht gezeigt werden: %2").arg(file, reason)
                                   : QStringLiteral("The help page %1 cannot be shown: %2").arg(file, reason);
    QString page = QStringLiteral("<html><body><p><i>");
    escapeInto(page, text, false);
    return page + QStringLiteral("</i></p></body></html>");
}

QString HelpPage::bounded(const QString& html, const Options& options, Outcome* outcome)
{
    const std::unique_ptr<Parsed> parsed = parse(html);
    Outcome result;
    QString out;
    if (parsed->doc)
        out = writeBounded(reinterpret_cast<xmlNode*>(parsed->doc), options, result, parsed->stoppedByNesting);
    if (outcome)
        *outcome = result;
    return out;
}

HelpPage::Measure HelpPage::measure(const QString& html)
{
    Measure m;
    const std::unique_ptr<Parsed> parsed = parse(html);
    if (!parsed->doc)
        return m;
    const qint64 elementUnits = 1 + sheetRulesOf(reinterpret_cast<xmlNode*>(parsed->doc)) / kRulesPerUnit;
    Anchors anchors;
    int tableDepth = 0;
    double height = 0;
    double largest = 0;
    double sheetVertical = 0;
    std::vector<std::pair<xmlNode*, bool>> work{{reinterpret_cast<xmlNode*>(parsed->doc), false}};
    while (!work.empty()) {
        const auto [node, leaving] = work.back();
        work.pop_back();
        if (leaving) {
            --tableDepth;
            continue;
        }
        const qint64 weight = qint64(1) << std::min(tableDepth, 40);
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            m.layoutWork += textUnits(node) * weight;
            height += textHeight(node, kLinePx);
            continue;
        }
        if (node->type == XML_ELEMENT_NODE) {
            const QString name = nameOf(node).toLower();
            if (isDropped(name))
                continue;
            m.layoutWork += (elementUnits + anchors.unitsOf(node)) * weight;
            double vertical = 0;
            for (const xmlAttr* a = node->properties; a; a = a->next) {
                const QString attribute = QString::fromUtf8(reinterpret_cast<const char*>(a->name)).toLower();
                if (attribute == QLatin1String("style")) {
                    Vertical v;
                    clampStyle(attributeValue(a), &v, &largest);
                    vertical += v.px;
                } else {
                    clampAttribute(name, attribute, attributeValue(a), &largest, &vertical);
                }
            }
            if (name == QLatin1String("style")) {
                for (xmlNode* child = node->children; child; child = child->next) {
                    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                        double most = 0;
                        clampStyle(textOf(child), nullptr, &most);
                        largest = std::max(largest, most);
                        sheetVertical = std::max(sheetVertical, std::min(4 * most, 4.0 * 100));
                    }
                }
            }
            if (name == QLatin1String("img"))
                ++m.pictures;
            if (isBlock(name))
                vertical += kLinePx + sheetVertical;
            height += vertical;
            if (name == QLatin1String("table")) {
                ++tableDepth;
                m.tableDepth = std::max(m.tableDepth, tableDepth);
                work.push_back({node, true});
            }
        } else if (node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE) {
            continue;
        }
        for (xmlNode* child = node->last; child; child = child->prev)
            work.push_back({child, false});
    }
    m.height = qint64(height);
    m.largestSide = int(std::min(largest, 1e9));
    return m;
}

} // namespace tvk::app
