// Registration of the classes of TvkPanelViews: the panel device map, its three widget kinds and the
// settings, UPS and data-key views of the control panels.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/panel/map/clsVDDevicesView.h"
#include "views/panel/settings/clsVD9500Settings.h"
#include "views/panel/settings/clsVD9590Settings.h"
#include "views/panel/settings/clsVd9500Datakey.h"
#include "views/panel/widgets/PanelWidgets.h"

// Ties a class to a textual id and a UUID. The compiler does not check the text against the
// template argument, so renaming a class leaves its id unchanged. A malformed UUID text yields a
// null QUuid without an error.
TVK_COMPONENT_ENTRY(reg)
{
    using namespace tvk::panel;
    reg.registerClass<clsVDDevicesView>(QStringLiteral("TvkPanelViews.clsVDDevicesView"), QUuid("{3c8e7d52-4a61-4f0b-9d2e-6b1f0a7c5e31}"));
    // The map view creates these three widgets itself with new, as kinds 1 to 3 in createWidget,
    // and does not go through this registration.
    reg.registerClass<clsDeviceVDButton>(QStringLiteral("TvkPanelViews.clsDeviceVDButton"), QUuid("{8f2a61c4-0d3b-4e7a-b5c9-2e4d6f8a1b03}"));
    reg.registerClass<clsDeviceVDLOFO>(QStringLiteral("TvkPanelViews.clsDeviceVDLOFO"), QUuid("{a51d7e90-63c2-4b8f-8e1a-7c3b5d9f2e64}"));
    reg.registerClass<clsDeviceVDDPRAM>(QStringLiteral("TvkPanelViews.clsDeviceVDDPRAM"), QUuid("{c7b4e2f1-98a6-4d3c-a2e5-1f6b8d0c4a97}"));
    reg.registerClass<clsVD9500Settings>(QStringLiteral("TvkPanelViews.clsVD9500Settings"), QUuid("{e29c5a83-7b14-4f6d-9c0e-3a8d2b6f1e58}"));
    reg.registerClass<clsVD9590Settings>(QStringLiteral("TvkPanelViews.clsVD9590Settings"), QUuid("{14f8b3d6-2e97-4a5c-b1d0-9e6c3f7a2b81}"));
    // The lower-case d belongs to both the class name and its id.
    reg.registerClass<clsVd9500Datakey>(QStringLiteral("TvkPanelViews.clsVd9500Datakey"), QUuid("{6d3a9f07-c5e2-4b18-8f4a-0b7e2c9d5a36}"));
}
