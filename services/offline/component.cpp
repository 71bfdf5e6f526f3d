// Registration of the classes of HvOffline.
#include <QUuid>

#include "platform/com/ComponentRegistry.h"
#include "services/offline/editor/Editor.h"
#include "services/offline/tablesync/TableSync.h"

// Registers the two classes of this module, the editor and the table sync, each under its program
// id with a fixed class id, and with the same name plus ".1" as a further name.
TVK_COMPONENT_ENTRY(reg)
{
    using tvk::offline::Editor;
    using tvk::offline::sync::TableSync;
    reg.registerClass<Editor>(QString::fromLatin1(Editor::kProgId), QUuid("{c295f3b5-c09e-4445-8ada-27e5d8ecb0ea}"),
                              {QString::fromLatin1(Editor::kProgId) + QStringLiteral(".1")});
    reg.registerClass<TableSync>(QString::fromLatin1(TableSync::kProgId), QUuid("{9FD05085-15DB-11D8-9F8F-8B1FF4EABAE0}"),
                                 {QString::fromLatin1(TableSync::kProgId) + QStringLiteral(".1")});
}
