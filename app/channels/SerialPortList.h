#pragma once
// The serial dialog's port list: the COM ports that the scan opened, each with the device path it
// leads to, and the serial devices present on the machine that no COM port leads to yet. Such a
// device gets the first free COM number; choosing it stores "SerialDevice<n>" with its path, so
// that the channel reaches it as COM n.
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

namespace tvk::channels {

struct SerialPortEntry {
    int comPort = 0;
    QString devicePath;
    bool needsMapping = false;   // a present device: COM n must be mapped to its path when chosen
};

// scanned: the COM numbers the scan listed, in order; present: the device paths on the machine;
// pathOf: the device path COM n leads to now. Present devices that a listed port leads to are not
// repeated; the others follow, each with the lowest COM number from 1 to maxPort that is neither
// listed nor leads to an existing file or present device.
QList<SerialPortEntry> serialPortEntries(const QList<int>& scanned, const QStringList& present,
                                         const std::function<QString(int)>& pathOf, int maxPort = 64);

// "COM3 (/dev/ttyS2)".
QString portEntryText(const SerialPortEntry& entry);

// The device paths of the serial ports present (QSerialPortInfo). Tests replace the source.
QStringList presentSerialDevices();
void setPresentSerialDevicesSource(std::function<QStringList()> source);

} // namespace tvk::channels
