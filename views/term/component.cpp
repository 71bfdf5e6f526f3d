// Registration of the classes of TvkTermViews: each view under "TvkTerm." + its class name.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/term/analog/Registration.h"
#include "views/term/intelligent/clsQT2701.h"
#include "views/term/intelligent/clsQT2752.h"
#include "views/term/intelligent/clsQT4552.h"
#include "views/term/intelligent/clsQT5551.h"
#include "views/term/intelligent/clsQT5801.h"
#include "views/term/intelligent/clsQT5851.h"
#include "views/term/intelligent/clsQT5881.h"

TVK_COMPONENT_ENTRY(reg)
{
    using namespace tvk::term;
    reg.registerClass<clsQT2752>(QStringLiteral("TvkTerm.clsQT2752"), QUuid("{823983bc-28c2-497a-9b80-1a6705705d6c}"));
    reg.registerClass<clsQT5851>(QStringLiteral("TvkTerm.clsQT5851"), QUuid("{5703fdf3-26f3-4517-a739-2d6b26f5f6a5}"));
    reg.registerClass<clsQT2701>(QStringLiteral("TvkTerm.clsQT2701"), QUuid("{4d38cdf7-7e05-4290-9fb6-41f291dcc55e}"));
    reg.registerClass<clsQT4552>(QStringLiteral("TvkTerm.clsQT4552"), QUuid("{4b601f15-6c08-4e77-8842-79b078038cf7}"));
    reg.registerClass<clsQT5551>(QStringLiteral("TvkTerm.clsQT5551"), QUuid("{a89493d5-b601-4cae-9594-e759d7a09cb5}"));
    reg.registerClass<clsQT5881>(QStringLiteral("TvkTerm.clsQT5881"), QUuid("{d30459af-bf43-4c45-892a-32357578cc28}"));
    reg.registerClass<clsQT5801>(QStringLiteral("TvkTerm.clsQT5801"), QUuid("{c1217f34-aabf-4304-a16d-29f1dc45ba40}"));
    registerAnalogViews(reg);
}
