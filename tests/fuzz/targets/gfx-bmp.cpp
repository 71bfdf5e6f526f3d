// Bitmap files of the station graphics: any bytes are refused with a reason or decoded to a picture
// of the size their header gives, within the pixel bound.
#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QGuiApplication>

#include "native/gfx/scene/BmpFile.h"

using namespace tvk::native::gfx;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A small bound, so that the bound itself is met as well.
    constexpr qint64 kMaxPixels = 1 << 20;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    BmpInfo info;
    QString why;
    const bool checked = BmpFile::check(bytes, kMaxPixels, info, why);
    if (!checked && why.isEmpty())
        std::abort();
    QImage picture;
    why.clear();
    if (BmpFile::decode(bytes, kMaxPixels, picture, why)) {
        if (!checked || picture.size() != QSize(info.width, info.height) || qint64(info.width) * info.height > kMaxPixels)
            std::abort();
    } else if (why.isEmpty()) {
        std::abort();
    }
    return 0;
}
