/*
 * Turns numbers, texts and item trees into one byte string and back. The constructor fixes the
 * direction: writers append to m_data, while readers check through need() that the bytes are there
 * and then move m_pos on. Plain values carry no type mark, so they must be read in the order and
 * width in which they were written. writeObject and readObject hand the same archive to the item's
 * serialize, so an item can hold further objects. Both sides number classes and objects in
 * m_mapCount and must step it at the same points, or class references stop matching.
 */
#include "services/mapping/archive/Archive.h"

#include "services/mapping/model/TreeItem.h"

namespace tvk::mapping {

namespace {

constexpr uint16_t kNullTag = 0;
// This value has the kClassTag bit set as well, so readObject must test for it before it tests the
// bit.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;

} // namespace

ArchiveError::ArchiveError(Cause cause, const QString& text)
    : std::runtime_error(text.toStdString()), m_cause(cause), m_text(text)
{
}

void ItemClassRegistry::add(const QString& name, int schema, Factory factory)
{
    // A name registered again replaces its schema and factory, so a name has one entry and the
    // look-ups can stop at the first match.
    for (Entry& e : m_entries)
        if (e.name == name) {
            e.schema = schema;
            e.factory = std::move(factory);
            return;
        }
    m_entries.push_back({name, schema, std::move(factory)});
}

bool ItemClassRegistry::contains(const QString& name) const
{
    // Relies on registered schemas being zero or more, as schema() answers -1 for an unknown name.
    return schema(name) >= 0;
}

int ItemClassRegistry::schema(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.name == name)
            return e.schema;
    return -1;
}

std::unique_ptr<TreeItem> ItemClassRegistry::create(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.name == name)
            return e.factory();
    return nullptr;
}

Archive::Archive(IoConfigDoc* document) : m_storing(true), m_document(document) {}

Archive::Archive(const QByteArray& data, IoConfigDoc* document) : m_data(data), m_storing(false), m_document(document)
{
}

void Archive::writeU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_data += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void Archive::writeU16(uint16_t value)
{
    m_data += static_cast<char>(value & 0xFF);
    m_data += static_cast<char>(value >> 8);
}

void Archive::writeU8(uint8_t value)
{
    m_data += static_cast<char>(value);
}

// Builds the prefix in a temporary writer. Length 254 gives FE, 255 gives FF FF 00, and 65534
// already takes the long form FF FF FF FE FF 00 00.
QByteArray archiveTextPrefix(uint32_t length)
{
    Archive ar(nullptr);
    if (length < 0xFF) {
        ar.writeU8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        ar.writeU8(0xFF);
        ar.writeU16(static_cast<uint16_t>(length));
    } else {
        ar.writeU8(0xFF);
        ar.writeU16(0xFFFF);
        ar.writeU32(length);
    }
    return ar.data();
}

void Archive::writeText(const QString& text)
{
    // The prefix counts the converted bytes, because that is the number readText takes back.
    const QByteArray bytes = text.toLatin1();
    m_data += archiveTextPrefix(static_cast<uint32_t>(bytes.size()));
    m_data += bytes;
}

void Archive::writeCount(uint32_t count)
{
    // 65535 itself needs the long form, since its short form would be the marker: 65534 is FE FF,
    // 65535 is FF FF FF FF 00 00.
    if (count < 0xFFFF) {
        writeU16(static_cast<uint16_t>(count));
    } else {
        writeU16(0xFFFF);
        writeU32(count);
    }
}

void Archive::writeTextArray(const QStringList& texts)
{
    writeCount(static_cast<uint32_t>(texts.size()));
    for (const QString& t : texts)
        writeText(t);
}

void Archive::fail(ArchiveError::Cause cause, const QString& text) const
{
    if (m_storing)
        throw ArchiveError(cause, text);
    throw ArchiveError(cause, QStringLiteral("%1 (at byte %2)").arg(text).arg(m_pos));
}

// Runs before m_pos moves, so a failed read leaves the position at the value that did not fit, and
// fail() reports that byte.
void Archive::need(qsizetype bytes, const char* what)
{
    if (m_storing)
        fail(ArchiveError::Generic, QStringLiteral("the archive is being written, not read"));
    if (bytes < 0 || bytes > remaining())
        fail(ArchiveError::EndOfFile, QStringLiteral("the archive ends inside %1").arg(QLatin1String(what)));
}

uint32_t Archive::readU32()
{
    need(4, "a number");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(m_data[m_pos + i])) << (8 * i);
    m_pos += 4;
    return v;
}

uint16_t Archive::readU16()
{
    need(2, "a number");
    const uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(m_data[m_pos])
                                             | (static_cast<uint8_t>(m_data[m_pos + 1]) << 8));
    m_pos += 2;
    return v;
}

uint8_t Archive::readU8()
{
    need(1, "a number");
    return static_cast<uint8_t>(m_data[m_pos++]);
}

QByteArray Archive::readBytes(qsizetype count)
{
    need(count, "a byte block");
    const QByteArray bytes = m_data.mid(m_pos, count);
    m_pos += count;
    return bytes;
}

QString Archive::readText()
{
    uint32_t length = readU8();
    if (length == 0xFF) {
        length = readU16();
        if (length == 0xFFFF)
            length = readU32();
    }
    // Tested before the cast to qsizetype, which could turn a large length negative where that
    // type has 32 bits.
    if (length > static_cast<uint64_t>(remaining()))
        fail(ArchiveError::EndOfFile, QStringLiteral("a text of %1 characters does not fit the archive").arg(length));
    return QString::fromLatin1(readBytes(static_cast<qsizetype>(length)));
}

uint32_t Archive::readCount()
{
    uint32_t count = readU16();
    if (count == 0xFFFF)
        count = readU32();
    return count;
}

QStringList Archive::readTextArray()
{
    const uint32_t count = readCount();
    if (count > static_cast<uint64_t>(remaining()))   // every text takes at least its prefix byte
        fail(ArchiveError::EndOfFile, QStringLiteral("%1 texts do not fit the archive").arg(count));
    QStringList texts;
    for (uint32_t i = 0; i < count; ++i)
        texts << readText();
    return texts;
}

int Archive::readRecordCount(int minBytes, const char* what)
{
    // This count is a plain signed 32-bit number, unlike the 2 or 6 byte form readArrayCount
    // takes; the two are not interchangeable.
    const int32_t count = readI32();
    if (count < 0)
        fail(ArchiveError::Generic, QStringLiteral("negative number of %1: %2").arg(QLatin1String(what)).arg(count));
    // Multiplied in 64 bits so that a large count cannot wrap: 1000 records of 8 bytes need 8000,
    // and are refused when 5000 are left. A minBytes of 0 counts as 1, which still bounds the
    // count.
    if (static_cast<int64_t>(count) * std::max(minBytes, 1) > remaining())
        fail(ArchiveError::EndOfFile,
             QStringLiteral("%1 %2 cannot fit the rest of the archive").arg(count).arg(QLatin1String(what)));
    return count;
}

uint32_t Archive::readArrayCount(int recordBytes, const char* what)
{
    const uint32_t count = readCount();
    if (static_cast<uint64_t>(count) * static_cast<uint64_t>(std::max(recordBytes, 1)) > static_cast<uint64_t>(remaining()))
        fail(ArchiveError::EndOfFile,
             QStringLiteral("%1 %2 cannot fit the rest of the archive").arg(count).arg(QLatin1String(what)));
    return count;
}

int Archive::readSchema(const char* what)
{
    const int32_t schema = readI32();
    if (schema < 0)
        fail(ArchiveError::BadSchema, QStringLiteral("negative version %1 of %2").arg(schema).arg(QLatin1String(what)));
    return schema;
}

void Archive::writeObject(const TreeItem* item)
{
    if (!item) {
        writeU16(kNullTag);
        return;
    }
    const QString name = item->className();
    for (const auto& [index, known] : m_classIndex)
        if (known == name) {
            writeU16(static_cast<uint16_t>(kClassTag | index));
            ++m_mapCount;
            const_cast<TreeItem*>(item)->serialize(*this);
            return;
        }
    writeU16(kNewClassTag);
    writeU16(static_cast<uint16_t>(item->classSchema()));
    const QByteArray bytes = name.toLatin1();
    writeU16(static_cast<uint16_t>(bytes.size()));
    m_data += bytes;
    // The class takes one number and the object the next, both before serialize, so nested objects
    // of the class can refer to it. Two objects of class A and then one of B: A is 1, its objects
    // 2 and 3 (the second tagged 0x8001), B is 4 and its object 5.
    m_classIndex.emplace_back(++m_mapCount, name);
    ++m_mapCount;
    const_cast<TreeItem*>(item)->serialize(*this);
}

std::unique_ptr<TreeItem> Archive::readObject(const ItemClassRegistry& classes)
{
    const uint16_t tag = readU16();
    if (tag == kNullTag)
        return nullptr;
    QString name;
    if (tag == kNewClassTag) {
        const uint16_t schema = readU16();
        const uint16_t length = readU16();
        name = QString::fromLatin1(readBytes(length));
        if (!classes.contains(name))
            fail(ArchiveError::BadClass, QStringLiteral("\"%1\" is not a class of the configuration model").arg(name));
        if (classes.schema(name) != schema)
            fail(ArchiveError::BadSchema, QStringLiteral("class %1 in version %2, expected %3")
                                              .arg(name).arg(schema).arg(classes.schema(name)));
        m_classByIndex.insert(++m_mapCount, name);
    } else if (tag & kClassTag) {
        const int index = tag & ~kClassTag;
        // An unknown index yields an empty name, and so does the number of an object, as only
        // classes are entered here.
        name = m_classByIndex.value(index);
        if (name.isEmpty())
            fail(ArchiveError::BadIndex, QStringLiteral("class reference %1 names no class read before").arg(index));
    } else {
        fail(ArchiveError::BadIndex, QStringLiteral("object reference %1 is not supported here").arg(tag));
    }
    ++m_mapCount;
    std::unique_ptr<TreeItem> item = classes.create(name);
    if (!item)
        fail(ArchiveError::BadClass, QStringLiteral("class %1 cannot be created").arg(name));
    // If this throws, the unique_ptr deletes the half-read item while the error travels up.
    item->serialize(*this);
    return item;
}

} // namespace tvk::mapping
