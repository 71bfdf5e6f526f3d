/*
 * Runs request and reply turns over one non-blocking TCP socket and sorts failures into LinkError
 * values, which two tables turn into device or protocol codes. m_fd is the connection state: at -1
 * there is none, and transact then connects by itself. A turn empties stale input, sends the frame
 * under a new invoke id and feeds what arrives to a scanner until the matching reply comes or time
 * runs out. The class takes no lock, so callers have to make their calls one at a time.
 */
#include "platform/devcom/NelmLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "interfaces/DevErr.h"
#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/WriteWithin.h"
#include "platform/wait/Wait.h"

namespace tvk::devcom {

int32_t toComErr(LinkError e)
{
    switch (e) {
    case LinkError::None: return ComErrNo;
    case LinkError::Connect: return ComErrNotSent;   // no connection: the request never left
    case LinkError::LinkLost: return ComErrSendTel;
    case LinkError::Timeout: return ComErrTimeout1;
    case LinkError::Partial: return ComErrTimeout2;
    case LinkError::StartPattern: return ComErrStartPattern;
    case LinkError::Crc: return ComErrCRC;
    case LinkError::WrongSource: return ComErrIdent;
    case LinkError::Mismatch: return ComErrOtherAnswer;
    }
    // Reached only with a value that is none of the enumerators.
    return ComErrRegResponse;
}

int32_t toNelmErr(LinkError e)
{
    switch (e) {
    case LinkError::None: return nelm::NelmOk;
    case LinkError::Connect: return nelm::NelmErrConnect;
    case LinkError::LinkLost: return nelm::NelmErrLinkLost;
    case LinkError::Timeout: return nelm::NelmErrTimeout;
    case LinkError::Partial: return nelm::NelmErrPartialReply;
    case LinkError::StartPattern: return nelm::NelmErrBadReply;
    case LinkError::Crc: return nelm::NelmErrCrc;
    case LinkError::WrongSource: return nelm::NelmErrWrongSource;
    case LinkError::Mismatch: return nelm::NelmErrMismatch;
    }
    return nelm::NelmErrBadReply;
}

NelmLink::~NelmLink()
{
    close();
}

void NelmLink::setEndpoint(const NelmEndpoint& endpoint)
{
    // A socket to the old station must not serve the new one. Setting the same endpoint again
    // keeps the connection.
    if (endpoint.host != m_endpoint.host || endpoint.tcpPort != m_endpoint.tcpPort)
        close();
    m_endpoint = endpoint;
}

void NelmLink::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Drops the present connection first and sets m_fd only once the new socket is connected, so a
// failure leaves the link unconnected.
bool NelmLink::connectNow(int timeoutMs)
{
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_endpoint.tcpPort);
    // inet_pton takes numeric IPv4 addresses only: a host name is not looked up but fails here, as
    // port 0 does.
    if (m_endpoint.tcpPort == 0 || ::inet_pton(AF_INET, m_endpoint.host.toLatin1().constData(), &addr.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Without TCP_NODELAY a small request could be held back until earlier data is acknowledged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // On a non-blocking socket EINPROGRESS means the connection is still being made; other
        // errors are final.
        if (errno != EINPROGRESS) {
            ::close(fd);
            return false;
        }
        pollfd pfd{fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&pfd, 1, timeoutMs < 1 ? 1 : timeoutMs);
        } while (r < 0 && errno == EINTR);
        int soError = 0;
        socklen_t len = sizeof soError;
        // The socket also becomes ready when the attempt has failed. SO_ERROR tells the two apart,
        // so a refused connection is not taken for a working one.
        if (r <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            ::close(fd);
            return false;
        }
    }
    m_fd = fd;
    return true;
}

bool NelmLink::sendAll(const QByteArray& bytes, int timeoutMs)
{
    // With MSG_NOSIGNAL a broken connection makes send fail instead of raising SIGPIPE, which by
    // default ends the process.
    return writeWithin(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), timeoutMs,
                       [this](const char* data, size_t size) { return ::send(m_fd, data, size, MSG_NOSIGNAL); });
}

void NelmLink::drain()
{
    char buf[4096];
    // With the buffer filled each time, the bound is reached after 64 reads of 4096 bytes.
    for (int drained = 0; drained < kMaxDrainBytes;) {
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            drained += static_cast<int>(n);
            continue;
        }
        if (n == 0)
            close();   // the station closed the connection meanwhile
        return;
    }
    close();   // still sending: the next request goes on a fresh connection
}

// Connecting, sending and waiting for the reply each get the time-out anew, so with 500 ms a turn
// that has to reconnect can take about 1500 ms. The content of reply counts only when None is
// returned: frames that do not match are decoded into it too.
LinkError NelmLink::transact(nelm::Frame& request, int timeoutMs, nelm::Frame& reply)
{
    const int timeout = timeoutMs < 1 ? 1 : timeoutMs;
    if (m_fd >= 0)
        drain();   // late replies of requests that timed out
    // Tested again because drain may just have closed the socket.
    if (m_fd < 0 && !connectNow(timeout))
        return LinkError::Connect;
    request.reply = false;
    request.invokeId = ++m_invokeId;
    if (!sendAll(nelm::encode(request), timeout)) {
        close();
        return LinkError::LinkLost;
    }
    FrameScanner scanner(nelm::frameFormat());
    QElapsedTimer timer;
    timer.start();
    char buf[4096];
    for (;;) {
        // Worked out anew in each round, so bytes that trickle in or late replies do not start the
        // wait over.
        const int left = wait::restMs(timeout, timer.elapsed());
        if (left == 0)
            break;
        pollfd pfd{m_fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            close();
            return LinkError::LinkLost;
        }
        // poll woke up but nothing could be read; wait again for the time left.
        if (n < 0)
            continue;
        scanner.append(buf, n);
        // One receive may bring several frames or only part of one; the scanner keeps an
        // unfinished frame for the next round.
        for (FrameScanner::Event ev = scanner.next(); ev != FrameScanner::Event::None; ev = scanner.next()) {
            if (ev == FrameScanner::Event::BadCrc) {
                close();   // the stream cannot be trusted any more
                return LinkError::Crc;
            }
            reply = nelm::decode(scanner.frame());
            // If request 7 timed out, its reply may turn up while request 8 waits; the invoke id
            // tells them apart.
            if (!reply.reply || reply.invokeId != request.invokeId)
                continue;   // a late reply to an earlier request
            if (!(reply.source == request.target) || !(reply.target == request.source))
                return LinkError::WrongSource;
            // The connection stays open here, as for a wrong source: the frame was whole, so the
            // stream is still in step.
            if (reply.command != request.command || reply.indexGroup != request.indexGroup
                || reply.indexOffset != request.indexOffset)
                return LinkError::Mismatch;
            return LinkError::None;
        }
    }
    if (scanner.partial()) {
        close();   // the rest of this reply would confuse the next turn
        return LinkError::Partial;
    }
    // Skipped bytes tell a peer that sent something else from one that stayed silent. If only late
    // replies came, it is a time-out.
    return scanner.skippedBytes() > 0 ? LinkError::StartPattern : LinkError::Timeout;
}

} // namespace tvk::devcom
