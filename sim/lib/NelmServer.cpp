/*
 * Accepts TCP clients, cuts what they send into request frames and answers them from the station,
 * with the fault plan applied. Data runs from onReadyRead() through serve() and handle() to
 * reply(); a 5 ms timer drives servePendingReads(), which takes up what a stall left unread and
 * finishes raw reads that wait for bytes. Each Connection is owned by m_connections and found by
 * its socket. drop() frees it and can run deep inside handle() or reply(), so a caller must look
 * the socket up again before it touches the Connection.
 */
#include "sim/lib/NelmServer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "interfaces/DevErr.h"
#include "sim/lib/Faults.h"
#include "sim/lib/RequestLog.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

using namespace tvk::devcom;

NelmServer::NelmServer(Station& station, FaultPlan* faults, RequestLog* log, QObject* parent)
    : QObject(parent), m_station(station), m_faults(faults), m_log(log)
{
    m_clock.start();
    m_pollTimer.setInterval(5);
    connect(&m_pollTimer, &QTimer::timeout, this, &NelmServer::servePendingReads);
}

NelmServer::~NelmServer()
{
    // The sockets outlive m_connections, since the QObject base deletes m_server and its child
    // sockets after the members are gone. Without this, a disconnected signal sent then could run
    // a lambda whose Connection is already freed.
    for (auto& [socket, c] : m_connections)
        socket->disconnect(this);
}

bool NelmServer::listen(const QString& address, quint16 port, QString* error)
{
    m_server = new QTcpServer(this);
    QHostAddress host;
    if (!host.setAddress(address)) {
        if (error)
            *error = QStringLiteral("not an address: %1").arg(address);
        return false;
    }
    if (!m_server->listen(host, port)) {
        if (error)
            *error = QStringLiteral("TCP %1:%2: %3").arg(address).arg(port).arg(m_server->errorString());
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &NelmServer::onNewConnection);
    m_pollTimer.start();
    return true;
}

quint16 NelmServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

void NelmServer::log(const QString& text)
{
    if (m_log)
        m_log->write(QStringLiteral("tcp"), text);
}

void NelmServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->bytes = std::make_unique<StreamEndpoint>(m_station, QStringLiteral("tcp bytes"), m_log, nullptr);
        // The lambdas keep the plain pointer. It survives the move into the map because only the
        // unique_ptr moves, and drop() cuts the signals before it frees the object.
        Connection* raw = c.get();
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { onDisconnected(raw); });
        m_connections[socket] = std::move(c);
        log(QStringLiteral("connection from %1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()));
    }
}

void NelmServer::drop(Connection* c)
{
    QTcpSocket* socket = c->socket;
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // The signals are cut first because abort() can emit disconnected, which would enter
    // onDisconnected() and drop() again for the same connection. deleteLater() is needed since
    // this may run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_connections.erase(it);   // c is gone from here on
}

void NelmServer::onDisconnected(Connection* c)
{
    if (c->closed)
        return;
    // Unread bytes move to held, and closed keeps the Connection in the map until
    // servePendingReads() handles them. With nothing unread, or no stall, it is dropped at once.
    if (m_faults && m_faults->stalled() && c->socket->bytesAvailable() > 0) {
        c->held += c->socket->readAll();
        c->closed = true;
        log(QStringLiteral("connection closed in the stall: its requests are handled when the stall ends"));
        return;
    }
    drop(c);
}

void NelmServer::onReadyRead(Connection* c)
{
    if (c->closed || (m_faults && m_faults->stalled()))
        return;   // read when the stall ends (servePendingReads)
    serve(c, c->socket->readAll());
}

// The scanner keeps an unfinished frame between calls, so a request may arrive in pieces and one
// read may hold several. Skipped bytes are checked with each frame found and once more after the
// loop, so stray bytes close the connection whether or not a frame follows them.
void NelmServer::serve(Connection* c, const QByteArray& bytes)
{
    c->scanner.append(bytes);
    for (;;) {
        const FrameScanner::Event ev = c->scanner.next();
        if (ev == FrameScanner::Event::None)
            break;
        if (ev == FrameScanner::Event::BadCrc || c->scanner.skippedBytes() > 0) {
            log(QStringLiteral("not a request frame: connection closed"));
            drop(c);
            return;
        }
        QTcpSocket* socket = c->socket;
        handle(c, nelm::decode(c->scanner.frame()));
        if (m_connections.find(socket) == m_connections.end())
            return;   // a disconnect fault closed it (c is gone)
    }
    if (c->scanner.skippedBytes() > 0) {
        log(QStringLiteral("not a request frame: connection closed"));
        drop(c);
    }
}

// The net id is checked before the port, so a target wrong in both gets NelmErrNoRoute. A station
// net id that can't be parsed matches nothing, and every request is refused. Besides the station's
// own port, one that servesNelmPort() accepts passes too.
uint32_t targetRefusal(const Station& station, const nelm::Address& target)
{
    const auto own = nelm::parseNetId(station.netId);
    if (!own || *own != target.netId)
        return nelm::NelmErrNoRoute;
    if (target.port != station.nelmPort && !servesNelmPort(station, target.port))
        return nelm::NelmErrUnknownPort;
    return 0;
}

// Builds the answer with source and target swapped and the invoke id copied, then fills it by
// index group. It ends in one of three ways: a return without an answer, a raw read queued for
// servePendingReads(), or reply(), after which c may be freed.
void NelmServer::handle(Connection* c, const nelm::Frame& request)
{
    nelm::Frame answer;
    answer.reply = true;
    answer.command = request.command;
    answer.invokeId = request.invokeId;
    answer.target = request.source;
    answer.source = request.target;
    answer.indexGroup = request.indexGroup;
    answer.indexOffset = request.indexOffset;
    const QString what = nelm::describe(request);
    if (request.reply) {
        log(what + QStringLiteral(": a reply sent to the station, ignored"));
        return;
    }
    if (!m_station.available()) {
        log(what + QStringLiteral(": coupler restarting, not answered"));
        return;
    }
    if (const uint32_t refusal = targetRefusal(m_station, request.target)) {
        // Not for this station: refused before any fault or register access.
        answer.result = refusal;
        log(what + QStringLiteral(" -> not this station's address, refused"));
        reply(c, answer, Fault::None);
        return;
    }
    // For registers the offset packs position, table and first register: 0x026E0005 is position 2,
    // table 110, register 5, so a write of 6 bytes there is noted as "write 2 110 5 3". Raw byte
    // requests are not noted, though they do take a fault below.
    if (m_faults) {
        if (request.indexGroup == nelm::kGroupRegisters)
            m_faults->noteHandled(QStringLiteral("%1 %2 %3 %4 %5")
                                      .arg(request.command == nelm::kCmdWrite ? QStringLiteral("write") : QStringLiteral("read"))
                                      .arg(request.indexOffset >> 24)
                                      .arg((request.indexOffset >> 16) & 0xFF)
                                      .arg(request.indexOffset & 0xFFFF)
                                      .arg(request.command == nelm::kCmdWrite ? request.data.size() / 2 : request.readLength / 2));
        else if (request.indexGroup != nelm::kGroupRawBytes)
            m_faults->noteHandled(what);
    }
    const Fault fault = m_faults ? m_faults->take() : Fault::None;
    QString outcome;
    std::vector<int> before;   // what a register write's registers held, for the log

    if (request.indexGroup == nelm::kGroupRegisters) {
        const int position = static_cast<int>(request.indexOffset >> 24);
        const int table = static_cast<int>((request.indexOffset >> 16) & 0xFF);
        const int first = static_cast<int>(request.indexOffset & 0xFFFF);
        if (request.command == nelm::kCmdRead) {
            const uint32_t n = request.readLength / 2;
            if (request.readLength == 0 || request.readLength % 2 != 0 || request.readLength > static_cast<uint32_t>(nelm::kMaxData)) {
                answer.result = ComErrDataLength;
            } else {
                std::vector<uint16_t> values(n);
                answer.result = static_cast<uint32_t>(m_station.read(position, table, first, static_cast<int>(n), values.data()));
                if (answer.result == 0) {
                    for (uint16_t v : values)
                        putLe16(answer.data, v);
                }
            }
        } else if (request.command == nelm::kCmdWrite) {
            const qsizetype n = request.data.size() / 2;
            if (request.data.isEmpty() || request.data.size() % 2 != 0) {
                answer.result = ComErrDataLength;
            } else {
                std::vector<uint16_t> values(static_cast<size_t>(n));
                for (qsizetype i = 0; i < n; ++i)
                    values[static_cast<size_t>(i)] = getLe16(request.data, 2 * i);
                // The old values must be fetched before the write replaces them, and only when the
                // log will print them.
                if (m_log && m_log->values())
                    before = m_station.peekRange(position, table, first, static_cast<int>(n));
                answer.result = static_cast<uint32_t>(m_station.write(position, table, first, static_cast<int>(n), values.data()));
            }
        } else {
            answer.result = nelm::NelmErrUnknownCommand;
        }
        outcome = comErrText(static_cast<int32_t>(answer.result));
    } else if (request.indexGroup == nelm::kGroupRawBytes) {
        if (request.command == nelm::kCmdWrite) {
            // What the endpoint gives back is not sent with this answer; it collects in rawOut
            // until the client reads it.
            c->rawOut += c->bytes->input(request.data);
        } else if (request.command == nelm::kCmdRead && request.readLength > static_cast<uint32_t>(nelm::kMaxData)) {
            answer.result = nelm::NelmErrBadLength;
        } else if (request.command == nelm::kCmdRead) {
            c->rawOut += c->bytes->pollOutput();
            // For raw bytes the index offset is the longest wait in milliseconds, capped at
            // kMaxRawWaitMs: an offset of 50 at clock 1000 gives deadline 1050 if the cap allows
            // 50. A read with offset 0 that lacks bytes is queued as well, and its time is up by
            // the next pass.
            if (static_cast<uint32_t>(c->rawOut.size()) < request.readLength) {
                PendingRead p;
                p.reply = answer;
                p.length = request.readLength;
                p.deadline = m_clock.elapsed() + std::min(request.indexOffset, nelm::kMaxRawWaitMs);
                p.fault = fault;   // applies to the answer when it goes out
                c->pendingReads.push_back(p);
                log(what + QStringLiteral(": waiting for bytes"));
                return;
            }
            answer.data = c->rawOut.left(static_cast<qsizetype>(request.readLength));
            c->rawOut.remove(0, answer.data.size());
        } else {
            answer.result = nelm::NelmErrUnknownCommand;
        }
        outcome = QStringLiteral("result %1").arg(answer.result);
    } else if (const NelmService service = findNelmService(request.indexGroup)) {
        NelmServiceRequest r{request.command, request.target.port, request.indexGroup, request.indexOffset,
                             request.readLength, request.data};
        answer.result = service(m_station, r, answer.data);
        outcome = QStringLiteral("result %1").arg(answer.result);
    } else {
        answer.result = nelm::NelmErrUnknownGroup;
        outcome = QStringLiteral("unknown index group");
    }
    QString written;
    if ((request.command == nelm::kCmdWrite || request.command == nelm::kCmdReadWrite) && m_log)
        written = request.indexGroup == nelm::kGroupRegisters ? m_log->registersText(request.data, before)
                                                              : m_log->bytesText(request.data);
    log(what + QStringLiteral(" -> ") + outcome
        + (fault != Fault::None ? QStringLiteral(" [fault %1]").arg(faultName(fault)) : QString()) + written);
    reply(c, answer, fault);
}

// Faults in the address or offset are applied before encoding, so they are part of a normally
// encoded frame; the later ones spoil the finished bytes. XOR with a nonzero value makes sure the
// byte differs, such as 0x01 to 0xFE in the net id. Truncate halves the length: 41 bytes become
// 20.
void NelmServer::reply(Connection* c, nelm::Frame answer, Fault fault)
{
    switch (fault) {
    case Fault::WrongIdent: answer.source.netId[5] = static_cast<uint8_t>(answer.source.netId[5] ^ 0xFF); break;
    case Fault::Mismatch: answer.indexOffset += 1; break;
    default: break;
    }
    QByteArray bytes = nelm::encode(answer);
    switch (fault) {
    case Fault::NoAnswer: return;
    case Fault::Disconnect:
        log(QStringLiteral("disconnect"));
        drop(c);
        return;
    case Fault::BadCrc: bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x5A); break;
    case Fault::Garbage: bytes = QByteArray(bytes.size(), '\x3C'); break;
    case Fault::Truncate: bytes = bytes.left(bytes.size() / 2); break;
    default: break;
    }
    if (c->closed) {
        log(QStringLiteral("no answer: the connection was closed"));
        return;
    }
    QTcpSocket* socket = c->socket;
    if (m_latency <= 0) {
        socket->write(bytes);
        return;
    }
    // The timer captures the socket, not c, which may be freed before it fires. With the socket as
    // context, the write is cancelled if the socket is deleted first.
    QTimer::singleShot(m_latency, socket, [socket, bytes] { socket->write(bytes); });
}

void NelmServer::servePendingReads()
{
    if (m_faults && m_faults->stalled()) {
        m_backlogDue = true;
        return;
    }
    const bool backlog = std::exchange(m_backlogDue, false);
    const qint64 now = m_clock.elapsed();
    // serve() may drop connections, which would break an iteration over the map itself, so both
    // passes walk a copy of its keys and look each one up again.
    std::vector<QTcpSocket*> sockets;
    for (auto& [socket, c] : m_connections)
        sockets.push_back(socket);
    // Requests that came during a stall, in the order they came; a connection closed meanwhile goes
    // once they are handled.
    if (m_faults && backlog)
        m_faults->beginBacklog();
    for (QTcpSocket* socket : sockets) {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            continue;
        Connection* c = it->second.get();
        if (c->closed) {
            serve(c, std::exchange(c->held, QByteArray()));
            // A bad frame or a disconnect fault among the held requests may already have freed c.
            if (m_connections.find(socket) != m_connections.end())
                drop(c);
            continue;
        }
        if (socket->bytesAvailable() > 0)
            onReadyRead(c);
    }
    if (m_faults)
        m_faults->endBacklog();
    for (QTcpSocket* socket : sockets) {
        const auto it = m_connections.find(socket);
        if (it == m_connections.end())
            continue;
        Connection* c = it->second.get();
        if (c->pendingReads.empty())
            continue;
        c->rawOut += c->bytes->pollOutput();
        PendingRead& p = c->pendingReads.front();
        // A read is answered when enough bytes are there or its time is up, then with whatever has
        // come: 4 of 10 wanted bytes, or none. Only the oldest read of a connection is considered
        // per pass, so later ones wait behind it.
        if (static_cast<uint32_t>(c->rawOut.size()) < p.length && now < p.deadline)
            continue;
        // p refers into pendingReads, so the answer and fault are copied out before the erase. The
        // erase comes before reply(), which may free c.
        nelm::Frame answer = p.reply;
        answer.data = c->rawOut.left(static_cast<qsizetype>(p.length));
        c->rawOut.remove(0, answer.data.size());
        const Fault fault = p.fault;
        c->pendingReads.erase(c->pendingReads.begin());
        reply(c, answer, fault);
    }
}

} // namespace tvk::sim
