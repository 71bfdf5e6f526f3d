// Registration of the classes of HvOffline.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "services/offline/editor/Editor.h"

TVK_COMPONENT_ENTRY(reg)
{
    using tvk::offline::Editor;
    reg.registerClass<Editor>(QString::fromLatin1(Editor::kProgId), QUuid("{c295f3b5-c09e-4445-8ada-27e5d8ecb0ea}"),
                              {QString::fromLatin1(Editor::kProgId) + QStringLiteral(".1")});
}
