#pragma once
// Test helper: the bytes of a text as a file in another encoding than UTF-8 would hold them.
#include <QByteArray>
#include <QString>

namespace tvk::test {

// UTF-16, little endian, behind its byte order mark (FF FE).
inline QByteArray utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

} // namespace tvk::test
