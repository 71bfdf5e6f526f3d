#pragma once
// Writing a whole block to a non-blocking descriptor (a serial line or a socket) within a time-out.
#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace tvk::devcom {

// Writes size bytes from data through put (one write or send on fd: what it took, or -1 with
// errno), waiting for room on fd between the parts. False on an error, when fd reports an error or
// a hang-up, or when timeoutMs have passed.
bool writeWithin(int fd, const char* data, size_t size, int timeoutMs,
                 const std::function<ssize_t(const char* data, size_t size)>& put);

} // namespace tvk::devcom
