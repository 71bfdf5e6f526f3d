/*
 * Appends one time-stamped line per write() to a file or standard error and formats the values of
 * write requests; nothing is written until open() succeeds.
 */
#include "sim/lib/RequestLog.h"

#include <cstdio>
#include <QDateTime>

namespace tvk::sim {

RequestLog::~RequestLog()
{
    if (m_file.isOpen())
        m_file.flush();
}

bool RequestLog::open(const QString& path, QString* error)
{
    if (m_file.isOpen())
        m_file.close();
    // Append mode keeps the lines that an existing file already holds.
    const bool ok = path == QLatin1String("-")
        ? m_file.open(stderr, QIODevice::WriteOnly | QIODevice::Text)
        : (m_file.setFileName(path), m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text));
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, m_file.errorString());
    return ok;
}

void RequestLog::write(const QString& transport, const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QString line = QStringLiteral("%1 %2: %3\n")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")), transport, text);
    m_file.write(line.toUtf8());
    // Flushed after each line, so the log can be followed while the station runs and doesn't lose
    // lines held in the buffer if the process ends abruptly.
    m_file.flush();
}

QString RequestLog::registersText(const QByteArray& words, const std::vector<int>& before) const
{
    if (!m_values)
        return {};
    QString text = QStringLiteral(" values");
    // The low byte comes first: bytes B8 0B give 0x0BB8, printed as 3000. An odd last byte is left
    // out.
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        text += QLatin1Char(' ')
            + QString::number(static_cast<uint8_t>(words[i]) | (static_cast<uint8_t>(words[i + 1]) << 8));
    text += QStringLiteral(" was");
    for (int v : before)
        text += v < 0 ? QStringLiteral(" ?") : QLatin1Char(' ') + QString::number(v);
    return text;
}

QString RequestLog::bytesText(const QByteArray& bytes) const
{
    if (!m_values)
        return {};
    return QStringLiteral(" bytes ") + QString::fromLatin1(bytes.toHex(' '));
}

} // namespace tvk::sim
