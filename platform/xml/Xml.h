#pragma once
// The XML DOM of the system: documents, nodes, XPath 1.0 selection. A node keeps its document
// alive, so a node may outlive every Document handle. Outside values go into XPath expressions only
// through xpathLiteral().
//
// Limits: a document whose elements are nested more than kMaxDepth deep is refused on load (from a
// file and from a text) and on save, so that neither the layer nor the code walking a tree has to
// cope with unbounded nesting; one that holds more than kMaxMarkup elements, attributes, texts and other nodes is
// refused on load, so that no file within the byte bound fills the memory. What the writer emits
// the reader takes back: characters that may not stand in XML text (U+FFFE, U+FFFF) go out as
// character references, and names, comments and processing instructions that would hold a
// character the reader refuses are not accepted.
#include <memory>
#include <utility>
#include <vector>
#include <QString>

namespace pugi {
class xml_node;
class xml_attribute;
struct xml_node_struct;
struct xml_attribute_struct;
}

namespace tvk::xml {

struct DocData;
class Document;

// The deepest nesting of elements a document may have (the root element is level 1).
inline constexpr int kMaxDepth = 256;
// The largest file load() reads: a register data file of a whole station takes tens of MB; a file
// beyond this, or one that is no regular file (a device, a pipe), is refused before it is read.
inline constexpr qint64 kMaxFileBytes = qint64(128) * 1024 * 1024;
// The most elements, attributes, texts and other nodes (comments, processing instructions, CDATA
// sections) a document may hold (counted in its text: start tags, the attributes in them, the texts
// between markup that are not only blanks and the others, so
// before anything is built): a node costs many times the bytes of its markup, and this bound keeps
// any document within the byte bound below about 1 GB. The largest real files (an IODD, a register
// data file of a whole station) hold a few hundred thousand.
inline constexpr qint64 kMaxMarkup = 4000000;
class Node;
using NodeList = std::vector<Node>;

// Why a document could not be loaded; line and column are 1-based, 0 when unknown.
struct ParseError {
    bool ok = true;
    int line = 0;
    int column = 0;
    QString reason;
    QString url;
    // "reason (line L, column C)" or the empty text when there was no error.
    QString text() const;
};

// Attribute nodes come out of XPath selections ("@name"); DocumentType is a kept <!DOCTYPE ...>.
enum class NodeType { Null, Document, Element, Text, CData, Comment, ProcessingInstruction, Declaration,
                      Attribute, DocumentType };

// A handle to a node. Handles are registered with their document: when a node is removed from the
// tree (removeChild, removeAllChildren, setText, createRoot, load), every handle to it or to one of
// its descendants becomes a null node instead of dangling.
class Node {
public:
    Node() = default;
    Node(const Node& other);
    Node(Node&& other) noexcept;
    Node& operator=(const Node& other);
    Node& operator=(Node&& other) noexcept;
    ~Node();

    bool isNull() const;
    explicit operator bool() const { return !isNull(); }
    bool operator==(const Node& other) const;
    bool operator!=(const Node& other) const { return !(*this == other); }

    NodeType type() const;
    bool isElement() const { return type() == NodeType::Element; }
    // Tag name of an element, target of a processing instruction, name of an attribute; "xml" for the
    // declaration and "#text", "#cdata-section", "#comment", "#document" for the others.
    QString nodeName() const;
    // Value of a text, comment, processing instruction or attribute node (empty for an element).
    QString nodeValue() const;

    // Text of the node and its descendants joined together (an element's "text").
    QString text() const;
    // Replaces the node's children by one text node (or none for the empty text). A CDATA section,
    // comment or processing instruction keeps its value when the text could not be written back
    // (see above).
    void setText(const QString& text);

    // Attributes, in document order.
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name, const QString& fallback = {}) const;
    void setAttribute(const QString& name, const QString& value);   // appended when new
    bool removeAttribute(const QString& name);
    std::vector<std::pair<QString, QString>> attributes() const;

    // Navigation.
    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    NodeList childNodes() const;
    NodeList childElements(const QString& name = {}) const;   // element children, of that name if given
    Node childElement(const QString& name) const;             // first element child of that name
    Document ownerDocument() const;

    // XPath 1.0 relative to this node. A malformed expression selects nothing and sets lastXPathError().
    Node selectSingleNode(const QString& xpath) const;
    NodeList selectNodes(const QString& xpath) const;

    // Building. A child from another document is copied; one from this document is moved. The
    // result is the node as it now stands in this tree: keep working on the result.
    Node appendChild(const Node& child);
    Node insertBefore(const Node& child, const Node& reference);
    Node appendElement(const QString& name);
    Node appendElement(const QString& name, const QString& text);
    Node appendTextNode(const QString& text);
    Node appendComment(const QString& text);   // a null node for a text a comment cannot hold
    bool removeChild(const Node& child);
    void removeAllChildren();

    // A copy of this node in a new document of its own (deep: with all descendants).
    Node cloneNode(bool deep = true) const;

    // The node as XML text, without formatting.
    QString xml() const;

    // Escape hatch for code inside the platform layer (raw() is empty for an attribute node).
    pugi::xml_node raw() const;
    pugi::xml_attribute rawAttribute() const;

private:
    friend class Document;
    friend struct DocData;
    Node(std::shared_ptr<DocData> doc, pugi::xml_node_struct* node,
         pugi::xml_attribute_struct* attr = nullptr);
    void link();
    void unlink();
    void takeOver(Node& other) noexcept;
    std::shared_ptr<DocData> m_doc;
    pugi::xml_node_struct* m_node = nullptr;        // the node, or the element owning m_attr
    pugi::xml_attribute_struct* m_attr = nullptr;   // set for an attribute node
    Node* m_prevHandle = nullptr;                   // the document's list of live handles
    Node* m_nextHandle = nullptr;
};

class Document {
public:
    Document();   // a new, empty document

    // Replace the content by a file, the bytes of a file or a text. False on failure; parseError()
    // says why and the document is then empty. A file's bytes are decoded as the file says: a byte
    // order mark wins, then the encoding its XML declaration names, else UTF-8. A text is already
    // decoded, so an encoding its declaration names does not apply.
    bool load(const QString& path);
    bool loadBytes(const QByteArray& bytes);
    bool loadXML(const QString& text);
    const ParseError& parseError() const;

    // How a file is replaced: Durable waits until the new file is on the disk before it replaces
    // the old one; Cache only replaces it whole (a file that a later run can build anew, such as a
    // description cache: after a power cut it may be lost, never half written).
    enum class SaveMode { Durable, Cache };
    // Writes the document as UTF-8, indented. False when the file cannot be written or the document
    // is nested deeper than kMaxDepth; errorString() says why. The file is replaced only when the
    // whole document was written.
    bool save(const QString& path, SaveMode mode = SaveMode::Durable) const;
    QString errorString() const;

    QString xml() const;                 // the whole document as text, without formatting

    Node documentElement() const;        // the root element, or a null node
    Node asNode() const;                 // the document node itself
    // Creates (or replaces) the root element.
    Node createRoot(const QString& name);
    // Appends a processing instruction or declaration to the document node ("xml" gives the declaration).
    Node appendProcessingInstruction(const QString& target, const QString& data);

    // A detached element in a document of its own, to be appended later (appendChild copies it).
    static Node createElement(const QString& name);

    Node selectSingleNode(const QString& xpath) const;
    NodeList selectNodes(const QString& xpath) const;

    bool isEmpty() const;

private:
    friend class Node;
    explicit Document(std::shared_ptr<DocData> d) : m_d(std::move(d)) {}
    std::shared_ptr<DocData> m_d;
};

// The text of an XML file's bytes, decoded as Document::loadBytes decodes them (the byte order mark,
// then the declared encoding, else UTF-8), for a reader that parses the text itself. False with the
// reason when the bytes are not valid in that encoding.
bool decodeFileBytes(const QByteArray& bytes, QString* text, QString* reason = nullptr);

// Whether the reader accepts every character of the text where it stands as it is: no control
// character other than tab, line feed and carriage return, no U+FFFE or U+FFFF, no surrogate
// without its partner.
bool isXmlText(const QString& text);
// The text with each character that isXmlText refuses replaced by U+FFFD: a way to read what is
// left of a file that a writer without these rules produced.
QString replaceRefusedCharacters(const QString& text);

// The text as it may stand in element text or an attribute value of a document written by hand:
// markup characters (& < > " ') as entities, and the characters that may not stand in a document
// or would not read back as they are (control characters, tab, line feed and carriage return
// included; U+FFFE, U+FFFF) as character references.
QString escapeText(const QString& text);

// An XPath literal for any text: 'abc', "it's", or concat('a', "'", 'b"c') when both quotes occur.
QString xpathLiteral(const QString& value);

// The reason of the last malformed XPath expression on this thread (empty after a good one).
QString lastXPathError();

} // namespace tvk::xml
