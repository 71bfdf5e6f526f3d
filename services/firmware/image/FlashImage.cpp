/*
 * Turns the text of a hex record file or a hex dump into a flash image in memory, with a map of
 * the sectors the file touches. Both readers walk their text twice. The first walk fills the image
 * so that takeDescriptor() can find the flash type and sector size in it; the image is then
 * erased, and the second walk fills it again and marks sectors, which needs that sector size.
 * finish() last reads the trailer near the end of the flash and adjusts the marks. A nonzero code
 * stops the read and may leave the image partly filled.
 */
#include "services/firmware/image/FlashImage.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>

#include "platform/files/BoundedRead.h"

#include "services/firmware/image/FirmwareCodes.h"
#include "services/firmware/image/FlashLayout.h"

namespace tvk::firmware {

namespace {

// The file's lines without their line ends, one at a time; a last empty piece after the final line
// end is no line. Each line shares the text's bytes and nothing is kept of it, so that a file of
// bare line ends costs no memory beyond the file.
class Lines {
public:
    explicit Lines(const QByteArray& text) : m_text(text) {}

    bool next(QByteArray& line)
    {
        if (m_start >= m_text.size())
            return false;
        qsizetype end = m_text.indexOf('\n', m_start);
        if (end < 0)
            end = m_text.size();
        qsizetype length = end - m_start;
        // The length test keeps an empty line from looking at the byte before its own start.
        if (length > 0 && m_text.at(end - 1) == '\r')
            --length;
        // The line points into the text without a copy, so it may be used only while the text
        // lives unchanged.
        line = QByteArray::fromRawData(m_text.constData() + m_start, length);
        m_start = end + 1;
        return true;
    }

private:
    const QByteArray& m_text;
    qsizetype m_start = 0;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One hexadecimal pair at pos; 0 or the code of the bad character.
int32_t pairAt(const QByteArray& line, qsizetype pos, uint8_t& value)
{
    // A line that is too short fails like a bad digit, so callers need no length check of their
    // own; a blank line ends in kHexDigit1.
    const int hi = pos < line.size() ? hexDigit(line[pos]) : -1;
    if (hi < 0)
        return code::kHexDigit1;
    const int lo = pos + 1 < line.size() ? hexDigit(line[pos + 1]) : -1;
    if (lo < 0)
        return code::kHexDigit2;
    value = static_cast<uint8_t>(hi * 16 + lo);
    return code::kOk;
}

struct HexRecord {
    uint8_t length = 0;
    uint16_t address = 0;
    uint8_t type = 0;
    uint8_t data[32] = {};
};

struct PassCodes {
    int32_t length, checksum, segment;
};

// Parses one record at its fixed positions (the first character is skipped).
int32_t parseRecord(const QByteArray& line, const PassCodes& codes, HexRecord& r)
{
    // Length, two address bytes (high byte first) and type, in columns 1 to 8: ":10010000" gives
    // length 16, address 0x0100, type 0.
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        if (const int32_t e = pairAt(line, 1 + 2 * i, b[i]))
            return e;
    }
    r.length = b[0];
    r.address = static_cast<uint16_t>(b[1] << 8 | b[2]);
    r.type = b[3];
    // Must come before the data loop, since data holds 32 bytes and the length byte can say 255.
    if (r.length > 32)
        return codes.length;
    unsigned sum = b[0] + b[1] + b[2] + b[3];
    for (int i = 0; i < r.length; ++i) {
        if (const int32_t e = pairAt(line, 9 + 2 * i, r.data[i]))
            return e;
        sum += r.data[i];
    }
    uint8_t check = 0;
    if (const int32_t e = pairAt(line, 9 + 2 * r.length, check))
        return e;
    // All bytes with the check byte must add up to a multiple of 256: in ":00000001FF" the sum is
    // 1 + 0xFF = 0x100.
    if (((sum + check) & 0xFF) != 0)
        return codes.checksum;
    return code::kOk;
}

} // namespace

FlashImage::FlashImage() : bytes(kImageSize, 0xFF), sectorMap(kSectorMapSize, 0) {}

uint16_t FlashImage::word(uint32_t offset) const
{
    // A word running over the end reads as all ones, just like erased flash, so callers cannot
    // tell the two apart.
    if (offset + 2 > bytes.size())
        return 0xFFFF;
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t FlashImage::dword(uint32_t offset) const
{
    if (offset + 4 > bytes.size())
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8
        | static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void FlashImage::setWord(uint32_t offset, uint16_t value)
{
    if (offset + 2 > bytes.size())
        return;
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void FlashImage::setDword(uint32_t offset, uint32_t value)
{
    if (offset + 4 > bytes.size())
        return;
    // Low byte first, as dword() reads it: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void FlashImage::clear(uint8_t fill)
{
    std::fill(bytes.begin(), bytes.end(), fill);
    std::fill(sectorMap.begin(), sectorMap.end(), 0);
}

void FlashImage::reset()
{
    clear(0xFF);
    flashType = 0;
    flashSize = sectorSize = 0;
    imageSegment = 0;
    hasInfoBlock = false;
}

// Runs between the two walks: it needs the bytes of the first one and erases them at the end, so
// whatever is wanted from them must be taken before clear().
int32_t FlashImage::takeDescriptor()
{
    const uint32_t at = descriptorPosition();
    descriptorSignature = word(at);
    deviceCode = word(at + 2);
    const uint16_t type = word(at + 120);
    const uint16_t complement = word(at + 122);
    // The type counts only when its complement matches: 0x000C and 0xFFF3 add up to 0xFFFF and
    // give 12. Erased words add up to 0xFFFE in 16 bits and give 0.
    flashType = static_cast<uint16_t>(type + complement) == 0xFFFF ? static_cast<uint8_t>(type & 0xFF) : 0;
    const auto geometry = flashGeometry(flashType);
    if (!geometry)
        return code::kFlashTypeUnsized;
    flashSize = geometry->flashSize;
    sectorSize = geometry->sectorSize;
    hasInfoBlock = false;
    clear(0xFF);
    return code::kOk;
}

int32_t FlashImage::readHex(const QByteArray& text)
{
    reset();

    // Both passes walk the records alike; the second also marks the sectors.
    auto pass = [&](bool second) -> int32_t {
        const PassCodes codes = second ? PassCodes{code::kHexLength2, code::kHexChecksum2, code::kHexSegment2}
                                       : PassCodes{code::kHexLength1, code::kHexChecksum1, code::kHexSegment1};
        uint32_t segment = 0;
        Lines lines(text);
        for (QByteArray line; lines.next(line);) {
            HexRecord r;
            if (const int32_t e = parseRecord(line, codes, r))
                return e;
            switch (r.type) {
            case 0: {
                if (segment > 31)
                    return code::kHexHighSegment;
                const uint32_t offset = segment * 0x10000u + r.address;
                if (offset + r.length > kImageSize)
                    return code::kBeyondImage;
                std::copy_n(r.data, r.length, bytes.begin() + offset);
                // The first walk has no sector size yet (reset() made it 0), so dividing there
                // would fail. An empty record is left out because its last byte would lie before
                // its first.
                if (second && r.length > 0) {
                    mark(offset / sectorSize);
                    // A record may cross a sector boundary, so the sector of its last byte is
                    // marked too: with 128-byte sectors, 32 bytes at 0x70 end at 0x8F and touch
                    // sectors 0 and 1.
                    mark((offset + r.length - 1) / sectorSize);
                }
                break;
            }
            case 1:
                // The end record finishes the walk; lines after it are not looked at.
                return code::kOk;
            case 2:
                // Only segments on a 64 KB boundary are taken: data 10 00 means paragraph 0x1000,
                // which is address 0x10000 and segment 1.
                if (r.length < 2 || (r.data[0] & 0x0F) != 0 || r.data[1] != 0)
                    return codes.segment;
                segment = r.data[0] >> 4;
                break;
            case 4:
                if (r.length < 2)
                    return code::kAddressRecord;
                segment = r.data[1];
                if (!second && segment > imageSegment)
                    imageSegment = static_cast<uint8_t>(segment);
                break;
            default:
                break;
            }
        }
        // The records stop without an end record: the file was cut off, and what is missing
        // would never reach the flash.
        return code::kHexNoEndRecord;
    };

    if (const int32_t e = pass(false))
        return e;
    // Catches a high address record that no data record followed, which the check inside the walk
    // does not see.
    if (imageSegment > 31)
        return code::kHexHighSegment;
    if (const int32_t e = takeDescriptor())
        return e;
    if (const int32_t e = pass(true))
        return e;
    return finish();
}

int32_t FlashImage::readDump(const QByteArray& text)
{
    reset();

    auto pass = [&](bool second) -> int32_t {
        bool first = true;
        uint32_t base = 0;
        uint32_t last = 0;
        Lines lines(text);
        for (QByteArray line; lines.next(line);) {
            uint8_t a[3];
            for (int i = 0; i < 3; ++i) {
                // Six address digits come first; the data pairs start at column 8, three columns
                // apart, and the characters between are not checked.
                if (const int32_t e = pairAt(line, 2 * i, a[i]))
                    return e;
            }
            const uint32_t address = static_cast<uint32_t>(a[0]) << 16 | a[1] << 8 | a[2];
            if (first) {
                // The first line's address becomes image offset 0: after C00000, a line at C00080
                // lands at 0x80. Later lines may not lie below it.
                base = address;
                first = false;
            }
            if (address < base || address - base > 0x1FFFFF)
                return second ? code::kDumpRange2 : code::kDumpRange1;
            const uint32_t offset = address - base;
            if (offset + 128 > kImageSize)
                return code::kBeyondImage;
            uint8_t data[128];
            for (int i = 0; i < 128; ++i) {
                if (const int32_t e = pairAt(line, 8 + 3 * i, data[i]))
                    return e;
            }
            std::copy_n(data, 128, bytes.begin() + offset);
            if (second) {
                mark(offset / sectorSize);
                mark((offset + 127) / sectorSize);
            }
            last = offset;
        }
        if (!second)
            imageSegment = static_cast<uint8_t>(last >> 16);
        return code::kOk;
    };

    if (const int32_t e = pass(false))
        return e;
    if (const int32_t e = takeDescriptor())
        return e;
    if (const int32_t e = pass(true))
        return e;
    return finish();
}

int32_t FlashImage::finish()
{
    const uint32_t sectors = sectorCount();
    // Done before the blocks are widened below, which may mark this sector again.
    if (flashType < 11 || flashType > 14)
        sectorMap[sectors - 2] = 0;

    // Trailer fields are found by their distance from the flash end: with a flash size of 0x80000
    // the base address is read at 0x7FF7C.
    const uint32_t e = flashSize;
    // An image that leaves the base address erased (all ones) starts at device address 0.
    baseAddress = dword(e - 0x84);
    if (baseAddress == 0xFFFFFFFF)
        baseAddress = 0;
    crcStart = dword(e - 0xB0);
    crcLength = dword(e - 0xAC);
    tableAddress = dword(e - 0xA8);
    tableSize = dword(e - 0xA4);
    keepLimit = dword(e - 0x90);
    const uint32_t magic = dword(e - 0x80);
    const uint64_t end = static_cast<uint64_t>(baseAddress) + flashSize;
    // Sector headers carry 24-bit addresses.
    if (static_cast<uint64_t>(baseAddress) + flashSize > 0x1000000)
        return code::kBeyondImage;
    // The sums are made in 64 bits because addresses and lengths come from the file and could wrap
    // in 32. An image whose trailer does not pass is still accepted, but its marks are not
    // widened.
    hasInfoBlock = crcStart >= baseAddress && static_cast<uint64_t>(crcStart) + crcLength <= end
        && tableAddress >= baseAddress && static_cast<uint64_t>(tableAddress) + tableSize <= end
        && magic == kTrailerMagic;
    if (!hasInfoBlock)
        return code::kOk;

    const uint32_t tableOffset = tableAddress - baseAddress;
    if (static_cast<uint64_t>(tableOffset) + 4 <= flashSize)
        setDword(tableOffset, 0);
    const uint32_t perBlock = 512 / sectorSize;
    if (tableSize >= 512) {
        // Blocks are counted from the start of the image, not from the table; the table size only
        // sets how many, rounded down: 1300 gives 2.
        const uint32_t blocks = std::min(tableSize / 512, flashSize / 512);
        for (uint32_t b = 0; b < blocks; ++b) {
            const uint32_t first = b * perBlock;
            // A 512-byte block is marked whole or left alone. A keepLimit of 0x800 takes blocks 0
            // to 3; beyond that one marked sector is enough: with 128-byte sectors, sector 5
            // brings in 4 to 7.
            bool keep = b * 512 < keepLimit;
            for (uint32_t s = 0; s < perBlock && !keep; ++s)
                keep = marked(first + s);
            if (keep) {
                for (uint32_t s = 0; s < perBlock; ++s)
                    mark(first + s);
            }
        }
    }
    // Marks the sectors where the table starts, so that the zeroed first dword is among the marked
    // data even if the file had nothing there.
    for (uint32_t s = 0; s < perBlock; ++s) {
        if (tableOffset / sectorSize + s < sectors)
            mark(tableOffset / sectorSize + s);
    }
    return code::kOk;
}

namespace {

// The file's text: 0, missingCode when it is no file that can be read (a device, a pipe, a file that
// cannot be opened), kImageTooLarge when it is larger than any image.
int32_t readImageText(const QString& path, int32_t missingCode, QByteArray& text)
{
    if (files::readBoundedFile(path, kMaxImageFileBytes, text))
        return code::kOk;
    const QFileInfo info(path);
    // The size is asked only after the read failed, to tell a file that is too large from one that
    // cannot be read.
    return info.isFile() && info.size() > kMaxImageFileBytes ? code::kImageTooLarge : missingCode;
}

} // namespace

int32_t FlashImage::readHexFile(const QString& path, int32_t missingCode)
{
    QByteArray text;
    // A file that cannot be read leaves the present image as it was, since reset() runs only in
    // readHex().
    if (const int32_t e = readImageText(path, missingCode, text))
        return e;
    return readHex(text);
}

int32_t FlashImage::readDumpFile(const QString& path, int32_t missingCode)
{
    QByteArray text;
    if (const int32_t e = readImageText(path, missingCode, text))
        return e;
    return readDump(text);
}

bool imageFileReadable(const QString& path)
{
    // A regular file only: opening a pipe would wait for a writer.
    QFile file(path);
    // The order matters: the file type is tested before open(). Size and content are not looked
    // at, so reading the image can still fail.
    return !path.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

} // namespace tvk::firmware
