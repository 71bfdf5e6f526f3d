#pragma once
// What the XML classes share inside this folder, not for their users: the parser's options, the
// checks and conversions of names and texts, the walks through a tree, and a document's shared
// part (the tree, the last outcome and the live node handles).
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include "platform/xml/Xml.h"
#include "platform/xml/XmlInput.h"

namespace tvk::xml {

namespace detail {

// Whitespace-only text between elements is dropped; comments, processing instructions, the
// declaration and a document type are kept.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi
    | pugi::parse_comments | pugi::parse_doctype | pugi::parse_fragment;

// UTF-8 to text. Qt's plain conversion takes a leading U+FEFF for a byte order mark and drops it; in
// a name or a value it is a character like any other.
QString fromUtf8(QByteArrayView utf8);
QString qs(const char* s);
// U+FFFE and U+FFFF as character references in written text and values.
void referenceNoncharacters(QByteArray& bytes);
// The position of the first character of text at or after from that the reader refuses where it
// stands as it is, or -1.
qsizetype refusedCharacter(const QString& text, qsizetype from);
// Whether the text can be written as it stands (a name, a comment, a processing instruction).
bool isRawWritable(const QString& text);
bool isCommentText(const QString& text);
bool isPiData(const QString& text);
// The first element nested deeper than kMaxDepth in top's subtree (document order), or an empty node.
pugi::xml_node firstTooDeep(const pugi::xml_node& top);
QString tooDeepText();
struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};
bool isValidName(const QString& name);
bool isUtf8Name(const char* encoding);
QString attributeText(const pugi::xml_attribute& a);
QString declarationText(const pugi::xml_node& decl);
// The next node after cur in document order inside top, or an empty node.
pugi::xml_node nextInside(pugi::xml_node cur, const pugi::xml_node& top);
pugi::xml_node firstOfType(const pugi::xml_node& parent, pugi::xml_node_type type);
// Removes node and its subtree leaf by leaf (no recursion per level).
void destroySubtree(pugi::xml_node node);
void destroyChildren(const pugi::xml_node& node);
bool isAncestorOrSelf(const pugi::xml_node& candidate, pugi::xml_node node);

} // namespace detail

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
            if ((withTop || n != top) && detail::isAncestorOrSelf(top, n)) {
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

} // namespace tvk::xml
