// Registration of the classes of HvReportSrv.
#include <QUuid>

#include "native/report/MappingReportView.h"
#include "native/report/PartsListView.h"
#include "platform/com/ComponentRegistry.h"

// Makes both report views available by name and class id. Callers look the classes up by these
// strings and ids, so changing one would break whoever creates a view through it.
TVK_COMPONENT_ENTRY(reg)
{
    using namespace tvk::native;
    reg.registerClass<CRepGlobDevMappingView>(QStringLiteral("HvReportSrv.RepGlobDevMappingView"),
                                              QUuid("{5c1b7a52-3f0e-4d8e-9a61-0b2f6f1d7e31}"),
                                              {QStringLiteral("HvReportSrv.RepGlobDevMappingView.1")});
    reg.registerClass<CRepPartsListView>(QStringLiteral("HvReportSrv.RepPartsListView"),
                                         QUuid("{a8e4d3c6-91b2-4f57-8c0d-6e2a3b9f4c18}"),
                                         {QStringLiteral("HvReportSrv.RepPartsListView.1")});
}
