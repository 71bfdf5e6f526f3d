/*
 * Loads, saves, queries and builds documents on top of a pugixml tree held in a DocData that
 * Document and Node handles share. File loading goes from load() through loadBytes() and the
 * decoder to DocData::parse(), while loadXML() starts from decoded text and joins at the parser.
 * Each load clears the tree and the last parse error first. Saving goes the other way: the tree is
 * printed to UTF-8 in memory, adjusted, then handed over as whole bytes. Code that removes nodes
 * or attributes must invalidate the handles to them before pugixml frees them.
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

// ---- Document ----

Document::Document() : m_d(std::make_shared<DocData>()) {}

bool Document::load(const QString& path)
{
    // Cleared before the path is even checked, so a failed load leaves an empty document rather
    // than the previous content.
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
    // loadBytes() resets the whole ParseError, so the path is kept aside here and put back
    // afterwards, on success and on failure alike.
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
    // The offset counts in the original bytes, as there is no decoded text yet. For <?xml
    // version="1.0" encoding="x-foo"?> with an unsupported name it is 20, where the word
    // "encoding" begins.
    if (!input.ok)
        return m_d->fail(input.reason, bytes, input.errorOffset);
    return m_d->parse(input.utf8);
}

bool decodeFileBytes(const QByteArray& bytes, QString* text, QString* reason)
{
    // This step passes bytes that are marked or declared as UTF-8, or that declare nothing,
    // through unchecked, which is why the result is validated again below.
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
    // A leading byte order mark is already gone, so a U+FEFF still in front is a character of the
    // text and is kept.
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
    // A U+FEFF at the start of the text becomes these three bytes; one is dropped, as for a file.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    return m_d->parse(utf8);
}

const ParseError& Document::parseError() const { return m_d->error; }

// Everything is built in memory before the file is touched, so a document nested too deep or an
// empty path leaves an existing file as it was.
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
            // The encoding is changed on a copy, so the document in memory keeps its own: one
            // declaring ISO-8859-1 is written as UTF-8 yet still says ISO-8859-1 here. A
            // declaration without an encoding gets none added.
            pugi::xml_node decl = scratch.append_copy(c);
            pugi::xml_attribute encoding = decl.attribute("encoding");
            if (encoding && !isUtf8Name(encoding.value()))
                encoding.set_value("UTF-8");
            decl.print(w, "  ", pugi::format_indent, pugi::encoding_utf8);
        } else {
            c.print(w, "  ", pugi::format_indent, pugi::encoding_utf8);
        }
    }
    // Must run before the bytes are written: the reader refuses a raw U+FFFE or U+FFFF.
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
    // Handles to the same document share this text, so a success must wipe the reason of an
    // earlier failure.
    m_d->errorString.clear();
    return true;
}

QString Document::errorString() const { return m_d->errorString; }

QString Document::xml() const
{
    ByteWriter w;
    // The flag only stops pugixml from adding a declaration of its own; one that is in the tree is
    // still printed.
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
    // The new root goes in before the old one is removed, so it takes the same place among
    // top-level comments and processing instructions.
    pugi::xml_node root = m_d->doc.insert_child_before(key.constData(), old);
    // Handles hold raw node pointers, so they are nulled while the old subtree still exists.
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
        // pugixml splits the data into attributes: version="1.0" becomes one named version. The
        // dummy <r/> is there because pugixml reports an error for a document without an element.
        const QByteArray text = "<?xml " + data.toUtf8() + "?><r/>";
        if (!scratch.load_buffer(text.constData(), size_t(text.size()), pugi::parse_declaration,
                                 pugi::encoding_utf8))
            return {};
        const pugi::xml_node parsed = firstOfType(scratch, pugi::node_declaration);
        if (!parsed)
            return {};
        // An existing declaration is refilled, not replaced, so handles to it stay valid; only
        // those to its old attributes become null.
        pugi::xml_node decl = firstOfType(doc, pugi::node_declaration);
        if (decl) {
            for (const pugi::xml_attribute& a : decl.attributes())
                m_d->invalidateAttribute(a);
            decl.remove_attributes();
        } else {
            // A declaration may stand only at the very start of a document, hence prepended.
            decl = doc.prepend_child(pugi::node_declaration);
        }
        for (const pugi::xml_attribute& a : parsed.attributes())
            decl.append_copy(a);
        return DocData::node(m_d, decl);
    }
    // Only the exact lower-case "xml" means the declaration; "XML" or "Xml" is a reserved target
    // and gives a null node.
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
    // The returned node shares ownership of this document, which therefore lives on after the
    // function returns.
    auto d = std::make_shared<DocData>();
    return DocData::node(d, d->doc.append_child(name.toUtf8().constData()));
}

Node Document::selectSingleNode(const QString& xpath) const { return asNode().selectSingleNode(xpath); }

NodeList Document::selectNodes(const QString& xpath) const { return asNode().selectNodes(xpath); }

// Any top-level node counts: a document holding just a processing instruction is not empty,
// although documentElement() is null.
bool Document::isEmpty() const { return !m_d->doc.first_child(); }

} // namespace tvk::xml
