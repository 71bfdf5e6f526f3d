#pragma once
// The simulated station's request log: one line per request with the time, the transport, what was
// asked and how it was answered. Off unless a file (or "-" for standard error) is given.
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

private:
    QFile m_file;
};

} // namespace tvk::sim
