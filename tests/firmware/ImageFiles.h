#pragma once
// Firmware image files for the tests: Intel HEX text from image offsets and bytes, the flash
// descriptor and the information block.
#include <cstdint>
#include <map>
#include <QByteArray>
#include <QString>

namespace tvk::test {

struct ImageBuilder {
    std::map<uint32_t, QByteArray> chunks;   // image offset -> bytes

    ImageBuilder& put(uint32_t offset, const QByteArray& bytes)
    {
        chunks[offset] = bytes;
        return *this;
    }
    // The 124-byte descriptor at segment * 0x10000 + 0xFF00.
    ImageBuilder& descriptor(int segment, int flashType, uint16_t deviceCode = 0x1234, uint16_t signature = 0,
                             bool complement = true);
    // The information block at the end of a flash of flashSize bytes.
    ImageBuilder& infoBlock(uint32_t flashSize, uint32_t base, uint32_t crcStart, uint32_t crcLength,
                            uint32_t tableAddress, uint32_t tableSize, uint32_t keepLimit,
                            uint32_t magic = 0x89ABCDEF);

    // Intel HEX with extended linear address records, 32-byte data records and an end record.
    QByteArray hex(bool lowerCase = false) const;
    // Writes the HEX text to dir/name and returns the path.
    QString writeHex(const QString& dir, const QString& name = QStringLiteral("image.hex")) const;
};

// One HEX record with its checksum.
QByteArray hexRecord(int type, uint16_t address, const QByteArray& data);
// Bytes of a pattern that differs from sector to sector.
QByteArray pattern(int size, int seed);
QByteArray le16(uint16_t v);
QByteArray le32(uint32_t v);

} // namespace tvk::test
