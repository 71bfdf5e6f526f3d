#pragma once
// Serves the station on a pseudo-terminal: the program opens its slave side ("/dev/pts/N") as a
// serial port. With a link path, a symbolic link to the slave side is kept there. The disconnect
// fault replaces the pseudo-terminal by a new one (the link follows).
//
// With a baud rate the line behaves as a UART of that rate, 11 bits a byte, whatever the bytes
// mean (telegrams, frames, the boot loader's stream): a byte the program writes counts as received
// by the station one byte time after the one before it, however fast the program wrote them; an
// answer starts no sooner than the turnaround after the byte that completed its request, and each of
// its bytes reaches the program no sooner than one byte time after the one before (full duplex: each
// direction has its own pace). The station works on the bytes as they come from the program, but
// everything it says is timed from when the bytes would have arrived, in microseconds, and written
// to the program at microsecond-timed wake-ups: nothing arrives early. (A run of answer bytes is
// written at most every millisecond, its last byte exactly when it is due.) Without a baud rate
// (0) bytes pass at once and answers leave after the turnaround.
//
// While the fault plan stalls the station, nothing is read from the line and nothing is written to
// it: the program's requests wait in the pseudo-terminal and are handled in order when the stall
// ends, as by a station stopped and let go.
#include <deque>
#include <QByteArray>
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
    // The station's own time between the end of a request and the start of its answer.
    void setTurnaroundUs(qint64 microseconds) { m_turnaroundUs = microseconds; }

    // The time, in microseconds rounded up, that `bytes` take on a line of the baud rate (11 bits a byte).
    static qint64 lineTimeUs(qint64 bytes, int baud);

signals:
    // A new pseudo-terminal after a disconnect.
    void deviceChanged(const QString& path);

private:
    // Answer bytes on their way to the program: byte i of a run is through at startUs + (i + 1)
    // byte times.
    struct Run {
        qint64 startUs = 0;
        QByteArray bytes;
        qsizetype done = 0;    // bytes already passed on
    };

    bool openPty(QString* error);
    void closePty();
    bool updateLink(QString* error);
    void onReadable();
    void onTimer();
    // Writes to the program what is through by now and sets the next wake-up.
    void pump();
    // An answer of the station, ready at readyUs, goes on the line to the program.
    void send(const QByteArray& bytes, qint64 readyUs);
    void writeToProgram(const char* data, qsizetype size);
    bool handleDisconnect();
    void armTimer();
    static qint64 nowUs();
    qint64 byteUs() const { return lineTimeUs(1, m_baud); }

    bool stalled() const;

    Station& m_station;
    FaultPlan* m_faults;
    RequestLog* m_log;
    StreamEndpoint m_endpoint;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier* m_notifier = nullptr;
    QString m_path;
    QString m_link;
    int m_baud = 0;
    qint64 m_turnaroundUs = 0;
    std::deque<Run> m_toProgram;   // the station's answers, on their way to the program
    qint64 m_lastWriteUs = 0;      // when bytes were last written to the program
    qint64 m_inFreeUs = 0;         // the program-to-station direction is busy until then
    qint64 m_outFreeUs = 0;        // the station-to-program direction is busy until then
    int m_timerFd = -1;            // one-shot wake-up at the next byte due (CLOCK_MONOTONIC)
    QSocketNotifier* m_timerNotifier = nullptr;
    QTimer m_pollTimer;
};

} // namespace tvk::sim
