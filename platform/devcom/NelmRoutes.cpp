/*
 * Turns a net id into the host and TCP port to connect to. The local test comes first, then one
 * route is picked by net id and its address text is parsed. Failures come back as nullopt, with a
 * reason when the caller passes a place for it.
 */
#include "platform/devcom/NelmRoutes.h"

#include <arpa/inet.h>

#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/RouteStore.h"

namespace tvk::devcom {

namespace {

// The first route of the list whose net id is this one.
std::optional<Route> findRoute(const QList<Route>& routes, const nelm::NetId& netId)
{
    for (const Route& route : routes) {
        // A route whose net id text does not parse is passed over, so one bad entry does not hide
        // later ones.
        const auto id = nelm::parseNetId(route.netId);
        if (id && *id == netId)
            return route;
    }
    return std::nullopt;
}

} // namespace

std::optional<NelmEndpoint> parseRouteAddress(const QString& text)
{
    QString host = text.trimmed();
    uint16_t port = nelmTcpPort();
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const uint p = host.mid(colon + 1).toUInt(&ok, 10);
        // The port must be a whole decimal number: "a.b.c.d:" and port 65536 are both refused
        // rather than replaced by the default.
        if (!ok || p < 1 || p > 65535)
            return std::nullopt;
        port = static_cast<uint16_t>(p);
        host = host.left(colon);
    }
    in_addr addr{};
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &addr) != 1)
        return std::nullopt;
    return NelmEndpoint{host, port, {}};
}

bool isLocalNetId(const nelm::NetId& netId)
{
    if (netId[0] == 127 && netId[1] == 0 && netId[2] == 0 && netId[3] == 1)
        return true;
    const auto local = nelm::parseNetId(localNetId());
    // The first four bytes decide; the last two may differ. If the local net id's text does not
    // parse, the answer is false.
    return local && std::equal(local->begin(), local->begin() + 4, netId.begin());
}

std::optional<NelmEndpoint> resolveNetId(const nelm::NetId& netId, QString* why)
{
    if (isLocalNetId(netId))
        return NelmEndpoint{QStringLiteral("127.0.0.1"), nelmTcpPort(), {}};
    const RouteStore store;
    std::optional<Route> route = findRoute(store.fileRoutes(), netId);
    // The registry is asked only when the file has no match. A matching file route with an
    // unusable address fails below without falling back to it.
    if (!route)
        route = findRoute(store.registryRoutes(), netId);
    if (!route) {
        if (why)
            *why = QStringLiteral("no route to net id %1").arg(nelm::formatNetId(netId));
        return std::nullopt;
    }
    auto endpoint = parseRouteAddress(route->address);
    if (!endpoint) {
        if (why)
            *why = QStringLiteral("route %1 has no usable address: \"%2\"").arg(route->name, route->address);
        return std::nullopt;
    }
    endpoint->routeName = route->name;
    return endpoint;
}

} // namespace tvk::devcom
