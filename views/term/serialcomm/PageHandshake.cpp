/*
 * Polls the status until its busy bit clears, giving up after ten busy reads and 1000 ms of
 * waiting.
 */
#include "views/term/serialcomm/PageHandshake.h"

namespace tvk::term {

bool PageHandshake::waitReady() const
{
    for (int poll = 0; poll < kPolls; ++poll) {
        int32_t value = 0;
        const int32_t result = m_read(value);
        if ((value & kBusyBit) == 0)
            return result == 0;
        m_wait(kPollMs);
    }
    return false;
}

} // namespace tvk::term
