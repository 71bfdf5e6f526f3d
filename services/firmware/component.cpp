// Registration of the classes of HvFirmwareSrv.
#include "interfaces/FirmwareService.h"
#include "platform/com/ComponentRegistry.h"
#include "services/firmware/service/FirmwareService.h"

// Registers the firmware service class with the component registry under its ProgID and class ID,
// and hands over the versioned ProgID in a list beside them.
TVK_COMPONENT_ENTRY(reg)
{
    reg.registerClass<tvk::firmware::FirmwareService>(QLatin1String(tvk::clsid::kFirmwareServiceProgId),
                                                      tvk::clsid::kFirmwareService,
                                                      {QLatin1String(tvk::clsid::kFirmwareServiceProgIdVersion)});
}
