#include "platform/files/BoundedRead.h"
#include "native/gfx/scene/EmfPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>

#include "native/gfx/scene/EmfRecords.h"
#include "platform/registry/RegAccess.h"

namespace tvk::native::gfx {

namespace emfpicture {

constexpr uint32_t kSignature = 0x464D4520;   // " EMF"
constexpr qsizetype kHeaderMinSize = 88;       // the header without its optional tail
constexpr qsizetype kPixelFormatHeaderSize = 100;   // the header with the pixel format fields
constexpr qsizetype kRecordMinSize = 8;        // type and size

// Anti-aliased edges become either the colour drawn or transparent, so that the colour key keeps
// pictures crisp on every background; magenta is transparent.
QImage keyedPicture(const QImage& drawn)
{
    QImage img = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) < 128 || (p & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
            else
                line[x] = p | 0xFF000000u;
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The work of drawing the records, estimated as they are walked: the pens' dash patterns by their
// object slots, the current position, and per drawn segment its length.
class DrawWork {
public:
    DrawWork(double pixelsPerUnit, double longest) : m_scale(pixelsPerUnit), m_longest(longest) {}

    void record(const QByteArray& data, uint32_t at, uint32_t type, uint32_t size)
    {
        using emfrecord::i32;
        using emfrecord::u32;
        const auto word = [&](uint32_t offset) { return offset + 4 <= size ? u32(data, at + offset) : 0u; };
        const auto sword = [&](uint32_t offset) { return offset + 4 <= size ? i32(data, at + offset) : 0; };
        switch (type) {
        case 38: {   // create pen: the style, the width
            const uint32_t slot = word(8);
            const uint32_t style = word(12) & 0xF;
            setPen(slot, style, std::max(1.0, double(sword(16))), 0);
            break;
        }
        case 95: {   // extended pen: the style, the width, the user's dash pattern
            const uint32_t slot = word(8);
            const uint32_t style = word(28) & 0xF;
            const uint32_t entries = word(48);
            double pattern = 0;
            for (uint32_t i = 0; i < entries && 52 + 4 * i + 4 <= size; ++i)
                pattern += std::abs(double(sword(52 + 4 * i)));
            setPen(slot, style, std::max(1.0, double(word(32))), pattern);
            break;
        }
        case 37: {   // select object: a pen of a slot, or a stock object (solid)
            const uint32_t slot = word(8);
            if (slot & 0x80000000u)
                m_dash = 0;
            else if (const auto it = m_pens.find(slot); it != m_pens.end())
                m_dash = it->second;
            break;
        }
        case 27:   // move to
            m_x = sword(8);
            m_y = sword(12);
            break;
        case 54:   // line to
            segment(m_x, m_y, sword(8), sword(12));
            m_x = sword(8);
            m_y = sword(12);
            break;
        case 2: case 3: case 4: case 5: case 6: case 56:
            points(data, at + 28, word(24), 8, type == 5 || type == 6);
            break;
        case 85: case 86: case 87: case 88: case 89: case 92:
            points(data, at + 28, word(24), 4, type == 88 || type == 89);
            break;
        case 7: case 8: case 90: case 91: {   // several polylines or polygons
            const uint32_t polygons = word(24);
            const uint32_t element = type == 7 || type == 8 ? 8 : 4;
            uint64_t from = at + 32 + uint64_t(polygons) * 4;
            for (uint32_t p = 0; p < polygons && from < uint64_t(at) + size; ++p) {
                const uint32_t count = word(32 + 4 * p);
                points(data, uint32_t(from), count, element, false);
                from += uint64_t(count) * element;
            }
            break;
        }
        case 42: case 43: case 44: case 45: case 46: case 47: {   // ellipse, rectangles, arcs, chord, pie
            const double w = std::abs(double(sword(16)) - sword(8));
            const double h = std::abs(double(sword(20)) - sword(12));
            line(2 * (w + h));
            break;
        }
        default:
            break;
        }
        m_work += 1;
    }

    double work() const { return m_work; }

private:
    void setPen(uint32_t slot, uint32_t style, double width, double pattern)
    {
        // Dashes, dots and the user's pattern repeat along the line; solid, empty and inside-frame
        // pens draw it once.
        double period = 0;
        if (style == 7)
            period = std::max(1.0, pattern);
        else if (style >= 1 && style <= 4)
            period = 2 * width;
        else if (style == 8)
            period = 2;
        m_pens[slot] = period;
    }

    void points(const QByteArray& data, uint32_t from, uint32_t count, uint32_t element, bool continues)
    {
        const auto pointAt = [&](uint32_t i, double& x, double& y) {
            const uint32_t at = from + i * element;
            if (element == 8) {
                x = emfrecord::i32(data, at);
                y = emfrecord::i32(data, at + 4);
            } else {
                x = qFromLittleEndian<qint16>(data.constData() + at);
                y = qFromLittleEndian<qint16>(data.constData() + at + 2);
            }
        };
        double px = m_x;
        double py = m_y;
        for (uint32_t i = 0; i < count; ++i) {
            double x = 0;
            double y = 0;
            pointAt(i, x, y);
            if (i > 0 || continues)
                segment(px, py, x, y);
            px = x;
            py = y;
            m_work += 1;
        }
        if (count > 0) {
            // Polygons close back to their first point.
            double x = 0;
            double y = 0;
            pointAt(0, x, y);
            segment(px, py, x, y);
            m_x = px;
            m_y = py;
        }
    }

    void segment(double x0, double y0, double x1, double y1) { line(std::abs(x1 - x0) + std::abs(y1 - y0)); }

    void line(double units)
    {
        m_work += 1 + std::min(units * m_scale, m_longest);
        if (m_dash > 0)
            m_work += units / m_dash;
    }

    double m_scale;
    double m_longest;
    double m_work = 0;
    double m_dash = 0;   // the dash period of the selected pen in units, 0 for a solid one
    double m_x = 0;
    double m_y = 0;
    std::map<uint32_t, double> m_pens;
};

} // namespace emfpicture

uint32_t EmfPicture::maxBytes()
{
    RegAccess reg;
    uint32_t value = 0;
    if (!reg.ReadRegDWord(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Halvren\\Gfx"), QStringLiteral("MaxMetafileSize"),
                          value)
        || value == 0 || value > kLimitMaxBytes)
        return kDefaultMaxBytes;
    return value;
}

bool EmfPicture::readHeader(const QByteArray& data, EmfHeader& header, QString& why)
{
    using namespace emfpicture;
    using emfrecord::i32;
    using emfrecord::u32;
    if (data.size() < kHeaderMinSize) {
        why = QStringLiteral("shorter than a metafile header");
        return false;
    }
    const uint32_t headerSize = u32(data, 4);
    if (u32(data, 0) != emfrecord::kHeader || u32(data, 40) != kSignature) {
        why = QStringLiteral("no enhanced metafile header");
        return false;
    }
    if (headerSize < kHeaderMinSize || headerSize % 4 != 0 || headerSize > static_cast<uint64_t>(data.size())) {
        why = QStringLiteral("a metafile header of %1 bytes").arg(headerSize);
        return false;
    }
    // The description (UTF-16 characters) lies inside the header record, or there is none.
    const uint32_t descriptionLength = u32(data, 60);
    const uint32_t descriptionOffset = u32(data, 64);
    if ((descriptionLength != 0 || descriptionOffset != 0)
        && (descriptionLength == 0 || descriptionOffset < kHeaderMinSize
            || uint64_t(descriptionOffset) + 2 * uint64_t(descriptionLength) > headerSize)) {
        why = QStringLiteral("a description outside the header");
        return false;
    }
    // So does the pixel format of a header long enough to have one.
    if (headerSize >= kPixelFormatHeaderSize) {
        const uint32_t formatSize = u32(data, 88);
        const uint32_t formatOffset = u32(data, 92);
        if (formatSize != 0
            && (formatOffset < kPixelFormatHeaderSize || uint64_t(formatOffset) + formatSize > headerSize)) {
            why = QStringLiteral("a pixel format outside the header");
            return false;
        }
    }
    const uint32_t bytes = u32(data, 48);
    if (bytes > static_cast<uint64_t>(data.size()) || bytes < headerSize) {
        why = QStringLiteral("the header gives %1 bytes, the file has %2").arg(bytes).arg(data.size());
        return false;
    }
    const qint64 boundsWidth = qint64(i32(data, 16)) - i32(data, 8);
    const qint64 boundsHeight = qint64(i32(data, 20)) - i32(data, 12);
    DrawWork work(1.0 / kScale, double(std::max<qint64>(0, boundsWidth) + std::max<qint64>(0, boundsHeight)) / kScale + 2);
    uint32_t at = headerSize;
    uint32_t records = 1;
    bool ended = false;
    while (at < bytes) {
        if (bytes - at < kRecordMinSize) {
            why = QStringLiteral("a record at byte %1 runs past the end").arg(at);
            return false;
        }
        const uint32_t type = u32(data, at);
        const uint32_t size = u32(data, at + 4);
        if (size < kRecordMinSize || size % 4 != 0 || size > bytes - at) {
            why = QStringLiteral("record %1 at byte %2 has the size %3").arg(type).arg(at).arg(size);
            return false;
        }
        const QString broken = emfrecord::checkRecord(data, at, type, size);
        if (!broken.isEmpty()) {
            why = QStringLiteral("record %1 at byte %2: %3").arg(type).arg(at).arg(broken);
            return false;
        }
        work.record(data, at, type, size);
        if (work.work() > kMaxDrawWork) {
            why = QStringLiteral("drawing it takes more than %1 steps (record %2 at byte %3)")
                      .arg(kMaxDrawWork, 0, 'f', 0)
                      .arg(type)
                      .arg(at);
            return false;
        }
        at += size;
        ++records;
        if (type == emfrecord::kEndOfFile) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        why = QStringLiteral("no end-of-file record");
        return false;
    }
    if (at != bytes) {
        why = QStringLiteral("records after the end-of-file record");
        return false;
    }
    const qint64 width = qint64(i32(data, 16)) - i32(data, 8);
    const qint64 height = qint64(i32(data, 20)) - i32(data, 12);
    if (width < kScale || height < kScale) {
        why = QStringLiteral("the bounds hold no picture");
        return false;
    }
    if (width / kScale > kMaxSide || height / kScale > kMaxSide) {
        why = QStringLiteral("a picture larger than %1 pixels").arg(kMaxSide);
        return false;
    }
    header.bounds = Rect{i32(data, 8), i32(data, 12), i32(data, 16), i32(data, 20)};
    header.bytes = bytes;
    header.records = records;
    header.work = work.work();
    return true;
}

QSize EmfPicture::shownSize(const EmfHeader& header)
{
    return QSize(header.bounds.width() / kScale, header.bounds.height() / kScale);
}

bool EmfPicture::render(const QByteArray& data, uint32_t maxBytes, QImage& picture, QString& why)
{
    if (static_cast<uint64_t>(data.size()) > maxBytes) {
        why = QStringLiteral("longer than %1 bytes").arg(maxBytes);
        return false;
    }
    EmfHeader header;
    if (!readHeader(data, header, why))
        return false;
    // The library takes the records as a writable buffer: it gets a copy of the checked part.
    QByteArray records(data.constData(), qsizetype(header.bytes));
    QByteArray nameSpace("svg");
    generatorOptions options{};
    options.nameSpace = nameSpace.data();
    options.verbose = false;
    options.emfplus = false;
    options.svgDelimiter = true;
    char* out = nullptr;
    size_t outLength = 0;
    const int converted = emf2svg(records.data(), static_cast<size_t>(records.size()), &out, &outLength, &options);
    const QByteArray svg = out && outLength > 0 && outLength < size_t(1) << 30 ? QByteArray(out, qsizetype(outLength))
                                                                              : QByteArray();
    std::free(out);
    if (converted != 1 || svg.isEmpty()) {
        why = QStringLiteral("libemf2svg cannot convert it");
        return false;
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        why = QStringLiteral("libemf2svg made no valid SVG of it");
        return false;
    }
    const QSize size = shownSize(header);
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull()) {
        why = QStringLiteral("no memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
        return false;
    }
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    picture = emfpicture::keyedPicture(drawn);
    return true;
}

bool EmfPicture::load(const QString& path, uint32_t maxBytes, QImage& picture, QString& why)
{
    // Read through the one bounded reader: a pipe or a device put in the file's place is refused
    // as it is opened, never waited on.
    QByteArray data;
    if (!files::readBoundedFile(path, qint64(maxBytes), data)) {
        const QFileInfo info(path);
        if (!info.exists())
            why = QStringLiteral("not found");
        else if (info.isFile() && info.size() > qint64(maxBytes))
            why = QStringLiteral("longer than %1 bytes").arg(maxBytes);
        else
            why = QStringLiteral("not found");
        return false;
    }
    return render(data, maxBytes, picture, why);
}

} // namespace tvk::native::gfx
