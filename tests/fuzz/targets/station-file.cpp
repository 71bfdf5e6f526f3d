// The simulated station's file reader: any bytes of a file (decoded as it declares) give a station
// or an error, never a crash.
#include <cstdint>
#include <cstdlib>

#include "sim/lib/Station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto station = tvk::sim::Station::fromFileBytes(bytes, &error, QStringLiteral("fuzz"));
    if (!station && error.isEmpty())
        std::abort();   // a refused file always says why
    return 0;
}
