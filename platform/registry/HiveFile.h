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
// next good header in the same way. Parsing takes time and memory linear in the file's size (a hive
// of nested keys is held in a few times its size), and a key is found by its path without a walk
// through the sections.
#include <cstdint>
#include <deque>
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
    // An empty hive, indexed: its lookups only read, from any thread.
    HiveFile();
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

    // Builds what lookups build when first asked for after a change (the index of keys and each
    // key's names): a hive shared between threads afterwards is only read by them.
    void indexWhole() const;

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
        // The key path as first written, its components joined by "\\" (none of them empty).
        QString path;
        // A broken section's first entry is its header as read; its lines are all kept verbatim.
        std::vector<Entry> entries;
        // The entries that hold a value, by the value's case-folded name; built when first asked for
        // after a change of the entries (a lookup does not walk the key's values).
        mutable QHash<QString, int> names;
        bool broken = false;     // a header that cannot be read
        mutable bool named = false;
    };
    // A key of the index: every key path that has a section at or below it. Its name is the
    // component as the first section that has it spells it, kept as a place in that section's path
    // (no copy of its own), so that the index of a hive of nested keys holds a few bytes a key.
    struct KeyNode {
        int32_t parent = -1;
        int32_t firstChild = -1;    // the sub-keys, the last seen first (subKeys turns them round)
        int32_t nextSibling = -1;
        int32_t section = -1;       // the section at exactly this key, -1 when none
        int32_t nameSection = -1;   // the section whose path spells the name, and where it starts
        int32_t nameFrom = 0;
    };

    void buildIndex() const;
    // Clears the index down to its root.
    void clearIndex() const;
    // The key named component under parent; -1 when none.
    int childKey(int parent, QStringView component) const;
    // The key of the section's path, the keys on the way created as needed (the index must be whole
    // up to the sections before it).
    int indexSection(int section) const;
    // The key of the index at path; -1 when no section lies at or below it.
    int keyAt(const QStringList& path) const;
    int sectionIndex(const QStringList& path) const;   // explicit section, -1 when none
    QStringView nameOf(const KeyNode& key) const;
    static size_t nameHash(int parent, QStringView folded);
    void growSlots() const;
    // The entry of the section's value named name; -1 when none.
    static int entryOf(const Section& s, const QString& name);
    // Whether the section is the key path or below it; never for a broken section.
    static bool isUnder(const Section& s, const QStringList& prefix);
    QStringList spelled(const QStringList& path) const;   // with the spelling already in the file

    std::vector<QByteArray> m_preamble;   // lines before the first section, verbatim
    std::vector<Section> m_sections;
    int m_malformed = 0;
    int m_firstMalformed = 0;
    // The index, built when first asked for after a change of the sections: the keys (0 the root)
    // and a table of them by their parent and case-folded name (open addressing, -1 free).
    mutable std::deque<KeyNode> m_keys;   // grows without moving what it holds
    mutable std::vector<int32_t> m_slots;
    mutable bool m_indexed = false;
};

} // namespace tvk::reg
