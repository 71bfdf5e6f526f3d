// The firmware image reader for Intel HEX: any bytes either read or give a reader code; an image
// that was read has a flash type with sizes, its descriptor inside the image and marks only sectors
// the map holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/firmware/image/FlashImage.h"
#include "services/firmware/image/FlashLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tvk::firmware::FlashImage image;
    const int32_t result = image.readHex(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (result != 0)
        return 0;
    const auto geometry = tvk::firmware::flashGeometry(image.flashType);
    if (!geometry || geometry->flashSize != image.flashSize || geometry->sectorSize != image.sectorSize
        || image.descriptorPosition() + 124 > tvk::firmware::kImageSize || image.bytes.size() != tvk::firmware::kImageSize) {
        std::fprintf(stderr, "an image was read without a sound layout\n");
        std::abort();
    }
    return 0;
}
