/*
 * Enters the page class configQT2791 in the registry it is handed, under its text name and a fixed
 * id.
 */
#include "views/termhw/stepper/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/termhw/stepper/configQT2791.h"

namespace tvk::termhw {

void registerStepperPages(com::ComponentRegistry& reg)
{
    reg.registerClass<configQT2791>(QStringLiteral("TvkTermHw.configQT2791"), QUuid("{5b9e3c71-2a84-4f0d-b6e1-93c7d2a4f815}"));
}

} // namespace tvk::termhw
