/*
 * Keeps a stack of open ports, each with its own station links, and sends the requests over the
 * top one. The three request functions all end in request, which resolves the net id, takes or
 * creates the link, exchanges one frame and copies the reply out. g_mutex guards the ports, the
 * port counter and the time-out and stays locked during the exchange, so requests of different
 * threads run one after another. A port must be open before a request is made.
 */
#include "platform/devcom/GxNelmDll.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/NelmLink.h"

namespace tvk {

using namespace devcom;

namespace {

// Owns its links, so closing a port destroys them and a new port starts with none.
struct LibraryPort {
    uint16_t number = 0;
    // One connection per station endpoint ("host:port").
    std::map<QString, std::unique_ptr<NelmLink>> links;
};

std::mutex g_mutex;
std::vector<std::unique_ptr<LibraryPort>> g_ports;
uint16_t g_nextPort = 30000;
int32_t g_timeout = 1000;
// Kept per thread, so a read on another thread does not change the length a caller asks for after
// its own read.
thread_local uint32_t t_lastReadLength = 0;

nelm::NetId toNetId(const PexilAddress& a)
{
    nelm::NetId id{};
    std::copy(std::begin(a.netId), std::end(a.netId), id.begin());
    return id;
}

// The write buffer comes before the read buffer here, the reverse of NelmSyncReadWriteReq.
int32_t request(const PexilAddress* address, uint8_t command, uint32_t group, uint32_t offset, const void* writeData,
                uint32_t writeLength, void* readData, uint32_t readLength)
{
    if (!address || (writeLength > 0 && !writeData) || (readLength > 0 && !readData)
        || writeLength > static_cast<uint32_t>(nelm::kMaxData) || readLength > static_cast<uint32_t>(nelm::kMaxData))
        return nelm::NelmErrArgument;
    std::lock_guard lock(g_mutex);
    if (g_ports.empty())
        return nelm::NelmErrNoPort;
    LibraryPort& port = *g_ports.back();
    const nelm::NetId target = toNetId(*address);
    const auto endpoint = resolveNetId(target);
    if (!endpoint)
        return nelm::NelmErrNoRoute;
    const QString key = endpoint->host + QLatin1Char(':') + QString::number(endpoint->tcpPort);
    // The first request to an endpoint inserts an empty entry, filled just below; later ones reuse
    // the link. Net ids that resolve to the same host and port share it.
    auto& link = port.links[key];
    if (!link) {
        link = std::make_unique<NelmLink>();
        link->setEndpoint(*endpoint);
    }
    nelm::Frame req;
    req.command = command;
    req.target.netId = target;
    req.target.port = address->port;
    // Without a parsable local net id the request still goes out, with the source net id left at
    // its default.
    if (const auto local = nelm::parseNetId(localNetId()))
        req.source.netId = *local;
    req.source.port = port.number;
    req.indexGroup = group;
    req.indexOffset = offset;
    req.readLength = readLength;
    if (writeLength > 0)
        req.data = QByteArray(static_cast<const char*>(writeData), static_cast<qsizetype>(writeLength));
    nelm::Frame reply;
    const LinkError e = link->transact(req, g_timeout, reply);
    if (e != LinkError::None)
        return toNelmErr(e);
    // The station's own error is passed on before the caller's buffer or the last read length is
    // touched.
    if (reply.result != 0)
        return static_cast<int32_t>(reply.result);
    if (readLength > 0) {
        // A reply longer than asked for is refused, as copying it would run past the end of
        // readData.
        if (static_cast<uint32_t>(reply.data.size()) > readLength)
            return nelm::NelmErrBadLength;
        // Asking for 8 bytes and getting 5 leaves the last 3 zero, and NelmLastReadLength then
        // gives 5.
        std::memset(readData, 0, readLength);
        std::memcpy(readData, reply.data.constData(), static_cast<size_t>(reply.data.size()));
        t_lastReadLength = static_cast<uint32_t>(reply.data.size());
    }
    return nelm::NelmOk;
}

} // namespace

int32_t NelmPortOpen()
{
    std::lock_guard lock(g_mutex);
    auto port = std::make_unique<LibraryPort>();
    port->number = g_nextPort++;
    // After 65535 the 16-bit counter wraps to 0, which the header reserves for failure, so
    // numbering starts again at 30000.
    if (g_nextPort == 0)
        g_nextPort = 30000;
    const int32_t number = port->number;
    g_ports.push_back(std::move(port));
    return number;
}

int32_t NelmPortClose()
{
    std::lock_guard lock(g_mutex);
    if (g_ports.empty())
        return nelm::NelmErrNoPort;
    g_ports.pop_back();
    return nelm::NelmOk;
}

int32_t NelmGetLocalAddress(PexilAddress* address)
{
    if (!address)
        return nelm::NelmErrArgument;
    std::lock_guard lock(g_mutex);
    // An open port is needed even for the local address, because its number is part of the result;
    // on an error address stays unchanged.
    if (g_ports.empty())
        return nelm::NelmErrNoPort;
    const auto local = nelm::parseNetId(localNetId());
    if (!local)
        return nelm::NelmErrNoRoute;
    std::copy(local->begin(), local->end(), address->netId);
    address->port = g_ports.back()->number;
    return nelm::NelmOk;
}

int32_t NelmSyncReadReq(const PexilAddress* address, uint32_t indexGroup, uint32_t indexOffset, uint32_t length,
                        void* data)
{
    return request(address, nelm::kCmdRead, indexGroup, indexOffset, nullptr, 0, data, length);
}

int32_t NelmSyncWriteReq(const PexilAddress* address, uint32_t indexGroup, uint32_t indexOffset, uint32_t length,
                         const void* data)
{
    return request(address, nelm::kCmdWrite, indexGroup, indexOffset, data, length, nullptr, 0);
}

int32_t NelmSyncReadWriteReq(const PexilAddress* address, uint32_t indexGroup, uint32_t indexOffset,
                             uint32_t readLength, void* readData, uint32_t writeLength, const void* writeData)
{
    return request(address, nelm::kCmdReadWrite, indexGroup, indexOffset, writeData, writeLength, readData,
                   readLength);
}

int32_t NelmSetTimeout(int32_t milliseconds)
{
    std::lock_guard lock(g_mutex);
    const int32_t old = g_timeout;
    // Zero and negative values become 1 ms. The setting applies to the requests of all ports and
    // threads, so a caller can use the returned value to restore it.
    g_timeout = std::max(1, milliseconds);
    return old;
}

uint32_t NelmLastReadLength()
{
    return t_lastReadLength;
}

} // namespace tvk
