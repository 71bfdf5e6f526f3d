/*
 * Enters the ExportScript page in the component registry it is handed, under a fixed text name and
 * UUID.
 */
#include "views/termhw/export/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/termhw/export/ExportScript.h"

namespace tvk::termhw {

void registerExportPages(com::ComponentRegistry& reg)
{
    reg.registerClass<ExportScript>(QStringLiteral("TvkTermHw.ExportScript"), QUuid("{6f0d2a41-93c8-4b6e-a5d1-0c7e9b3f2a18}"));
}

} // namespace tvk::termhw
