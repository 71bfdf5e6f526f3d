/*
 * Merges the scanned COM ports with the serial devices present into one list, comparing devices by
 * absolute file path.
 */
#include "app/channels/SerialPortList.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

namespace tvk::channels {

namespace {

// Built at its first use, so a source can be set at any time; an empty one means the real port
// list.
std::function<QStringList()>& source()
{
    static std::function<QStringList()> s;
    return s;
}

} // namespace

QList<SerialPortEntry> serialPortEntries(const QList<int>& scanned, const QStringList& present,
                                         const std::function<QString(int)>& pathOf, int maxPort)
{
    QList<SerialPortEntry> entries;
    QSet<QString> reached;
    QSet<int> taken;
    for (int n : scanned) {
        entries.append({n, pathOf(n), false});
        reached.insert(QFileInfo(pathOf(n)).absoluteFilePath());
        taken.insert(n);
    }
    // Collected before any number is given out, so that a number leading to a device later in the
    // list is not handed to an earlier one.
    QSet<QString> presentPaths;
    for (const QString& path : present)
        presentPaths.insert(QFileInfo(path).absoluteFilePath());
    for (const QString& path : present) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (reached.contains(absolute))
            continue;
        reached.insert(absolute);
        int free = 0;
        for (int n = 1; n <= maxPort && free == 0; ++n) {
            if (!taken.contains(n) && QFileInfo(pathOf(n)).absoluteFilePath() == absolute)
                free = n;   // a port leads there already (it did not open in the scan)
        }
        // Looks for a number whose path leads nowhere. With COM 1 listed and nothing behind COM 2,
        // a new device becomes COM 2.
        for (int n = 1; n <= maxPort && free == 0; ++n) {
            const QString current = QFileInfo(pathOf(n)).absoluteFilePath();
            if (!taken.contains(n) && !QFileInfo::exists(current) && !presentPaths.contains(current))
                free = n;
        }
        if (free == 0)
            continue;   // every COM number is in use
        taken.insert(free);
        // A number found by the first loop leads to the device already, so it needs no mapping;
        // one from the second loop does.
        entries.append({free, path, QFileInfo(pathOf(free)).absoluteFilePath() != absolute});
    }
    return entries;
}

QString portEntryText(const SerialPortEntry& entry)
{
    return QStringLiteral("COM%1 (%2)").arg(entry.comPort).arg(entry.devicePath);
}

QStringList presentSerialDevices()
{
    if (source())
        return source()();
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}

void setPresentSerialDevicesSource(std::function<QStringList()> s)
{
    source() = std::move(s);
}

} // namespace tvk::channels
