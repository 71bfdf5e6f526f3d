#pragma once
// A station context as the program fills it for a scan, on the shipped catalogues
// ("TerminalResource.xml", "RefList.xml") of a share folder, with the description cache and the
// written files in a folder of the test's own.
#include <QString>

#include "app/station/RefList.h"
#include "app/station/StationContext.h"
#include "app/station/TerminalResource.h"

namespace tvk::test {

class ShippedCatalogues {
public:
    ShippedCatalogues(const QString& shareFolder, const QString& workFolder);
    ShippedCatalogues(const ShippedCatalogues&) = delete;
    ShippedCatalogues& operator=(const ShippedCatalogues&) = delete;

    station::StationContext ctx;

private:
    station::TerminalResource m_catalogue;
    station::RefList m_refList;
};

} // namespace tvk::test
