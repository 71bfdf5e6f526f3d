#include "app/shell/HelpMarkup.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QSet>
#include <QStringView>
#include <libxml/xmlerror.h>

#include "app/shell/HelpPage.h"

namespace tvk::app::helpmarkup {

Parsed::~Parsed()
{
    xmlFreeDoc(doc);
}

// ---- reading the page --------------------------------------------------------------------------

// The page as libxml2's HTML parser reads it: missing end tags supplied, stray characters text,
// entities read, nothing fetched. The parser stops at elements nested deeper than it allows (256);
// what came before stays.
std::unique_ptr<Parsed> parse(const QString& html)
{
    auto parsed = std::make_unique<Parsed>();
    const QByteArray bytes = html.toUtf8();
    htmlParserCtxtPtr context = htmlNewParserCtxt();
    if (!context)
        return parsed;
    parsed->doc = htmlCtxtReadMemory(context, bytes.isEmpty() ? " " : bytes.constData(), int(std::max<qsizetype>(bytes.size(), 1)),
                                     nullptr, "UTF-8",
                                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // The parser's own bound on nesting ends the page with this error, and no other error does.
    if (const xmlError* error = xmlCtxtGetLastError(context); error && error->code == XML_ERR_INTERNAL_ERROR)
        parsed->stoppedByNesting = true;
    htmlFreeParserCtxt(context);
    return parsed;
}

QString nameOf(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

QString attributeValue(const xmlAttr* attribute)
{
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value ? value : BAD_CAST ""));
    xmlFree(value);
    return text;
}

QString textOf(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->content ? node->content : BAD_CAST ""));
}

bool isVoid(const xmlNode* node)
{
    const htmlElemDesc* description = htmlTagLookup(node->name);
    return description && description->empty;
}

// Elements that are left out: they show nothing in the help window, or would take the page's
// links elsewhere.
bool isDropped(const QString& name)
{
    static const QSet<QString> names{QStringLiteral("script"), QStringLiteral("noscript"), QStringLiteral("base"),
                                   QStringLiteral("meta"), QStringLiteral("link"), QStringLiteral("object"),
                                   QStringLiteral("embed"), QStringLiteral("iframe"), QStringLiteral("frame"),
                                   QStringLiteral("frameset"), QStringLiteral("applet")};
    return names.contains(name);
}

bool isTableStructure(const QString& name)
{
    static const QSet<QString> names{QStringLiteral("tr"),    QStringLiteral("td"),      QStringLiteral("th"),
                                   QStringLiteral("thead"), QStringLiteral("tbody"),   QStringLiteral("tfoot"),
                                   QStringLiteral("caption"), QStringLiteral("col"), QStringLiteral("colgroup")};
    return names.contains(name);
}

// Elements that stand on lines of their own: each adds a line to the page's height.
bool isBlock(const QString& name)
{
    static const QSet<QString> names{
        QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"),  QStringLiteral("h6"), QStringLiteral("li"), QStringLiteral("dt"),
        QStringLiteral("dd"), QStringLiteral("pre"), QStringLiteral("blockquote"), QStringLiteral("address"),
        QStringLiteral("center"), QStringLiteral("tr"), QStringLiteral("caption"), QStringLiteral("hr"),
        QStringLiteral("br"), QStringLiteral("table"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("dl")};
    return names.contains(name);
}

namespace {

// ---- declared sizes ----------------------------------------------------------------------------

// The bound of a length property in pixels; 0 for a property whose lengths are not bounded here.
struct LengthBound {
    double px = 0;          // the largest length
    double percent = 0;     // the largest percentage
    double plain = 0;       // the largest number without a unit that is no length (a line height)
};

LengthBound boundOf(const QString& property)
{
    const QString p = property.toLower();
    if (p.startsWith(QLatin1String("margin")) || p.startsWith(QLatin1String("padding")) || p == QLatin1String("text-indent")
        || p == QLatin1String("border-spacing") || p == QLatin1String("letter-spacing") || p == QLatin1String("word-spacing"))
        return {100, 100, 100};
    if (p.startsWith(QLatin1String("border")) || p == QLatin1String("outline") || p == QLatin1String("outline-width"))
        return {20, 0, 20};
    if (p == QLatin1String("width") || p == QLatin1String("height") || p.startsWith(QLatin1String("min-"))
        || p.startsWith(QLatin1String("max-")))
        return {4000, 100, 4000};
    if (p == QLatin1String("font-size"))
        return {64, 400, 64};
    if (p == QLatin1String("line-height"))
        return {128, 400, 4};
    if (p == QLatin1String("-qt-block-indent") || p == QLatin1String("-qt-list-indent"))
        return {0, 0, 10};
    return {};
}

// The pixels of a number with its unit (a font of 16 pixels for "em" and "ex").
double pixels(double number, const QString& unit)
{
    const QString u = unit.toLower();
    if (u == QLatin1String("pt"))
        return number * 4.0 / 3.0;
    if (u == QLatin1String("pc"))
        return number * 16.0;
    if (u == QLatin1String("em") || u == QLatin1String("ex") || u == QLatin1String("rem"))
        return number * 16.0;
    if (u == QLatin1String("cm"))
        return number * 96.0 / 2.54;
    if (u == QLatin1String("mm"))
        return number * 96.0 / 25.4;
    if (u == QLatin1String("in"))
        return number * 96.0;
    return number;
}


// The value of one declaration with every number within the property's bound; vertical gets what
// it adds to the element's height. largest gets the largest length in pixels it holds.
QString clampValue(const QString& property, const QString& value, Vertical* vertical, double* largest)
{
    const LengthBound bound = boundOf(property);
    if (bound.px <= 0 && bound.plain <= 0)
        return value;
    static const QRegularExpression number(
        QStringLiteral("(?<![\\w#.])(-?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?)\\s*(px|pt|pc|em|ex|rem|cm|mm|in|%)?"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    double most = 0;
    auto it = number.globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        const double n = m.captured(1).toDouble();
        const QString unit = m.captured(2);
        QString written = m.captured(0);
        double px = 0;
        if (unit == QLatin1String("%")) {
            const double limit = bound.percent;
            if (!(std::abs(n) <= limit))
                written = QString::number(std::clamp(std::isfinite(n) ? n : limit, -limit, limit)) + QLatin1Char('%');
        } else if (unit.isEmpty() && bound.px <= 0) {
            if (!(std::abs(n) <= bound.plain))
                written = QString::number(std::clamp(std::isfinite(n) ? n : bound.plain, -bound.plain, bound.plain));
        } else if (unit.isEmpty() && property.compare(QLatin1String("line-height"), Qt::CaseInsensitive) == 0) {
            // A line height without a unit is a factor of the font.
            if (!(std::abs(n) <= bound.plain))
                written = QString::number(std::clamp(std::isfinite(n) ? n : bound.plain, -bound.plain, bound.plain));
            px = std::min(std::abs(n), bound.plain) * 16.0;
        } else {
            px = pixels(n, unit);
            if (!(std::abs(px) <= bound.px)) {
                px = std::clamp(std::isfinite(px) ? px : bound.px, -bound.px, bound.px);
                written = QString::number(qRound(px)) + QStringLiteral("px");
            }
        }
        most = std::max(most, std::abs(px));
        out += QStringView(value).mid(copied, m.capturedStart(0) - copied);
        out += written;
        copied = m.capturedEnd(0);
    }
    out += QStringView(value).mid(copied);
    if (largest)
        *largest = std::max(*largest, most);
    if (vertical) {
        const QString p = property.toLower();
        if (p == QLatin1String("margin") || p == QLatin1String("padding"))
            vertical->px += 2 * most;
        else if (p.endsWith(QLatin1String("-top")) || p.endsWith(QLatin1String("-bottom")))
            vertical->px += most;
        else if (p == QLatin1String("height") || p == QLatin1String("min-height") || p == QLatin1String("line-height"))
            vertical->px += most;
        else if (p == QLatin1String("font-size"))
            vertical->fontPx = std::max(vertical->fontPx, most);
    }
    return out;
}

} // namespace

// A style sheet as it stands in the bounded page: the parser ends a sheet at its end tag, so one that
// the sheet's clamped text spells is escaped (CSS reads "\\/" as "/"); else the rest of the sheet would
// be read as markup the bound never saw.
QString sheetText(QString css)
{
    static const QRegularExpression endTag(QStringLiteral("</(?=style)"), QRegularExpression::CaseInsensitiveOption);
    return css.replace(endTag, QStringLiteral("<\\/"));
}

// Declarations ("name: value; ...") or a style sheet, every length within its bound.
QString clampStyle(const QString& css, Vertical* vertical, double* largest)
{
    static const QRegularExpression declaration(QStringLiteral("([-a-zA-Z]+)(\\s*:\\s*)([^;{}]*)"));
    QString out;
    qsizetype copied = 0;
    auto it = declaration.globalMatch(css);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(css).mid(copied, m.capturedStart(3) - copied);
        out += clampValue(m.captured(1), m.captured(3), vertical, largest);
        copied = m.capturedEnd(3);
    }
    out += QStringView(css).mid(copied);
    return out;
}

// An attribute with a length ("width", "height", "cellpadding" ...) within its bound; nullopt
// when it is no number at all (it is then left out).
std::optional<QString> clampAttribute(const QString& element, const QString& name, const QString& value, double* largest,
                                      double* height)
{
    double limit = 0;
    bool percent = false;
    if (name == QLatin1String("width") || name == QLatin1String("height")) {
        limit = element == QLatin1String("img") ? HelpPage::kMaxPictureSide : 4000;
        percent = true;
    } else if (name == QLatin1String("cellpadding") || name == QLatin1String("cellspacing") || name == QLatin1String("vspace")
               || name == QLatin1String("hspace")) {
        limit = 32;
    } else if (name == QLatin1String("border")) {
        limit = 20;
    } else if (name == QLatin1String("size") && element == QLatin1String("font")) {
        const QString v = value.trimmed();
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-')))
            return (n > 0 ? QStringLiteral("+") : QString()) + QString::number(std::clamp(n, -3, 4));
        return QString::number(std::clamp(n, 1, 7));
    } else {
        return value;
    }
    QString v = value.trimmed();
    const bool isPercent = percent && v.endsWith(QLatin1Char('%'));
    if (isPercent)
        v.chop(1);
    if (v.endsWith(QLatin1String("px"), Qt::CaseInsensitive))
        v.chop(2);
    bool ok = false;
    const double n = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    if (isPercent)
        return QString::number(std::clamp(n, 0.0, 100.0)) + QLatin1Char('%');
    const double px = std::clamp(n, 0.0, limit);
    if (largest)
        *largest = std::max(*largest, px);
    if (height && (name == QLatin1String("height") || name == QLatin1String("vspace") || name == QLatin1String("cellpadding")
                   || name == QLatin1String("cellspacing")))
        *height += name == QLatin1String("height") ? px : 2 * px;
    return QString::number(qRound(px));
}

} // namespace tvk::app::helpmarkup
