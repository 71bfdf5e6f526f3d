// Single terminal description files (".gtd"): any bytes are read or refused with a reason, and a
// description that was read writes out to bytes that read back alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/mapping/catalogue/DescriptionArchive.h"

using namespace tvk::mapping;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    auto first = readDescriptionFileBytes(bytes, &error);
    if (!first) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    auto again = readDescriptionFileBytes(descriptionFileBytes(*first, BusLayout::All), &error);
    if (!again || again->typeWord != first->typeWord || again->names != first->names
        || again->channelCount != first->channelCount) {
        std::fprintf(stderr, "the description does not read back: %s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}
