// The simulated DALI line taking forward frames: any bytes as a sequence of 16-bit frames. The
// ballasts' state stays in range (short addresses 0..63 or none, 24-bit random addresses).
#include <cstdint>
#include <cstdlib>

#include "sim/lib/DaliMaster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvk::sim::SimDaliLine line;
    line.ballasts.resize(3);
    line.ballasts[0].shortAddress = 3;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const auto reply = line.forward(static_cast<uint16_t>(data[i] << 8 | data[i + 1]));
        if (reply.answers < 0 || reply.answers > 3)
            std::abort();
    }
    for (const auto& b : line.ballasts)
        if ((b.shortAddress > 63 && b.shortAddress != 0xFF) || b.randomAddress > 0xFFFFFF || b.minLevel > b.maxLevel)
            std::abort();
    return 0;
}
