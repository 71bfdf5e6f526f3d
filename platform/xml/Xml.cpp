/*
 * Wraps a pugixml tree in Node handles that navigate, edit, query and print it. A handle shares
 * ownership of its document and hangs in that document's doubly linked list of handles, which is
 * changed under handlesMutex. Methods check the node's type first, then work on the raw pugixml
 * node and wrap what they find in new handles. Removals tell the document which nodes or
 * attributes are going before pugixml frees them; that order must be kept. Refused operations
 * return a null node, false or nothing, and XPath errors are left in a string per thread.
 */
#include "platform/xml/Xml.h"
#include "platform/xml/XmlTree.h"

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

using namespace detail;

namespace {

// One per thread, so a failed query on one thread does not show on another. select clears it at
// each start, so it speaks of this thread's latest query only.
thread_local QString t_lastXPathError;

} // namespace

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
    // For a null node the initializers above have dropped the document, so link does nothing and
    // the handle keeps no document alive.
    link();
}

Node::Node(const Node& other) : m_doc(other.m_doc)
{
    if (!m_doc)
        return;
    {
        // The pointers are read under the lock because they can be changed under it, as takeOver
        // does. The block ends before link, which takes the same mutex itself.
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
    // Makes a linked temporary copy and moves it in, so the list is handled by the copy
    // constructor and the move assignment alone.
    if (this != &other)
        *this = Node(other);
    return *this;
}

Node& Node::operator=(Node&& other) noexcept
{
    if (this != &other) {
        // unlink reaches the mutex and the list through m_doc, so it must come before the reset,
        // which may free the document if this was its last owner. The pointers are cleared here
        // because takeOver returns early for a null other and leaves them as they are.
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
        // Takes over other's very place in the list instead of linking anew: the neighbours, or
        // the list head when other stood first, are pointed at this.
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
    // Comes last because the block above reaches the list through other.m_doc. Once it is moved
    // out, other's destructor finds no document and leaves the list alone.
    m_doc = std::move(other.m_doc);
}

Node::~Node()
{
    // Runs while m_doc is still held; the member is released after this body, so the document and
    // its mutex outlive the unlinking.
    unlink();
}

void Node::link()
{
    if (!m_doc)
        return;
    std::lock_guard guard(m_doc->handlesMutex);
    // Puts the handle at the front of the list, in constant time. The handle must not be in a list
    // already.
    m_prevHandle = nullptr;
    m_nextHandle = m_doc->handles;
    if (m_nextHandle)
        m_nextHandle->m_prevHandle = this;
    m_doc->handles = this;
}

void Node::unlink()
{
    // Call it once per link: it leaves m_doc set and both neighbours null, so a second call would
    // take this handle for the only one and set the list head to null.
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

// An attribute handle also holds its owner element, so it never equals a handle to that element;
// two null handles are equal.
bool Node::operator==(const Node& other) const
{
    return m_node == other.m_node && m_attr == other.m_attr;
}

// Null for an attribute handle, so that code meant for nodes does not work on the owner element by
// mistake.
pugi::xml_node Node::raw() const { return m_attr ? pugi::xml_node() : pugi::xml_node(m_node); }

pugi::xml_attribute Node::rawAttribute() const { return pugi::xml_attribute(m_attr); }

NodeType Node::type() const
{
    if (!m_node)
        return NodeType::Null;
    // Must be asked before the node's own type: for an attribute, m_node is the owner element and
    // would be reported as Element.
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
    // The value holds all that follows the DOCTYPE keyword; the name ends at the first white space
    // or bracket, so both "note SYSTEM ..." and "note[...]" give "note".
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
    // Only elements and documents gather text from below; other types give their own value, and a
    // document type gives none.
    if (t != NodeType::Element && t != NodeType::Document)
        return t == NodeType::DocumentType ? QString() : nodeValue();
    const pugi::xml_node top(m_node);
    // Collects text and CDATA at every depth in document order, passing over comments and
    // instructions: <a>x<b>y</b>z</a> gives "xyz". The UTF-8 is gathered first and converted once.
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
        // These three kinds are written out without escaping, so each has its own test of what it
        // can hold. A refused text leaves the old value in place; attribute and text values need
        // no such test, as they are escaped on output.
        if (type() == NodeType::Comment ? !isCommentText(text)
                                        : type() == NodeType::CData ? !isRawWritable(text) : !isPiData(text)) {
            qWarning() << "tvk::xml: refused a text that cannot be written back" << text;
            break;
        }
        pugi::xml_node(m_node).set_value(text.toUtf8().constData());
        break;
    case NodeType::Element:
        // Replaces all content, child elements included. An empty text leaves the element without
        // children rather than with an empty text node.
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
// pugixml keeps the version and encoding of an XML declaration as attributes, so declarations
// count here too.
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
    // The fallback stands for a missing attribute only; one that is present but empty gives the
    // empty string.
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
        // Only a new attribute needs its name checked, since one that was found already bears it.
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
    // Must come before the removal, which frees the attribute that handles may still point to.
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
// This and the next three need no check of their own: raw() is null for attribute and null
// handles, and pugixml answers calls on a null node with null nodes.
Node Node::firstChild() const { return DocData::node(m_doc, raw().first_child()); }
Node Node::lastChild() const { return DocData::node(m_doc, raw().last_child()); }
Node Node::nextSibling() const { return DocData::node(m_doc, raw().next_sibling()); }
Node Node::previousSibling() const { return DocData::node(m_doc, raw().previous_sibling()); }

NodeList Node::childNodes() const
{
    // The list is a snapshot of handles, so a caller can move or remove children while going
    // through it.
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
        // An empty name takes every child element here, whereas childElement compares an empty
        // name as it stands.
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

// Runs one query and reports failure through t_lastXPathError with an empty list. An empty list
// with no error means that nothing matched, or that the document or context was null.
NodeList select(const std::shared_ptr<DocData>& doc, const pugi::xpath_node& context, const QString& xpath,
                bool firstOnly)
{
    t_lastXPathError.clear();
    if (!doc || !context)
        return {};
    // The expression is passed on as a C string, so a null character would cut it short and a
    // different query would run.
    if (xpath.contains(QChar(0))) {
        t_lastXPathError = QStringLiteral("Invalid character in XPath expression \"%1\"").arg(xpath);
        return {};
    }
    const QByteArray expr = xpath.toUtf8();
    try {
        const pugi::xpath_query query(expr.constData());
        // pugixml throws on a bad expression, which the handler below catches; built without
        // exceptions it leaves the query empty instead, which is caught here.
        if (!query) {
            t_lastXPathError = QStringLiteral("%1 at position %2 in XPath expression \"%3\"")
                                   .arg(qs(query.result().description()))
                                   .arg(query.result().offset + 1)
                                   .arg(xpath);
            return {};
        }
        // An expression such as count(a) is valid but yields a number, and evaluating it as a node
        // set would fail.
        if (query.return_type() != pugi::xpath_type_node_set) {
            t_lastXPathError = QStringLiteral("XPath expression \"%1\" does not select nodes").arg(xpath);
            return {};
        }
        pugi::xpath_node_set set = query.evaluate_node_set(context);
        // pugixml does not promise document order without this; it also makes the single result
        // the first in the document.
        set.sort();
        NodeList out;
        out.reserve(firstOnly ? std::min<size_t>(1, set.size()) : set.size());
        for (const pugi::xpath_node& n : set) {
            // For an attribute, parent() is the owner element, which its handle must hold as well.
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
    // The attribute goes in together with its owner element, so a path such as ".." can lead from
    // the attribute to the element.
    if (attr)
        return pugi::xpath_node(pugi::xml_attribute(attr), pugi::xml_node(node));
    return pugi::xpath_node(pugi::xml_node(node));
}

} // namespace

Node Node::selectSingleNode(const QString& xpath) const
{
    NodeList found = select(m_doc, contextOf(m_node, m_attr), xpath, true);
    // Null both when nothing matched and when the query failed; lastXPathError tells the two
    // apart.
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
        // Both quote characters are escaped too, so the result fits element content and attribute
        // values in either kind of quotes.
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default:
            // Tab and line breaks are written as references as well: a line feed becomes "&#10;",
            // which a parser keeps in an attribute value where a bare one would turn into a space.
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
    // One code unit replaces one, so positions stay valid and the search can go on right after
    // each replacement.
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
    // XPath 1.0 literals have no escapes, so a value with both quotes is split at its apostrophes:
    // a'b"c becomes concat('a', "'", 'b"c'). Since the value holds an apostrophe and a double
    // quote, there are always at least the two arguments that concat demands.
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
        // A document has one root element; the root itself passes, so that it can be moved among
        // its siblings.
        const pugi::xml_node root = firstOfType(parent, pugi::node_element);
        return !root || root == child;
    }
    case pugi::node_comment:
    case pugi::node_pi:
        return true;
    case pugi::node_declaration:
        // A declaration must be the first child. In an empty document both sides are null and
        // appending passes; once there are children, appending is refused.
        return !firstOfType(parent, pugi::node_declaration) && before == parent.first_child();
    case pugi::node_doctype:
        // Refused once there is a root element, as a document type has to stand before it.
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
        // A reference that is an attribute gives a null raw node and is refused, as is one that is
        // no direct child of this node. A null reference means append.
        before = reference.raw();
        if (!before || before.parent() != parent)
            return {};
    }
    if (!mayInsert(parent, c, before))
        return {};
    // Within one document the node is moved and existing handles to it stay good. From another
    // document it is copied: the child stays where it was, and the handle returned is for the
    // copy.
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
    // A second root element is refused, as in mayInsert.
    if (t == NodeType::Document && firstOfType(n, pugi::node_element))
        return {};
    return DocData::node(m_doc, n.append_child(name.toUtf8().constData()));
}

Node Node::appendElement(const QString& name, const QString& text)
{
    Node e = appendElement(name);
    // If the element was refused, e is null; setText then does nothing and the null node is
    // returned.
    e.setText(text);
    return e;
}

Node Node::appendTextNode(const QString& text)
{
    // Text is taken under elements only, since a document cannot hold text beside its root.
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
    // The child must belong to this very document, because its handles are invalidated through
    // m_doc.
    if (!m_node || m_attr || !child.m_node || child.m_attr || child.m_doc != m_doc)
        return false;
    pugi::xml_node parent(m_node);
    const pugi::xml_node c(child.m_node);
    if (c.parent() != parent)
        return false;
    // Handles must be dealt with while the subtree still exists, since the next call frees it. The
    // flag takes in the child itself.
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
    // The flag leaves out n, which stays in the tree, so this handle and others to the same node
    // remain usable.
    m_doc->invalidateSubtree(n, false);
    destroyChildren(n);
}

Node Node::cloneNode(bool deep) const
{
    const NodeType t = type();
    if (t == NodeType::Null || t == NodeType::Attribute)
        return {};
    // The clone gets a new document of its own, which lives as long as handles to it; changes to
    // the clone do not touch the source.
    auto d = std::make_shared<DocData>();
    const pugi::xml_node source(m_node);
    if (t == NodeType::Document) {
        // A shallow clone of a document is an empty document.
        if (deep) {
            for (pugi::xml_node c = source.first_child(); c; c = c.next_sibling())
                d->doc.append_copy(c);
        }
        return DocData::node(d, d->doc);
    }
    if (deep)
        return DocData::node(d, d->doc.append_copy(source));
    // pugixml copies whole subtrees only, so a shallow clone is put together from type, name,
    // value and attributes.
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
    // Raw format adds no indents or line breaks, so printing brings in no white space that the
    // tree does not hold.
    pugi::xml_node(m_node).print(w, "", pugi::format_raw, pugi::encoding_utf8);
    referenceNoncharacters(w.bytes);
    return fromUtf8(w.bytes);
}

} // namespace tvk::xml
