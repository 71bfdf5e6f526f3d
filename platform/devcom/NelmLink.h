#pragma once
// One TCP connection to a station that speaks the device-access protocol (NelmFrame.h), used in
// request/reply turns. A link that breaks is connected again at the next request. Every wait is
// bounded by the caller's time-out.
#include <cstdint>
#include <QString>

#include "platform/devcom/NelmFrame.h"
#include "platform/devcom/NelmRoutes.h"
#include "interfaces/Discard.h"

namespace tvk::devcom {

enum class LinkError {
    None,
    Connect,       // the endpoint does not accept a connection
    LinkLost,      // the request could not be sent or the connection closed
    Timeout,       // no byte of a reply within the time-out
    Partial,       // a reply began but did not complete in time
    StartPattern,  // bytes arrived, but no reply frame among them
    Crc,
    WrongSource,   // the reply comes from another address than the request's target
    Mismatch,      // the reply does not answer the request
};

int32_t toComErr(LinkError e);
int32_t toNelmErr(LinkError e);

class NelmLink {
public:
    // What the drain before a request reads at most: a peer that has more waiting keeps sending
    // and gets a fresh connection instead.
    static constexpr int kMaxDrainBytes = 256 * 1024;

    NelmLink() = default;
    ~NelmLink();
    NelmLink(const NelmLink&) = delete;
    NelmLink& operator=(const NelmLink&) = delete;

    void setEndpoint(const NelmEndpoint& endpoint);
    const NelmEndpoint& endpoint() const { return m_endpoint; }
    TVK_NODISCARD bool connectNow(int timeoutMs);
    bool isConnected() const { return m_fd >= 0; }
    void close();

    // Sends the request (its invoke id is set here) and waits for its reply.
    TVK_NODISCARD LinkError transact(nelm::Frame& request, int timeoutMs, nelm::Frame& reply);

private:
    TVK_NODISCARD bool sendAll(const QByteArray& bytes, int timeoutMs);
    // Drops what arrived since the last turn (late replies of requests that timed out), at most
    // kMaxDrainBytes; a peer that has more waiting, or closed the connection, loses it.
    void drain();

    NelmEndpoint m_endpoint;
    int m_fd = -1;
    uint32_t m_invokeId = 0;
};

} // namespace tvk::devcom
