#pragma once
// The text form of one registry hive and the key/value operations on it. RegAccess reads a hive's
// file into a HiveFile, changes it and writes it back; nothing here touches the disk.
//
// File format (UTF-8):
//   ; comment
//   [Software\Maker\Key]          a key, the path as first written; sections in creation order
//   Name=sz:text                  a string value
//   Count=dword:2000              a 32-bit value, decimal
//   NetId=hex:05 01 02 03 01 01   a binary value, hex bytes
//   @=sz:text                     the key's default value (the empty name)
// Names and string values escape a backslash as \\, newline \n, carriage return \r, tab \t, other
// control characters \xHH, a leading or trailing blank \s; names also escape "=", "[", "]"
// and a leading "@", ";" or "#". Key path components may not hold control characters.
// A line that cannot be understood is kept verbatim and written back unchanged (lines kept so that
// follow each other are held as one text); a broken section header quarantines the lines up to the
// next good header in the same way. Parsing takes time
// linear in the file's size, and a key is found by its path without a walk through the sections.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tvk::reg {

enum class ValueType { String, DWord, Binary };

struct Value {
    QString name;               // empty: the default value
    ValueType type = ValueType::String;
    QString text;               // String
    uint32_t dword = 0;         // DWord
    QByteArray bytes;           // Binary
};

// A key path split into its components (leading, trailing and doubled backslashes are dropped:
// "\A\\B\" gives A, B); empty for the hive's root.
QStringList splitKey(const QString& key);
// Why a key path cannot be stored; empty when it can.
QString keyPathProblem(const QString& key);

// Escaping of names and string values in the file (exposed for tests and diagnostics).
QString escapeText(const QString& text, bool isName);
std::optional<QString> unescapeText(QStringView text);

class HiveFile {
public:
    static HiveFile parse(const QByteArray& data);
    // The file's text; title goes into a leading comment when the file has none yet.
    QByteArray serialize(const QString& title) const;

    // Lines that could not be understood (and are kept verbatim), and the first one's number.
    int malformedLines() const { return m_malformed; }
    int firstMalformedLine() const { return m_firstMalformed; }

    // A key exists when it has a section, or when a deeper key has one. The root always exists.
    bool keyExists(const QStringList& path) const;
    // Creates the key's section when it has none (keeping the spelling of existing ancestors).
    void createKey(const QStringList& path);
    // Removes the key and everything below it; the parent key stays. False when it does not exist.
    bool deleteKey(const QStringList& path);
    // Direct sub-keys, in the order they first appear.
    QStringList subKeys(const QStringList& path) const;

    const Value* findValue(const QStringList& path, const QString& name) const;
    QStringList valueNames(const QStringList& path) const;
    // Sets the value (creating the key); an existing value keeps its place and the spelling of its name.
    void setValue(const QStringList& path, const Value& value);
    bool deleteValue(const QStringList& path, const QString& name);

private:
    struct Entry {
        std::optional<Value> value;   // empty: a comment or a line kept verbatim
        QByteArray raw;               // the line as read; empty for entries created here
    };
    struct Section {
        QStringList path;
        std::vector<Entry> entries;
        bool broken = false;     // a header that cannot be read; its lines are all kept verbatim
        QByteArray header;       // the broken header as read
        // The entries that hold a value, by the value's case-folded name; built when first asked for
        // after a change of the entries (a lookup does not walk the key's values).
        mutable QHash<QString, int> names;
        mutable bool named = false;
    };

    int sectionIndex(const QStringList& path) const;   // explicit section, -1 when none
    void buildIndex() const;
    // The key of the index under the key `parent` (0: the root) named component; -1 when none.
    int childKey(int parent, const QString& component) const;
    // The key of the index at path; -1 when no section lies at or below it.
    int keyAt(const QStringList& path) const;
    // The entry of the section's value named name; -1 when none.
    static int entryOf(const Section& s, const QString& name);
    // The key path as the index knows it: its components case-folded.
    static QString pathKey(const QStringList& path);
    // Whether the section is the key path / the key path or below it; never for a broken section.
    static bool samePath(const Section& s, const QStringList& path);
    static bool isUnder(const Section& s, const QStringList& prefix);
    QStringList spelled(const QStringList& path) const;   // with the spelling already in the file

    std::vector<QByteArray> m_preamble;   // lines before the first section, verbatim
    std::vector<Section> m_sections;
    int m_malformed = 0;
    int m_firstMalformed = 0;
    // The sections by key path, built when first asked for after a change of the sections.
    mutable QHash<QString, int> m_index;
    // Every key path that has a section at or below it, as a tree: for each key (0 the root) its
    // direct sub-keys as first spelled, in the order they first appear, and each sub-key by its
    // parent and its case-folded name.
    mutable std::vector<QStringList> m_keyChildren;
    mutable QHash<std::pair<int, QString>, int> m_keys;
    mutable bool m_indexed = false;
};

} // namespace tvk::reg
