// The motor-management register grid checking an entry typed into its hexadecimal, unsigned and
// binary columns: the fuzz bytes are the entry (UTF-8). Every accepted entry gives a 16-bit value.
#include <cstdint>
#include <cstdlib>
#include <QString>

#include "views/term/serialcomm/UltimaRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tvk::term::ultima::Column;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (Column c : {Column::Hex, Column::Unsigned, Column::Binary}) {
        const auto value = tvk::term::ultima::parseEntry(c, text);
        if (value && (*value < 0 || *value > 0xFFFF))
            std::abort();
    }
    return 0;
}
