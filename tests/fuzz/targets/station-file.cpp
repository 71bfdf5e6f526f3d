// The simulated station's file reader: any text gives a station or an error, never a crash.
#include <cstdint>
#include <cstdlib>

#include "sim/lib/Station.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto station = tvk::sim::Station::fromXml(text, &error, QStringLiteral("fuzz"));
    if (!station && error.isEmpty())
        std::abort();   // a refused file always says why
    return 0;
}
