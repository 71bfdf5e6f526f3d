#include "sim/lib/SerialServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <QFileInfo>

#include "sim/lib/Faults.h"
#include "sim/lib/RequestLog.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

SerialServer::SerialServer(Station& station, FaultPlan* faults, RequestLog* log, QObject* parent)
    : QObject(parent), m_station(station), m_faults(faults), m_log(log),
      m_endpoint(station, QStringLiteral("serial"), log, faults)
{
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_timerNotifier, &QSocketNotifier::activated, this, &SerialServer::onTimer);
    }
    // The boot loader may answer later than the bytes it was sent (a flash erase takes its time).
    m_pollTimer.setInterval(10);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (stalled())
            return;
        // A stall has ended: what the program wrote meanwhile is read now, in order.
        if (m_notifier && !m_notifier->isEnabled()) {
            m_notifier->setEnabled(true);
            if (m_faults)
                m_faults->beginBacklog();
            onReadable();
            if (m_faults)
                m_faults->endBacklog();
        }
        const QByteArray out = m_endpoint.pollOutput();
        if (!out.isEmpty())
            send(out, nowUs() + m_turnaroundUs);
        pump();
    });
}

SerialServer::~SerialServer()
{
    closePty();
    delete m_timerNotifier;
    if (m_timerFd >= 0)
        ::close(m_timerFd);
    if (!m_link.isEmpty() && QFileInfo(m_link).isSymLink())
        ::unlink(m_link.toLocal8Bit().constData());
}

qint64 SerialServer::nowUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

qint64 SerialServer::lineTimeUs(qint64 bytes, int baud)
{
    if (baud <= 0)
        return 0;
    const qint64 bits = bytes * 11 * 1000000;
    return (bits + baud - 1) / baud;
}

bool SerialServer::start(const QString& linkPath, QString* error)
{
    if (m_baud > 0 && m_timerFd < 0) {
        if (error)
            *error = QStringLiteral("timer: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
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
    m_toProgram.clear();
    m_inFreeUs = m_outFreeUs = 0;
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

bool SerialServer::stalled() const
{
    return m_faults && m_faults->stalled();
}

void SerialServer::onReadable()
{
    if (stalled()) {
        // The bytes stay on the line until the stall ends (the poll timer reads them then).
        m_notifier->setEnabled(false);
        return;
    }
    char buf[4096];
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
    if (m_baud <= 0) {
        const QByteArray out = m_endpoint.input(in);
        if (handleDisconnect())
            return;
        send(out, now + m_turnaroundUs);
        pump();
        return;
    }
    // However fast the program wrote them, the bytes follow each other on the line: each one is
    // handed to the station with the time it is through, which times what the station answers.
    const qint64 byte = byteUs();
    qint64 at = std::max(now, m_inFreeUs);
    for (const char c : std::as_const(in)) {
        at += byte;
        const QByteArray out = m_endpoint.input(QByteArray(1, c));
        if (handleDisconnect())
            return;
        send(out, at + m_turnaroundUs);
    }
    m_inFreeUs = at;
    pump();
}

void SerialServer::onTimer()
{
    uint64_t expirations = 0;
    while (::read(m_timerFd, &expirations, sizeof expirations) > 0) {
    }
    if (stalled())
        return;   // answers due wait for the end of the stall (the poll timer pumps them)
    pump();
}

void SerialServer::send(const QByteArray& bytes, qint64 readyUs)
{
    if (bytes.isEmpty())
        return;
    Run run;
    run.startUs = std::max(readyUs, m_outFreeUs);
    run.bytes = bytes;
    m_outFreeUs = run.startUs + lineTimeUs(bytes.size(), m_baud);
    m_toProgram.push_back(std::move(run));
}

bool SerialServer::handleDisconnect()
{
    if (!m_endpoint.takeDisconnect())
        return false;
    if (m_log)
        m_log->write(QStringLiteral("serial"), QStringLiteral("disconnect: replacing %1").arg(m_path));
    closePty();
    QString error;
    if (!openPty(&error) || !updateLink(&error)) {
        if (m_log)
            m_log->write(QStringLiteral("serial"), error);
        return true;
    }
    emit deviceChanged(m_path);
    return true;
}

void SerialServer::pump()
{
    const qint64 now = nowUs();
    const qint64 byte = byteUs();
    while (!m_toProgram.empty()) {
        Run& run = m_toProgram.front();
        // Byte i is through at startUs + (i + 1) byte times (at once without a baud rate).
        qsizetype upTo = run.done;
        while (upTo < run.bytes.size() && run.startUs + (upTo + 1) * byte <= now)
            ++upTo;
        if (upTo > run.done) {
            writeToProgram(run.bytes.constData() + run.done, upTo - run.done);
            run.done = upTo;
            m_lastWriteUs = now;
        }
        if (run.done < run.bytes.size())
            break;
        m_toProgram.pop_front();
    }
    armTimer();
}

void SerialServer::writeToProgram(const char* data, qsizetype size)
{
    if (m_master < 0)
        return;
    const ssize_t n = ::write(m_master, data, static_cast<size_t>(size));
    if (n != size && m_log)
        m_log->write(QStringLiteral("serial"), QStringLiteral("answer not written in full (nobody reads the line)"));
}

void SerialServer::armTimer()
{
    if (m_timerFd < 0)
        return;
    itimerspec spec{};   // all zero: disarmed
    if (!m_toProgram.empty()) {
        // The next byte when it is due, but no sooner than a millisecond after the last write
        // unless that is later than the run's last byte: a run is written in few pieces, its last
        // byte on time.
        const qint64 byte = byteUs();
        const Run& run = m_toProgram.front();
        const qint64 nextByte = run.startUs + (run.done + 1) * byte;
        const qint64 lastByte = run.startUs + run.bytes.size() * byte;
        const qint64 due = std::max<qint64>(1, std::max(nextByte, std::min(m_lastWriteUs + 1000, lastByte)));
        spec.it_value.tv_sec = static_cast<time_t>(due / 1000000);
        spec.it_value.tv_nsec = static_cast<long>((due % 1000000) * 1000);
    }
    ::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

} // namespace tvk::sim
