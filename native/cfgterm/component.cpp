// Registration of the classes of HvConfigTerm.
#include "interfaces/ClassIds.h"
#include "native/cfgterm/HvCfgData.h"
#include "platform/com/ComponentRegistry.h"

// Ties the class id and ProgID to CHvCfgData; the list adds a second ProgID ending in a version
// number.
TVK_COMPONENT_ENTRY(reg)
{
    reg.registerClass<tvk::native::CHvCfgData>(QLatin1String(tvk::clsid::kHvCfgDataProgId), tvk::clsid::kHvCfgData,
                                               {QStringLiteral("HvConfigTerm.HvCfgData.1")});
}
