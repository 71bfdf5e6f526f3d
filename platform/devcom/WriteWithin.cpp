/*
 * Writes a block in parts, trying put first and polling for room when put takes nothing, until all
 * is out or the time since the start is used up.
 */
#include "platform/devcom/WriteWithin.h"

#include <cerrno>
#include <poll.h>

#include <QElapsedTimer>

#include "platform/wait/Wait.h"

namespace tvk::devcom {

bool writeWithin(int fd, const char* data, size_t size, int timeoutMs,
                 const std::function<ssize_t(const char* data, size_t size)>& put)
{
    QElapsedTimer timer;
    timer.start();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = put(data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // Reached when put took nothing, so the time-out is not tested while bytes keep moving.
        // After a false, part of the block may already be out.
        const int left = wait::restMs(timeoutMs, timer.elapsed());
        if (left == 0)
            return false;
        pollfd pfd{fd, POLLOUT, 0};
        const int r = ::poll(&pfd, 1, left);
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

} // namespace tvk::devcom
