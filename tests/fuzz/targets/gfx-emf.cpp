// Enhanced metafiles of the station graphics: any bytes are refused with a reason or drawn at one
// seventh of their recorded size, within the size limits, through the record check, libemf2svg and
// Qt Svg.
#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QGuiApplication>

#include "native/gfx/scene/EmfPicture.h"

using namespace tvk::native::gfx;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawing texts needs the fonts of a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A small limit, so that the limit itself is met as well.
    constexpr uint32_t kLimit = 64 * 1024;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    EmfHeader header;
    QString why;
    const bool checked = EmfPicture::readHeader(bytes, header, why);
    if (!checked && why.isEmpty())
        std::abort();
    QImage picture;
    why.clear();
    if (EmfPicture::render(bytes, kLimit, picture, why)) {
        if (!checked || size > kLimit || picture.size() != EmfPicture::shownSize(header))
            std::abort();
        if (picture.width() > EmfPicture::kMaxSide || picture.height() > EmfPicture::kMaxSide)
            std::abort();
    } else if (why.isEmpty()) {
        std::abort();
    }
    return 0;
}
