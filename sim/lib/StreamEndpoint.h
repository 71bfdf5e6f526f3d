#pragma once
// The station's end of a byte stream: the serial line, or the byte channel of the device-access
// protocol. It finds and answers two kinds of requests in the stream:
//   - frames of the serial register protocol (platform/devcom/SerialFrame.h), and
//   - telegrams of the configuration interface: FD 02, length n, header byte, multipoint address,
//     count, 'R', position, table (bit 7 set: write), first register, values (u16 little-endian),
//     u16 little-endian sum of all bytes before it. Answers start with 02 FD and repeat the
//     layout; bit 7 of the table byte set means the station refused the request. A telegram is at
//     most 255 bytes long (its length byte), so a read of more than 121 registers is refused. The write of the
//     boot-loader control block (position 0, table 99, R0..R3 = 3, 1, erase guard word, 0) is not
//     answered: the coupler leaves its firmware.
// Bytes before a start pattern are skipped; a partial request that is followed by a pause of
// kIdleResetMs is dropped; the buffer never holds more than kMaxBuffered bytes. While the coupler
// runs its boot loader, every byte goes to it instead.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include "sim/lib/Faults.h"

namespace tvk::sim {

class Station;
class RequestLog;

class StreamEndpoint {
public:
    static constexpr int kIdleResetMs = 200;
    static constexpr int kMaxBuffered = 4096;

    StreamEndpoint(Station& station, QString transport, RequestLog* log = nullptr, FaultPlan* faults = nullptr);

    // Takes received bytes and gives the bytes to send back (often none).
    QByteArray input(const QByteArray& bytes);
    // Bytes the boot loader produced since (it may answer later than the input).
    QByteArray pollOutput();
    // True once after a request that the disconnect fault hit: the transport drops the link.
    bool takeDisconnect();
    // True while the bytes received so far hold the beginning of a request, not yet complete.
    bool hasPartialRequest() const { return !m_buffer.isEmpty(); }
    void reset();

private:
    QByteArray process();
    QByteArray answerFrame(const QByteArray& frame);
    QByteArray answerTelegram(const QByteArray& telegram);
    QByteArray applyFault(Fault fault, QByteArray answer);
    void log(const QString& text);

    Station& m_station;
    QString m_transport;
    RequestLog* m_log;
    FaultPlan* m_faults;
    QByteArray m_buffer;
    QElapsedTimer m_sinceInput;
    bool m_disconnect = false;
};

} // namespace tvk::sim
