#pragma once
// The binary archive of the configuration model: 32-bit little-endian integers, 8-bit texts with
// their length prefixes, counts, and tagged objects whose class comes from the registered item
// classes only. Reading never goes past the data: a value that ends early, an impossible count or
// an unknown class raises ArchiveError with its cause.
//
// Text: the length L in one byte when L < 255; else 0xFF and a u16 when L < 0xFFFE; else 0xFF,
// the u16 0xFFFF and a u32. Then L 8-bit characters, no terminator.
// Count: a u16 when below 0xFFFF, else 0xFFFF and a u32.
// Tagged object: u16 0xFFFF (a class seen for the first time), u16 schema, u16 name length and
// the class name; or u16 0x8000 | index of a class seen before; u16 0 for no object. The object's
// own data follow.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tvk::mapping {

class IoConfigDoc;
class TreeItem;

class ArchiveError : public std::runtime_error {
public:
    enum Cause { Generic = 1, EndOfFile = 3, BadIndex = 5, BadClass = 6, BadSchema = 7 };
    ArchiveError(Cause cause, const QString& text);
    Cause cause() const { return m_cause; }
    QString text() const { return m_text; }

private:
    Cause m_cause;
    QString m_text;
};

// The classes an archive may create, by name.
class ItemClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<TreeItem>()>;
    void add(const QString& name, int schema, Factory factory);
    bool contains(const QString& name) const;
    int schema(const QString& name) const;   // -1 when the class is not registered
    std::unique_ptr<TreeItem> create(const QString& name) const;

private:
    struct Entry {
        QString name;
        int schema = 1;
        Factory factory;
    };
    std::vector<Entry> m_entries;
};

class Archive {
public:
    // An archive that collects what is written.
    explicit Archive(IoConfigDoc* document);
    // An archive over data to read.
    Archive(const QByteArray& data, IoConfigDoc* document);

    bool isStoring() const { return m_storing; }
    bool isLoading() const { return !m_storing; }
    IoConfigDoc* document() const { return m_document; }
    const QByteArray& data() const { return m_data; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    qsizetype position() const { return m_pos; }

    void writeI32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }
    void writeU32(uint32_t value);
    void writeU16(uint16_t value);
    void writeU8(uint8_t value);
    void writeBytes(const QByteArray& bytes) { m_data += bytes; }
    void writeText(const QString& text);
    void writeCount(uint32_t count);
    void writeTextArray(const QStringList& texts);

    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    uint32_t readU32();
    uint16_t readU16();
    uint8_t readU8();
    QByteArray readBytes(qsizetype count);
    QString readText();
    uint32_t readCount();
    QStringList readTextArray();
    // A number of records of at least minBytes each; a negative count or more records than the
    // remaining data can hold is refused.
    int readRecordCount(int minBytes, const char* what);
    // The element count of an array of fixed-size records (a platform count); more records than
    // the remaining data can hold is refused.
    uint32_t readArrayCount(int recordBytes, const char* what);
    // A schema number read before a record; a negative one is refused as a bad schema.
    int readSchema(const char* what);

    // Tagged objects.
    void writeObject(const TreeItem* item);
    std::unique_ptr<TreeItem> readObject(const ItemClassRegistry& classes);

    // Raises the archive error (with the position for the reader).
    [[noreturn]] void fail(ArchiveError::Cause cause, const QString& text) const;

private:
    void need(qsizetype bytes, const char* what);

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_storing = true;
    IoConfigDoc* m_document = nullptr;
    QStringList m_classesSeen;   // classes in the order the archive met them
    int m_mapCount = 0;          // classes and objects met, as the class indices count them
    std::vector<std::pair<int, QString>> m_classIndex;
    QHash<int, QString> m_classByIndex;   // the reader's classes by index: a reference is found at once
};

// The archive text of a length: its prefix bytes (as the writer puts them).
QByteArray archiveTextPrefix(uint32_t length);

} // namespace tvk::mapping
