#include "sim/lib/SerialServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <thread>

#include "sim/lib/RequestLog.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

SerialServer::SerialServer(Station& station, FaultPlan* faults, RequestLog* log, QObject* parent)
    : QObject(parent), m_station(station), m_log(log), m_endpoint(station, QStringLiteral("serial"), log, faults)
{
    m_clock.start();
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setTimerType(Qt::PreciseTimer);   // a coarse timer may fire early
    connect(&m_sendTimer, &QTimer::timeout, this, &SerialServer::sendDue);
    // The boot loader may answer later than the bytes it was sent.
    m_pollTimer.setInterval(10);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        const QByteArray out = m_endpoint.pollOutput();
        if (!out.isEmpty())
            queue(out, nowUs(), int64_t{m_latency} * 1000);
    });
}

SerialServer::~SerialServer()
{
    closePty();
    if (!m_link.isEmpty() && QFileInfo(m_link).isSymLink())
        ::unlink(m_link.toLocal8Bit().constData());
}

bool SerialServer::start(const QString& linkPath, QString* error)
{
    m_link = linkPath;
    if (!openPty(error))
        return false;
    if (!updateLink(error))
        return false;
    m_pollTimer.start();
    return true;
}

bool SerialServer::openPty(QString* error)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (error)
            *error = QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (master >= 0)
            ::close(master);
        return false;
    }
    const char* name = ::ptsname(master);
    termios tio{};
    if (name && ::tcgetattr(master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Holding the slave side open keeps the master from seeing a hang-up whenever the program
    // closes its port; this end never reads from it.
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        if (error)
            *error = QStringLiteral("pseudo-terminal slave: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(master);
        return false;
    }
    m_master = master;
    m_slave = slave;
    m_path = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialServer::onReadable);
    m_endpoint.reset();
    return true;
}

void SerialServer::closePty()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
    m_out.clear();
    m_requestStartUs = -1;
    m_requestBytes = 0;
}

bool SerialServer::updateLink(QString* error)
{
    if (m_link.isEmpty())
        return true;
    const QByteArray link = m_link.toLocal8Bit();
    const QFileInfo info(m_link);
    if (info.isSymLink() || info.exists()) {
        if (!info.isSymLink()) {
            if (error)
                *error = QStringLiteral("%1 exists and is no symbolic link").arg(m_link);
            return false;
        }
        ::unlink(link.constData());
    }
    if (::symlink(m_path.toLocal8Bit().constData(), link.constData()) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_link, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void SerialServer::onReadable()
{
    char buf[1024];
    QByteArray in;
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, n);
            continue;
        }
        break;
    }
    if (in.isEmpty())
        return;
    const qint64 now = nowUs();
    // A partial request that the endpoint drops after a pause does not count.
    if (m_requestStartUs < 0 || now - m_lastInputUs > int64_t{StreamEndpoint::kIdleResetMs} * 1000) {
        m_requestStartUs = now;
        m_requestBytes = 0;
    }
    m_lastInputUs = now;
    m_requestBytes += in.size();
    const qint64 requestStart = m_requestStartUs;
    const qint64 requestBytes = m_requestBytes;
    const QByteArray out = m_endpoint.input(in);
    if (!m_endpoint.hasPartialRequest()) {
        m_requestStartUs = -1;   // the next byte begins a new request
        m_requestBytes = 0;
    }
    if (m_endpoint.takeDisconnect()) {
        if (m_log)
            m_log->write(QStringLiteral("serial"), QStringLiteral("disconnect: replacing %1").arg(m_path));
        closePty();
        QString error;
        if (!openPty(&error) || !updateLink(&error)) {
            if (m_log)
                m_log->write(QStringLiteral("serial"), error);
            return;
        }
        emit deviceChanged(m_path);
        return;
    }
    if (out.isEmpty())
        return;
    const qint64 latency = int64_t{m_latency} * 1000;
    if (m_baud <= 0) {
        queue(out, requestStart, latency);
        return;
    }
    // As on a line of that baud rate: the answer begins once the request has gone over the line
    // and ends when all its bytes have, counted from the request's first byte.
    queue(out.left(1), requestStart, latency + lineTimeUs(requestBytes + 1));
    if (out.size() > 1)
        queue(out.mid(1), requestStart, latency + lineTimeUs(requestBytes + out.size()));
}

qint64 SerialServer::lineTimeUs(qint64 bytes) const
{
    const qint64 bits = bytes * 11 * 1000000;
    return (bits + m_baud - 1) / m_baud;
}

void SerialServer::queue(const QByteArray& bytes, qint64 fromUs, qint64 delayUs)
{
    qint64 due = fromUs + delayUs;
    if (!m_out.empty() && m_out.back().first > due)
        due = m_out.back().first;   // answers leave in the order of their requests
    m_out.emplace_back(due, bytes);
    sendDue();
}

void SerialServer::sendDue()
{
    while (!m_out.empty() && m_out.front().first <= nowUs()) {
        const QByteArray bytes = m_out.front().second;
        m_out.pop_front();
        if (m_master < 0)
            continue;
        const ssize_t n = ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
        if (n != bytes.size() && m_log)
            m_log->write(QStringLiteral("serial"), QStringLiteral("answer not written in full (nobody reads the line)"));
    }
    if (!m_out.empty()) {
        // Whole milliseconds, rounded up: the check above holds back what is not due yet.
        const qint64 waitUs = std::max<qint64>(0, m_out.front().first - nowUs());
        m_sendTimer.start(static_cast<int>((waitUs + 999) / 1000));
    }
}

} // namespace tvk::sim
