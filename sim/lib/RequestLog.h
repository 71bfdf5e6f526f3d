#pragma once
// The simulated station's request log: one line per request with the time, the transport, what was
// asked and how it was answered. Off unless a file (or "-" for standard error) is given. With the
// values on, the line of a write ends with what it wrote: " values 1 3000 was 0 0" (registers,
// decimal, and what they held before; "?" where the station holds none) or " bytes 01 0b" (the
// bytes of a device-access write that is no register write).
#include <vector>
#include <QFile>
#include <QString>

namespace tvk::sim {

class RequestLog {
public:
    ~RequestLog();
    // "-" logs to standard error. False when the file cannot be opened.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QString& transport, const QString& text);

    void setValues(bool on) { m_values = on; }
    bool values() const { return m_values; }
    // What a write line ends with: its registers (little-endian words) and what they held before,
    // or its bytes; empty while the values are off.
    QString registersText(const QByteArray& words, const std::vector<int>& before) const;
    QString bytesText(const QByteArray& bytes) const;

private:
    QFile m_file;
    bool m_values = false;
};

} // namespace tvk::sim
