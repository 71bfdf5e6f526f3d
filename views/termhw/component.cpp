// Registration of the classes of TvkTermHw. The developer tools page has no configuration in this
// system; it shows the device header and says so.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "viewkit/NoConfigurationView.h"
#include "views/termhw/drive/Registration.h"
#include "views/termhw/export/Registration.h"
#include "views/termhw/measure/Registration.h"
#include "views/termhw/stepper/Registration.h"

TVK_COMPONENT_ENTRY(reg)
{
    using tvk::NoConfigurationView;
    reg.registerClass<NoConfigurationView>(QStringLiteral("TvkTermHw.AdminTool"),
                                           QUuid("{b2e47c90-5d13-4f8a-9e62-7a1c4d0b8e35}"));
    tvk::termhw::registerDrivePages(reg);
    tvk::termhw::registerExportPages(reg);
    tvk::termhw::registerMeasurePages(reg);
    tvk::termhw::registerStepperPages(reg);
}
