// Registration of the classes of the DALI master view libraries: both variants take the same code
// (TvkDaliCode) and register from here; TVK_DALI_FIRMWARE_ADDRESSING is set for the variant whose
// terminal firmware runs the addressing.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "views/dali/main/configMain.h"
#include "views/dali/subviews/Commands.h"
#include "views/dali/subviews/Groups.h"
#include "views/dali/subviews/LightControl.h"
#include "views/dali/subviews/Scenes.h"
#include "views/dali/subviews/Variables.h"

TVK_COMPONENT_ENTRY(reg)
{
    using namespace tvk::dali;
#ifdef TVK_DALI_FIRMWARE_ADDRESSING
    // Both branches define the same three names, variant, lib and ids, so the registrations below
    // serve either build unchanged.
    const DaliVariant variant = DaliVariant::qt6481();
    const QString lib = QStringLiteral("TvkTermQT6481.configQT6481");
    const char* ids[] = {"{5f0d6a41-2b7c-4e93-8a1d-6c2e9b7f4a01}", "{5f0d6a41-2b7c-4e93-8a1d-6c2e9b7f4a02}",
                         "{5f0d6a41-2b7c-4e93-8a1d-6c2e9b7f4a03}", "{5f0d6a41-2b7c-4e93-8a1d-6c2e9b7f4a04}",
                         "{5f0d6a41-2b7c-4e93-8a1d-6c2e9b7f4a05}", "{5f0d6a41-2b7c-4e93-8a1d-6c2e9b7f4a06}"};
#else
    const DaliVariant variant = DaliVariant::qt6401();
    const QString lib = QStringLiteral("TvkTermQT6401.configQT6401");
    // The position in the array binds an id to its class: 0 is the main view, then Commands,
    // LightControl, Variables, Groups and Scenes. Reordering the entries would register classes
    // under each other's ids.
    const char* ids[] = {"{7a3e1c52-9d4b-4f60-b2e8-1d5c7a9e3b11}", "{7a3e1c52-9d4b-4f60-b2e8-1d5c7a9e3b12}",
                         "{7a3e1c52-9d4b-4f60-b2e8-1d5c7a9e3b13}", "{7a3e1c52-9d4b-4f60-b2e8-1d5c7a9e3b14}",
                         "{7a3e1c52-9d4b-4f60-b2e8-1d5c7a9e3b15}", "{7a3e1c52-9d4b-4f60-b2e8-1d5c7a9e3b16}"};
#endif
    // The main view needs the variant in its constructor, so it is registered with a factory. The
    // lambda captures variant by value because it is a local of this function, and the cast makes
    // the lambda return a QObject pointer.
    reg.registerClass(lib, QUuid(ids[0]), [variant] { return static_cast<QObject*>(new configMain(variant)); });
    // The subview classes are registered by type, without the variant. Their names extend lib, for
    // example "TvkTermQT6401.configQT6401Commands".
    reg.registerClass<configCommands>(lib + QStringLiteral("Commands"), QUuid(ids[1]));
    reg.registerClass<configLightControl>(lib + QStringLiteral("LightControl"), QUuid(ids[2]));
    reg.registerClass<configVariables>(lib + QStringLiteral("Variables"), QUuid(ids[3]));
    reg.registerClass<configGroups>(lib + QStringLiteral("Groups"), QUuid(ids[4]));
    reg.registerClass<configScenes>(lib + QStringLiteral("Scenes"), QUuid(ids[5]));
}
