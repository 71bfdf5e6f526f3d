// Registration of the counter, analog, watchdog, current-limit and temperature views.
#include "views/term/analog/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/term/analog/FeatureLimitView.h"
#include "views/term/analog/clsQT1751.h"
#include "views/term/analog/clsQT2162.h"
#include "views/term/analog/clsQT3002.h"
#include "views/term/analog/clsQT3008.h"
#include "views/term/analog/clsQT3052.h"
#include "views/term/analog/clsQT30580010.h"
#include "views/term/analog/clsQT3141.h"
#include "views/term/analog/clsQT3952.h"
#include "views/term/analog/clsQT3971.h"
#include "views/term/analog/clsQT4264.h"
#include "views/term/analog/clsQV2334.h"

namespace tvk::term {

// Ties each view class to a name and a class id. The name is "TvkTerm." followed by the class
// name, and no two entries share a name or an id, so a new view needs a fresh pair. By the rules
// of COM an id stays with its class once published; changing one here would cut off whoever looks
// the class up by it.
void registerAnalogViews(com::ComponentRegistry& reg)
{
    // QUuid parses its text at run time. A malformed string still compiles and yields a null id,
    // so copy ids with their braces and hyphens complete.
    reg.registerClass<clsQT1751>(QStringLiteral("TvkTerm.clsQT1751"), QUuid("{c4f569a0-40ac-40e4-a9da-d4c7aded6cc2}"));
    reg.registerClass<clsQT4264>(QStringLiteral("TvkTerm.clsQT4264"), QUuid("{65cf99d7-caf4-4502-a8cf-78c554c2e01f}"));
    reg.registerClass<clsQT2162>(QStringLiteral("TvkTerm.clsQT2162"), QUuid("{152eb581-c855-41fd-a190-fd06c2b2a6e9}"));
    // Declared in clsQT2162.h beside its base class, hence no include of its own.
    reg.registerClass<clsQT2162b>(QStringLiteral("TvkTerm.clsQT2162b"), QUuid("{36745e85-5314-4dd9-a1b0-e59609ec8941}"));
    reg.registerClass<clsQV2334>(QStringLiteral("TvkTerm.clsQV2334"), QUuid("{c78da1e9-dba4-433e-b88f-fd638a2f12bc}"));
    reg.registerClass<clsQV23341001>(QStringLiteral("TvkTerm.clsQV23341001"), QUuid("{f0f5a76f-0707-4a4d-8025-cbdbf8dcfda7}"));
    // This and the next four come from FeatureLimitView.h and differ in the table they pass to
    // their base. Each is still a class of its own, because registerClass takes the type as its
    // template argument.
    reg.registerClass<clsQT3552>(QStringLiteral("TvkTerm.clsQT3552"), QUuid("{ccaa7d92-17db-4ccc-8196-32e9e63c6aa6}"));
    reg.registerClass<clsQT3582>(QStringLiteral("TvkTerm.clsQT3582"), QUuid("{2de5fcb5-0e11-4446-b188-7291f27159da}"));
    reg.registerClass<clsQT3524>(QStringLiteral("TvkTerm.clsQT3524"), QUuid("{3a0b0027-c61b-4892-982b-14dd5e971bec}"));
    reg.registerClass<clsQT3514>(QStringLiteral("TvkTerm.clsQT3514"), QUuid("{0f961bce-e9a4-47fe-b73d-c253364038d6}"));
    reg.registerClass<clsQT3852>(QStringLiteral("TvkTerm.clsQT3852"), QUuid("{8b3d8b80-091a-4fa5-851f-b272a446ddea}"));
    reg.registerClass<clsQT3952>(QStringLiteral("TvkTerm.clsQT3952"), QUuid("{514d92ad-fd81-4a96-83bf-12d11109797d}"));
    reg.registerClass<clsQT3971>(QStringLiteral("TvkTerm.clsQT3971"), QUuid("{9a2d0663-d135-4b3b-9157-3c31ef721fb2}"));
    reg.registerClass<clsQT3141>(QStringLiteral("TvkTerm.clsQT3141"), QUuid("{62a079dd-f562-41c4-8202-b665566340ac}"));
    reg.registerClass<clsQT3052>(QStringLiteral("TvkTerm.clsQT3052"), QUuid("{1487f821-4c41-49d6-a2e4-68d86bd6f412}"));
    reg.registerClass<clsQT30529191>(QStringLiteral("TvkTerm.clsQT30529191"), QUuid("{5b5373aa-148a-4550-aa9d-abd8149ea9ac}"));
    reg.registerClass<clsQT3008>(QStringLiteral("TvkTerm.clsQT3008"), QUuid("{1af64fa8-a5bb-4f50-b23c-105e178bc30c}"));
    reg.registerClass<clsQT3002>(QStringLiteral("TvkTerm.clsQT3002"), QUuid("{45e73cab-c8d1-43e4-b624-0e28a34dcb02}"));
    reg.registerClass<clsQT30580010>(QStringLiteral("TvkTerm.clsQT30580010"), QUuid("{5c6c6bbd-92de-4d98-8000-9722d49df02f}"));
}

} // namespace tvk::term
