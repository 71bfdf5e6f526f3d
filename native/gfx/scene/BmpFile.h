#pragma once
// Bitmap files of the scene: the headers are checked and the pixel data found whole before Qt
// decodes the picture, so that a file cut short, or one too large to hold, is refused with its
// reason, and no pixel is shown that was not read from the file (Qt's reader leaves the rows it
// does not find as the memory held before). A compressed bitmap may leave pixels out on purpose
// (its runs skip them): those are transparent.
#include <cstdint>
#include <QByteArray>
#include <QImage>
#include <QString>

namespace tvk::native::gfx {

struct BmpInfo {
    int width = 0;
    int height = 0;          // rows; the file may store them top down
    int bitCount = 0;
    uint32_t compression = 0;   // 0 none, 1 runs of 8 bits, 2 runs of 4 bits, 3 bit fields
};

class BmpFile {
public:
    // Checks the headers and that every pixel's data lies in the file; false with the reason (a
    // picture of more than maxPixels pixels is refused before anything is decoded).
    static bool check(const QByteArray& data, qint64 maxPixels, BmpInfo& info, QString& why);
    // Checks and decodes (ARGB32 premultiplied, the pixels a compressed file skips transparent);
    // false with the reason.
    static bool decode(const QByteArray& data, qint64 maxPixels, QImage& picture, QString& why);
};

} // namespace tvk::native::gfx
