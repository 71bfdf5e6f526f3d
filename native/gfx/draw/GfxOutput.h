#pragma once
// The station picture on paper and in a file: rendered into a white surface without the value
// lines, printed page by page at 127 picture pixels per inch, or saved whole as an 8-bit bitmap.
#include <functional>
#include <QImage>
#include <QRect>
#include <QString>

#include "native/gfx/scene/GfxView.h"

namespace tvk::native::gfx {

// Renders the pictures into surface from (offsetX, offsetY) on, up to widthLimit. reachedX: the x
// where the first picture that did not fit would have stood (or past the last one). true when
// every picture fitted.
bool renderInto(const CGfxView& view, QImage& surface, int offsetX, int offsetY, int widthLimit, int& reachedX);

// Page width in picture pixels: the extent width rounded up to 16; when that reaches the printable
// width (horzRes dots at dpiX), the printable width in picture pixels rounded down to 16.
int printPageWidth(int extentWidth, int horzRes, int dpiX);
// value x numerator / denominator, rounded to the nearest.
int mulDiv(int value, int numerator, int denominator);

// The printer as the page loop sees it.
class PageDevice {
public:
    virtual ~PageDevice() = default;
    virtual int horzRes() const = 0;
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual bool startPage() = 0;
    virtual void drawPage(const QImage& page, const QRect& target) = 0;
    virtual bool endPage() = 0;
};

// Prints the view page by page; a picture wider than a page is printed clipped on a page of its
// own, so every job ends. Returns the pages printed, or -1 when a page could not be started or
// finished (what failed in error).
int printView(const CGfxView& view, PageDevice& device, QString& error);

// The whole picture as saved (extent right x bottom).
QImage snapshotImage(const CGfxView& view);
// Writes an 8-bit bottom-up bitmap with a 256-entry colour table; false with the failed step
// ("CreateFile", "WriteFile", "CloseHandle") and the system's text in why when the file cannot be
// written. Nothing is tried after a failed step, and an old file of that name stays as it was.
bool writeBmp8(const QImage& image, const QString& path, QString& failedStep, QString* why = nullptr);

} // namespace tvk::native::gfx
