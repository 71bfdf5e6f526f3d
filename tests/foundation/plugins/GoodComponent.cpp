// A component library for the loader tests: registers one class.
#include <QObject>

#include "platform/com/ComponentRegistry.h"

namespace {
class Thing : public QObject {
public:
    Thing() { setObjectName(QStringLiteral("thing from library")); }
};
} // namespace

TVK_COMPONENT_ENTRY(reg)
{
    reg.registerClass<Thing>(QStringLiteral("TestLib.Thing"),
                             QUuid(QStringLiteral("{5d0c8f3e-2a41-4c55-9a0e-7f1b2c3d4e5f}")),
                             {QStringLiteral("TestLib.Thing.1")});
}

// What the library finds under a process-wide name, for the test that the program and a loaded
// library share it.
#include "platform/com/ProcessShared.h"

extern "C" Q_DECL_EXPORT int* tvktest_shared_number()
{
    return &tvk::com::processShared<int>("tvk.test.sharedNumber");
}
