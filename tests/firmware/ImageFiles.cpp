/*
 * Test images start as byte chunks keyed by image offset and end as Intel HEX text. The descriptor
 * and information block put their fields into the same map as raw data, and hex() walks it sorted
 * by offset, whatever the order of the calls. A second put at an equal offset replaces the first.
 * Framing and checksums come from hexRecord, which can also build single records without an image.
 */
#include "ImageFiles.h"

#include <QDir>
#include <QFile>

namespace tvk::test {

QByteArray le16(uint16_t v)
{
    QByteArray b;
    b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
    return b;
}

QByteArray le32(uint32_t v)
{
    return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}

QByteArray pattern(int size, int seed)
{
    QByteArray b(size, 0);
    // The i >> 7 term steps once per 128 bytes. Without it the bytes would repeat every 256,
    // making sectors 0 and 2 equal.
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + seed * 31 + (i >> 7)) & 0xFF);
    return b;
}

QByteArray hexRecord(int type, uint16_t address, const QByteArray& data)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(data.size()));
    bytes.append(static_cast<char>(address >> 8)).append(static_cast<char>(address & 0xFF));
    bytes.append(static_cast<char>(type));
    bytes.append(data);
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<uint8_t>(c);
    // Two's complement of the sum, so that all bytes of a record add up to 0 modulo 256: 00 00 00
    // 01 gives FF. The outer mask turns 0x100 into 0.
    bytes.append(static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF));
    return ":" + bytes.toHex().toUpper() + "\n";
}

ImageBuilder& ImageBuilder::descriptor(int segment, int flashType, uint16_t deviceCode, uint16_t signature,
                                       bool complement)
{
    // Only the fields: the information block of the last segment lies between them.
    const uint32_t at = static_cast<uint32_t>(segment) * 0x10000 + 0xFF00;
    put(at, le16(signature) + le16(deviceCode));
    return put(at + 120, le16(static_cast<uint16_t>(flashType))
                             + le16(static_cast<uint16_t>(complement ? 0xFFFF - flashType : 0)));
}

ImageBuilder& ImageBuilder::infoBlock(uint32_t flashSize, uint32_t base, uint32_t crcStart, uint32_t crcLength,
                                      uint32_t tableAddress, uint32_t tableSize, uint32_t keepLimit, uint32_t magic)
{
    // With flashSize 0x80000 the three puts start at 0x7FF50, 0x7FF70 and 0x7FF7C, clear of the
    // descriptor's type words at 0x7FF78.
    put(flashSize - 0xB0, le32(crcStart) + le32(crcLength) + le32(tableAddress) + le32(tableSize));
    put(flashSize - 0x90, le32(keepLimit));
    return put(flashSize - 0x84, le32(base) + le32(magic));
}

QByteArray ImageBuilder::hex(bool lowerCase) const
{
    QByteArray out;
    // No segment yet, so a type 4 record precedes the first data even in segment 0.
    int segment = -1;
    for (const auto& [offset, bytes] : chunks) {
        for (qsizetype i = 0; i < bytes.size();) {
            const uint32_t at = offset + static_cast<uint32_t>(i);
            if (static_cast<int>(at >> 16) != segment) {
                segment = static_cast<int>(at >> 16);
                out += hexRecord(4, 0, le16(0).left(1) + QByteArray(1, static_cast<char>(segment)));
            }
            // The address field has 16 bits, so a record must not cross a 64 KiB boundary: 32
            // bytes at 0xFFF0 become 16, a new type 4 record, then 16.
            const qsizetype n = std::min<qsizetype>({32, bytes.size() - i, 0x10000 - (at & 0xFFFF)});
            out += hexRecord(0, static_cast<uint16_t>(at & 0xFFFF), bytes.mid(i, n));
            i += n;
        }
    }
    out += ":00000001FF\n";
    return lowerCase ? out.toLower() : out;
}

QString ImageBuilder::writeHex(const QString& dir, const QString& name) const
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(hex());
    return path;
}

} // namespace tvk::test
