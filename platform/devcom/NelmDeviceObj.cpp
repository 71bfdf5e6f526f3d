/*
 * Sends register and raw byte requests to one station as frames over a TCP link and turns what
 * comes back into device error codes. PortOpen has to succeed first: it resolves the net id, fills
 * in the target and source addresses and connects; later requests only look at m_portOpened. The
 * register and byte methods build a frame and pass it through exchange, while syncRequest takes a
 * free choice of index group and answers in protocol codes. Opening, closing and each request hold
 * the transfer turn while they use the link.
 */
#include "platform/devcom/NelmDeviceObj.h"

#include <algorithm>
#include <atomic>

#include "interfaces/HResult.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::devcom {

namespace {

// Each object takes the next number as its source port, 0x8100 for the first and 0x8101 for the
// second. The atomic increment keeps two objects built at the same time on different threads from
// getting the same one.
std::atomic<uint16_t> g_nextSourcePort{0x8100};

} // namespace

// Results up to ComErrReadBackFault, 0 included, already are device error codes and pass
// unchanged. Protocol codes are mapped: NelmErrBadOffset becomes ComErrOffset, and one without a
// case, such as NelmErrRefused, becomes ComErrRegResponse.
int32_t comErrFromResult(uint32_t result)
{
    if (result <= static_cast<uint32_t>(ComErrReadBackFault))
        return static_cast<int32_t>(result);
    switch (result) {
    case nelm::NelmErrUnknownPort: return ComErrNotSent;   // the router delivered the request nowhere
    case nelm::NelmErrUnknownGroup:
    case nelm::NelmErrUnknownCommand: return ComErrNotImplemented;
    case nelm::NelmErrBadOffset: return ComErrOffset;
    case nelm::NelmErrBadLength: return ComErrDataLength;
    default: return ComErrRegResponse;
    }
}

NelmDeviceObj::NelmDeviceObj()
{
    m_source.port = g_nextSourcePort++;
}

int32_t NelmDeviceObj::PortOpen()
{
    const auto turn = transferTurn();
    // What was queued for the station opened last (open still, or closed since) never goes to
    // another one.
    const QString target = m_params.netId() + QLatin1Char(':') + QString::number(m_params.port());
    // The station is compared as text, net id and port together, so a new port on the same net id
    // counts as another station. Before the first PortOpen m_openedAs is empty and no queue is
    // ended.
    if (!m_openedAs.isEmpty() && target != m_openedAs)
        queuedTransfersOpeningEnds(this);
    // Set before anything below can fail, so a failed open also counts as the station opened last.
    m_openedAs = target;
    // The old connection and the open flag go first, so each failing return below leaves the port
    // closed.
    m_link.close();
    m_portOpened = false;
    m_openError.clear();
    const auto netId = nelm::parseNetId(m_params.netId());
    if (!netId) {
        m_openError = QStringLiteral("not a net id: \"%1\"").arg(m_params.netId());
        return 0;
    }
    const auto endpoint = resolveNetId(*netId, &m_openError);
    if (!endpoint)
        return 0;
    m_target.netId = *netId;
    m_target.port = static_cast<uint16_t>(m_params.port() & 0xFFFF);
    // A local net id that does not parse leaves the source as it was. The link accepts only
    // replies addressed to this source.
    if (const auto local = nelm::parseNetId(localNetId()))
        m_source.netId = *local;
    // connectNow uses the stored endpoint, so this has to come before it.
    m_link.setEndpoint(*endpoint);
    if (!m_link.connectNow(m_params.effectiveTimeout())) {
        m_openError = QStringLiteral("no connection to %1:%2").arg(endpoint->host).arg(endpoint->tcpPort);
        return 0;
    }
    m_portOpened = true;
    return 1;
}

int32_t NelmDeviceObj::PortClose()
{
    // What was queued for this station before (the zeros and the lease given back of a view that
    // just closed) goes out first, for up to a bound; a job under way then ends whole, and no other
    // starts before the port is closed. Other stations' queues go on.
    closeAfterQueuedTransfers(this, kCloseSettleMs, [this] {
        const auto turn = transferTurn();
        m_link.close();
        m_portOpened = false;
    });
    // A port that was not open gives ComErrNo too.
    return ComErrNo;
}

// Puts the current addresses into the caller's request and runs it under the transfer turn.
// ComErrNo only means that a matching reply came: the station's own refusal is in reply.result,
// which the caller still has to check.
int32_t NelmDeviceObj::exchange(nelm::Frame& request, int timeoutMs, nelm::Frame& reply)
{
    const auto turn = transferTurn();
    if (!m_portOpened)
        return ComErrNotSent;
    request.target = m_target;
    request.source = m_source;
    const LinkError e = m_link.transact(request, timeoutMs, reply);
    return toComErr(e);
}

// The return value is a NelmErr code when the port is not open or the transport fails, otherwise
// the station's result as it came. readData may be null; it is filled whenever a matching reply
// arrives, even one with a non-zero result, and is left alone otherwise.
int32_t NelmDeviceObj::syncRequest(uint8_t command, uint32_t indexGroup, uint32_t indexOffset,
                                   const QByteArray& writeData, uint32_t readLength, QByteArray* readData)
{
    const auto turn = transferTurn();
    if (!m_portOpened)
        return nelm::NelmErrNoPort;
    nelm::Frame request;
    request.command = command;
    request.indexGroup = indexGroup;
    request.indexOffset = indexOffset;
    request.readLength = readLength;
    request.data = writeData;
    request.target = m_target;
    request.source = m_source;
    nelm::Frame reply;
    const LinkError e = m_link.transact(request, m_params.effectiveTimeout(), reply);
    if (e != LinkError::None)
        return toNelmErr(e);
    if (readData)
        *readData = reply.data;
    return static_cast<int32_t>(reply.result);
}

// Position 3, table 2 and first register 16 give the offset 0x03020010. The array words is written
// only after all checks have passed, so an error leaves it unchanged.
int32_t NelmDeviceObj::readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words)
{
    nelm::Frame request;
    request.command = nelm::kCmdRead;
    request.indexGroup = nelm::kGroupRegisters;
    request.indexOffset = nelm::registerOffset(position, tableOrChannel, first);
    request.readLength = static_cast<uint32_t>(2 * count);
    nelm::Frame reply;
    const int32_t err = exchange(request, m_params.effectiveTimeout(), reply);
    if (err != ComErrNo)
        return err;
    if (reply.result != 0)
        return comErrFromResult(reply.result);
    // The loop below reads up to byte 2 * count - 1, so a shorter reply must stop here; a longer
    // one is refused as well.
    if (reply.data.size() != 2 * count)
        return ComErrDataLength;
    for (int i = 0; i < count; ++i)
        words[i] = getLe16(reply.data, 2 * i);
    return ComErrNo;
}

// Values go out low byte first: 0x1234 becomes the bytes 34 12.
int32_t NelmDeviceObj::writeRegisters(int position, int tableOrChannel, int first, int count,
                                      const uint16_t* words)
{
    nelm::Frame request;
    request.command = nelm::kCmdWrite;
    request.indexGroup = nelm::kGroupRegisters;
    request.indexOffset = nelm::registerOffset(position, tableOrChannel, first);
    for (int i = 0; i < count; ++i)
        putLe16(request.data, words[i]);
    nelm::Frame reply;
    const int32_t err = exchange(request, m_params.effectiveTimeout(), reply);
    if (err != ComErrNo)
        return err;
    return comErrFromResult(reply.result);
}

// The bytes go out in one frame or not at all: a block above kMaxData is refused before sending,
// not split.
int32_t NelmDeviceObj::writeBytes(const uint8_t* buffer, int count)
{
    if (count > nelm::kMaxData)
        return ComErrDataLength;
    nelm::Frame request;
    request.command = nelm::kCmdWrite;
    request.indexGroup = nelm::kGroupRawBytes;
    request.data = QByteArray(reinterpret_cast<const char*>(buffer), count);
    nelm::Frame reply;
    const int32_t err = exchange(request, m_params.effectiveTimeout(), reply);
    if (err != ComErrNo)
        return err;
    return comErrFromResult(reply.result);
}

// Only a full count gives ComErrNo. Asked for 8 bytes, a reply with none gives ComErrTimeout1; one
// with 5 copies those 5 and gives ComErrTimeout2.
int32_t NelmDeviceObj::readBytes(uint8_t* buffer, int count)
{
    if (count > nelm::kMaxData)
        return ComErrDataLength;
    // The station waits up to the time-out for the bytes; the reply itself gets the time-out again.
    const int timeout = std::min<int>(m_params.effectiveTimeout(), static_cast<int>(nelm::kMaxRawWaitMs));
    nelm::Frame request;
    request.command = nelm::kCmdRead;
    request.indexGroup = nelm::kGroupRawBytes;
    // In this index group the offset field carries the station's wait in milliseconds, hence the
    // cap at kMaxRawWaitMs.
    request.indexOffset = static_cast<uint32_t>(timeout);
    request.readLength = static_cast<uint32_t>(count);
    nelm::Frame reply;
    // With a time-out of 500 the station may wait 500 ms and this side 1000 ms, so a reply sent at
    // the end of the station's wait can still arrive.
    const int32_t err = exchange(request, 2 * timeout, reply);
    if (err != ComErrNo)
        return err;
    if (reply.result != 0)
        return comErrFromResult(reply.result);
    // Tested before the copy, because the caller's buffer is only known to hold count bytes.
    if (reply.data.size() > count)
        return ComErrDataLength;
    std::copy_n(reinterpret_cast<const uint8_t*>(reply.data.constData()), reply.data.size(), buffer);
    if (reply.data.isEmpty())
        return ComErrTimeout1;
    return reply.data.size() < count ? ComErrTimeout2 : ComErrNo;
}

} // namespace tvk::devcom
