#pragma once
// The in-memory copy of a target's flash that a firmware image file is read into: 2 MiB of bytes, a
// map of the sectors that carry data, and what the image says about itself (its flash descriptor
// and the optional information block at its end).
//
// Two file formats: Intel HEX (read twice: the first pass finds the descriptor and so the flash
// type, the second marks the sectors; a file whose records stop before an end record was cut off
// and is refused) and the text dump that a readback writes (six hexadecimal address digits, then
// 128 bytes as hexadecimal pairs each followed by a separator; it has no end record, so only a cut
// inside a line shows, as a pair that is missing). A reader
// starts from an image of 0xFF bytes and an empty map; on an error the image holds partial data
// and is rebuilt by the next read.
#include <cstdint>
#include <vector>
#include <QByteArray>
#include <QString>

#include "interfaces/FirmwareCodes.h"

namespace tvk::firmware {

struct FlashImage {
    FlashImage();

    std::vector<uint8_t> bytes;       // kImageSize; index = image offset
    std::vector<uint8_t> sectorMap;   // kSectorMapSize; 0xFF = sector to transfer

    uint8_t flashType = 0;
    uint32_t flashSize = 0;
    uint32_t sectorSize = 0;
    uint8_t imageSegment = 0;         // the 64 KiB segment that holds the descriptor
    uint16_t descriptorSignature = 0;
    uint16_t deviceCode = 0xFFFF;     // 0xFFFF: no descriptor
    uint32_t baseAddress = 0;         // device address of image offset 0
    bool hasInfoBlock = false;
    uint32_t crcStart = 0, crcLength = 0, tableAddress = 0, tableSize = 0, keepLimit = 0;

    uint32_t descriptorPosition() const { return imageSegment * 0x10000u + 0xFF00u; }
    uint32_t sectorCount() const { return sectorSize ? flashSize / sectorSize : 0; }
    bool marked(uint32_t sector) const { return sector < sectorMap.size() && sectorMap[sector] != 0; }
    void mark(uint32_t sector)
    {
        if (sector < sectorMap.size())
            sectorMap[sector] = 0xFF;
    }
    uint16_t word(uint32_t offset) const;
    uint32_t dword(uint32_t offset) const;
    void setWord(uint32_t offset, uint16_t value);
    void setDword(uint32_t offset, uint32_t value);
    void clear(uint8_t fill);

    // The readers; 0 or a code of interfaces/FirmwareCodes.h. Text is the file's content.
    int32_t readHex(const QByteArray& text);
    int32_t readDump(const QByteArray& text);
    // The same from a file; missingCode when it cannot be opened (or is no regular file),
    // kImageTooLarge when it is larger than kMaxImageFileBytes.
    int32_t readHexFile(const QString& path, int32_t missingCode);
    int32_t readDumpFile(const QString& path, int32_t missingCode);

private:
    // An image of 0xFF bytes, an empty map and no layout: where every read starts.
    void reset();
    int32_t takeDescriptor();
    int32_t finish();
};

} // namespace tvk::firmware
