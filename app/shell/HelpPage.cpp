#include "app/shell/HelpPage.h"

#include <algorithm>

#include <QStringView>

namespace tvk::app {

namespace {

// Stray: a "<" that starts no tag (it is text).
enum class TagKind { Table, Row, Cell, Inner, Other, Stray };

// One tag of the page: where it starts and ends (past its ">"), whether it closes, and its kind.
struct Tag {
    qsizetype from = 0;
    qsizetype to = 0;
    bool closing = false;
    TagKind kind = TagKind::Other;
};

TagKind kindOf(QStringView name)
{
    const auto is = [&](const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("table"))
        return TagKind::Table;
    if (is("tr"))
        return TagKind::Row;
    if (is("td") || is("th"))
        return TagKind::Cell;
    if (is("thead") || is("tbody") || is("tfoot") || is("caption") || is("col") || is("colgroup"))
        return TagKind::Inner;
    return TagKind::Other;
}

// Walks the tags of the page in order; comments are skipped, quoted attribute values may hold ">".
// visit(tag) is called for each, and for each "<" that starts no tag (it is text) with its kind
// Stray. The depth of the tables and the bound on it both read the page here.
template <class Visit>
void forEachTag(const QString& html, Visit visit)
{
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            return;
        if (QStringView(html).mid(open).startsWith(QLatin1String("<!--"))) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
            if (end < 0)
                return;
            i = end + 3;
            continue;
        }
        qsizetype at = open + 1;
        Tag tag;
        tag.from = open;
        if (at < n && html[at] == QLatin1Char('/')) {
            tag.closing = true;
            ++at;
        }
        const qsizetype nameFrom = at;
        while (at < n && (html[at].isLetterOrNumber()))
            ++at;
        if (at == nameFrom) {
            i = open + 1;   // no tag: text
            visit(Tag{open, i, false, TagKind::Stray});
            continue;
        }
        tag.kind = kindOf(QStringView(html).mid(nameFrom, at - nameFrom));
        QChar quote;
        for (; at < n; ++at) {
            const QChar c = html[at];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        if (at >= n)
            return;   // a tag without its end: the rest is what it is
        tag.to = at + 1;
        visit(tag);
        i = tag.to;
    }
}

} // namespace

QString HelpPage::flattenedNote()
{
    return QStringLiteral("<p><i>This page nests tables more than %1 deep: the deeper ones are shown without their "
                          "table layout.</i></p>")
        .arg(kMaxTableDepth);
}

int HelpPage::tableDepth(const QString& html)
{
    int depth = 0;
    int deepest = 0;
    forEachTag(html, [&](const Tag& tag) {
        if (tag.kind != TagKind::Table)
            return;
        depth = tag.closing ? std::max(0, depth - 1) : depth + 1;
        deepest = std::max(deepest, depth);
    });
    return deepest;
}

QString HelpPage::bounded(const QString& html, bool* flattened)
{
    if (flattened)
        *flattened = false;
    if (tableDepth(html) <= kMaxTableDepth)
        return html;
    QString out;
    out.reserve(html.size() + 256);
    qsizetype copied = 0;
    int depth = 0;
    forEachTag(html, [&](const Tag& tag) {
        if (tag.kind == TagKind::Other)
            return;
        // A "<" that is text stays text: written as a character reference, it cannot become a tag
        // with what follows a tag taken out after it ("<" "<table>" "table>" would read "<table>").
        if (tag.kind == TagKind::Stray) {
            out += QStringView(html).mid(copied, tag.from - copied);
            out += QLatin1String("&lt;");
            copied = tag.to;
            return;
        }
        const bool table = tag.kind == TagKind::Table;
        // The depth of the table the tag belongs to (a table's own tag counts as inside it).
        if (table && !tag.closing)
            ++depth;
        const bool tooDeep = depth > kMaxTableDepth;
        if (table && tag.closing)
            depth = std::max(0, depth - 1);
        if (!tooDeep)
            return;
        out += QStringView(html).mid(copied, tag.from - copied);
        // A row ends a line, a cell stands apart from the next; the rest of the markup goes.
        if (tag.closing && tag.kind == TagKind::Row)
            out += QStringLiteral("<br>");
        else if (tag.closing && tag.kind == TagKind::Cell)
            out += QLatin1Char(' ');
        copied = tag.to;
    });
    out += QStringView(html).mid(copied);
    if (flattened)
        *flattened = true;
    // The note goes after the body's start tag where there is one, so that it shows first.
    const qsizetype body = out.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype bodyEnd = body < 0 ? -1 : out.indexOf(QLatin1Char('>'), body);
    out.insert(bodyEnd < 0 ? 0 : bodyEnd + 1, flattenedNote());
    return out;
}

} // namespace tvk::app
