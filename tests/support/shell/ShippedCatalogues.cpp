/*
 * Fills a station context from a share folder and a work folder; the context points to the
 * catalogue and reference list held beside it, so it must not outlive this object.
 */
#include "support/shell/ShippedCatalogues.h"

#include <QDir>

namespace tvk::test {

ShippedCatalogues::ShippedCatalogues(const QString& shareFolder, const QString& workFolder)
    : m_catalogue(shareFolder)
{
    ctx.programFolder = shareFolder;
    ctx.resourceFolder = shareFolder;
    ctx.deviceCacheFolder = QDir(workFolder).filePath(QStringLiteral("cache"));
    ctx.writableFolder = QDir(workFolder).filePath(QStringLiteral("out"));
    QDir().mkpath(ctx.writableFolder);
    ctx.terminalResource = &m_catalogue;
    m_refList.fLoadRefList(shareFolder + QStringLiteral("/RefList.xml"));
    ctx.refList = &m_refList;
}

} // namespace tvk::test
