#pragma once
// Input side of the XML layer: turning file bytes into the UTF-8 text the parser reads, checking that
// text for characters XML does not allow, and turning a byte offset into a line and column.
#include <cstddef>
#include <QByteArray>
#include <QString>

namespace tvk::xml::detail {

struct DecodedInput {
    bool ok = true;
    QByteArray utf8;        // the text as UTF-8 without byte order mark
    QString reason;         // why the bytes could not be decoded
    qsizetype errorOffset = 0;   // where, as an offset into utf8 (or into the raw bytes before decoding)
};

// Decodes the bytes of a file: a byte order mark (UTF-8, UTF-16, UTF-32) wins, then UTF-16 without
// mark, then the encoding named in the XML declaration (UTF-8 when there is none).
DecodedInput decodeFileBytes(const QByteArray& bytes);

// Offset of the first byte that is not valid UTF-8 or is a character XML forbids (control characters
// other than tab, line feed and carriage return), or -1. reason receives the kind of fault.
qsizetype findInvalidCharacter(const QByteArray& utf8, QString* reason);

// Offset of the start tag, attribute, text, comment, processing instruction, CDATA section or
// document type past the kMaxMarkup-th, or -1 when there are not so many: a bound on the nodes and
// attributes the parser would build, counted before it builds any (end tags, texts of blanks only
// and the "=" in texts and values build nothing and do not count).
qsizetype pastMarkupBound(const QByteArray& utf8);

// 1-based line and column (in characters) of a byte offset into UTF-8 text. CR LF, CR and LF each end
// a line. An offset beyond the end counts as the end.
void lineAndColumn(const QByteArray& utf8, std::ptrdiff_t offset, int* line, int* column);

} // namespace tvk::xml::detail
