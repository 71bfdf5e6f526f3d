/*
 * Keeps every registered class as an entry in one vector and reaches it through two maps, one from
 * ProgIDs and aliases, one from class id text, both holding vector indexes. Loading a library
 * resolves its entry function and calls it with this registry; the entry then calls back into
 * registerClass, which stamps each class with the file name held in m_loadingLibrary. Creating an
 * object looks the class up, takes a copy of its info and runs the factory in it.
 */
#include "platform/com/ComponentRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace tvk::com {

namespace {

// Surrounding blanks are dropped as well as letter case, so " Lib.MyView " and "lib.myview" share
// one key. Every access to m_byProgId has to build its key here.
QString progIdKey(const QString& progId) { return progId.trimmed().toLower(); }
QString clsidKey(const QUuid& clsid) { return clsid.toString(QUuid::WithBraces).toLower(); }

using EntryFunction = void (*)(ComponentRegistry&);

} // namespace

ComponentRegistry& ComponentRegistry::instance()
{
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::registerClass(const QString& progId, const QUuid& clsid, Factory factory,
                                      const QStringList& aliases)
{
    if (progId.trimmed().isEmpty() || !factory)
        return false;
    QStringList names{progId};
    names += aliases;
    // All names and the class id are checked before anything is stored, so a refused call leaves
    // the registry as it was. An alias that repeats the class's own ProgID passes, since both lead
    // to the same entry.
    for (const QString& name : names)
        if (m_byProgId.count(progIdKey(name)))
            return false;
    // A null class id is allowed and never indexed, so several classes can do without one; they
    // are found by ProgID only.
    if (!clsid.isNull() && m_byClsid.count(clsidKey(clsid)))
        return false;

    // Taken before the push_back, the size is the position the new entry will get.
    const size_t index = m_entries.size();
    m_entries.push_back(Entry{ClassInfo{progId, clsid, aliases, m_loadingLibrary, std::move(factory)}});
    for (const QString& name : names)
        m_byProgId[progIdKey(name)] = index;
    if (!clsid.isNull())
        m_byClsid[clsidKey(clsid)] = index;
    return true;
}

void ComponentRegistry::unregisterClass(const QString& progId)
{
    const auto it = m_byProgId.find(progIdKey(progId));
    if (it == m_byProgId.end())
        return;
    const size_t index = it->second;
    // The name given may be an alias: every name leading to the same entry goes, not just this
    // one. Erasing returns the next iterator, which keeps the loop valid.
    for (auto i = m_byProgId.begin(); i != m_byProgId.end();)
        i = (i->second == index) ? m_byProgId.erase(i) : std::next(i);
    for (auto i = m_byClsid.begin(); i != m_byClsid.end();)
        i = (i->second == index) ? m_byClsid.erase(i) : std::next(i);
    // The entry stays in the vector (indexes of the others must not move) but loses its factory.
    m_entries[index].info.factory = nullptr;
}

bool ComponentRegistry::isRegistered(const QString& progId) const { return find(progId).has_value(); }
bool ComponentRegistry::isRegistered(const QUuid& clsid) const { return find(clsid).has_value(); }

std::optional<ClassInfo> ComponentRegistry::find(const QString& progId) const
{
    const auto it = m_byProgId.find(progIdKey(progId));
    if (it == m_byProgId.end())
        return std::nullopt;
    // The info is handed out as a copy, factory included, so it stays usable when the vector grows
    // or the class is unregistered later.
    return m_entries[it->second].info;
}

std::optional<ClassInfo> ComponentRegistry::find(const QUuid& clsid) const
{
    if (clsid.isNull())
        return std::nullopt;
    const auto it = m_byClsid.find(clsidKey(clsid));
    if (it == m_byClsid.end())
        return std::nullopt;
    return m_entries[it->second].info;
}

QStringList ComponentRegistry::progIds() const
{
    QStringList ids;
    // In order of registration and without aliases; an entry without a factory is one that was
    // unregistered.
    for (const Entry& e : m_entries)
        if (e.info.factory)
            ids << e.info.progId;
    return ids;
}

// Shared end of both create calls; name only serves the message. The error text is written on
// failure only, so a caller must not read it as a sign of success or failure.
static QObject* createFrom(const std::optional<ClassInfo>& info, const QString& name, QString* error)
{
    if (!info || !info->factory) {
        if (error)
            *error = QStringLiteral("Class not registered: ") + name;
        return nullptr;
    }
    QObject* object = nullptr;
    try {
        object = info->factory();
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(name, QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
    // A factory that returns null without throwing counts as a failure too.
    if (!object && error)
        *error = QStringLiteral("Cannot create ") + name;
    return object;
}

QObject* ComponentRegistry::create(const QString& progId, QString* error) const
{
    return createFrom(find(progId), progId, error);
}

QObject* ComponentRegistry::create(const QUuid& clsid, QString* error) const
{
    return createFrom(find(clsid), clsid.toString(QUuid::WithBraces), error);
}

bool ComponentRegistry::loadLibrary(const QString& path, QString* error)
{
    const QFileInfo file(path);
    // Empty for a file that does not exist. Links are resolved, so two paths to one file count as
    // the same library.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty()) {
        if (error)
            *error = QStringLiteral("No such file: ") + path;
        return false;
    }
    // Running the entry a second time would only meet names that are already taken.
    if (m_loadedLibraries.contains(canonical))
        return true;

    // The library is never unloaded: its classes' code must stay mapped for the program's life.
    QLibrary library(canonical);
    // The hint has no effect once the library is loaded, so it must come before load().
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return false;
    }
    // The name must match the function that TVK_COMPONENT_ENTRY defines; its C linkage keeps the
    // name findable as plain text.
    const auto entry = reinterpret_cast<EntryFunction>(library.resolve("tvk_register_components"));
    if (!entry) {
        if (error)
            *error = QStringLiteral("Not a component library (no entry tvk_register_components)");
        library.unload();
        return false;
    }
    // Set only while the entry runs and cleared on both ways out; otherwise classes registered
    // later by the program itself would carry this library's name.
    m_loadingLibrary = file.fileName();
    try {
        entry(*this);
    } catch (const std::exception& e) {
        m_loadingLibrary.clear();
        if (error)
            *error = QStringLiteral("Registration failed: ") + QString::fromLocal8Bit(e.what());
        return false;
    }
    m_loadingLibrary.clear();
    // Noted only after the entry has returned, so a library that failed is tried again on the next
    // call.
    m_loadedLibraries << canonical;
    return true;
}

LoadReport ComponentRegistry::loadLibraries(const QString& folder,
                                            const std::function<void(const QString&)>& log)
{
    LoadReport report;
    const QDir dir(folder);
    if (!dir.exists()) {
        if (log)
            log(QStringLiteral("Component folder not found: ") + folder);
        return report;
    }
    // The name order matters: when two libraries register the same ProgID, the one loaded first
    // keeps it.
    const QStringList files = dir.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QString error;
        if (loadLibrary(dir.filePath(name), &error)) {
            report.loaded << name;
        } else {
            report.failed << name + QStringLiteral(": ") + error;
            if (log)
                log(QStringLiteral("Component library skipped: %1: %2").arg(name, error));
        }
    }
    return report;
}

} // namespace tvk::com
