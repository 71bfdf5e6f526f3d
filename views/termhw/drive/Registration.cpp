/*
 * Registers the drive pages and the progress bar control with the component registry, each under a
 * "TvkTermHw." name and its own class id. The module's entry point calls it once, next to the
 * export, measure and stepper groups.
 */
#include "views/termhw/drive/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/termhw/drive/configQT2371.h"
#include "views/termhw/drive/configQT2772.h"
#include "views/termhw/drive/configQT2792.h"
#include "views/termhw/drive/configQT2795.h"
#include "views/termhw/drive/configQT42x4.h"
#include "views/termhw/drive/configQT8551.h"
#include "views/termhw/pagebase/MyProgBar.h"

namespace tvk::termhw {

void registerDrivePages(com::ComponentRegistry& reg)
{
    // Name and id belong together as a pair: a new page needs a fresh id, since a copied one would
    // stand for two classes.
    reg.registerClass<configQT2371>(QStringLiteral("TvkTermHw.configQT2371"), QUuid("{cea41b83-7040-47f7-a251-25d9415e7114}"));
    reg.registerClass<configQT8551>(QStringLiteral("TvkTermHw.configQT8551"), QUuid("{7f708a8c-1696-4b71-b692-9aedc5c02120}"));
    reg.registerClass<configQT42x4>(QStringLiteral("TvkTermHw.configQT42x4"), QUuid("{a0f7cc4f-56e3-4ea6-8f13-506e077181e6}"));
    // No header is named after this class; its declaration comes in through one of the headers
    // included above.
    reg.registerClass<configQT42x8>(QStringLiteral("TvkTermHw.configQT42x8"), QUuid("{fbecbc6f-6a19-4ab4-92e5-7e1b9f1d8839}"));
    reg.registerClass<configQT2792>(QStringLiteral("TvkTermHw.configQT2792"), QUuid("{23dd8bc2-8ef1-4a3c-97f2-10eafae51737}"));
    reg.registerClass<configQT2772>(QStringLiteral("TvkTermHw.configQT2772"), QUuid("{dcfe572c-4b2f-44cd-915e-14ef7dede7bf}"));
    reg.registerClass<configQT2795>(QStringLiteral("TvkTermHw.configQT2795"), QUuid("{0f72c2e8-ef04-41ce-90e4-4ef9229bb654}"));
    reg.registerClass<MyProgBar>(QStringLiteral("TvkTermHw.MyProgBar"), QUuid("{3f1799f2-751c-4572-bec2-9e35bc542820}"));
}

} // namespace tvk::termhw
