// Registration of the classes of GxSmIOLinkExtension.
#include <QUuid>

#include "ext/iolink/view/GxExtPPControl.h"
#include "platform/com/ComponentRegistry.h"

// Ties each C++ class to a name without a version, a fixed class id and a list holding that name
// with .1 appended.
TVK_COMPONENT_ENTRY(reg)
{
    reg.registerClass<tvk::iolink::GxExtPP>(QStringLiteral("GxSmIOLinkExtension.GxExtPP"),
                                            QUuid("{8d3c51e2-6a4f-4b7e-9c02-51f7a3e6d8b4}"),
                                            {QStringLiteral("GxSmIOLinkExtension.GxExtPP.1")});
    // Needs its own id and names, as shared ones could not tell the two classes apart.
    reg.registerClass<tvk::iolink::extensionObj>(QStringLiteral("GxSmIOLinkExtension.extensionObj"),
                                                 QUuid("{2f9a6c7d-1b38-4e05-a8d4-73c0e91b56fa}"),
                                                 {QStringLiteral("GxSmIOLinkExtension.extensionObj.1")});
}
