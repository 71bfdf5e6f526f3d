/*
 * Turns icon numbers and button keys into file paths below the icons folder and loads each path
 * once, into a map that has no lock.
 */
#include "app/shell/IconSet.h"

#include <map>
#include <QFileInfo>

#include "platform/paths/AppPaths.h"

namespace tvk::app::IconSet {

namespace {

// Pictures are loaded once per file and kept; a missing file gives (and keeps) an empty icon.
QIcon cached(const QString& relative)
{
    static std::map<QString, QIcon> cache;
    const QString path = folder() + QLatin1Char('/') + relative;
    const auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    QIcon icon;
    if (QFileInfo(path).isFile())
        icon = QIcon(path);
    // The empty icon of a missing file is kept too, so a file added later is not seen until the
    // program starts again.
    cache.emplace(path, icon);
    return icon;
}

} // namespace

QString folder()
{
    return paths::programFolder() + QStringLiteral("/icons");
}

QIcon treeImage(int index)
{
    if (index < 0)
        return QIcon();
    return cached(QStringLiteral("tree/%1.svg").arg(index));
}

QIcon toolbarImage(const QString& key)
{
    // A slash or a dot is refused, so that a key such as ../tree/3 does not lead out of toolbar/.
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('.')))
        return QIcon();
    return cached(QStringLiteral("toolbar/%1.svg").arg(key));
}

QIcon windowIcon()
{
    return cached(QStringLiteral("Tarvik.svg"));
}

} // namespace tvk::app::IconSet
