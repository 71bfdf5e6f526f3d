// The file of couplers left in their boot loader: any bytes either read as a list or are refused
// with a reason, and a list read is written back to the same list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/firmware/loader/LeftCouplers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::map<QString, tvk::firmware::LeftState> couplers;
    QString why;
    if (!tvk::firmware::parseLeftCouplers(bytes, couplers, why)) {
        if (why.isEmpty() || !couplers.empty()) {
            std::fprintf(stderr, "a refused file without a reason, or with couplers\n");
            std::abort();
        }
        return 0;
    }
    std::map<QString, tvk::firmware::LeftState> again;
    if (!tvk::firmware::parseLeftCouplers(tvk::firmware::formatLeftCouplers(couplers), again, why) || again != couplers) {
        std::fprintf(stderr, "a list read does not read back as written\n");
        std::abort();
    }
    return 0;
}
