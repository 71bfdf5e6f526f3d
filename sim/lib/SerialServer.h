#pragma once
// Serves the station on a pseudo-terminal: the program opens its slave side ("/dev/pts/N") as a
// serial port. With a link path, a symbolic link to the slave side is kept there. The answers can
// be delayed as a line of the given baud rate would delay them (11 bits per byte), plus a latency.
// The disconnect fault replaces the pseudo-terminal by a new one (the link follows).
#include <deque>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include "sim/lib/StreamEndpoint.h"

namespace tvk::sim {

class Station;
class FaultPlan;
class RequestLog;

class SerialServer : public QObject {
    Q_OBJECT
public:
    SerialServer(Station& station, FaultPlan* faults, RequestLog* log, QObject* parent = nullptr);
    ~SerialServer() override;

    bool start(const QString& linkPath, QString* error);
    QString devicePath() const { return m_path; }
    void setBaud(int baud) { m_baud = baud; }
    void setLatency(int milliseconds) { m_latency = milliseconds; }

signals:
    // A new pseudo-terminal after a disconnect.
    void deviceChanged(const QString& path);

private:
    bool openPty(QString* error);
    void closePty();
    bool updateLink(QString* error);
    void onReadable();
    void queue(const QByteArray& bytes, int delayMs);
    void queueAt(const QByteArray& bytes, qint64 dueUs);
    qint64 nowUs() const;
    void sendDue();

    Station& m_station;
    RequestLog* m_log;
    StreamEndpoint m_endpoint;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier* m_notifier = nullptr;
    QString m_path;
    QString m_link;
    int m_baud = 0;
    int m_latency = 0;
    QElapsedTimer m_clock;
    std::deque<std::pair<qint64, QByteArray>> m_out;   // due time (microseconds of m_clock), bytes
    qint64 m_lineInUs = 0;                             // when the bytes received so far have arrived
    QTimer m_sendTimer;
    QTimer m_pollTimer;
};

} // namespace tvk::sim
