#include "sim/lib/SerialServer.h"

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
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &QTimer::timeout, this, &SerialServer::sendDue);
    // The boot loader may answer later than the bytes it was sent.
    m_pollTimer.setInterval(10);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        const QByteArray out = m_endpoint.pollOutput();
        if (!out.isEmpty())
            queue(out, m_latency);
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
    // The line carries the request at its baud rate: its last byte has arrived once the bytes
    // before it (of this read or earlier ones still on the line) and its own have gone over.
    const qint64 now = nowUs();
    const qint64 byteUs = m_baud > 0 ? 11'000'000 / m_baud : 0;
    m_lineInUs = std::max(now, m_lineInUs) + static_cast<qint64>(in.size()) * byteUs;
    const QByteArray out = m_endpoint.input(in);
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
    if (m_baud <= 0) {
        queue(out, m_latency);
        return;
    }
    // As on a line of that baud rate: the answer begins once the request has arrived and ends
    // when all its bytes have gone over the line.
    const qint64 latencyUs = static_cast<qint64>(m_latency) * 1000;
    queueAt(out.left(1), m_lineInUs + latencyUs + byteUs);
    if (out.size() > 1)
        queueAt(out.mid(1), m_lineInUs + latencyUs + static_cast<qint64>(out.size()) * byteUs);
}

qint64 SerialServer::nowUs() const
{
    return m_clock.nsecsElapsed() / 1000;
}

void SerialServer::queue(const QByteArray& bytes, int delayMs)
{
    queueAt(bytes, nowUs() + static_cast<qint64>(delayMs) * 1000);
}

void SerialServer::queueAt(const QByteArray& bytes, qint64 dueUs)
{
    if (!m_out.empty() && m_out.back().first > dueUs)
        dueUs = m_out.back().first;   // answers leave in the order of their requests
    m_out.emplace_back(dueUs, bytes);
    sendDue();
}

void SerialServer::sendDue()
{
    for (;;) {
        while (!m_out.empty() && m_out.front().first <= nowUs()) {
            const QByteArray bytes = m_out.front().second;
            m_out.pop_front();
            if (m_master < 0)
                continue;
            const ssize_t n = ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
            if (n != bytes.size() && m_log)
                m_log->write(QStringLiteral("serial"), QStringLiteral("answer not written in full (nobody reads the line)"));
        }
        if (m_out.empty())
            return;
        const qint64 wait = m_out.front().first - nowUs();
        if (wait > 1500) {
            // The timer wakes a millisecond early; the rest is waited here, to the microsecond.
            m_sendTimer.start(static_cast<int>((wait - 1000) / 1000));
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
}

} // namespace tvk::sim
