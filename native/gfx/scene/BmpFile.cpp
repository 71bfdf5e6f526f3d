/*
 * Proves a bitmap file whole before Qt decodes it. check and decode both start with checkHeaders,
 * which tests sizes, depth and compression and finds where the pixel data starts; plain data is
 * measured there, while compressed data is walked run by run in walkRuns. decode also has walkRuns
 * note the pixels the runs set, and after Qt's decoding clears the others to transparent.
 */
#include "native/gfx/scene/BmpFile.h"

#include <vector>
#include <QtEndian>

namespace tvk::native::gfx {

namespace {

constexpr qsizetype kFileHeader = 14;

// These readers test no bounds: the caller makes sure that the bytes from at on lie in the data.
uint32_t u32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }
int32_t i32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<qint32>(d.constData() + at); }
uint16_t u16(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); }

// The runs of a compressed bitmap from byte `at` on, walked as they are stored: every run inside
// its row, the data not ending before the last row or the end mark. covered (when given) notes the
// pixels the runs set, rows as shown (top first).
bool walkRuns(const QByteArray& data, qsizetype at, const BmpInfo& info, std::vector<uint8_t>* covered, QString& why)
{
    const bool fourBits = info.compression == 2;
    const qsizetype end = data.size();
    int64_t x = 0;
    int64_t y = 0;   // stored rows: the bottom one first
    // Does not test the count itself: each caller first compares it with what is left of the row.
    // Row y is counted from the bottom, so in a picture of 10 rows y 0 marks row 9 of covered.
    const auto cover = [&](int64_t count) {
        if (covered) {
            uint8_t* row = covered->data() + (info.height - 1 - y) * int64_t(info.width);
            std::fill(row + x, row + x + count, uint8_t(1));
        }
        x += count;
    };
    const auto cut = [&] {
        why = QStringLiteral("compressed pixel data cut short at row %1 of %2").arg(y).arg(info.height);
        return false;
    };
    // Reaching the last row's end is enough, so the end mark may be missing and bytes after it are
    // not looked at.
    while (y < info.height) {
        if (end - at < 2)
            return cut();
        const uint8_t count = uint8_t(data[at]);
        const uint8_t code = uint8_t(data[at + 1]);
        at += 2;
        if (count > 0) {
            // Runs do not wrap: after a full row x equals the width, and another run is refused
            // until an end-of-row mark or a jump has been read; a jump upward keeps x.
            if (count > info.width - x) {
                why = QStringLiteral("a compressed run past the end of row %1").arg(y);
                return false;
            }
            cover(count);
            continue;
        }
        switch (code) {
        case 0:   // end of the row
            x = 0;
            ++y;
            break;
        case 1:   // end of the picture: the rest stays empty
            return true;
        case 2: {   // a jump right and up
            if (end - at < 2)
                return cut();
            const uint8_t dx = uint8_t(data[at]);
            const uint8_t dy = uint8_t(data[at + 1]);
            at += 2;
            // A jump may land just past the row's last pixel, since a row end can follow, but its
            // row must exist.
            if (x + dx > info.width || y + dy >= info.height) {
                why = QStringLiteral("a compressed jump out of the picture at row %1").arg(y);
                return false;
            }
            x += dx;
            y += dy;
            break;
        }
        default: {   // so many pixels as they are, in whole 16-bit words
            // Five pixels take 3 bytes at 4 bits and 5 bytes at 8 bits; the odd byte is padded, so
            // 4 and 6 are read. The padding must be present too.
            const qsizetype bytes = fourBits ? (code + 1) / 2 : code;
            if (code > info.width - x) {
                why = QStringLiteral("a compressed run past the end of row %1").arg(y);
                return false;
            }
            if (end - at < bytes + (bytes & 1))
                return cut();
            at += bytes + (bytes & 1);
            cover(code);
            break;
        }
        }
    }
    return true;
}

// Where the pixel data starts: where the file header says, but never inside the headers (the
// reader then takes them right after the colour table).
qsizetype pixelStart(const QByteArray& data, qsizetype headersEnd)
{
    const qsizetype offBits = qsizetype(u32(data, 10));
    return offBits > headersEnd ? offBits : headersEnd;
}

bool checkHeaders(const QByteArray& data, qint64 maxPixels, BmpInfo& info, qsizetype& start, QString& why)
{
    // 30 bytes cover the size field and all that is read of the 12-byte header; the longer headers
    // are measured again once their size is known.
    if (data.size() < kFileHeader + 16 || data[0] != 'B' || data[1] != 'M') {
        why = QStringLiteral("no bitmap file header");
        return false;
    }
    const uint32_t headerSize = u32(data, 14);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        why = QStringLiteral("a bitmap header of %1 bytes").arg(headerSize);
        return false;
    }
    if (kFileHeader + qsizetype(headerSize) > data.size()) {
        why = QStringLiteral("the file ends inside its bitmap header");
        return false;
    }
    // Held in 64 bits so that the most negative height can be negated and width times height
    // cannot overflow. The 12-byte header stores unsigned 16-bit sizes, so it is never top down.
    int64_t width = core ? u16(data, 18) : i32(data, 18);
    int64_t height = core ? u16(data, 20) : i32(data, 22);
    const uint16_t planes = core ? u16(data, 22) : u16(data, 26);
    const uint16_t bits = core ? u16(data, 24) : u16(data, 28);
    const uint32_t compression = core ? 0 : u32(data, 30);
    const uint32_t coloursUsed = core ? 0 : u32(data, 46);
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width < 1 || height < 1 || planes != 1) {
        why = QStringLiteral("a bitmap of %1 x %2 pixels in %3 planes").arg(width).arg(height).arg(planes);
        return false;
    }
    if (width * height > maxPixels) {
        why = QStringLiteral("a bitmap of %1 x %2 pixels, more than the %3 a picture may hold").arg(width).arg(height).arg(maxPixels);
        return false;
    }
    const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool fits = compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4)
                      || (compression == 3 && (bits == 16 || bits == 32));
    if (!known || !fits || (topDown && (compression == 1 || compression == 2))) {
        why = QStringLiteral("a bitmap of %1 bits a pixel in compression %2%3, which is not drawn")
                  .arg(bits)
                  .arg(compression)
                  .arg(topDown ? QStringLiteral(" top down") : QString());
        return false;
    }
    qsizetype headersEnd = kFileHeader + qsizetype(headerSize);
    // Only the 40-byte header has its masks behind it; the longer ones hold them inside.
    if (compression == 3 && headerSize == 40)
        headersEnd += 12;   // the three colour masks
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        if (coloursUsed > most) {
            why = QStringLiteral("a colour table of %1 entries for %2 bits a pixel").arg(coloursUsed).arg(bits);
            return false;
        }
        // No stated number means a full table, 256 entries at 8 bits. An entry takes 3 bytes after
        // the 12-byte header and 4 after the others.
        headersEnd += qsizetype(coloursUsed == 0 ? most : coloursUsed) * (core ? 3 : 4);
    }
    if (headersEnd > data.size()) {
        why = QStringLiteral("the file ends inside its colour table");
        return false;
    }
    info.width = int(width);
    info.height = int(height);
    info.bitCount = bits;
    info.compression = compression;
    start = pixelStart(data, headersEnd);
    // The length of compressed data does not follow from the picture's size, so it is left to
    // walkRuns.
    if (compression == 1 || compression == 2)
        return true;
    // Rows are padded to whole 32 bits: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 needed = stride * height;
    // A start past the end of the file counts as no bytes present, not as a negative number.
    const qint64 present = std::max<qint64>(0, data.size() - start);
    if (present < needed) {
        why = QStringLiteral("pixel data cut short: %1 of %2 bytes").arg(present).arg(needed);
        return false;
    }
    return true;
}

} // namespace

bool BmpFile::check(const QByteArray& data, qint64 maxPixels, BmpInfo& info, QString& why)
{
    qsizetype start = 0;
    if (!checkHeaders(data, maxPixels, info, start, why))
        return false;
    if (info.compression == 1 || info.compression == 2)
        return walkRuns(data, start, info, nullptr, why);
    return true;
}

bool BmpFile::decode(const QByteArray& data, qint64 maxPixels, QImage& picture, QString& why)
{
    BmpInfo info;
    qsizetype start = 0;
    if (!checkHeaders(data, maxPixels, info, start, why))
        return false;
    const bool runs = info.compression == 1 || info.compression == 2;
    std::vector<uint8_t> covered;
    if (runs) {
        // One byte a pixel, allocated only after checkHeaders has held the picture to maxPixels.
        covered.assign(size_t(info.width) * size_t(info.height), 0);
        if (!walkRuns(data, start, info, &covered, why))
            return false;
    }
    QImage decoded;
    // The size must match as well, because the loop below indexes covered by the width read from
    // the header.
    if (!decoded.loadFromData(data, "BMP") || decoded.size() != QSize(info.width, info.height)) {
        why = QStringLiteral("the bitmap cannot be decoded");
        return false;
    }
    // Gives each pixel 32 bits with an alpha, which the QRgb access and the clearing below rely
    // on.
    decoded.convertTo(QImage::Format_ARGB32);
    if (runs)
        for (int y = 0; y < decoded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(decoded.scanLine(y));
            const uint8_t* set = covered.data() + size_t(y) * size_t(info.width);
            for (int x = 0; x < decoded.width(); ++x)
                if (!set[x])
                    line[x] = 0;
        }
    // Handed over only at the end, so the caller's picture stays as it was when a step fails.
    picture = std::move(decoded);
    return true;
}

} // namespace tvk::native::gfx
