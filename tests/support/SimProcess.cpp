#include "support/SimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace tvk::test {

SimProcess::SimProcess(const QString& stationFile, const QStringList& extraArgs)
{
    m_link = m_dir.path() + QStringLiteral("/station");
    const QString station = QDir::isAbsolutePath(stationFile)
        ? stationFile
        : QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/") + stationFile;
    QStringList args{QStringLiteral("--station"), station,
                     QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--link"), m_link};
    args << extraArgs;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(TVK_BUILD_DIR "/bin/tarvik-sim"), args);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("tarvik-sim does not start: ") + m_process.errorString();
        return;
    }
    for (;;) {
        // A bound for a station program that never comes up; a sound one is ready at once, but on a
        // loaded machine, or built with sanitizers, loading a station file can take seconds.
        const QString line = readLine(30000);
        if (line.isNull()) {
            m_error = QStringLiteral("tarvik-sim: no \"ready\"; stderr: ")
                + QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        if (line.startsWith(QLatin1String("serial: ")))
            m_serial = line.mid(8);
        else if (line.startsWith(QLatin1String("tcp: ")))
            m_tcpPort = static_cast<quint16>(line.section(QLatin1Char(':'), -1).toUInt());
        else if (line.startsWith(QLatin1String("firmware-udp: 127.0.0.1:")))
            m_firmwarePort = static_cast<quint16>(line.section(QLatin1Char(':'), -1).toUInt());
        else if (line == QLatin1String("ready"))
            break;
    }
    m_ok = !m_serial.isEmpty() && m_tcpPort != 0;
    if (!m_ok)
        m_error = QStringLiteral("tarvik-sim printed no serial device or TCP port");
}

SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(2000)) {
            kill();
        }
    }
}

void SimProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(2000);
    // Killed, the station program leaves its link behind, and the pseudo-terminal it points to goes
    // to the next station program started (another test's): a program that opens the port again
    // would reach that station. The link goes as a serial device unplugged does.
    QFile::remove(m_link);
}

QString SimProcess::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype nl = m_pending.indexOf('\n');
        if (nl >= 0) {
            const QString line = QString::fromLocal8Bit(m_pending.left(nl)).trimmed();
            m_pending.remove(0, nl + 1);
            return line;
        }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        if (m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            m_pending += m_process.readAllStandardOutput();
    }
}

QString SimProcess::command(const QString& line)
{
    m_process.write(line.toLocal8Bit() + '\n');
    for (;;) {
        const QString answer = readLine(15000);
        if (answer.isNull())
            return QStringLiteral("error: no answer");
        if (answer.startsWith(QLatin1String("serial: "))) {
            m_serial = answer.mid(8);   // a new pseudo-terminal after a disconnect
            continue;
        }
        if (answer.startsWith(QLatin1String("ok")) || answer.startsWith(QLatin1String("error")))
            return answer;
    }
}

int SimProcess::peek(int position, int table, int reg)
{
    const QString answer = command(QStringLiteral("peek %1 %2 %3").arg(position).arg(table).arg(reg));
    if (!answer.startsWith(QLatin1String("ok ")))
        return -1;
    return answer.mid(3).toInt();
}

bool SimProcess::waitForStallEnd(int timeoutMs)
{
    const auto over = [this] {
        const QString status = command(QStringLiteral("status"));
        return status.startsWith(QLatin1String("ok ")) && status.contains(QStringLiteral(" stall=0"));
    };
    if (!QTest::qWaitFor(over, timeoutMs))
        return false;
    // Each transport serves what the stall held at its next step (every 10 ms).
    QTest::qWait(50);
    return true;
}

std::optional<std::vector<SimProcess::HeldRequest>> SimProcess::heldByLastStall()
{
    const QString answer = command(QStringLiteral("held"));
    if (!answer.startsWith(QLatin1String("ok ")))
        return std::nullopt;
    std::vector<HeldRequest> held;
    const QString list = answer.section(QStringLiteral(": "), 1);
    for (const QString& entry : list.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList w = entry.split(QLatin1Char(' '));
        HeldRequest r;
        r.text = entry;
        if (w.size() == 5 && (w[0] == QLatin1String("read") || w[0] == QLatin1String("write"))) {
            r.write = w[0] == QLatin1String("write");
            r.position = w[1].toInt();
            r.table = w[2].toInt();
            r.first = w[3].toInt();
            r.count = w[4].toInt();
        }
        held.push_back(r);
    }
    return held;
}

} // namespace tvk::test
