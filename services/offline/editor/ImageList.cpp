/*
 * Looks up a numbered picture on disk at each call, checking first that it exists, and keeps
 * nothing between calls.
 */
#include "services/offline/editor/ImageList.h"

#include <QFileInfo>

#include "platform/paths/AppPaths.h"

namespace tvk::offline {

QIcon imageListIcon(int index)
{
    if (index < 0)
        return {};
    const QString path = paths::programFolder() + QStringLiteral("/icons/tree/%1.svg").arg(index);
    return QFileInfo(path).isFile() ? QIcon(path) : QIcon();
}

} // namespace tvk::offline
