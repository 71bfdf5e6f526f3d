#pragma once
// Which port or device a device object talks to, named for the user: the serial channel's COM port
// with its device path, the device-access channel's net id and port.
#include <QString>

namespace tvk {
class IHvDeviceObj;
}

namespace tvk::station {

// "COM1 (/dev/ttyS0)", "Net-ID 5.1.2.3.1.1, Port 100" (English: "net id ..., port ..."); empty
// when the object has no parameters of either kind.
QString linkTargetText(IHvDeviceObj* dev, bool german);

// The line after a login whose test reads went unanswered: which port or net id stayed silent.
QString noAnswerText(IHvDeviceObj* dev, bool german);
// The line that follows it when the firmware service's record of couplers left in their boot loader
// holds the coupler of that line: the record, what it holds and what to do. Empty otherwise (or
// without the firmware service).
QString bootLoaderNote(IHvDeviceObj* dev);

// Why the last PortOpen of a serial or device-access object failed ("in use by another program",
// "open: No such file or directory", "no connection to ..."); empty when it opened or the object
// cannot tell.
QString openFailureOf(IHvDeviceObj* dev);
// Whether the last PortOpen failed because another program (another copy of this one) holds the port.
bool portHeldElsewhere(IHvDeviceObj* dev);
// The line after a login whose port another program holds: no request was sent.
QString portInUseText(IHvDeviceObj* dev, bool german);

} // namespace tvk::station
