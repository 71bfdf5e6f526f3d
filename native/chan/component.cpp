// Registration of the classes of HvChanSrv.
#include <QUuid>

#include "native/chan/IoChView.h"
#include "native/chan/TraceView.h"
#include "platform/com/ComponentRegistry.h"

// Ties each of the two view classes to a program ID, a class ID and a versioned program ID.
// Clients find COM classes by these, so changing one breaks existing references.
TVK_COMPONENT_ENTRY(reg)
{
    using namespace tvk::native;
    reg.registerClass<CIoChView>(QStringLiteral("HvChanSrv.IoChView"), QUuid("{3f6d2b90-7c41-4e8a-b5d2-91a0c4e7f215}"),
                                 {QStringLiteral("HvChanSrv.IoChView.1")});
    reg.registerClass<CTraceView>(QStringLiteral("HvChanSrv.TraceView"), QUuid("{d2a7e4c1-58b3-4f06-9e1a-6c3b7f20a984}"),
                                  {QStringLiteral("HvChanSrv.TraceView.1")});
}
