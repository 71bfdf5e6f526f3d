/*
 * Draws the station picture onto white surfaces and turns these into printed pages or a bitmap
 * file. renderInto is the step both share: printView calls it page after page, moving the offset
 * left by what the page before took, and snapshotImage calls it once for the whole extent.
 * writeBmp8 then lays out an image's bytes itself and writes them.
 */
#include "native/gfx/draw/GfxOutput.h"

#include <QPainter>
#include <QtEndian>
#include <cmath>

#include "platform/files/WholeFile.h"

namespace tvk::native::gfx {

bool renderInto(const CGfxView& view, QImage& surface, int offsetX, int offsetY, int widthLimit, int& reachedX)
{
    surface.fill(Qt::white);
    QPainter painter(&surface);
    const PictureLayout paper = view.layout(false);
    for (size_t i = 0; i < view.pictures().size(); ++i) {
        const int x = offsetX + paper.origins[i];
        const Rect r = paper.footprints[i].bounds().moved(x, offsetY);
        // A picture ending exactly at the limit still fits. The first one past it ends the page,
        // and its x, offset included, tells the caller where the next page starts.
        if (r.right > widthLimit) {
            reachedX = x;
            return false;
        }
        // A picture starting left of the surface belongs to an earlier page, so it is passed over.
        if (r.left >= 0)
            view.pictures()[i]->DrawToSurface(painter, x, offsetY);
    }
    const size_t n = paper.origins.size();
    reachedX = n == 0 ? offsetX : offsetX + paper.origins[n - 1] + paper.footprints[n - 1].bodyRight();
    return true;
}

int mulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Worked in double so that the product cannot overflow an int; halves round away from zero, so
    // 5 x 1 / 2 gives 3.
    return static_cast<int>(std::llround(static_cast<double>(value) * numerator / denominator));
}

int printPageWidth(int extentWidth, int horzRes, int dpiX)
{
    int width = (extentWidth + 15) / 16 * 16;
    // With 4800 dots at 600 dpi, an extent of 1100 rounds up to 1104, which needs 5216 dots and is
    // too wide; the page holds 1016 picture pixels, rounded down to 1008.
    if (mulDiv(width, dpiX, 127) >= horzRes)
        width = mulDiv(horzRes, 127, dpiX) / 16 * 16;
    return width;
}

int printView(const CGfxView& view, PageDevice& device, QString& error)
{
    const Rect extent = view.Extent();
    int offsetX = 0;
    int pages = 0;
    for (;;) {
        if (!device.startPage()) {
            error = QStringLiteral("Start page failed");
            return -1;
        }
        const int width = printPageWidth(extent.width(), device.horzRes(), device.dpiX());
        const int height = extent.height();
        if (width <= 0 || height <= 0) {
            error = QStringLiteral("CreateSurface failed");
            return -1;
        }
        QImage surface(width, height, QImage::Format_RGB32);
        int reached = 0;
        bool all = renderInto(view, surface, offsetX, 0, width, reached);
        if (!all && reached <= 0) {
            // The next picture alone is wider than the page: print it clipped on this page.
            const PictureLayout paper = view.layout(false);
            size_t index = 0;
            while (index < paper.origins.size() && offsetX + paper.origins[index] < 0)
                ++index;
            if (index < paper.origins.size()) {
                const int x = offsetX + paper.origins[index];
                QPainter painter(&surface);
                view.pictures()[index]->DrawToSurface(painter, x, 0);
                // The next page starts where the following picture stands. After the last picture
                // at least 1 is added, and all becomes true, so the loop ends.
                reached = index + 1 < paper.origins.size() ? offsetX + paper.origins[index + 1]
                                                            : x + std::max(1, paper.footprints[index].bounds().right);
                all = index + 1 == paper.origins.size();
            }
        }
        // With 960 reached, the picture that stood at x 960 stands at 0 on the next page. This
        // comes after the clipped case above, which still needs the old offset.
        offsetX -= reached;
        device.drawPage(surface, QRect(0, 0, mulDiv(width, device.dpiX(), 127), mulDiv(height, device.dpiY(), 127)));
        if (!device.endPage()) {
            error = QStringLiteral("Finish page failed");
            return -1;
        }
        ++pages;
        // Without progress the next round would print the same page again, so the loop stops here
        // as well.
        if (all || reached <= 0)
            return pages;
    }
}

QImage snapshotImage(const CGfxView& view)
{
    const Rect extent = view.Extent();
    if (extent.right <= 0 || extent.bottom <= 0)
        return {};
    QImage surface(extent.right, extent.bottom, QImage::Format_RGB32);
    int reached = 0;
    renderInto(view, surface, 0, 0, extent.right, reached);
    return surface;
}

bool writeBmp8(const QImage& image, const QString& path, QString& failedStep, QString* why)
{
    failedStep.clear();
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const int w = indexed.width();
    const int h = indexed.height();
    // Bitmap rows are padded to whole 4 bytes: 5 pixels take 8.
    const int stride = (w + 3) & ~3;
    const quint32 imageSize = static_cast<quint32>(stride) * static_cast<quint32>(h);

    // 1064 bytes are the 40 of the info header and 256 colours of 4 each; with the 14 of the file
    // header the pixels start at 1078. Colours the image does not use stay zero.
    QByteArray info(1064, '\0');
    auto put32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    auto put16 = [](QByteArray& b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    put32(info, 0, 40);
    put32(info, 4, static_cast<quint32>(w));
    put32(info, 8, static_cast<quint32>(h));
    put16(info, 12, 1);
    put16(info, 14, 8);
    put32(info, 16, 0);
    put32(info, 20, imageSize);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i) {
        char* e = info.data() + 40 + i * 4;
        e[0] = static_cast<char>(qBlue(table[i]));
        e[1] = static_cast<char>(qGreen(table[i]));
        e[2] = static_cast<char>(qRed(table[i]));
        e[3] = 0;
    }
    QByteArray header(14, '\0');
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, imageSize + 1078);
    put32(header, 10, 1078);
    QByteArray bits(static_cast<qsizetype>(imageSize), '\0');
    for (int row = 0; row < h; ++row)   // bottom-up
        memcpy(bits.data() + static_cast<qsizetype>(h - 1 - row) * stride, indexed.constScanLine(row), static_cast<size_t>(w));

    // The file is replaced only once it was written whole: a failed step keeps an old file.
    files::WholeFile file(path);
    if (!file.open()) {
        failedStep = QStringLiteral("CreateFile");
    } else {
        for (const QByteArray* part : {&header, &info, &bits}) {
            if (!file.write(*part)) {
                failedStep = QStringLiteral("WriteFile");
                break;
            }
        }
        // The commit is tried only after all three parts were written, which is what keeps the old
        // file otherwise.
        if (failedStep.isEmpty() && !file.commit())
            failedStep = QStringLiteral("CloseHandle");
    }
    if (failedStep.isEmpty())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

} // namespace tvk::native::gfx
