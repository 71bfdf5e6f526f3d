#pragma once
// The router's two route stores, read and written in one place (the channel dialog lists and edits
// them, the device-access object resolves net ids through them):
//
// - registry routes: HKEY_LOCAL_MACHINE "Software\Halvren\Gantrix\Remote\<name>", one key per route
//   with the string "Address", the 6-byte binary "PexilNetId" (byte i = i-th part of the net id) and
//   the words "Flags" 0, "Timeout" 2000, "TransportType" 1;
// - the static-routes file (staticRoutesFile()): GxConfig/RemoteConnections/Route with the children
//   Name, Address, NetId and Type "TCP_IP".
//
// Nothing is cached: every call reads or rewrites the store. A file that is missing or cannot be
// parsed lists no routes; a write never replaces a file it could not read.
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

#include "interfaces/Language.h"
#include "platform/devcom/NelmFrame.h"

namespace tvk::devcom {

enum class RouteSource { Registry, File };

struct Route {
    QString name;
    QString netId;     // "a.b.c.d.e.f"; empty for a registry route without a readable net id
    QString address;
    RouteSource source = RouteSource::File;
};

// Checks the route's net id as the channel dialog does (six parts, 22 characters at most, parts 5
// and 6 not 0) and puts it in its normalised form ("010.0.1.2.3.4" becomes "10.0.1.2.3.4"); false
// with why (in the interface language of the id) when it is refused. Both saves run it.
bool normaliseNetId(Route& route, QString* why = nullptr, int32_t languageId = lang::English);

class RouteStore {
public:
    // The static-routes file is staticRoutesFile() at the time of each call.
    RouteStore() = default;
    // A fixed static-routes file.
    explicit RouteStore(QString staticRoutesPath) : m_path(std::move(staticRoutesPath)) {}

    // The interface language of the refusals (why) the store gives: English for 9, else German.
    void setLanguageId(int32_t languageId) { m_languageId = languageId; }
    int32_t languageId() const { return m_languageId; }

    static QString remoteKey();   // "Software\Halvren\Gantrix\Remote"
    QString staticRoutesPath() const;

    // Registry routes in the order the registry lists them.
    QList<Route> registryRoutes() const;
    // Routes of the static-routes file in document order (a missing child gives the empty text).
    QList<Route> fileRoutes() const;

    // Why a text cannot name a route (empty, blank, holds a key separator "\", a control character
    // or a character no route file can hold, longer than 255 characters); empty when it can. In
    // the interface language of the id.
    static QString nameProblem(const QString& name, int32_t languageId = lang::English);
    // Why a text cannot be a route's address, by the dialog's rule for an IP address (four parts
    // of digits, 15 characters at most; part 1 10..255, parts 2 and 3 0..255, part 4 1..255);
    // empty when it can. In the interface language of the id.
    static QString addressProblem(const QString& address, int32_t languageId = lang::English);

    // Creates or overwrites the registry route of that name (other values of the key stay).
    // False with why when the name, address or net id is refused or the registry refuses a write.
    bool saveRegistryRoute(const Route& route, QString* why = nullptr) const;
    // Appends a Route to the static-routes file, creating the file (and its folder) when it is
    // missing. A route of the same name already in the file stays. False with why when the name,
    // address or net id is refused, the file cannot be read or has no RemoteConnections, or it cannot be saved.
    bool appendFileRoute(const Route& route, QString* why = nullptr) const;

    enum class DeleteResult { Deleted, NotFound, NoFile, Failed };
    // Removes the first route of the file whose Name, Address and NetId equal the route's (names
    // compare exactly, addresses without surrounding blanks, net ids by their numbers).
    DeleteResult deleteFileRoute(const Route& route, QString* why = nullptr) const;
    // Removes the registry route of the route's name when its address and net id are the route's
    // (as registryRoutes() lists them: a half route, without a readable net id, has the empty net
    // id), so that a route listed from an older registry can be taken away. A name that is empty or
    // holds a key separator names no route key (Failed, with why).
    DeleteResult deleteRegistryRoute(const Route& route, QString* why = nullptr) const;

    // The registry form of a net id: six bytes; nullopt when the text is no net id.
    static std::optional<QByteArray> netIdBytes(const QString& netId);
    // "b1.b2.b3.b4.b5.b6" of the first six bytes; empty when there are fewer.
    static QString netIdText(const QByteArray& bytes);

private:
    QString m_path;
    int32_t m_languageId = lang::English;
};

} // namespace tvk::devcom
