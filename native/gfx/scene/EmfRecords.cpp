#include "native/gfx/scene/EmfRecords.h"

#include <utility>

namespace tvk::native::gfx::emfrecord {

namespace {

// One record: its bytes, read only inside the record.
class Record {
public:
    Record(const QByteArray& data, uint32_t at, uint32_t size) : m_data(data), m_at(at), m_size(size) {}

    uint32_t size() const { return m_size; }
    // A 32-bit field; 0 beyond the record (callers check the fixed part first).
    uint32_t u(uint32_t offset) const { return offset <= m_size && m_size - offset >= 4 ? u32(m_data, m_at + offset) : 0; }
    int32_t s(uint32_t offset) const { return static_cast<int32_t>(u(offset)); }
    uint8_t u8(uint64_t offset) const { return offset < m_size ? uint8_t(m_data.at(qsizetype(m_at + offset))) : 0; }
    uint16_t u16(uint32_t offset) const
    {
        return offset <= m_size && m_size - offset >= 2 ? qFromLittleEndian<quint16>(m_data.constData() + m_at + offset) : 0;
    }
    // count elements of elementSize bytes from offset on lie inside the record.
    bool holds(uint64_t offset, uint64_t count, uint64_t elementSize = 1) const
    {
        return offset <= m_size && count * elementSize <= m_size - offset;
    }

private:
    const QByteArray& m_data;
    uint32_t m_at;
    uint32_t m_size;
};

// Records of a fixed layout (state, objects, shapes, paths): type and the size of that layout.
constexpr std::pair<uint32_t, uint32_t> kFixedRecords[] = {
    {9, 16},  {10, 16}, {11, 16}, {12, 16}, {13, 16},  // window and viewport extents and origins, brush origin
    {15, 20}, {16, 12}, {17, 12}, {18, 12}, {19, 12}, {20, 12}, {21, 12}, {22, 12}, {23, 32}, {24, 12},
    {25, 12}, {26, 16}, {27, 16}, {28, 8},  {29, 24}, {30, 24}, {31, 24}, {32, 24}, {33, 8},  {34, 12},
    {35, 32}, {36, 36}, {37, 12}, {38, 28}, {39, 24}, {40, 12}, {41, 28}, {42, 24}, {43, 24}, {44, 32},
    {45, 40}, {46, 40}, {47, 40}, {48, 12}, {51, 16}, {52, 8},  {53, 24}, {54, 16}, {55, 40}, {57, 12},
    {58, 12}, {59, 8},  {60, 8},  {61, 8},  {62, 24}, {63, 24}, {64, 24}, {65, 8},  {66, 8},  {67, 12},
    {68, 8},  {82, 104}, {98, 12}, {100, 12}, {101, 12}, {115, 12}, {120, 16},
};

QString tooShort(uint32_t needed)
{
    return QStringLiteral("shorter than its %1 bytes").arg(needed);
}

// Points (elementSize 8: 32-bit, 4: 16-bit) after the bounds and the count.
QString checkPoly(const Record& r, uint32_t elementSize, uint32_t typesPerPoint)
{
    if (r.size() < 28)
        return tooShort(28);
    return r.holds(28, r.u(24), elementSize + typesPerPoint) ? QString() : QStringLiteral("more points than it holds");
}

// Several polygons: their point counts, then all points; the counts add up to at most the points.
QString checkPolyPoly(const Record& r, uint32_t elementSize)
{
    if (r.size() < 32)
        return tooShort(32);
    const uint32_t polygons = r.u(24);
    const uint32_t points = r.u(28);
    if (!r.holds(32, polygons, 4) || !r.holds(32 + uint64_t(polygons) * 4, points, elementSize))
        return QStringLiteral("more polygons or points than it holds");
    uint64_t sum = 0;
    for (uint32_t i = 0; i < polygons; ++i)
        sum += r.u(32 + i * 4);
    return sum <= points ? QString() : QStringLiteral("polygons of more points than it holds");
}

// Region data of cb bytes at offset: its 32-byte header and as many rectangles as it counts.
QString checkRegion(const Record& r, uint32_t offset, uint32_t cb, bool optional)
{
    if (cb == 0 && optional)
        return {};
    if (cb < 32 || !r.holds(offset, cb))
        return QStringLiteral("a region outside the record");
    const uint32_t rectangles = r.u(offset + 8);
    return uint64_t(rectangles) * 16 <= cb - 32 ? QString() : QStringLiteral("a region of more rectangles than it holds");
}

// The pixels of a bitmap of at most 8 bits a pixel, rows of stride bytes from offBits on: each names
// one of the first `present` colours of its table.
QString checkColours(const Record& r, uint32_t offBits, uint64_t stride, uint32_t width, uint32_t rows,
                     uint16_t bitCount, uint64_t present)
{
    const uint32_t perByte = 8 / bitCount;
    const uint32_t mask = (1u << bitCount) - 1;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint64_t row = offBits + uint64_t(y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t byte = r.u8(row + x / perByte);
            const uint32_t shift = 8 - bitCount * (x % perByte + 1);
            const uint32_t colour = (byte >> shift) & mask;
            if (colour >= present)
                return QStringLiteral("a pixel of colour %1 beyond the %2 colours of its table").arg(colour).arg(present);
        }
    }
    return {};
}

// A device-independent bitmap: its header and colour table in (offBmi, cbBmi), its pixels in
// (offBits, cbBits), both inside the record after its fixed part; uncompressed pixels (or masks)
// fill the rows the header gives, and compressed pixels are JPEG or PNG.
QString checkBitmap(const Record& r, uint32_t fixedPart, uint32_t fieldsAt, bool runs = false)
{
    const uint32_t offBmi = r.u(fieldsAt);
    const uint32_t cbBmi = r.u(fieldsAt + 4);
    const uint32_t offBits = r.u(fieldsAt + 8);
    const uint32_t cbBits = r.u(fieldsAt + 12);
    const QString outside = QStringLiteral("a bitmap outside the record");
    if (cbBmi == 0 && cbBits == 0)
        return {};
    if (cbBmi == 0 || offBmi < fixedPart || !r.holds(offBmi, cbBmi) || offBits < fixedPart || !r.holds(offBits, cbBits))
        return outside;
    const uint32_t headerSize = r.u(offBmi);
    if (headerSize < 40 || headerSize > cbBmi)
        return QStringLiteral("a bitmap header of %1 bytes").arg(headerSize);
    const int64_t width = r.s(offBmi + 4);
    const int64_t height = r.s(offBmi + 8);
    const uint16_t bitCount = r.u16(offBmi + 14);
    const uint32_t compression = r.u(offBmi + 16);
    const uint32_t coloursUsed = r.u(offBmi + 32);
    const int64_t rows = height < 0 ? -height : height;
    if (width < 1 || rows < 1 || width * rows > (int64_t(16) << 20))
        return QStringLiteral("a bitmap of %1 x %2 pixels").arg(width).arg(height);
    if (compression == 4 || compression == 5)   // JPEG, PNG
        return cbBits > 0 ? QString() : outside;
    // Runs of 8 or 4 bits a pixel: unpacked before the converter sees them (they are checked then).
    if (runs && ((compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4)))
        return cbBits > 0 ? QString() : outside;
    const bool known = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    if (!known || (compression != 0 && compression != 3))
        return QStringLiteral("a bitmap of %1 bits a pixel, compression %2").arg(bitCount).arg(compression);
    uint64_t table = 0;
    if (bitCount <= 8) {
        const uint64_t most = uint64_t(1) << bitCount;
        table = coloursUsed == 0 ? most : coloursUsed;
        if (table > most)
            return QStringLiteral("a colour table of %1 entries").arg(coloursUsed);
    }
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    if (headerSize + masks > cbBmi)
        return QStringLiteral("colour masks outside the bitmap header");
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    if (stride * uint64_t(rows) > cbBits)
        return QStringLiteral("fewer pixels than the bitmap's rows");
    // Some writers give fewer colours than the pixels' size allows. The converter looks each pixel's
    // colour up in the table without asking how long it is, so every pixel must name a colour that
    // is there.
    const uint64_t present = (cbBmi - headerSize - masks) / 4;
    if (table > present)
        return checkColours(r, offBits, stride, uint32_t(width), uint32_t(rows), bitCount, present);
    return {};
}

QString checkText(const Record& r, uint32_t bytesPerChar)
{
    if (r.size() < 76)
        return tooShort(76);
    const uint32_t chars = r.u(44);
    const uint32_t offString = r.u(48);
    const uint32_t options = r.u(52);
    const uint32_t offDx = r.u(72);
    if (options & 0x100)   // no clipping rectangle: the spacing would stand elsewhere
        return QStringLiteral("text without its rectangle");
    // Characters given as glyph numbers of a font: the converter would look the font's file up and
    // tear down the font configuration the whole program draws its texts with.
    if (options & 0x10)
        return QStringLiteral("text given as glyph numbers of a font");
    if ((chars > 0 && offString < 76) || !r.holds(offString, chars, bytesPerChar))
        return QStringLiteral("a string outside the record");
    const uint32_t dxSize = options & 0x2000 ? 8 : 4;   // spacing in x, or in x and y
    if (offDx != 0 && (offDx < 76 || !r.holds(offDx, chars, dxSize)))
        return QStringLiteral("character spacing outside the record");
    return {};
}

// Small text: fixed part, a clipping rectangle unless left out, then the characters (8-bit or UTF-16).
QString checkSmallText(const Record& r)
{
    if (r.size() < 36)
        return tooShort(36);
    const uint32_t chars = r.u(16);
    const uint32_t options = r.u(20);
    if (options & 0x10)
        return QStringLiteral("text given as glyph numbers of a font");
    const uint32_t textAt = options & 0x100 ? 36 : 52;
    return r.holds(textAt, chars, options & 0x200 ? 1 : 2) ? QString() : QStringLiteral("a string outside the record");
}

QString checkGradient(const Record& r)
{
    if (r.size() < 36)
        return tooShort(36);
    const uint32_t vertices = r.u(24);
    const uint32_t shapes = r.u(28);
    const uint32_t mode = r.u(32);
    const uint32_t indices = mode == 2 ? 3 : mode <= 1 ? 2 : 0;   // triangles, or rectangles
    if (indices == 0)
        return QStringLiteral("a gradient of mode %1").arg(mode);
    const uint64_t shapesAt = 36 + uint64_t(vertices) * 16;
    if (!r.holds(36, vertices, 16) || !r.holds(shapesAt, shapes, indices * 4))
        return QStringLiteral("more gradient points than it holds");
    for (uint64_t i = 0; i < uint64_t(shapes) * indices; ++i)
        if (r.u(static_cast<uint32_t>(shapesAt + i * 4)) >= vertices)
            return QStringLiteral("a gradient point that does not exist");
    return {};
}

} // namespace

QString checkRecord(const QByteArray& data, uint32_t at, uint32_t type, uint32_t size)
{
    const Record r(data, at, size);
    for (const auto& [fixedType, fixedSize] : kFixedRecords)
        if (fixedType == type)
            return size >= fixedSize ? QString() : tooShort(fixedSize);
    switch (type) {
    case kEndOfFile:
        if (size < 20)
            return tooShort(20);
        return r.u(8) == 0 || r.holds(r.u(12), r.u(8), 4) ? QString() : QStringLiteral("a palette outside the record");
    case 2: case 3: case 4: case 5: case 6:   // poly-Bézier, polygon, polyline, their "to" forms
        return checkPoly(r, 8, 0);
    case 85: case 86: case 87: case 88: case 89:   // the same with 16-bit points
        return checkPoly(r, 4, 0);
    case 56:   // poly-draw: points and a type byte each
        return checkPoly(r, 8, 1);
    case 92:
        return checkPoly(r, 4, 1);
    case 7: case 8:   // poly-polyline, poly-polygon
        return checkPolyPoly(r, 8);
    case 90: case 91:
        return checkPolyPoly(r, 4);
    case 70:   // comment
        if (size < 12)
            return tooShort(12);
        return r.holds(12, r.u(8)) ? QString() : QStringLiteral("a comment longer than the record");
    case 71:   // fill region
        return size < 32 ? tooShort(32) : checkRegion(r, 32, r.u(24), false);
    case 72:   // frame region
        return size < 40 ? tooShort(40) : checkRegion(r, 40, r.u(24), false);
    case 73: case 74:   // invert region, paint region
        return size < 28 ? tooShort(28) : checkRegion(r, 28, r.u(24), false);
    case 75:   // select clip region (none: the default clip)
        return size < 16 ? tooShort(16) : checkRegion(r, 16, r.u(8), true);
    case 49:   // create palette
        return size < 16 ? tooShort(16) : r.holds(16, r.u16(14), 4) ? QString() : QStringLiteral("more colours than it holds");
    case 50:   // set palette entries
        return size < 20 ? tooShort(20) : r.holds(20, r.u(16), 4) ? QString() : QStringLiteral("more colours than it holds");
    case 76:   // bit block transfer
        return size < 100 ? tooShort(100) : checkBitmap(r, 100, 84, true);
    case 77: case 114: case 116:   // stretch, alpha blend, transparent transfer
        return size < 108 ? tooShort(108) : checkBitmap(r, 108, 84, true);
    case 78: {   // mask transfer: source and mask
        if (size < 128)
            return tooShort(128);
        const QString source = checkBitmap(r, 128, 84);
        return source.isEmpty() ? checkBitmap(r, 128, 112) : source;
    }
    case 79: {   // parallelogram transfer: source and mask
        if (size < 140)
            return tooShort(140);
        const QString source = checkBitmap(r, 140, 96);
        return source.isEmpty() ? checkBitmap(r, 140, 124) : source;
    }
    case 80:   // device-independent bits to the device
        return size < 76 ? tooShort(76) : checkBitmap(r, 76, 48);
    case 81:   // stretched device-independent bits
        return size < 80 ? tooShort(80) : checkBitmap(r, 80, 48, true);
    case 93: case 94: {   // monochrome and pattern brushes
        if (size < 32)
            return tooShort(32);
        // The converter keeps as many bytes as the pixels have, counted from the bitmap's header.
        if (r.u(28) != 0 && !r.holds(r.u(16), r.u(28)))
            return QStringLiteral("a brush bitmap laid out past the record");
        return checkBitmap(r, 32, 16);
    }
    case 95: {   // extended pen: a style array and perhaps a pattern bitmap
        if (size < 52)
            return tooShort(52);
        if (!r.holds(52, r.u(48), 4))
            return QStringLiteral("more style entries than it holds");
        return checkBitmap(r, 52, 12);
    }
    case 83:   // text, 8-bit characters
        return checkText(r, 1);
    case 84:   // text, UTF-16 characters
        return checkText(r, 2);
    case 108:   // small text
        return checkSmallText(r);
    case 118:
        return checkGradient(r);
    default:
        return QStringLiteral("a record of type %1, which is not drawn").arg(type);
    }
}

} // namespace tvk::native::gfx::emfrecord
