#pragma once
// Test helpers: a temporary folder that is removed afterwards, and the registry moved into it.
#include <QString>
#include <QTemporaryDir>

#include "platform/registry/RegAccess.h"

namespace tvk::test {

// Points the registry at a fresh temporary folder for the lifetime of the object.
class ScopedRegistry {
public:
    ScopedRegistry() { RegAccess::setRootFolder(m_dir.path()); qunsetenv("TARVIK_REGISTRY_ROOT"); }
    ~ScopedRegistry() { RegAccess::setRootFolder({}); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace tvk::test
