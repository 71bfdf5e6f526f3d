/*
 * Makes the measurement pages available through the component registry by pairing each page class
 * with a text name and a UUID. The calls do not depend on each other, and a further page needs its
 * header above and one more call with a name and UUID of its own.
 */
#include "views/termhw/measure/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/termhw/measure/configQT3253.h"
#include "views/termhw/measure/configQT32x4.h"
#include "views/termhw/measure/configQT3832.h"
#include "views/termhw/measure/configQT3911.h"
#include "views/termhw/measure/configQT3912.h"
#include "views/termhw/measure/configQT3976.h"
#include "views/termhw/measure/configQT5871.h"

namespace tvk::termhw {

void registerMeasurePages(com::ComponentRegistry& reg)
{
    reg.registerClass<configQT3912>(QStringLiteral("TvkTermHw.configQT3912"), QUuid("{3416629c-4bb7-4cc4-9f1c-bb91eeda6a24}"));
    reg.registerClass<configQT3911>(QStringLiteral("TvkTermHw.configQT3911"), QUuid("{10160060-a5be-427a-8d97-ca6063d475a8}"));
    reg.registerClass<configQT3976>(QStringLiteral("TvkTermHw.configQT3976"), QUuid("{5c1e7a2d-8f43-4b69-a0d2-3e9b6c71f845}"));
    reg.registerClass<configQT5871>(QStringLiteral("TvkTermHw.configQT5871"), QUuid("{9a4f0b13-27c6-4e85-b1d9-6f02e8a3c547}"));
    reg.registerClass<configQT3832>(QStringLiteral("TvkTermHw.configQT3832"), QUuid("{e36b1d58-4a0f-47c2-9b8e-15d7f4a2c093}"));
    reg.registerClass<configQT32x4>(QStringLiteral("TvkTermHw.configQT32x4"), QUuid("{71c8e4a9-0d35-4f6b-8a27-c94e1b5d3f60}"));
    // This class has no include named after it; its declaration arrives through one of the headers
    // above. QUuid parses its text at run time, so a mistyped one yields a null UUID, not a
    // compile error.
    reg.registerClass<configQT32x8>(QStringLiteral("TvkTermHw.configQT32x8"), QUuid("{b58d2f07-6e19-4c3a-9f41-2a7c0e8b6d15}"));
    reg.registerClass<configQT3253>(QStringLiteral("TvkTermHw.configQT3253"), QUuid("{2d9a6c41-f8b3-4e07-a516-8c3e7b0f9d22}"));
}

} // namespace tvk::termhw
