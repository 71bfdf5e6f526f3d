/*
 * Opens a terminal device for one user, sets it to raw bytes with even parity, and moves bytes in
 * and out within a time-out. open takes a new descriptor through the lock and the settings and
 * stores it in m_fd after the last step, so isOpen stands for a line that is fully set up. Reads
 * and writes give up at once while m_fd is negative. When they report a broken line they leave the
 * descriptor open; close or the next open drops it.
 */
#include "platform/devcom/SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>

#include "platform/devcom/WriteWithin.h"
#include "platform/wait/Wait.h"

namespace tvk::devcom {

namespace {

speed_t speedFor(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // A rate not listed runs at 19200, with no error to the caller.
    default: return B19200;
    }
}

bool sameExceptParity(const termios& a, const termios& b)
{
    const tcflag_t parity = PARENB | PARODD;
    // Setting both parity bits on each side makes them equal, so a difference in PARENB or PARODD
    // alone is ignored, while another character size or stop bit still counts.
    return (a.c_cflag | parity) == (b.c_cflag | parity) && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag
        && a.c_lflag == b.c_lflag && ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b)
        && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

QString errnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::open(const QString& path, int baud, QString* error)
{
    // Dropping the old line first also releases its lock; opening the same device again would
    // otherwise be refused by this object's own flock.
    close();
    m_heldElsewhere = false;
    const QByteArray p = path.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from
    // blocking; O_NOCTTY keeps the line from becoming the program's controlling terminal.
    const int fd = ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A terminal opened exclusively by another program refuses every other open.
        if (errno == EBUSY)
            return heldByAnother(error);
        if (error)
            *error = errnoText("open");
        return false;
    }
    auto fail = [&](const char* what) {
        // The text is made before ::close, which may change errno.
        if (error)
            *error = errnoText(what);
        ::close(fd);
        return false;
    };
    if (!::isatty(fd)) {
        errno = ENOTTY;
        return fail("isatty");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return fail("flock");
        ::close(fd);
        return heldByAnother(error);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARODD | CRTSCTS);
    // PARENB with PARODD cleared is even parity. CLOCAL ignores the modem control lines, so a
    // device that does not drive them still works.
    tio.c_cflag |= CS8 | PARENB | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedFor(baud));
    ::cfsetospeed(&tio, speedFor(baud));
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        // A pseudo-terminal keeps no parity bit: once an earlier open has set everything else, the
        // same settings are refused (EINVAL) because nothing it can change is left to change.
        const int setError = errno;
        termios now{};
        if (setError != EINVAL || ::tcgetattr(fd, &now) != 0 || !sameExceptParity(now, tio)) {
            errno = setError;
            return fail("tcsetattr");
        }
    }
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    return true;
}

bool SerialLine::heldByAnother(QString* error)
{
    m_heldElsewhere = true;
    if (error)
        *error = QStringLiteral("in use by another program");
    return false;
}

void SerialLine::close()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SerialLine::writeAll(const uint8_t* data, size_t size, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    return writeWithin(m_fd, reinterpret_cast<const char*>(data), size, timeoutMs,
                       [this](const char* part, size_t length) { return ::write(m_fd, part, length); });
}

SerialLine::ReadStatus SerialLine::readSome(QByteArray& out, int timeoutMs, int maxBytes)
{
    if (m_fd < 0)
        return ReadStatus::Closed;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        pollfd pfd{m_fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, wait::restMs(timeoutMs, timer.elapsed()));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Closed;
        }
        if (r == 0)
            return ReadStatus::Timeout;
        // Input is looked at before the hang-up flags, so bytes that arrived before the line broke
        // are still delivered.
        if (pfd.revents & POLLIN) {
            char buf[1024];
            // At least 1 byte is asked for, because a read of 0 bytes returns 0 and would pass for
            // a closed line.
            const size_t want = static_cast<size_t>(std::clamp(maxBytes, 1, static_cast<int>(sizeof buf)));
            const ssize_t n = ::read(m_fd, buf, want);
            if (n > 0) {
                out.append(buf, n);
                return ReadStatus::Data;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (wait::restMs(timeoutMs, timer.elapsed()) == 0)
                    return ReadStatus::Timeout;
                continue;
            }
            return ReadStatus::Closed;   // EIO: the other end of the line is gone
        }
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
            return ReadStatus::Closed;
    }
}

void SerialLine::discardInput()
{
    if (m_fd < 0)
        return;
    ::tcflush(m_fd, TCIFLUSH);
    char buf[256];
    // The descriptor does not block, so the loop ends with 0 or -1 once nothing is waiting.
    while (::read(m_fd, buf, sizeof buf) > 0) {
    }
}

} // namespace tvk::devcom
