// Registration of the classes of TvkTermHw. The register documentation and developer tools pages
// have no configuration in this system; both show the device header and say so.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "viewkit/NoConfigurationView.h"
#include "views/termhw/drive/Registration.h"
#include "views/termhw/measure/Registration.h"
#include "views/termhw/stepper/Registration.h"

TVK_COMPONENT_ENTRY(reg)
{
    using tvk::NoConfigurationView;
    reg.registerClass<NoConfigurationView>(QStringLiteral("TvkTermHw.ExportScript"),
                                           QUuid("{6f0d2a41-93c8-4b6e-a5d1-0c7e9b3f2a18}"));
    reg.registerClass<NoConfigurationView>(QStringLiteral("TvkTermHw.AdminTool"),
                                           QUuid("{b2e47c90-5d13-4f8a-9e62-7a1c4d0b8e35}"));
    tvk::termhw::registerDrivePages(reg);
    tvk::termhw::registerMeasurePages(reg);
    tvk::termhw::registerStepperPages(reg);
}
