#include "platform/files/BoundedRead.h"
#include "native/gfx/scene/EmfPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/mman.h>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>

#include "native/gfx/scene/EmfDrawWork.h"
#include "native/gfx/scene/EmfRecords.h"
#include "native/gfx/scene/EmfUnpack.h"
#include "native/gfx/scene/PictureBudget.h"
#include "platform/registry/RegAccess.h"

namespace tvk::native::gfx {

namespace emfpicture {

constexpr uint32_t kSignature = 0x464D4520;   // " EMF"
constexpr qsizetype kHeaderMinSize = 88;       // the header without its optional tail
constexpr qsizetype kRecordMinSize = 8;        // type and size

// A transparent picture of the size. A large one lies in memory the system hands out in large
// pages where it can: a picture of the largest size is 64 MB, and touching it a small page at a time
// took half a second.
QImage blankPicture(const QSize& size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    constexpr qsizetype kLargePage = qsizetype(2) << 20;
    if (size.isEmpty() || bytes < 4 * kLargePage)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    const size_t rounded = size_t((bytes + kLargePage - 1) / kLargePage * kLargePage);
    void* memory = std::aligned_alloc(size_t(kLargePage), rounded);
    if (!memory)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    return QImage(static_cast<uchar*>(memory), size.width(), size.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, [](void* p) { std::free(p); }, memory);
}

// Anti-aliased edges become either the colour drawn or transparent, so that the colour key keeps
// pictures crisp on every background; magenta is transparent. The picture is keyed where it was
// drawn (premultiplied): what stays is opaque, and an opaque pixel is the same in both forms.
QImage keyedPicture(QImage drawn)
{
    for (int y = 0; y < drawn.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(drawn.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = line[x];
            const int alpha = qAlpha(p);
            if (alpha < 128) {
                line[x] = 0;
                continue;
            }
            const QRgb colour = alpha == 255 ? p : qUnpremultiply(p);
            line[x] = (colour & 0xFFFFFF) == 0xFF00FF ? 0 : colour | 0xFF000000u;
        }
    }
    return drawn;
}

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
    // The pixel format the header may name (an extension some writers fill and others put a description
    // over) is read neither here nor by the converter: it is not checked, so that no picture is
    // refused for a field nothing reads.
    const uint32_t bytes = u32(data, 48);
    if (bytes > static_cast<uint64_t>(data.size()) || bytes < headerSize) {
        why = QStringLiteral("the header gives %1 bytes, the file has %2").arg(bytes).arg(data.size());
        return false;
    }
    const qint64 boundsWidth = qint64(i32(data, 16)) - i32(data, 8);
    const qint64 boundsHeight = qint64(i32(data, 20)) - i32(data, 12);
    // The reference device's pixels per millimetre, for the metric and English mapping modes.
    const double millimetres = std::max(double(i32(data, 80)), double(i32(data, 84)));
    const double pixelsPerMm = millimetres > 0 ? std::max(double(i32(data, 72)), double(i32(data, 76))) / millimetres : 100;
    EmfDrawWork work(1.0 / kScale, double(std::max<qint64>(0, boundsWidth)) / kScale + 1,
                     double(std::max<qint64>(0, boundsHeight)) / kScale + 1, pixelsPerMm);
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
        // Qt Svg draws a longer path cut short, without telling.
        if (work.longestPath() > EmfDrawWork::kMostPathElements) {
            why = QStringLiteral("a line or shape of %1 points (record %2 at byte %3), more than the %4 drawn whole")
                      .arg(work.longestPath())
                      .arg(type)
                      .arg(at)
                      .arg(EmfDrawWork::kMostPathElements);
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

bool EmfPicture::render(const QByteArray& data, uint32_t maxBytes, QImage& picture, QString& why, PictureBudget* budget)
{
    if (static_cast<uint64_t>(data.size()) > maxBytes) {
        why = QStringLiteral("longer than %1 bytes").arg(maxBytes);
        return false;
    }
    EmfHeader header;
    if (!readHeader(data, header, why))
        return false;
    const QSize size = shownSize(header);
    const qint64 pixels = qint64(size.width()) * size.height();
    if (budget && !budget->take(header.work + PictureBudget::making(pixels), pixels, why))
        return false;
    // The library takes the records as a writable buffer: it gets a copy of the checked part, its
    // bitmaps stored in runs or with colour masks unpacked.
    QByteArray records;
    if (!emfunpack::unpackBitmaps(QByteArray::fromRawData(data.constData(), qsizetype(header.bytes)),
                             emfrecord::u32(data, 4), records, why))
        return false;
    // Plain SVG elements, as the converter's own tools ask for: with a namespace prefix its clip paths
    // end in an element without one, and every picture with a clip record would be refused.
    generatorOptions options{};
    options.nameSpace = nullptr;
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
    QImage drawn = emfpicture::blankPicture(size);
    if (drawn.isNull()) {
        why = QStringLiteral("no memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
        return false;
    }
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    picture = emfpicture::keyedPicture(std::move(drawn));
    return true;
}

bool EmfPicture::load(const QString& path, uint32_t maxBytes, QImage& picture, QString& why, PictureBudget* budget)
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
    return render(data, maxBytes, picture, why, budget);
}

} // namespace tvk::native::gfx
