/*
 * Lists, checks, adds and removes routes in two places: registry keys under one parent key and the
 * Route elements of an XML file. Both saves copy the given route and pass the copy through
 * checkRoute, which tests name, address and net id in that order, before the first write. Both
 * deletes go back to the store as it is now and remove an entry only when name, address and net id
 * match the given route. Every refused save ends with a text set through setWhy. No store content
 * is kept between calls, so a changed path or language takes effect at the next one.
 */
#include "platform/devcom/RouteStore.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/devcom/AddressCheck.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "interfaces/Language.h"

namespace tvk::devcom {

namespace {

// Shared by fileRoutes and deleteFileRoute, so that every route listed can also be found for
// deletion.
const QString kRoutesXPath = QStringLiteral("/GxConfig/RemoteConnections/Route");

// The text in the interface language of the id, by the program's one rule.
QString say(int32_t languageId, const QString& german, const QString& english)
{
    // Callers fill in %1 and %2 after the choice, so both texts must hold the same placeholders.
    return lang::isEnglish(languageId) ? english : german;
}

void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// A missing child and an empty one look the same to the callers: both give the empty text.
QString childText(const xml::Node& route, const char* name)
{
    return route.childElement(QString::fromLatin1(name)).text();
}

// U+FFFE, U+FFFF and a surrogate without its partner: no XML file can hold them.
bool hasUnstorableCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return true;
        // A proper pair is stepped over as one character: for D83D DE00 the extra ++i skips DE00,
        // which would otherwise be taken for a lone surrogate on the next round. A low surrogate
        // that comes first, or a high one at the end of the text, falls through to the second
        // test.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Compares by number when both texts parse, so a differently written id still matches. Otherwise
// the trimmed texts decide. That fallback is what lets two empty ids match, as a registry route
// without a readable net id needs in order to be deleted.
bool sameNetId(const QString& a, const QString& b)
{
    const auto ia = nelm::parseNetId(a);
    const auto ib = nelm::parseNetId(b);
    if (ia && ib)
        return *ia == *ib;
    return a.trimmed() == b.trimmed();
}

// The route's name and net id are fit for a store; why not otherwise. The net id is checked as the
// dialog's field checks it and left in its normalised form.
bool checkRoute(Route& route, QString* why, int32_t languageId)
{
    // The first problem found is the one reported. The route is changed only by the last step, so
    // a refused name or address leaves it as it was.
    const QString problem = RouteStore::nameProblem(route.name, languageId);
    if (!problem.isEmpty()) {
        setWhy(why, problem);
        return false;
    }
    if (const QString bad = RouteStore::addressProblem(route.address, languageId); !bad.isEmpty()) {
        setWhy(why, bad);
        return false;
    }
    return normaliseNetId(route, why, languageId);
}

// For callers that must not go on without the file's content; fileRoutes loads by itself, as it
// has no way to report a reason.
bool loadFile(xml::Document& doc, const QString& path, QString* why, int32_t languageId)
{
    if (doc.load(path))
        return true;
    setWhy(why, say(languageId, QStringLiteral("Die Datei der statischen Routen %1 kann nicht gelesen werden: %2"),
                    QStringLiteral("The static-routes file %1 cannot be read: %2"))
                    .arg(path, doc.parseError().text()));
    return false;
}

bool saveFile(const xml::Document& doc, const QString& path, QString* why, int32_t languageId)
{
    // The absolute path gives a folder even when the path is a bare file name. mkpath also
    // succeeds when the folder is already there, so this runs before every save.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        setWhy(why, say(languageId, QStringLiteral("Der Ordner %1 kann nicht angelegt werden."),
                        QStringLiteral("The folder %1 cannot be created."))
                        .arg(folder));
        return false;
    }
    if (doc.save(path))
        return true;
    setWhy(why, say(languageId, QStringLiteral("Die Datei der statischen Routen %1 kann nicht gespeichert werden: %2"),
                    QStringLiteral("The static-routes file %1 cannot be saved: %2"))
                    .arg(path, doc.errorString()));
    return false;
}

} // namespace

bool normaliseNetId(Route& route, QString* why, int32_t languageId)
{
    // On refusal the route keeps the text it came with, which the message quotes; only an accepted
    // id is replaced by the checked form.
    const FieldCheck check = checkNetId(route.netId, languageId);
    if (!check.valid) {
        setWhy(why, say(languageId, QStringLiteral("\"%1\" ist keine PexilNetId: %2"),
                        QStringLiteral("\"%1\" is not a net id: %2"))
                        .arg(route.netId, check.message));
        return false;
    }
    route.netId = check.text;
    return true;
}

QString RouteStore::remoteKey()
{
    return QStringLiteral("Software\\Halvren\\Gantrix\\Remote");
}

QString RouteStore::staticRoutesPath() const
{
    // Without a fixed path the default is asked for again on each call, so it is not frozen when
    // the store is constructed.
    return m_path.isEmpty() ? staticRoutesFile() : m_path;
}

std::optional<QByteArray> RouteStore::netIdBytes(const QString& netId)
{
    const auto id = nelm::parseNetId(netId);
    if (!id)
        return std::nullopt;
    // This constructor copies the bytes, so the result outlives the local id. "10.0.1.2.3.4" gives
    // 0A 00 01 02 03 04.
    return QByteArray(reinterpret_cast<const char*>(id->data()), static_cast<qsizetype>(id->size()));
}

QString RouteStore::netIdText(const QByteArray& bytes)
{
    if (bytes.size() < 6)
        return {};
    nelm::NetId id{};
    // char may be signed: the cast turns a stored C0 into 192 instead of a negative number. Bytes
    // after the sixth are ignored.
    for (int i = 0; i < 6; ++i)
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(bytes[i]);
    return nelm::formatNetId(id);
}

QString RouteStore::nameProblem(const QString& name, int32_t languageId)
{
    if (name.trimmed().isEmpty())
        return say(languageId, QStringLiteral("Die Route braucht einen Namen."), QStringLiteral("The route needs a name."));
    // The name becomes the last part of a key path. With "a\b" the route would land in a key b
    // below a, and the listing, which goes one level deep, would show a instead.
    if (name.contains(QLatin1Char('\\')))
        return say(languageId, QStringLiteral("Ein Routenname darf kein \"\\\" enthalten."),
                   QStringLiteral("A route name may not contain \"\\\"."));
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return say(languageId, QStringLiteral("Ein Routenname darf keine Steuerzeichen enthalten."),
                       QStringLiteral("A route name may not contain control characters."));
    }
    // Surrogates are not in the control category, so the loop above lets them through and they
    // need this test of their own.
    if (hasUnstorableCharacter(name))
        return say(languageId,
                   QStringLiteral("Ein Routenname darf weder die Zeichen U+FFFE und U+FFFF noch ein einzelnes "
                                  "Surrogat enthalten."),
                   QStringLiteral("A route name may not contain the characters U+FFFE, U+FFFF or a lone surrogate."));
    // 255 is the registry's limit for a key name. size() counts UTF-16 units, so a character
    // outside the basic plane counts as two.
    if (name.size() > 255)
        return say(languageId, QStringLiteral("Ein Routenname darf höchstens 255 Zeichen haben."),
                   QStringLiteral("A route name may have at most 255 characters."));
    return {};
}

QString RouteStore::addressProblem(const QString& address, int32_t languageId)
{
    static constexpr int kLowest[] = {10, 0, 0, 1};
    const QStringList parts = address.split(QLatin1Char('.'));
    // The loop runs only when there are exactly four parts, which also keeps the index into
    // kLowest in range.
    bool ok = address.size() <= 15 && parts.size() == 4;
    for (qsizetype i = 0; ok && i < parts.size(); ++i) {
        const QString& part = parts[i];
        // The digit test comes before toInt, which would accept a sign such as "+5". The empty
        // test is needed as well, because all_of is true for an empty part, as in "10..0.1".
        ok = !part.isEmpty()
            && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const int value = ok ? part.toInt(&ok) : 0;
        ok = ok && value >= kLowest[i] && value <= 255;
    }
    return ok ? QString()
              : say(languageId, QStringLiteral("\"%1\" ist keine IP-Adresse."), QStringLiteral("\"%1\" is not an IP address."))
                    .arg(address);
}

QList<Route> RouteStore::registryRoutes() const
{
    QList<Route> routes;
    RegAccess reg;
    for (const QString& name : reg.EnumSubKeys(HKEY_LOCAL_MACHINE, remoteKey())) {
        const QString key = remoteKey() + QLatin1Char('\\') + name;
        Route route;
        route.name = name;
        route.source = RouteSource::Registry;
        QByteArray bytes;
        if (reg.ReadRegBinary(HKEY_LOCAL_MACHINE, key, QStringLiteral("PexilNetId"), bytes))
            route.netId = netIdText(bytes);
        // A failed read must leave the empty text, whatever it did to the variable. The route is
        // listed all the same, so that it can be seen and deleted.
        if (!reg.ReadRegString(HKEY_LOCAL_MACHINE, key, QStringLiteral("Address"), route.address))
            route.address.clear();
        routes.append(route);
    }
    return routes;
}

QList<Route> RouteStore::fileRoutes() const
{
    QList<Route> routes;
    const QString path = staticRoutesPath();
    if (!QFile::exists(path))
        return routes;
    xml::Document doc;
    // A file that cannot be parsed gives the same empty list as a missing one; the caller cannot
    // tell them apart here.
    if (!doc.load(path))
        return routes;
    for (const xml::Node& node : doc.selectNodes(kRoutesXPath)) {
        Route route;
        route.name = childText(node, "Name");
        route.address = childText(node, "Address");
        // Taken over as written, neither checked nor normalised, which is why the delete compares
        // through sameNetId.
        route.netId = childText(node, "NetId");
        route.source = RouteSource::File;
        routes.append(route);
    }
    return routes;
}

bool RouteStore::saveRegistryRoute(const Route& given, QString* why) const
{
    Route route = given;
    if (!checkRoute(route, why, m_languageId))
        return false;
    // Built only after checkRoute has accepted the name, so the key lies directly below the parent
    // key.
    const QString key = remoteKey() + QLatin1Char('\\') + route.name;
    RegAccess reg;
    // The route is stored whole or not at all: a half route (its address without its net id) would
    // be listed and could not be deleted.
    const auto dword = [](const char* name, uint32_t value) {
        reg::Value v;
        v.name = QString::fromLatin1(name);
        v.type = reg::ValueType::DWord;
        v.dword = value;
        return v;
    };
    reg::Value address;
    address.name = QStringLiteral("Address");
    address.type = reg::ValueType::String;
    address.text = route.address;
    reg::Value netId;
    netId.name = QStringLiteral("PexilNetId");
    netId.type = reg::ValueType::Binary;
    // The dereference relies on checkRoute above: for a text that does not parse, netIdBytes gives
    // nullopt.
    netId.bytes = *netIdBytes(route.netId);
    const bool ok = reg.WriteValues(HKEY_LOCAL_MACHINE, key,
                                    {address, netId, dword("Flags", 0), dword("Timeout", 2000), dword("TransportType", 1)});
    if (!ok)
        setWhy(why, say(m_languageId, QStringLiteral("Die Route %1 kann nicht in die Registry geschrieben werden: %2"),
                        QStringLiteral("The route %1 cannot be written to the registry: %2"))
                        .arg(route.name, reg.lastError()));
    return ok;
}

bool RouteStore::appendFileRoute(const Route& given, QString* why) const
{
    Route route = given;
    if (!checkRoute(route, why, m_languageId))
        return false;
    const QString path = staticRoutesPath();
    xml::Document doc;
    // An existing file that cannot be read ends the call here; going on with an empty document
    // would overwrite its routes.
    if (QFile::exists(path)) {
        if (!loadFile(doc, path, why, m_languageId))
            return false;
    } else {
        doc.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='UTF-8'"));
        doc.createRoot(QStringLiteral("GxConfig")).appendElement(QStringLiteral("RemoteConnections"));
    }
    // Finds the element in a loaded file and in the document just built alike. A file that parses
    // but has another structure is refused and left untouched.
    xml::Node connections = doc.selectSingleNode(QStringLiteral("/GxConfig/RemoteConnections"));
    if (connections.isNull()) {
        setWhy(why, say(m_languageId, QStringLiteral("Die Datei der statischen Routen %1 hat kein /GxConfig/RemoteConnections."),
                        QStringLiteral("The static-routes file %1 has no /GxConfig/RemoteConnections."))
                        .arg(path));
        return false;
    }
    xml::Node node = connections.appendElement(QStringLiteral("Route"));
    node.appendElement(QStringLiteral("Name"), route.name);
    node.appendElement(QStringLiteral("Address"), route.address);
    node.appendElement(QStringLiteral("NetId"), route.netId);
    node.appendElement(QStringLiteral("Type"), QStringLiteral("TCP_IP"));
    return saveFile(doc, path, why, m_languageId);
}

RouteStore::DeleteResult RouteStore::deleteFileRoute(const Route& route, QString* why) const
{
    const QString path = staticRoutesPath();
    if (!QFile::exists(path))
        return DeleteResult::NoFile;
    xml::Document doc;
    if (!loadFile(doc, path, why, m_languageId))
        return DeleteResult::Failed;
    for (const xml::Node& node : doc.selectNodes(kRoutesXPath)) {
        // The blanks trimmed here are those a hand-edited file may have around an address; the
        // name gets no such tolerance.
        if (childText(node, "Name") != route.name
            || childText(node, "Address").trimmed() != route.address.trimmed()
            || !sameNetId(childText(node, "NetId"), route.netId))
            continue;
        // The function returns right after the removal, so a second identical entry stays and the
        // node list is not used on a changed document. Without a match nothing is saved.
        node.parentNode().removeChild(node);
        return saveFile(doc, path, why, m_languageId) ? DeleteResult::Deleted : DeleteResult::Failed;
    }
    // As with NoFile, why is not set here; only Failed comes with a text.
    return DeleteResult::NotFound;
}

RouteStore::DeleteResult RouteStore::deleteRegistryRoute(const Route& route, QString* why) const
{
    // An empty name would make the path below end at the parent key, and a separator would point
    // to a deeper one, so neither may reach DeleteKey.
    if (route.name.isEmpty() || route.name.contains(QLatin1Char('\\'))) {
        setWhy(why, say(m_languageId, QStringLiteral("\"%1\" benennt keine Route der Registry."),
                        QStringLiteral("\"%1\" names no registry route."))
                        .arg(route.name));
        return DeleteResult::Failed;
    }
    for (const Route& listed : registryRoutes()) {
        if (listed.name != route.name)
            continue;
        // A key name occurs once below its parent, so the search can end here: the route of that
        // name now has another address or net id than the one given and is kept.
        if (listed.address.trimmed() != route.address.trimmed() || !sameNetId(listed.netId, route.netId))
            return DeleteResult::NotFound;
        RegAccess reg;
        if (reg.DeleteKey(HKEY_LOCAL_MACHINE, remoteKey() + QLatin1Char('\\') + route.name))
            return DeleteResult::Deleted;
        setWhy(why, say(m_languageId, QStringLiteral("Die Route %1 kann nicht aus der Registry gelöscht werden: %2"),
                        QStringLiteral("The route %1 cannot be deleted from the registry: %2"))
                        .arg(route.name, reg.lastError()));
        return DeleteResult::Failed;
    }
    return DeleteResult::NotFound;
}

} // namespace tvk::devcom
