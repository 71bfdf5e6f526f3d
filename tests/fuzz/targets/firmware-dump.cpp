// The firmware image reader for the text dump: any bytes either read or give a reader code; an
// image that was read has a flash type with sizes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/firmware/image/FlashImage.h"
#include "services/firmware/image/FlashLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tvk::firmware::FlashImage image;
    const int32_t result =
        image.readDump(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (result != 0)
        return 0;
    if (!tvk::firmware::flashGeometry(image.flashType) || image.sectorSize == 0) {
        std::fprintf(stderr, "a dump was read without a sound layout\n");
        std::abort();
    }
    return 0;
}
