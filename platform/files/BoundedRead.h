#pragma once
// Reading a file that outside input names (a settings value, a file the user chose, a name inside
// another file) without letting the file decide how much work and memory the program spends on it:
// only a regular file is read (a device such as /dev/zero, a pipe or a folder is refused before it
// is opened for reading), and only up to a bound the reader gives. Every reader of such a file
// reads it through here.
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace tvk::files {

inline constexpr qint64 kMiB = 1024 * 1024;

// Reads the whole file at path into bytes when it is a regular file of at most maxBytes bytes.
// False otherwise (bytes then empty), with why naming the file: "... is not a regular file",
// "... is larger than 64 MB", or the system's text ("... cannot be read: Permission denied");
// reason is the same without the file's name ("It is larger than 64 MB"), for a message that
// names the file elsewhere. Both are in the interface language languageId (9 English, otherwise
// German: "Sie ist größer als 64 MB", the system's text of the common failures as well).
bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* why = nullptr,
                     QString* reason = nullptr, int32_t languageId = 9);

// Only the checks, for readers that open the file themselves (a picture decoder): true when path is
// a regular file of at most maxBytes bytes, else false with why as above.
bool isBoundedFile(const QString& path, qint64 maxBytes, QString* why = nullptr, int32_t languageId = 9);

// The bound as the messages give it ("64 MB", "512 KB", "100 bytes"; "100 Byte" in German).
QString boundText(qint64 maxBytes, int32_t languageId = 9);

} // namespace tvk::files
