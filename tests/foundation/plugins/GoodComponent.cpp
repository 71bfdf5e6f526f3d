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
