// Registration of the classes of HvGfxSvr.
#include <QUuid>

#include "interfaces/ClassIds.h"
#include "native/gfx/ATLGfxObj.h"
#include "platform/com/ComponentRegistry.h"

// Ties the control class to its program id, its class id and a list holding the versioned program
// id, in one call.
TVK_COMPONENT_ENTRY(reg)
{
    reg.registerClass<tvk::native::gfx::CATLGfxObj>(QLatin1String(tvk::clsid::kStationGraphProgId),
                                                   tvk::clsid::kStationGraph,
                                                   {QStringLiteral("HvGfxSvr.ATLGfxObj.1")});
}
