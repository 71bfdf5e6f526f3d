// Registration of the classes of TvkPlcVars: the PLC declaration generator.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/plcvars/clsListSPSVariables.h"

TVK_COMPONENT_ENTRY(reg)
{
    using tvk::plcvars::clsListSPSVariables;
    reg.registerClass<clsListSPSVariables>(QString::fromLatin1(clsListSPSVariables::kProgId),
                                           QUuid("{5b7e2c14-93a8-4f61-b0d2-7c4e18a9f356}"));
}
