/*
 * Fills a version record from four build macros, each 0 where the build defines none, and formats
 * such a record as a caption.
 */
#include "app/shell/ProgramVersion.h"

#include "app/core/AppStrings.h"

#ifndef TVK_VERSION_MAJOR
#define TVK_VERSION_MAJOR 0
#endif
#ifndef TVK_VERSION_MINOR
#define TVK_VERSION_MINOR 0
#endif
#ifndef TVK_VERSION_PATCH
#define TVK_VERSION_PATCH 0
#endif
#ifndef TVK_VERSION_REVISION
#define TVK_VERSION_REVISION 0
#endif

namespace tvk::app {

version::ComponentVersion programVersion()
{
    version::ComponentVersion v;
    v.name = appString(6);
    v.major = TVK_VERSION_MAJOR;
    v.minor = TVK_VERSION_MINOR;
    v.build = TVK_VERSION_PATCH;
    v.revision = TVK_VERSION_REVISION;
    v.description = appString(0);
    return v;
}

QString versionCaption(const version::ComponentVersion& v)
{
    return appString(511) + QStringLiteral("  ") + QStringLiteral("%1.%2.0.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

} // namespace tvk::app
