#pragma once
// Enhanced metafiles of the scene: a file a user may bring, so its size is bounded before anything
// is read, its record chain is checked (header first, every record inside the file, the
// end-of-file record last) before libemf2svg converts it to SVG, and Qt Svg draws the SVG at one
// seventh of the size the header records. Magenta (0xFF00FF) and what the metafile leaves empty
// are transparent, as in every picture of the scene.
#include <cstdint>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "native/gfx/scene/Rect.h"

namespace tvk::native::gfx {
class PictureBudget;
}

namespace tvk::native::gfx {

struct EmfHeader {
    Rect bounds;            // the header's bounds rectangle, in device units
    uint32_t bytes = 0;     // the metafile's length as the header gives it
    uint32_t records = 0;   // records counted in the chain, the header and the end record included
    double work = 0;        // what drawing it takes, in the steps of drawWork()
};

class EmfPicture {
public:
    // A metafile is shown at one seventh of its recorded size.
    static constexpr int kScale = 7;
    // Largest side of one picture and of a surface of pictures, in pixels after the scale.
    static constexpr int kMaxSide = 4096;
    static constexpr int kMaxSurfaceSide = 16384;
    static constexpr qint64 kMaxSurfacePixels = qint64(16) << 20;
    // Size limit of a metafile file: the value MaxMetafileSize (bytes) of HKEY_CURRENT_USER
    // "SOFTWARE\Halvren\Gfx", kDefaultMaxBytes when it is missing, 0 or above kLimitMaxBytes.
    static constexpr uint32_t kDefaultMaxBytes = 4u << 20;
    static constexpr uint32_t kLimitMaxBytes = 256u << 20;
    static uint32_t maxBytes();

    // The most work a picture may take to draw, in the steps of EmfDrawWork (about a pixel written
    // each): what a metafile fills, strokes, copies and writes, counted at the size it is shown
    // at. A metafile beyond the bound is refused; one within it draws in well under a second.
    static constexpr double kMaxDrawWork = 4.0e7;

    // Reads the header and walks the record chain; false with the reason when the data is no
    // metafile this program draws (its drawing work beyond kMaxDrawWork included).
    static bool readHeader(const QByteArray& data, EmfHeader& header, QString& why);
    // The size the picture is shown at: the bounds' width and height divided by 7.
    static QSize shownSize(const EmfHeader& header);

    // Converts and draws a metafile of at most maxBytes bytes into a picture of its shown size
    // (premultiplied ARGB, transparent where nothing or magenta is drawn). false with the reason.
    // With a budget (the scene's), the picture's drawing work and pixels are taken from it first.
    static bool render(const QByteArray& data, uint32_t maxBytes, QImage& picture, QString& why,
                       PictureBudget* budget = nullptr);
    // The same from a file; a file longer than maxBytes is refused before it is read.
    static bool load(const QString& path, uint32_t maxBytes, QImage& picture, QString& why,
                     PictureBudget* budget = nullptr);
};

} // namespace tvk::native::gfx
