#pragma once
// The page handshake of the motor-management gateway: after a page number was written to R4 (or
// read from it), R6 bit 4 reads 1 until the terminal has fetched the page. The handshake reads R6
// up to ten times, waiting 100 ms after each read that still shows the bit (a failed read leaves
// the value 0 and ends the polls); the page is ready when the last read succeeded and showed the bit
// clear. The wait is handed in, so that tests drive the
// clock.
#include <cstdint>
#include <functional>

namespace tvk::term {

class PageHandshake {
public:
    static constexpr int kPolls = 10;
    static constexpr int kPollMs = 100;
    static constexpr int32_t kBusyBit = 0x0010;

    // Reads R6 into value; returns the device error code (0: read).
    using ReadStatus = std::function<int32_t(int32_t& value)>;
    using Wait = std::function<void(int milliseconds)>;

    PageHandshake(ReadStatus read, Wait wait) : m_read(std::move(read)), m_wait(std::move(wait)) {}

    // True when the page became ready.
    bool waitReady() const;

private:
    ReadStatus m_read;
    Wait m_wait;
};

} // namespace tvk::term
