// The description cache: a cached description file with any content is taken, or refused and
// rebuilt, while a device is added to the station; never a crash.
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/station/StationContext.h"
#include "app/station/modDevice.h"
#include "platform/xml/Xml.h"

using namespace tvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    static const QString cache = folder.filePath(QStringLiteral("Devices"));
    QDir().mkpath(cache);

    const QString name = QStringLiteral("QT3052-0000");
    QFile file(cache + QStringLiteral("/") + name + QStringLiteral(".xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    station::StationContext context;
    context.resourceFolder = folder.filePath(QStringLiteral("resources"));
    context.deviceCacheFolder = cache;
    context.programFolder = folder.path();
    context.writableFolder = folder.path();
    station::ModDevice device(context);
    xml::Document doc;
    station::ModDevice::fCreateStationXml(doc);
    xml::Node station = doc.documentElement();
    // No device object: every read fails, so a refused cache gives a description of failed reads.
    device.fAddDevice(nullptr, station, name, 1, 0, false, false);
    (void)doc.xml();
    return 0;
}
