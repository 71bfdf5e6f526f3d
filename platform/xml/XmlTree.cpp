// The XML classes' shared conversions and walks, and the parse of a document with the checks the
// parser leaves to its user.
#include "platform/xml/XmlTree.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include <QStringDecoder>
#include <QStringList>

#include "platform/xml/XmlInput.h"

namespace tvk::xml {

namespace detail {



// UTF-8 to text. Qt's plain conversion takes a leading U+FEFF for a byte order mark and drops it; in
// a name or a value it is a character like any other.
QString fromUtf8(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QString qs(const char* s) { return fromUtf8(QByteArrayView(s, qsizetype(std::strlen(s)))); }

// U+FFFE and U+FFFF may not stand in a document; in text and attribute values they are written as
// character references, which the reader turns back into the same characters. (Names, comments and
// processing instructions never hold them: see isRawWritable.)
void referenceNoncharacters(QByteArray& bytes)
{
    if (bytes.contains("\xEF\xBF"))
        bytes.replace("\xEF\xBF\xBE", "&#xFFFE;").replace("\xEF\xBF\xBF", "&#xFFFF;");
}

// The position of the first character of text at or after from that the reader refuses where it
// stands as it is, or -1.
qsizetype refusedCharacter(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            return i;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

// Whether the text can be written as it stands (a name, a comment, a processing instruction).
bool isRawWritable(const QString& text) { return refusedCharacter(text, 0) < 0; }

bool isCommentText(const QString& text)
{
    return isRawWritable(text) && !text.contains(QStringLiteral("-->"));
}

bool isPiData(const QString& text)
{
    return isRawWritable(text) && !text.contains(QStringLiteral("?>"));
}

// The first element nested deeper than kMaxDepth in top's subtree (document order), or an empty node.
pugi::xml_node firstTooDeep(const pugi::xml_node& top)
{
    const auto weight = [](const pugi::xml_node& n) { return n.type() == pugi::node_element ? 1 : 0; };
    pugi::xml_node cur = top;
    int depth = weight(top);   // elements among cur and its ancestors up to top
    for (;;) {
        if (depth > kMaxDepth)
            return cur;
        if (const pugi::xml_node child = cur.first_child()) {
            cur = child;
            depth += weight(cur);
            continue;
        }
        while (cur != top && !cur.next_sibling()) {
            depth -= weight(cur);
            cur = cur.parent();
        }
        if (cur == top)
            return {};
        depth -= weight(cur);
        cur = cur.next_sibling();
        depth += weight(cur);
    }
}

QString tooDeepText()
{
    return QStringLiteral("The document is nested deeper than %1 levels").arg(kMaxDepth);
}


namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || (c.unicode() >= 0x80 && !c.isSpace());
}

} // namespace

bool isValidName(const QString& name)
{
    if (name.isEmpty() || !isNameStart(name.front()) || !isRawWritable(name))
        return false;
    for (QChar c : name) {
        if (!(isNameStart(c) || c.isDigit() || c == u'.' || c == u'-' || c.isMark()))
            return false;
    }
    return true;
}

bool isUtf8Name(const char* encoding)
{
    const QString e = qs(encoding).toLower();
    return e == u"utf-8" || e == u"utf8";
}

QString attributeText(const pugi::xml_attribute& a)
{
    QString value;
    for (const QChar c : qs(a.value())) {
        const char16_t u = c.unicode();
        if (u == u'&')
            value += QStringLiteral("&amp;");
        else if (u == u'<')
            value += QStringLiteral("&lt;");
        else if (u == u'"')
            value += QStringLiteral("&quot;");
        else if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
            value += QStringLiteral("&#%1;").arg(uint(u));
        else
            value += c;
    }
    return qs(a.name()) + QStringLiteral("=\"") + value + u'"';
}

QString declarationText(const pugi::xml_node& decl)
{
    QStringList parts;
    for (const pugi::xml_attribute& a : decl.attributes())
        parts << attributeText(a);
    return parts.join(u' ');
}

// The next node after cur in document order inside top, or an empty node.
pugi::xml_node nextInside(pugi::xml_node cur, const pugi::xml_node& top)
{
    if (cur.first_child())
        return cur.first_child();
    while (cur != top && !cur.next_sibling())
        cur = cur.parent();
    return cur == top ? pugi::xml_node() : cur.next_sibling();
}

pugi::xml_node firstOfType(const pugi::xml_node& parent, pugi::xml_node_type type)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == type)
            return c;
    }
    return {};
}

// Removes node and its subtree leaf by leaf: the parser's own removal recurses once per level and
// would run out of stack on a very deeply nested document.
void destroySubtree(pugi::xml_node node)
{
    pugi::xml_node cur = node;
    for (;;) {
        if (pugi::xml_node child = cur.last_child()) {
            cur = child;
            continue;
        }
        const bool done = cur == node;
        pugi::xml_node parent = cur.parent();
        parent.remove_child(cur);
        if (done)
            return;
        cur = parent;
    }
}

void destroyChildren(const pugi::xml_node& node)
{
    while (pugi::xml_node child = node.last_child())
        destroySubtree(child);
}

bool isAncestorOrSelf(const pugi::xml_node& candidate, pugi::xml_node node)
{
    for (; node; node = node.parent()) {
        if (node == candidate)
            return true;
    }
    return false;
}

} // namespace detail

using namespace detail;

bool DocData::parse(const QByteArray& utf8)
{
    // The byte order mark is gone by now; the parser would drop another one without a word, but
    // here it is a character in front of the root element.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return fail(QStringLiteral("Text is not allowed outside the root element"), utf8, 0);
    QString why;
    const qsizetype bad = detail::findInvalidCharacter(utf8, &why);
    if (bad >= 0)
        return fail(why, utf8, bad);
    // The nodes built are bounded, not only the bytes: a node takes many times the bytes of its
    // markup ("<a/>"), so a file of empty elements within the byte bound would fill the memory.
    if (const qsizetype at = detail::pastMarkupBound(utf8); at >= 0)
        return fail(QStringLiteral("The document holds more than %1 elements, attributes, texts and other nodes").arg(kMaxMarkup), utf8, at);
    const pugi::xml_parse_result result =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8);
    if (!result)
        return fail(qs(result.description()), utf8, result.offset);
    return checkStructure(utf8);
}

// What the parser lets through in fragment mode but a document must not have.
bool DocData::checkStructure(const QByteArray& utf8)
{
    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
        case pugi::node_declaration:
            if (c != doc.first_child())
                return fail(QStringLiteral("The XML declaration must be at the beginning of the document"),
                            utf8, c.offset_debug());
            break;
        case pugi::node_element:
            if (root)
                return fail(QStringLiteral("Only one top level element is allowed"), utf8, c.offset_debug());
            root = c;
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata: {
            // Point at the text itself, not at the line break before it.
            qsizetype at = c.offset_debug();
            while (at >= 0 && at < utf8.size() && std::isspace(static_cast<unsigned char>(utf8[at])))
                ++at;
            return fail(QStringLiteral("Text is not allowed outside the root element"), utf8, at);
        }
        case pugi::node_doctype:
            if (root)
                return fail(QStringLiteral("The document type must come before the root element"), utf8,
                            c.offset_debug());
            break;
        default:
            break;
        }
    }
    if (!root)
        return fail(QStringLiteral("No document element found"), utf8, utf8.size());
    if (const pugi::xml_node deep = firstTooDeep(root))
        return fail(tooDeepText(), utf8, deep.offset_debug());

    std::unordered_set<std::string_view> names;
    for (pugi::xml_node n = root; n; n = nextInside(n, root)) {
        if (n.type() != pugi::node_element || !n.first_attribute() || !n.first_attribute().next_attribute())
            continue;
        names.clear();
        for (const pugi::xml_attribute& a : n.attributes()) {
            if (!names.insert(a.name()).second)
                return fail(QStringLiteral("Duplicate attribute '%1'").arg(qs(a.name())), utf8, n.offset_debug());
        }
    }
    return true;
}

} // namespace tvk::xml
