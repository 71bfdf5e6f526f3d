#include "native/gfx/scene/EmfUnpack.h"

#include <QImage>
#include <QtEndian>

#include "native/gfx/scene/BmpFile.h"
#include "native/gfx/scene/EmfRecords.h"

namespace tvk::native::gfx::emfunpack {

namespace {

// Where the bitmap fields (offBmi, cbBmi, offBits, cbBits) of a transfer lie, and its fixed part.
struct Layout {
    uint32_t fields = 0;
    uint32_t fixedPart = 0;
};

Layout layoutOf(uint32_t type)
{
    switch (type) {
    case 76: return {84, 100};                       // bit block transfer
    case 77: case 114: case 116: return {84, 108};   // stretch, alpha blend, transparent transfer
    case 81: return {48, 80};                        // stretched device-independent bits
    default: return {};
    }
}

constexpr qint64 kMostPixels = qint64(16) << 20;

void put32(QByteArray& data, qsizetype at, uint32_t value)
{
    qToLittleEndian<quint32>(value, data.data() + at);
}

// The record with its bitmap unpacked, or the record as it is when its bitmap is not in runs.
bool unpackRecord(const QByteArray& data, uint32_t at, uint32_t type, uint32_t size, QByteArray& out, QString& why)
{
    using emfrecord::u32;
    const Layout layout = layoutOf(type);
    const QByteArray record = data.mid(at, size);
    if (layout.fields == 0) {
        out += record;
        return true;
    }
    const uint32_t offBmi = u32(record, layout.fields);
    const uint32_t cbBmi = u32(record, layout.fields + 4);
    const uint32_t offBits = u32(record, layout.fields + 8);
    const uint32_t cbBits = u32(record, layout.fields + 12);
    // The record check has placed header and pixels inside the record.
    if (cbBmi < 40 || uint64_t(offBmi) + cbBmi > size || uint64_t(offBits) + cbBits > size) {
        out += record;
        return true;
    }
    const uint32_t compression = u32(record, offBmi + 16);
    const uint16_t bitCount = qFromLittleEndian<quint16>(record.constData() + offBmi + 14);
    const bool runs = compression == 1 || compression == 2;
    const bool masks = compression == 3 && (bitCount == 16 || bitCount == 32);
    if (!runs && !masks) {
        out += record;
        return true;
    }
    // As a bitmap file: its file header, the bitmap header with the colours or masks, the pixels.
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, 14 + cbBmi + cbBits);
    put32(file, 10, 14 + cbBmi);
    file += record.mid(offBmi, cbBmi);
    put32(file, 14 + 20, cbBits);   // the size of the pixel data, which some writers leave 0
    file += record.mid(offBits, cbBits);
    QImage picture;
    QString broken;
    if (!BmpFile::decode(file, kMostPixels, picture, broken)) {
        why = QStringLiteral("record %1 at byte %2: %3").arg(type).arg(at).arg(broken);
        return false;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // The same record with a header of 32-bit pixels stored top down, and the pixels.
    const uint32_t width = uint32_t(picture.width());
    const uint32_t rows = uint32_t(picture.height());
    const uint32_t pixelBytes = width * rows * 4;
    QByteArray unpacked = record.left(layout.fixedPart);
    QByteArray header(40, '\0');
    put32(header, 0, 40);
    put32(header, 4, width);
    put32(header, 8, uint32_t(-int32_t(rows)));
    put32(header, 12, 1u | 32u << 16);
    put32(header, 20, pixelBytes);
    put32(unpacked, layout.fields, layout.fixedPart);
    put32(unpacked, layout.fields + 4, 40);
    put32(unpacked, layout.fields + 8, layout.fixedPart + 40);
    put32(unpacked, layout.fields + 12, pixelBytes);
    unpacked += header;
    for (uint32_t y = 0; y < rows; ++y)
        unpacked.append(reinterpret_cast<const char*>(picture.constScanLine(int(y))), qsizetype(width) * 4);
    put32(unpacked, 4, uint32_t(unpacked.size()));
    out += unpacked;
    return true;
}

} // namespace

bool unpackBitmaps(const QByteArray& metafile, uint32_t headerSize, QByteArray& unpacked, QString& why)
{
    using emfrecord::u32;
    const uint32_t bytes = u32(metafile, 48);
    QByteArray out = metafile.left(headerSize);
    uint32_t at = headerSize;
    while (at < bytes) {
        const uint32_t type = u32(metafile, at);
        const uint32_t size = u32(metafile, at + 4);
        if (!unpackRecord(metafile, at, type, size, out, why))
            return false;
        at += size;
        if (type == emfrecord::kEndOfFile)
            break;
    }
    put32(out, 48, uint32_t(out.size()));
    unpacked = std::move(out);
    return true;
}

} // namespace tvk::native::gfx::emfunpack
