// The static-routes file: any file lists its routes or none, and after a route was added the file
// still reads, with that route in it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QTemporaryDir>

#include "platform/devcom/RouteStore.h"

using namespace tvk::devcom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString path = folder.filePath(QStringLiteral("StaticRoutes.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    const RouteStore store(path);
    const QList<Route> before = store.fileRoutes();
    for (const Route& r : before)
        (void)store.deleteFileRoute(r);   // only a route read from the file; at most one is removed
    const QList<Route> left = store.fileRoutes();
    const Route added{QStringLiteral("Fuzz"), QStringLiteral("10.0.0.1.1.1"), QStringLiteral("10.0.0.1"),
                      RouteSource::File};
    if (!store.appendFileRoute(added))
        return 0;
    const QList<Route> after = store.fileRoutes();
    const auto named = [&](const QList<Route>& routes) {
        return std::count_if(routes.begin(), routes.end(), [&](const Route& r) { return r.name == added.name; });
    };
    if (after.size() != left.size() + 1 || named(after) != named(left) + 1) {
        std::fprintf(stderr, "the file does not read back after adding a route (%d routes before, %d after)\n",
                     int(left.size()), int(after.size()));
        std::abort();
    }
    return 0;
}
