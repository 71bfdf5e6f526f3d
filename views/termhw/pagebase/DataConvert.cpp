#include "views/termhw/pagebase/DataConvert.h"

namespace tvk::termhw {

bool fIsBitSet(int32_t value, int n)
{
    if (n < 0 || n > 31)
        return false;
    return (static_cast<uint32_t>(value) >> n) & 1u;
}

int32_t fValToSigned16(int32_t& value)
{
    if (value >= 32768 && value <= 65535)
        value -= 65536;
    return value;
}

} // namespace tvk::termhw
