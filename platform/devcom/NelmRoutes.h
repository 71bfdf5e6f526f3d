#pragma once
// How a net id finds the address of its station. The local net id (DeviceFamilySettings.h) and any
// net id that begins with 127.0.0.1 reach this machine; every other net id is looked up in the
// router's routes: first the static-routes file (GxConfig/RemoteConnections/Route with Name,
// Address, NetId), then the registry routes (HKEY_LOCAL_MACHINE
// "Software\Halvren\Gantrix\Remote\<name>" with the 6-byte binary "PexilNetId" and the string
// "Address"). A route's address is an IPv4 address, optionally followed by ":" and a TCP port; the
// device-access TCP port setting applies when no port is given. Addresses are used as the routes
// give them; nothing is scanned.
#include <cstdint>
#include <optional>
#include <QString>

#include "platform/devcom/NelmFrame.h"

namespace tvk::devcom {

struct NelmEndpoint {
    QString host;       // IPv4 address text
    uint16_t tcpPort = 0;
    QString routeName;  // empty for the local machine
};

// The endpoint of a net id, or nullopt (why: no route, a route whose address is not usable).
std::optional<NelmEndpoint> resolveNetId(const nelm::NetId& netId, QString* why = nullptr);

bool isLocalNetId(const nelm::NetId& netId);

// "a.b.c.d" or "a.b.c.d:port" (port 1..65535); nullopt otherwise.
std::optional<NelmEndpoint> parseRouteAddress(const QString& text);

} // namespace tvk::devcom
