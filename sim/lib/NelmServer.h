#pragma once
// Serves the station with the device-access protocol (platform/devcom/NelmFrame.h) on TCP. The
// station answers requests for its own net id and port (Station::netId, Station::nelmPort):
// registers (index group kGroupRegisters), the byte channel (kGroupRawBytes) and the index groups
// that behaviours registered (Behaviours.h). A request for another net id is refused with
// NelmErrNoRoute, one for another port with NelmErrUnknownPort, as a real station refuses them. A
// frame beyond the bound or with a bad CRC closes the connection. While the fault plan stalls the
// station, requests stay unread on their connections and are handled in order when it ends, also
// those of a connection the program closed meanwhile (as a station's network stack keeps what
// arrived before the close for the station to read).
#include <map>
#include <memory>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/NelmFrame.h"
#include "sim/lib/Faults.h"
#include "sim/lib/StreamEndpoint.h"

class QTcpServer;
class QTcpSocket;

namespace tvk::sim {

class Station;
class FaultPlan;
class RequestLog;

// The refusal of a request for that target: 0 when it is the station's own net id and port.
uint32_t targetRefusal(const Station& station, const devcom::nelm::Address& target);

class NelmServer : public QObject {
    Q_OBJECT
public:
    NelmServer(Station& station, FaultPlan* faults, RequestLog* log, QObject* parent = nullptr);
    ~NelmServer() override;

    // Port 0 lets the system choose a free port; port() then tells which.
    bool listen(const QString& address, quint16 port, QString* error);
    quint16 port() const;
    void setLatency(int milliseconds) { m_latency = milliseconds; }

private:
    struct PendingRead {
        devcom::nelm::Frame reply;
        uint32_t length = 0;
        qint64 deadline = 0;
        Fault fault = Fault::None;
    };
    struct Connection {
        QTcpSocket* socket = nullptr;
        devcom::FrameScanner scanner{devcom::nelm::frameFormat()};
        std::unique_ptr<StreamEndpoint> bytes;
        QByteArray rawOut;
        std::vector<PendingRead> pendingReads;
        // Closed by the program during a stall: the requests it sent before are handled when the stall
        // ends (their writes take effect; no answer goes back), then it goes.
        bool closed = false;
        QByteArray held;
    };

    void onNewConnection();
    void onReadyRead(Connection* c);
    // The program closed the connection: dropped, or kept with what it sent until a stall ends.
    void onDisconnected(Connection* c);
    // Handles the requests among bytes received on the connection.
    void serve(Connection* c, const QByteArray& bytes);
    void handle(Connection* c, const devcom::nelm::Frame& request);
    void reply(Connection* c, devcom::nelm::Frame reply, Fault fault);
    void servePendingReads();
    void drop(Connection* c);
    void log(const QString& text);

    Station& m_station;
    FaultPlan* m_faults;
    RequestLog* m_log;
    QTcpServer* m_server = nullptr;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    int m_latency = 0;
    QElapsedTimer m_clock;
    QTimer m_pollTimer;
    bool m_backlogDue = false;   // a stall was seen: what waits when it ends is its backlog
};

} // namespace tvk::sim
