// Registration of the serial interface, timeout, radio, gateway, baud-rate and safety-connection views.
#include "views/term/serialcomm/Registration.h"

#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/term/serialcomm/clsQT6341.h"
#include "views/term/serialcomm/clsQT6501.h"
#include "views/term/serialcomm/clsQT6521.h"
#include "views/term/serialcomm/clsQT6551.h"
#include "views/term/serialcomm/clsQT6571.h"
#include "views/term/serialcomm/clsQT6581.h"
#include "views/term/serialcomm/clsQT6591.h"
#include "views/term/serialcomm/clsQT6654.h"
#include "views/term/serialcomm/clsQT8180.h"
#include "views/term/serialcomm/UltimaRegisters.h"
#include "views/term/serialcomm/clsQV6771.h"

namespace tvk::term {

// Gives the registry one entry per view class: a text name, a class id and, through the template
// argument, the C++ type behind them. The compiler checks only the template argument, so a slip in
// the string or the id still builds, and a renamed class keeps its old string until that is
// changed by hand.
void registerSerialViews(com::ComponentRegistry& reg)
{
    // QUuid parses the braced text at run time, and a malformed string gives a null id instead of
    // a build error. A new entry needs an id of its own, not a copy of its neighbour's.
    reg.registerClass<clsQT6551>(QStringLiteral("TvkTerm.clsQT6551"), QUuid("{46f59760-4598-45e1-a4be-b80135ce48a2}"));
    reg.registerClass<clsQT6581>(QStringLiteral("TvkTerm.clsQT6581"), QUuid("{9e49e481-c612-4d17-9386-df63768fb895}"));
    reg.registerClass<clsQT6501>(QStringLiteral("TvkTerm.clsQT6501"), QUuid("{d41629f5-4c05-4a68-8d34-8ab93260853a}"));
    reg.registerClass<clsQT6591>(QStringLiteral("TvkTerm.clsQT6591"), QUuid("{db39ac84-cf96-4f36-bfbd-d47b1dfb612e}"));
    reg.registerClass<clsQT6571>(QStringLiteral("TvkTerm.clsQT6571"), QUuid("{94640391-0d11-4f56-ba36-cafa837fae90}"));
    reg.registerClass<clsQT6341>(QStringLiteral("TvkTerm.clsQT6341"), QUuid("{91efb916-1c41-4283-b18b-c325d1f756cf}"));
    reg.registerClass<clsQT6654>(QStringLiteral("TvkTerm.clsQT6654"), QUuid("{8f34f3b0-ff0c-42ec-bcbd-f130e3ccd193}"));
    reg.registerClass<clsQT8180>(QStringLiteral("TvkTerm.clsQT8180"), QUuid("{a63825d3-3804-4f05-869d-75a2e301a2e0}"));
    // Unlike the views built on the serial base, this one is a plain widget that shows rows handed
    // to it.
    reg.registerClass<UltimaRegisters>(QStringLiteral("TvkTerm.UltimaRegisters"), QUuid("{a82b7c38-ee04-44c6-ae49-56c46edc3d55}"));
    reg.registerClass<clsQV6771>(QStringLiteral("TvkTerm.clsQV6771"), QUuid("{e94cac24-524d-4063-8c85-a8b97b908271}"));
    reg.registerClass<clsQT6521>(QStringLiteral("TvkTerm.clsQT6521"), QUuid("{b1849219-d73b-4a8a-95d2-19117bc4911c}"));
}

} // namespace tvk::term
