#pragma once
// Classes by ProgID and class id. A component library registers its classes when the loader loads
// it (TVK_COMPONENT_ENTRY); "registered" means a loaded library registered it. ProgIDs compare
// without regard to letter case.
#include <functional>
#include <map>
#include <optional>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace tvk::com {

// Creates a new instance; the caller owns it (a widget is usually handed to a parent at once).
using Factory = std::function<QObject*()>;

struct ClassInfo {
    QString progId;
    QUuid clsid;
    QStringList aliases;   // further ProgIDs of the same class, e.g. the ".1" version form
    QString library;       // file name of the registering library, empty for built-in classes
    Factory factory;
};

struct LoadReport {
    QStringList loaded;    // file names
    QStringList failed;    // "file name: reason"
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();

    // False when the ProgID or class id is already taken (the first registration stays).
    bool registerClass(const QString& progId, const QUuid& clsid, Factory factory,
                       const QStringList& aliases = {});
    template <class T>
    bool registerClass(const QString& progId, const QUuid& clsid, const QStringList& aliases = {})
    {
        return registerClass(progId, clsid, [] { return static_cast<QObject*>(new T); }, aliases);
    }
    // Removes a class (tests).
    void unregisterClass(const QString& progId);

    bool isRegistered(const QString& progId) const;
    bool isRegistered(const QUuid& clsid) const;
    std::optional<ClassInfo> find(const QString& progId) const;
    std::optional<ClassInfo> find(const QUuid& clsid) const;
    QStringList progIds() const;

    // A new instance, or null with the reason in error ("Class not registered: X").
    QObject* create(const QString& progId, QString* error = nullptr) const;
    QObject* create(const QUuid& clsid, QString* error = nullptr) const;

    // Loads one component library and lets it register its classes. False with the reason when it
    // cannot be loaded or has no entry; a library already loaded is not loaded twice.
    bool loadLibrary(const QString& path, QString* error = nullptr);
    // Loads every component library (*.so) of a folder, in name order. A library that fails is
    // reported through log and skipped.
    LoadReport loadLibraries(const QString& folder, const std::function<void(const QString&)>& log = {});

private:
    ComponentRegistry() = default;
    struct Entry {
        ClassInfo info;
    };
    std::vector<Entry> m_entries;
    std::map<QString, size_t> m_byProgId;   // lower-case ProgID or alias -> entry
    std::map<QString, size_t> m_byClsid;    // class id text -> entry
    QStringList m_loadedLibraries;          // canonical paths
    QString m_loadingLibrary;
};

// Creates an instance and asks it for an interface; deletes the object when it lacks the interface.
template <class I>
I* createAs(const QString& progId, QString* error = nullptr)
{
    QObject* o = ComponentRegistry::instance().create(progId, error);
    if (!o)
        return nullptr;
    if (auto* i = dynamic_cast<I*>(o))
        return i;
    if (error)
        *error = QStringLiteral("No such interface: ") + progId;
    delete o;
    return nullptr;
}

} // namespace tvk::com

// The entry of a component library. Write it once per library:
//   TVK_COMPONENT_ENTRY(reg) { reg.registerClass<MyView>("Lib.MyView", QUuid("{...}")); }
#define TVK_COMPONENT_ENTRY(reg)                                                                   \
    extern "C" __attribute__((visibility("default"))) void tvk_register_components(            \
        tvk::com::ComponentRegistry& reg)
