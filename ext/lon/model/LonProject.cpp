/*
 * Converts a project to and from a fixed record of 1768 bytes, edits its list of variables and
 * computes the checksum. toBytes and fromBytes share one layout, a head of 32 bytes and then 62
 * records of 28 bytes (32 + 62 * 28 = 1768), so the two must change together. Editing keeps the
 * used records without gaps at the front of the array and each id equal to its position. The
 * checksum field is only carried along here: callers compute, store and compare it.
 */
#include "ext/lon/model/LonProject.h"

#include <algorithm>
#include <cstring>

namespace tvk::lon {

namespace {

void put16(QByteArray& b, int at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint16_t get16(const QByteArray& b, int at)
{
    // The bytes go through uint8_t first: a plain char may be signed, and a low byte of 0xFF would
    // then fill the high half with ones.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t get32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    // Starts at the highest byte, so the bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

} // namespace

NameField TextToName(const QString& text)
{
    NameField f{};
    const QByteArray bytes = text.toLatin1();
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), kNameLength), f.begin());
    return f;
}

QString NameToText(const NameField& name)
{
    // Without a zero byte find returns the end of the field, so a full name of 16 characters is
    // not read past its last byte.
    const auto end = std::find(name.begin(), name.end(), uint8_t{0});
    return QString::fromLatin1(reinterpret_cast<const char*>(name.data()), end - name.begin());
}

QByteArray LonProject::toBytes() const
{
    QByteArray b(kProjectSize, '\0');
    put16(b, 0, magic);
    put16(b, 2, checksum);
    std::memcpy(b.data() + 4, name.data(), kNameLength);
    put16(b, 20, count);
    std::memcpy(b.data() + 22, programId.data(), 8);
    put16(b, 30, reserved);
    for (int i = 0; i < kMaxNv; ++i) {
        const NvRecord& r = records[static_cast<size_t>(i)];
        const int at = 32 + kRecordSize * i;
        put32(b, at, r.id);
        std::memcpy(b.data() + at + 4, r.name.data(), kNameLength);
        put32(b, at + 20, r.snvtIndex);
        b[at + 24] = static_cast<char>(r.direction);
        b[at + 25] = static_cast<char>(r.polled);
        b[at + 26] = static_cast<char>(r.sync);
        b[at + 27] = static_cast<char>(r.spare);
    }
    return b;
}

bool LonProject::fromBytes(const QByteArray& b, LonProject& out)
{
    // The size is the only check. Magic, checksum and count are taken as they stand, and a count
    // above 62 must be refused before used() is called, whose span would run past the array.
    if (b.size() != kProjectSize)
        return false;
    LonProject p;
    p.magic = get16(b, 0);
    p.checksum = get16(b, 2);
    std::memcpy(p.name.data(), b.constData() + 4, kNameLength);
    p.count = get16(b, 20);
    std::memcpy(p.programId.data(), b.constData() + 22, 8);
    p.reserved = get16(b, 30);
    for (int i = 0; i < kMaxNv; ++i) {
        NvRecord& r = p.records[static_cast<size_t>(i)];
        const int at = 32 + kRecordSize * i;
        r.id = get32(b, at);
        std::memcpy(r.name.data(), b.constData() + at + 4, kNameLength);
        r.snvtIndex = get32(b, at + 20);
        r.direction = static_cast<uint8_t>(b[at + 24]);
        r.polled = static_cast<uint8_t>(b[at + 25]);
        r.sync = static_cast<uint8_t>(b[at + 26]);
        r.spare = static_cast<uint8_t>(b[at + 27]);
    }
    out = p;
    return true;
}

bool LonProject::insertNew(int afterRow, uint32_t snvtIndex)
{
    if (count >= kMaxNv)
        return false;
    // With 5 records and afterRow 1 the new one goes to position 2, and records 2 to 4 move to 3
    // to 5.
    const int at = (afterRow < 0 || afterRow >= count) ? count : afterRow + 1;
    // Moves from the back, since source and target overlap and a forward move would overwrite
    // records not yet moved. The test for a full list leaves room for the one extra place.
    std::move_backward(records.begin() + at, records.begin() + count, records.begin() + count + 1);
    NvRecord r;
    r.name = TextToName(QStringLiteral("nvoName%1").arg(at));
    r.snvtIndex = snvtIndex;
    r.direction = 1;
    records[static_cast<size_t>(at)] = r;
    ++count;
    for (int i = 0; i < count; ++i)
        records[static_cast<size_t>(i)].id = static_cast<uint32_t>(i);
    return true;
}

bool LonProject::remove(int row)
{
    if (count == 0 || row < 0 || row >= count)
        return false;
    std::move(records.begin() + row + 1, records.begin() + count, records.begin() + row);
    // The freed place is cleared because toBytes and operator== also cover the unused records.
    records[static_cast<size_t>(count - 1)] = NvRecord{};
    --count;
    for (int i = 0; i < count; ++i)
        records[static_cast<size_t>(i)].id = static_cast<uint32_t>(i);
    return true;
}

uint16_t ProjectChecksum(std::span<const uint8_t> bytes)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const uint32_t lo = bytes[i];
        const uint32_t hi = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        sum += lo | (hi << 8);
        // Folds the carry back in: 0xFFFF + 0x0002 = 0x10001 becomes 0x0002. One fold is enough,
        // as the sum is at most 0x1FFFE before it.
        if (sum > 0xFFFF)
            sum = (sum & 0xFFFF) + 1;
    }
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

uint16_t ProjectChecksum(const QByteArray& bytes)
{
    return ProjectChecksum(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                    static_cast<size_t>(bytes.size())));
}

} // namespace tvk::lon
