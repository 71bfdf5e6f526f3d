// Registration of the classes of HvMapping.
#include "platform/com/ComponentRegistry.h"
#include "services/mapping/entry/HvIntf.h"

TVK_COMPONENT_ENTRY(reg)
{
    // The factory creates a new object on each call and hands it out as a plain QObject pointer.
    reg.registerClass(QString::fromLatin1(tvk::clsid::kHvIntfProgId), tvk::clsid::kHvIntf,
                      [] { return static_cast<QObject*>(new tvk::mapping::HvIntf); },
                      {QString::fromLatin1(tvk::clsid::kHvIntfProgIdVersioned)});
}
