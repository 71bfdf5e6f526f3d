#include "platform/xml/Xml.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <pugixml.hpp>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"
#include "platform/xml/XmlInput.h"

namespace tvk::xml {

namespace {

// Whitespace-only text between elements is dropped; comments, processing instructions, the
// declaration and a document type are kept.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi
    | pugi::parse_comments | pugi::parse_doctype | pugi::parse_fragment;

thread_local QString t_lastXPathError;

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

struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || (c.unicode() >= 0x80 && !c.isSpace());
}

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

} // namespace

// The shared part of a document: the tree, the last load/save outcome and the live node handles.
struct DocData {
    pugi::xml_document doc;
    ParseError error;
    QString errorString;
    std::mutex handlesMutex;
    Node* handles = nullptr;

    static Node node(const std::shared_ptr<DocData>& d, pugi::xml_node n)
    {
        return n ? Node(d, n.internal_object()) : Node();
    }
    static Node attribute(const std::shared_ptr<DocData>& d, pugi::xml_node owner, pugi::xml_attribute a)
    {
        return owner && a ? Node(d, owner.internal_object(), a.internal_object()) : Node();
    }

    // Nulls every handle to top's subtree (to top and its attributes only when withTop), before those
    // nodes are freed.
    void invalidateSubtree(const pugi::xml_node& top, bool withTop)
    {
        std::lock_guard guard(handlesMutex);
        for (Node* h = handles; h; h = h->m_nextHandle) {
            if (!h->m_node)
                continue;
            const pugi::xml_node n(h->m_node);
            if ((withTop || n != top) && isAncestorOrSelf(top, n)) {
                h->m_node = nullptr;
                h->m_attr = nullptr;
            }
        }
    }

    void invalidateAttribute(const pugi::xml_attribute& a)
    {
        std::lock_guard guard(handlesMutex);
        for (Node* h = handles; h; h = h->m_nextHandle) {
            if (h->m_attr == a.internal_object()) {
                h->m_node = nullptr;
                h->m_attr = nullptr;
            }
        }
    }

    // Empties the document; handles to the document node itself stay valid.
    void clear()
    {
        invalidateSubtree(doc, false);
        doc.reset();
    }

    bool fail(const QString& reason, const QByteArray& text, std::ptrdiff_t offset)
    {
        error.ok = false;
        error.reason = reason;
        error.line = error.column = 0;
        if (offset >= 0)
            detail::lineAndColumn(text, offset, &error.line, &error.column);
        doc.reset();
        return false;
    }

    bool parse(const QByteArray& utf8);
    bool checkStructure(const QByteArray& utf8);
};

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

// ---- ParseError ----

QString ParseError::text() const
{
    if (ok)
        return {};
    if (line > 0)
        return QStringLiteral("%1 (line %2, column %3)").arg(reason).arg(line).arg(column);
    return reason;
}

// ---- Node handles ----

Node::Node(std::shared_ptr<DocData> doc, pugi::xml_node_struct* node, pugi::xml_attribute_struct* attr)
    : m_doc(node ? std::move(doc) : nullptr), m_node(node), m_attr(node ? attr : nullptr)
{
    link();
}

Node::Node(const Node& other) : m_doc(other.m_doc)
{
    if (!m_doc)
        return;
    {
        std::lock_guard guard(m_doc->handlesMutex);
        m_node = other.m_node;
        m_attr = other.m_attr;
    }
    link();
}

Node::Node(Node&& other) noexcept
{
    takeOver(other);
}

Node& Node::operator=(const Node& other)
{
    if (this != &other)
        *this = Node(other);
    return *this;
}

Node& Node::operator=(Node&& other) noexcept
{
    if (this != &other) {
        unlink();
        m_doc.reset();
        m_node = nullptr;
        m_attr = nullptr;
        takeOver(other);
    }
    return *this;
}

// Moves other's reference into this (which must be unlinked and empty); other becomes a null node.
void Node::takeOver(Node& other) noexcept
{
    if (!other.m_doc)
        return;
    {
        std::lock_guard guard(other.m_doc->handlesMutex);
        m_node = other.m_node;
        m_attr = other.m_attr;
        m_prevHandle = other.m_prevHandle;
        m_nextHandle = other.m_nextHandle;
        if (m_prevHandle)
            m_prevHandle->m_nextHandle = this;
        else
            other.m_doc->handles = this;
        if (m_nextHandle)
            m_nextHandle->m_prevHandle = this;
        other.m_prevHandle = other.m_nextHandle = nullptr;
        other.m_node = nullptr;
        other.m_attr = nullptr;
    }
    m_doc = std::move(other.m_doc);
}

Node::~Node()
{
    unlink();
}

void Node::link()
{
    if (!m_doc)
        return;
    std::lock_guard guard(m_doc->handlesMutex);
    m_prevHandle = nullptr;
    m_nextHandle = m_doc->handles;
    if (m_nextHandle)
        m_nextHandle->m_prevHandle = this;
    m_doc->handles = this;
}

void Node::unlink()
{
    if (!m_doc)
        return;
    std::lock_guard guard(m_doc->handlesMutex);
    if (m_prevHandle)
        m_prevHandle->m_nextHandle = m_nextHandle;
    else
        m_doc->handles = m_nextHandle;
    if (m_nextHandle)
        m_nextHandle->m_prevHandle = m_prevHandle;
    m_prevHandle = m_nextHandle = nullptr;
}

// ---- Node: identity and content ----

bool Node::isNull() const { return m_node == nullptr; }

bool Node::operator==(const Node& other) const
{
    return m_node == other.m_node && m_attr == other.m_attr;
}

pugi::xml_node Node::raw() const { return m_attr ? pugi::xml_node() : pugi::xml_node(m_node); }

pugi::xml_attribute Node::rawAttribute() const { return pugi::xml_attribute(m_attr); }

NodeType Node::type() const
{
    if (!m_node)
        return NodeType::Null;
    if (m_attr)
        return NodeType::Attribute;
    switch (pugi::xml_node(m_node).type()) {
    case pugi::node_document: return NodeType::Document;
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_comment: return NodeType::Comment;
    case pugi::node_pi: return NodeType::ProcessingInstruction;
    case pugi::node_declaration: return NodeType::Declaration;
    case pugi::node_doctype: return NodeType::DocumentType;
    default: return NodeType::Null;
    }
}

QString Node::nodeName() const
{
    const pugi::xml_node n(m_node);
    switch (type()) {
    case NodeType::Element:
    case NodeType::ProcessingInstruction: return qs(n.name());
    case NodeType::Attribute: return qs(rawAttribute().name());
    case NodeType::Text: return QStringLiteral("#text");
    case NodeType::CData: return QStringLiteral("#cdata-section");
    case NodeType::Comment: return QStringLiteral("#comment");
    case NodeType::Document: return QStringLiteral("#document");
    case NodeType::Declaration: return QStringLiteral("xml");
    case NodeType::DocumentType: return qs(n.value()).section(QRegularExpression(QStringLiteral("[\\s\\[]")), 0, 0);
    case NodeType::Null: break;
    }
    return {};
}

QString Node::nodeValue() const
{
    switch (type()) {
    case NodeType::Text:
    case NodeType::CData:
    case NodeType::Comment:
    case NodeType::ProcessingInstruction: return qs(pugi::xml_node(m_node).value());
    case NodeType::Attribute: return qs(rawAttribute().value());
    case NodeType::Declaration: return declarationText(pugi::xml_node(m_node));
    default: return {};
    }
}

QString Node::text() const
{
    const NodeType t = type();
    if (t != NodeType::Element && t != NodeType::Document)
        return t == NodeType::DocumentType ? QString() : nodeValue();
    const pugi::xml_node top(m_node);
    std::string out;
    for (pugi::xml_node n = nextInside(top, top); n; n = nextInside(n, top)) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out += n.value();
    }
    return fromUtf8(QByteArrayView(out.data(), qsizetype(out.size())));
}

void Node::setText(const QString& text)
{
    switch (type()) {
    case NodeType::Attribute:
        rawAttribute().set_value(text.toUtf8().constData());
        break;
    case NodeType::Text:
        pugi::xml_node(m_node).set_value(text.toUtf8().constData());
        break;
    case NodeType::CData:
    case NodeType::Comment:
    case NodeType::ProcessingInstruction:
        if (type() == NodeType::Comment ? !isCommentText(text)
                                        : type() == NodeType::CData ? !isRawWritable(text) : !isPiData(text)) {
            qWarning() << "tvk::xml: refused a text that cannot be written back" << text;
            break;
        }
        pugi::xml_node(m_node).set_value(text.toUtf8().constData());
        break;
    case NodeType::Element:
        removeAllChildren();
        if (!text.isEmpty())
            pugi::xml_node(m_node).append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
        break;
    default:
        break;
    }
}

// ---- Node: attributes ----

namespace {
bool hasAttributes(NodeType t) { return t == NodeType::Element || t == NodeType::Declaration; }
}

bool Node::hasAttribute(const QString& name) const
{
    return hasAttributes(type()) && pugi::xml_node(m_node).attribute(name.toUtf8().constData());
}

QString Node::attribute(const QString& name, const QString& fallback) const
{
    if (!hasAttributes(type()))
        return fallback;
    const pugi::xml_attribute a = pugi::xml_node(m_node).attribute(name.toUtf8().constData());
    return a ? qs(a.value()) : fallback;
}

void Node::setAttribute(const QString& name, const QString& value)
{
    if (!hasAttributes(type()))
        return;
    pugi::xml_node n(m_node);
    const QByteArray key = name.toUtf8();
    pugi::xml_attribute a = n.attribute(key.constData());
    if (!a) {
        if (!isValidName(name)) {
            qWarning() << "tvk::xml: refused attribute with invalid name" << name;
            return;
        }
        a = n.append_attribute(key.constData());
    }
    a.set_value(value.toUtf8().constData());
}

bool Node::removeAttribute(const QString& name)
{
    if (!hasAttributes(type()))
        return false;
    pugi::xml_node n(m_node);
    const pugi::xml_attribute a = n.attribute(name.toUtf8().constData());
    if (!a)
        return false;
    m_doc->invalidateAttribute(a);
    return n.remove_attribute(a);
}

std::vector<std::pair<QString, QString>> Node::attributes() const
{
    std::vector<std::pair<QString, QString>> out;
    if (!hasAttributes(type()))
        return out;
    for (const pugi::xml_attribute& a : pugi::xml_node(m_node).attributes())
        out.emplace_back(qs(a.name()), qs(a.value()));
    return out;
}

// ---- Node: navigation ----

Node Node::parentNode() const { return m_attr ? Node() : DocData::node(m_doc, raw().parent()); }
Node Node::firstChild() const { return DocData::node(m_doc, raw().first_child()); }
Node Node::lastChild() const { return DocData::node(m_doc, raw().last_child()); }
Node Node::nextSibling() const { return DocData::node(m_doc, raw().next_sibling()); }
Node Node::previousSibling() const { return DocData::node(m_doc, raw().previous_sibling()); }

NodeList Node::childNodes() const
{
    NodeList out;
    for (pugi::xml_node c = raw().first_child(); c; c = c.next_sibling())
        out.push_back(DocData::node(m_doc, c));
    return out;
}

NodeList Node::childElements(const QString& name) const
{
    NodeList out;
    const QByteArray key = name.toUtf8();
    for (pugi::xml_node c = raw().first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && (key.isEmpty() || key == c.name()))
            out.push_back(DocData::node(m_doc, c));
    }
    return out;
}

Node Node::childElement(const QString& name) const
{
    const QByteArray key = name.toUtf8();
    for (pugi::xml_node c = raw().first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && key == c.name())
            return DocData::node(m_doc, c);
    }
    return {};
}

Document Node::ownerDocument() const
{
    return m_doc ? Document(m_doc) : Document();
}

// ---- XPath ----

namespace {

NodeList select(const std::shared_ptr<DocData>& doc, const pugi::xpath_node& context, const QString& xpath,
                bool firstOnly)
{
    t_lastXPathError.clear();
    if (!doc || !context)
        return {};
    if (xpath.contains(QChar(0))) {
        t_lastXPathError = QStringLiteral("Invalid character in XPath expression \"%1\"").arg(xpath);
        return {};
    }
    const QByteArray expr = xpath.toUtf8();
    try {
        const pugi::xpath_query query(expr.constData());
        if (!query) {
            t_lastXPathError = QStringLiteral("%1 at position %2 in XPath expression \"%3\"")
                                   .arg(qs(query.result().description()))
                                   .arg(query.result().offset + 1)
                                   .arg(xpath);
            return {};
        }
        if (query.return_type() != pugi::xpath_type_node_set) {
            t_lastXPathError = QStringLiteral("XPath expression \"%1\" does not select nodes").arg(xpath);
            return {};
        }
        pugi::xpath_node_set set = query.evaluate_node_set(context);
        set.sort();
        NodeList out;
        out.reserve(firstOnly ? std::min<size_t>(1, set.size()) : set.size());
        for (const pugi::xpath_node& n : set) {
            out.push_back(n.attribute() ? DocData::attribute(doc, n.parent(), n.attribute())
                                        : DocData::node(doc, n.node()));
            if (firstOnly)
                break;
        }
        return out;
    } catch (const pugi::xpath_exception& e) {
        t_lastXPathError = QStringLiteral("%1 at position %2 in XPath expression \"%3\"")
                               .arg(qs(e.what()))
                               .arg(e.result().offset + 1)
                               .arg(xpath);
    } catch (const std::exception& e) {
        t_lastXPathError = QStringLiteral("XPath expression \"%1\" failed: %2").arg(xpath, qs(e.what()));
    }
    return {};
}

pugi::xpath_node contextOf(pugi::xml_node_struct* node, pugi::xml_attribute_struct* attr)
{
    if (attr)
        return pugi::xpath_node(pugi::xml_attribute(attr), pugi::xml_node(node));
    return pugi::xpath_node(pugi::xml_node(node));
}

} // namespace

Node Node::selectSingleNode(const QString& xpath) const
{
    NodeList found = select(m_doc, contextOf(m_node, m_attr), xpath, true);
    return found.empty() ? Node() : std::move(found.front());
}

NodeList Node::selectNodes(const QString& xpath) const
{
    return select(m_doc, contextOf(m_node, m_attr), xpath, false);
}

QString lastXPathError() { return t_lastXPathError; }

bool isXmlText(const QString& text) { return isRawWritable(text); }

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QStringLiteral("&#%1;").arg(uint(c.unicode()));
            else
                out += c;
        }
    }
    return out;
}

QString replaceRefusedCharacters(const QString& text)
{
    QString out = text;
    for (qsizetype i = refusedCharacter(out, 0); i >= 0; i = refusedCharacter(out, i + 1))
        out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

QString xpathLiteral(const QString& value)
{
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    if (!value.contains(u'"'))
        return u'"' + value + u'"';
    QStringList parts;
    const QStringList pieces = value.split(u'\'');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            parts << QStringLiteral("\"'\"");
        if (!pieces[i].isEmpty())
            parts << u'\'' + pieces[i] + u'\'';
    }
    return QStringLiteral("concat(") + parts.join(QStringLiteral(", ")) + u')';
}

// ---- Node: building ----

namespace {

// Whether child (of the given type) may stand under parent at that place.
bool mayInsert(const pugi::xml_node& parent, const pugi::xml_node& child, const pugi::xml_node& before)
{
    const pugi::xml_node_type c = child.type();
    if (parent.type() == pugi::node_element)
        return c == pugi::node_element || c == pugi::node_pcdata || c == pugi::node_cdata
            || c == pugi::node_comment || c == pugi::node_pi;
    if (parent.type() != pugi::node_document)
        return false;
    switch (c) {
    case pugi::node_element: {
        const pugi::xml_node root = firstOfType(parent, pugi::node_element);
        return !root || root == child;
    }
    case pugi::node_comment:
    case pugi::node_pi:
        return true;
    case pugi::node_declaration:
        return !firstOfType(parent, pugi::node_declaration) && before == parent.first_child();
    case pugi::node_doctype:
        return !firstOfType(parent, pugi::node_doctype) && !firstOfType(parent, pugi::node_element);
    default:
        return false;
    }
}

} // namespace

Node Node::appendChild(const Node& child)
{
    return insertBefore(child, Node());
}

Node Node::insertBefore(const Node& child, const Node& reference)
{
    if (!m_node || m_attr || !child.m_node || child.m_attr)
        return {};
    pugi::xml_node parent(m_node);
    const pugi::xml_node c(child.m_node);
    pugi::xml_node before;
    if (reference.m_node) {
        before = reference.raw();
        if (!before || before.parent() != parent)
            return {};
    }
    if (!mayInsert(parent, c, before))
        return {};
    if (child.m_doc == m_doc) {
        if (isAncestorOrSelf(c, parent))
            return {};   // into itself or its own descendant
        if (before == c)
            return child;
        const pugi::xml_node moved = before ? parent.insert_move_before(c, before) : parent.append_move(c);
        return DocData::node(m_doc, moved);
    }
    const pugi::xml_node copy = before ? parent.insert_copy_before(c, before) : parent.append_copy(c);
    return DocData::node(m_doc, copy);
}

Node Node::appendElement(const QString& name)
{
    const NodeType t = type();
    if (!isValidName(name) || (t != NodeType::Element && t != NodeType::Document))
        return {};
    pugi::xml_node n(m_node);
    if (t == NodeType::Document && firstOfType(n, pugi::node_element))
        return {};
    return DocData::node(m_doc, n.append_child(name.toUtf8().constData()));
}

Node Node::appendElement(const QString& name, const QString& text)
{
    Node e = appendElement(name);
    e.setText(text);
    return e;
}

Node Node::appendTextNode(const QString& text)
{
    if (type() != NodeType::Element)
        return {};
    pugi::xml_node t = pugi::xml_node(m_node).append_child(pugi::node_pcdata);
    t.set_value(text.toUtf8().constData());
    return DocData::node(m_doc, t);
}

Node Node::appendComment(const QString& text)
{
    const NodeType t = type();
    if ((t != NodeType::Element && t != NodeType::Document) || !isCommentText(text))
        return {};
    pugi::xml_node c = pugi::xml_node(m_node).append_child(pugi::node_comment);
    c.set_value(text.toUtf8().constData());
    return DocData::node(m_doc, c);
}

bool Node::removeChild(const Node& child)
{
    if (!m_node || m_attr || !child.m_node || child.m_attr || child.m_doc != m_doc)
        return false;
    pugi::xml_node parent(m_node);
    const pugi::xml_node c(child.m_node);
    if (c.parent() != parent)
        return false;
    m_doc->invalidateSubtree(c, true);
    destroySubtree(c);
    return true;
}

void Node::removeAllChildren()
{
    if (!m_node || m_attr)
        return;
    pugi::xml_node n(m_node);
    if (!n.first_child())
        return;
    m_doc->invalidateSubtree(n, false);
    destroyChildren(n);
}

Node Node::cloneNode(bool deep) const
{
    const NodeType t = type();
    if (t == NodeType::Null || t == NodeType::Attribute)
        return {};
    auto d = std::make_shared<DocData>();
    const pugi::xml_node source(m_node);
    if (t == NodeType::Document) {
        if (deep) {
            for (pugi::xml_node c = source.first_child(); c; c = c.next_sibling())
                d->doc.append_copy(c);
        }
        return DocData::node(d, d->doc);
    }
    if (deep)
        return DocData::node(d, d->doc.append_copy(source));
    pugi::xml_node copy = d->doc.append_child(source.type());
    copy.set_name(source.name());
    copy.set_value(source.value());
    for (const pugi::xml_attribute& a : source.attributes())
        copy.append_copy(a);
    return DocData::node(d, copy);
}

QString Node::xml() const
{
    switch (type()) {
    case NodeType::Null: return {};
    case NodeType::Attribute: return attributeText(rawAttribute());
    case NodeType::Document: return Document(m_doc).xml();
    default: break;
    }
    ByteWriter w;
    pugi::xml_node(m_node).print(w, "", pugi::format_raw, pugi::encoding_utf8);
    referenceNoncharacters(w.bytes);
    return fromUtf8(w.bytes);
}

// ---- Document ----

Document::Document() : m_d(std::make_shared<DocData>()) {}

bool Document::load(const QString& path)
{
    m_d->clear();
    m_d->error = ParseError{};
    m_d->error.url = path;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return m_d->fail(QStringLiteral("The file \"%1\" does not exist").arg(path), {}, -1);
    if (info.isDir())
        return m_d->fail(QStringLiteral("\"%1\" is a folder, not a file").arg(path), {}, -1);
    QByteArray bytes;
    QString why;
    if (!files::readBoundedFile(path, kMaxFileBytes, bytes, &why))
        return m_d->fail(why, {}, -1);
    const QString url = m_d->error.url;
    const bool loaded = loadBytes(bytes);
    m_d->error.url = url;
    return loaded;
}

bool Document::loadBytes(const QByteArray& bytes)
{
    m_d->clear();
    m_d->error = ParseError{};
    const detail::DecodedInput input = detail::decodeFileBytes(bytes);
    if (!input.ok)
        return m_d->fail(input.reason, bytes, input.errorOffset);
    return m_d->parse(input.utf8);
}

bool decodeFileBytes(const QByteArray& bytes, QString* text, QString* reason)
{
    const detail::DecodedInput input = detail::decodeFileBytes(bytes);
    if (!input.ok) {
        if (reason)
            *reason = input.reason;
        if (text)
            text->clear();
        return false;
    }
    // Text that claims UTF-8 must be UTF-8: a byte that is not is refused, not read as U+FFFD.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(input.utf8);
    if (decoder.hasError()) {
        if (reason)
            *reason = QStringLiteral("The input is not valid UTF-8");
        if (text)
            text->clear();
        return false;
    }
    if (text)
        *text = std::move(decoded);
    return true;
}

bool Document::loadXML(const QString& text)
{
    m_d->clear();
    m_d->error = ParseError{};
    // The text is already decoded: any encoding named in its declaration does not apply.
    QByteArray utf8 = text.toUtf8();
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    return m_d->parse(utf8);
}

const ParseError& Document::parseError() const { return m_d->error; }

bool Document::save(const QString& path, SaveMode mode) const
{
    // Indentation grows with the depth: a limit on the depth keeps the file linear in the document's
    // size, and a deeper document could not be read back anyway.
    if (firstTooDeep(m_d->doc)) {
        m_d->errorString = QStringLiteral("Cannot write \"%1\": %2").arg(path, tooDeepText());
        return false;
    }
    // Top-level nodes one by one, so that the declaration can name the encoding really written.
    ByteWriter w;
    for (pugi::xml_node c = m_d->doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_declaration) {
            pugi::xml_document scratch;
            pugi::xml_node decl = scratch.append_copy(c);
            pugi::xml_attribute encoding = decl.attribute("encoding");
            if (encoding && !isUtf8Name(encoding.value()))
                encoding.set_value("UTF-8");
            decl.print(w, "  ", pugi::format_indent, pugi::encoding_utf8);
        } else {
            c.print(w, "  ", pugi::format_indent, pugi::encoding_utf8);
        }
    }
    referenceNoncharacters(w.bytes);

    if (path.isEmpty()) {
        m_d->errorString = QStringLiteral("No file name given");
        return false;
    }
    QString why;
    if (!files::writeWholeFile(path, w.bytes, &why,
                               mode == SaveMode::Cache ? files::Durability::Cache : files::Durability::Durable)) {
        m_d->errorString = QStringLiteral("Cannot write \"%1\": %2").arg(path, why);
        return false;
    }
    m_d->errorString.clear();
    return true;
}

QString Document::errorString() const { return m_d->errorString; }

QString Document::xml() const
{
    ByteWriter w;
    m_d->doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    referenceNoncharacters(w.bytes);
    return fromUtf8(w.bytes);
}

Node Document::documentElement() const { return DocData::node(m_d, m_d->doc.document_element()); }

Node Document::asNode() const { return DocData::node(m_d, m_d->doc); }

Node Document::createRoot(const QString& name)
{
    if (!isValidName(name))
        return {};
    const QByteArray key = name.toUtf8();
    pugi::xml_node old = m_d->doc.document_element();
    if (!old)
        return DocData::node(m_d, m_d->doc.append_child(key.constData()));
    pugi::xml_node root = m_d->doc.insert_child_before(key.constData(), old);
    m_d->invalidateSubtree(old, true);
    destroySubtree(old);
    return DocData::node(m_d, root);
}

Node Document::appendProcessingInstruction(const QString& target, const QString& data)
{
    pugi::xml_document& doc = m_d->doc;
    if (!isPiData(data))
        return {};
    if (target == u"xml") {
        pugi::xml_document scratch;
        const QByteArray text = "<?xml " + data.toUtf8() + "?><r/>";
        if (!scratch.load_buffer(text.constData(), size_t(text.size()), pugi::parse_declaration,
                                 pugi::encoding_utf8))
            return {};
        const pugi::xml_node parsed = firstOfType(scratch, pugi::node_declaration);
        if (!parsed)
            return {};
        pugi::xml_node decl = firstOfType(doc, pugi::node_declaration);
        if (decl) {
            for (const pugi::xml_attribute& a : decl.attributes())
                m_d->invalidateAttribute(a);
            decl.remove_attributes();
        } else {
            decl = doc.prepend_child(pugi::node_declaration);
        }
        for (const pugi::xml_attribute& a : parsed.attributes())
            decl.append_copy(a);
        return DocData::node(m_d, decl);
    }
    if (!isValidName(target) || target.compare(u"xml", Qt::CaseInsensitive) == 0)
        return {};
    pugi::xml_node pi = doc.append_child(pugi::node_pi);
    pi.set_name(target.toUtf8().constData());
    pi.set_value(data.toUtf8().constData());
    return DocData::node(m_d, pi);
}

Node Document::createElement(const QString& name)
{
    if (!isValidName(name))
        return {};
    auto d = std::make_shared<DocData>();
    return DocData::node(d, d->doc.append_child(name.toUtf8().constData()));
}

Node Document::selectSingleNode(const QString& xpath) const { return asNode().selectSingleNode(xpath); }

NodeList Document::selectNodes(const QString& xpath) const { return asNode().selectNodes(xpath); }

bool Document::isEmpty() const { return !m_d->doc.first_child(); }

} // namespace tvk::xml
