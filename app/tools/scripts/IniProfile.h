#pragma once
// Reading of INI profile files as the old register scripts were read: sections "[name]" in file
// order, "key=value" lines, names compared without regard to case, blanks and tabs around keys and
// values dropped, one pair of matching quotes around a value removed. Lines before the first
// section, lines without "=" and comment lines (";") carry no key. The first of two equal keys
// counts. Nothing is ever written. Reading and looking up take time linear in the file's size: a
// file of many sections or keys costs no more than its bytes.
#include <optional>
#include <vector>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tvk::tools::scripts {

class IniProfile {
public:
    // The largest file read: a register script is a few kilobytes.
    static constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;
    // The file's text: UTF-16 (little or big endian) or UTF-8 as its byte order mark says; without
    // one UTF-8 when it is valid UTF-8, else Latin-1. A file that cannot be read (or is no regular
    // file, or is larger than kMaxFileBytes) or cannot be decoded (UTF-16 that ends in half a
    // character or holds half a pair, UTF-8 by its mark that is none, UTF-32, UTF-16 without its
    // mark) gives an empty profile, and why names the file and the reason.
    static IniProfile fromFile(const QString& path, QString* why = nullptr);
    // The same for the bytes of a file; problem says what is wrong with them ("is UTF-16 text that
    // ends in half a character"), to follow the file's name.
    static IniProfile fromBytes(const QByteArray& bytes, QString* problem = nullptr);

    // The value of a key, or nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The value, or the default text.
    QString value(const QString& section, const QString& key, const QString& defaultText) const;

    // The section names in file order (each name once, as first written), as far as they fit
    // whole into a list of `capacity` characters in which every name ends in a NUL and the list in
    // one more. A name that does not fit whole is left out with all that follow it.
    QStringList sectionNames(int capacity = 255) const;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> keys;
    };
    std::vector<Section> m_sections;
    QHash<QString, size_t> m_sectionIndex;                // case-folded name -> section
    QHash<std::pair<size_t, QString>, size_t> m_keyIndex; // section, case-folded key -> its first entry
};

} // namespace tvk::tools::scripts
