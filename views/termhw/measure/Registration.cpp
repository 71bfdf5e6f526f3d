#include "views/termhw/measure/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/termhw/measure/configQT3911.h"
#include "views/termhw/measure/configQT3912.h"

namespace tvk::termhw {

void registerMeasurePages(com::ComponentRegistry& reg)
{
    reg.registerClass<configQT3912>(QStringLiteral("TvkTermHw.configQT3912"), QUuid("{3416629c-4bb7-4cc4-9f1c-bb91eeda6a24}"));
    reg.registerClass<configQT3911>(QStringLiteral("TvkTermHw.configQT3911"), QUuid("{10160060-a5be-427a-8d97-ca6063d475a8}"));
}

} // namespace tvk::termhw
