// Registration of the classes of HvTermLon.
#include <QUuid>

#include "ext/lon/view/QT6251.h"
#include "platform/com/ComponentRegistry.h"

// Enters the QT6251 class in the registry under its name, one fixed UUID and a second, numbered
// name.
TVK_COMPONENT_ENTRY(reg)
{
    reg.registerClass<tvk::lon::QT6251>(QStringLiteral("HvTermLon.QT6251"), QUuid("{5f0e7c2a-3b8d-4c61-9a47-2d1e6b90c3f8}"),
                                        {QStringLiteral("HvTermLon.QT6251.1")});
}
