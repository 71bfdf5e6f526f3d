#pragma once
// What the offline tests share: the small test catalogue, the registry in a temporary folder with
// the program's common key, and the module's catalogue reset around each test.
#include <QString>

#include "platform/registry/RegAccess.h"
#include "services/offline/archive/ArchiveStore.h"
#include "services/offline/catalogue/TerminalCatalogue.h"
#include "support/TempDir.h"

namespace tvk::test {

inline QString offlineCatalogueFolder() { return QStringLiteral(TVK_OFFLINE_DATA_DIR); }
inline QString offlineCataloguePath() { return offlineCatalogueFolder() + QStringLiteral("/GxTerminals.xml"); }

class OfflineRegistry {
public:
    // The common key of the current user exists (the program made it); the machine's InstallPath
    // names the test catalogue's folder unless installPath is false.
    explicit OfflineRegistry(bool installPath = true)
    {
        RegAccess reg;
        reg.CreateKey(HKEY_CURRENT_USER, offline::ArchiveStore::key());
        if (installPath)
            reg.WriteRegString(HKEY_LOCAL_MACHINE, offline::ArchiveStore::key(), QStringLiteral("InstallPath"),
                               offlineCatalogueFolder());
        offline::TerminalCatalogue::module().unload();
    }
    ~OfflineRegistry() { offline::TerminalCatalogue::module().unload(); }
    QString path() const { return m_registry.path(); }

private:
    ScopedRegistry m_registry;
};

} // namespace tvk::test
