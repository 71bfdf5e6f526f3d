#include "platform/xml/XmlInput.h"

#include "platform/xml/Xml.h"

#include <algorithm>
#include <cstring>

#include <QRegularExpression>
#include <QStringDecoder>

namespace tvk::xml::detail {

namespace {

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype n)
{
    return bytes.size() >= n && std::memcmp(bytes.constData(), prefix, size_t(n)) == 0;
}

// The bytes decoded whole as UTF-8, or the refusal naming the encoding they are not valid in.
DecodedInput decodeAll(QStringDecoder& decoder, QByteArrayView bytes, const QString& name)
{
    const QString text = decoder.decode(bytes);
    DecodedInput out;
    if (decoder.hasError()) {
        out.ok = false;
        out.reason = QStringLiteral("The input is not valid %1").arg(name);
        return out;
    }
    out.utf8 = text.toUtf8();
    return out;
}

DecodedInput decodeWith(QStringConverter::Encoding encoding, const QByteArray& bytes, qsizetype skip,
                        const char* name)
{
    // The mark has been skipped: a second U+FEFF is a character of the text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decodeAll(decoder, QByteArrayView(bytes).sliced(skip), QLatin1String(name));
}

// The value of encoding="..." in a leading XML declaration of 8-bit text, or empty. Only "<?xml"
// followed by a blank is the declaration: "<?xml-stylesheet ...?>" is a processing instruction.
QString declaredEncoding(const QByteArray& bytes)
{
    const char after = bytes.size() > 5 ? bytes[5] : '\0';
    if (!bytes.startsWith("<?xml") || !(after == ' ' || after == '\t' || after == '\r' || after == '\n'))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024)
        return {};
    static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z0-9._:-]+)\\1"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(2) : QString();
}

} // namespace

DecodedInput decodeFileBytes(const QByteArray& bytes)
{
    using E = QStringConverter::Encoding;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        DecodedInput out;
        out.utf8 = bytes.mid(3);
        return out;
    }
    if (startsWith(bytes, "\xFF\xFE\x00\x00", 4))
        return decodeWith(E::Utf32LE, bytes, 4, "UTF-32");
    if (startsWith(bytes, "\x00\x00\xFE\xFF", 4))
        return decodeWith(E::Utf32BE, bytes, 4, "UTF-32");
    if (startsWith(bytes, "\xFF\xFE", 2))
        return decodeWith(E::Utf16LE, bytes, 2, "UTF-16");
    if (startsWith(bytes, "\xFE\xFF", 2))
        return decodeWith(E::Utf16BE, bytes, 2, "UTF-16");
    if (startsWith(bytes, "<\x00", 2))
        return decodeWith(E::Utf16LE, bytes, 0, "UTF-16");
    if (startsWith(bytes, "\x00<", 2))
        return decodeWith(E::Utf16BE, bytes, 0, "UTF-16");

    const QString name = declaredEncoding(bytes).toLower();
    DecodedInput out;
    if (name.isEmpty() || name == u"utf-8" || name == u"utf8" || name == u"us-ascii" || name == u"ascii") {
        out.utf8 = bytes;
        return out;
    }
    if (name == u"iso-8859-1" || name == u"iso8859-1" || name == u"iso_8859-1" || name == u"latin1"
        || name == u"latin-1" || name == u"l1") {
        out.utf8 = QString::fromLatin1(bytes).toUtf8();
        return out;
    }
    if (name.startsWith(u"utf-16") || name.startsWith(u"utf-32")) {
        // Declared as a wide encoding but stored in 8 bits (an editor re-saved it): read it as UTF-8.
        out.utf8 = bytes;
        return out;
    }
    QStringDecoder decoder(name.toLatin1().constData(),
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid()) {
        out.ok = false;
        out.reason = QStringLiteral("Unsupported encoding '%1'").arg(declaredEncoding(bytes));
        out.errorOffset = bytes.indexOf("encoding");
        return out;
    }
    return decodeAll(decoder, bytes, declaredEncoding(bytes));
}

qsizetype pastMarkupBound(const QByteArray& utf8)
{
    // Counts what the parser builds a node for: start tags, the attributes inside them (an "="
    // outside a quoted value), texts that are not only blanks, comments, processing instructions,
    // CDATA sections and the document type. End tags and the "<" and "=" of texts and values build nothing. What cannot be read to
    // its end stops the count: the parser refuses it.
    const char* p = utf8.constData();
    const qsizetype n = utf8.size();
    qint64 items = 0;
    const auto startsAt = [&](qsizetype i, const char* word) {
        const qsizetype len = qsizetype(std::strlen(word));
        return n - i >= len && std::memcmp(p + i, word, size_t(len)) == 0;
    };
    const auto past = [&](qsizetype from, const char* end) {
        const qsizetype at = utf8.indexOf(end, from);
        return at < 0 ? n : at + qsizetype(std::strlen(end));
    };
    // A text between two pieces of markup is a node of its own unless it is only blanks.
    const auto textNode = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            const char c = p[k];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return true;
        }
        return false;
    };
    qsizetype i = 0;
    // Runs i past the ">" that ends a start tag or the document type: not one inside a quoted value,
    // nor (in the document type) one inside its internal subset in brackets. Each attribute of a
    // start tag is counted; false when one passes the bound, i standing at its "=".
    const auto pastTagEnd = [&](bool documentType) {
        int brackets = 0;
        char quote = 0;
        for (; i < n; ++i) {
            const char c = p[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (documentType && c == '[') {
                ++brackets;
            } else if (documentType && c == ']') {
                --brackets;
            } else if (!documentType && c == '=') {
                if (++items > kMaxMarkup)
                    return false;
            } else if (c == '>' && brackets <= 0) {
                ++i;
                break;
            }
        }
        return true;
    };
    while (i < n) {
        qsizetype open = utf8.indexOf('<', i);
        if (textNode(i, open < 0 ? n : open) && ++items > kMaxMarkup)
            return i;
        if (open < 0)
            break;
        const qsizetype at = open;
        i = open + 1;
        if (i < n && p[i] == '/') {
            i = past(i, ">");
            continue;
        }
        if (++items > kMaxMarkup)
            return at;
        if (startsAt(at, "<!--")) {
            i = past(at + 4, "-->");
        } else if (startsAt(at, "<![CDATA[")) {
            i = past(at + 9, "]]>");
        } else if (startsAt(at, "<?")) {
            i = past(at + 2, "?>");
        } else if (startsAt(at, "<!")) {
            pastTagEnd(true);   // the document type, its internal subset in brackets
        } else if (!pastTagEnd(false)) {
            return i;   // a start tag whose attributes pass the bound
        }
    }
    return -1;
}

qsizetype findInvalidCharacter(const QByteArray& utf8, QString* reason)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.constData());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                if (reason)
                    *reason = QStringLiteral("Invalid character 0x%1 in the input")
                                  .arg(int(c), 2, 16, QLatin1Char('0'));
                return i;
            }
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        bool good = len > 0 && i + len <= n;
        for (int k = 1; good && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (good) {
            static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            good = cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)
                && cp != 0xFFFE && cp != 0xFFFF;
        }
        if (!good) {
            if (reason)
                *reason = QStringLiteral("Invalid UTF-8 byte sequence in the input");
            return i;
        }
        i += len;
    }
    return -1;
}

void lineAndColumn(const QByteArray& utf8, std::ptrdiff_t offset, int* line, int* column)
{
    const qsizetype end = std::clamp<qsizetype>(qsizetype(offset), 0, utf8.size());
    int l = 1;
    int c = 1;
    for (qsizetype i = 0; i < end; ++i) {
        const char ch = utf8[i];
        if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < end && utf8[i + 1] == '\n')
                ++i;
            ++l;
            c = 1;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++c;   // count characters, not the continuation bytes of one
        }
    }
    *line = l;
    *column = c;
}

} // namespace tvk::xml::detail
