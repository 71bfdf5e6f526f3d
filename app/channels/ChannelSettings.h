#pragma once
// The channel settings under the common key (HKEY_CURRENT_USER "SOFTWARE\Halvren\Tarvik_V4\Common"),
// all strings, and how they reach a channel's parameter object. The channel dialogs and the start-up
// read them the same way: a missing value is written with its default and read again.
//
// "Device" selects the channel ("0" serial, "1" device access); "Timeout" and "MultiPoint" are shared
// by both channels.
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <QList>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "interfaces/RegAccess.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::channels {

QString commonKey();

inline const QString kDeviceSerial = QStringLiteral("0");
inline const QString kDeviceNelm = QStringLiteral("1");

// The stored channel settings of both channels and the choice between them, as they stood: a Test
// stores what the dialog shows so that the channel object is tried with it, and a dialog closed
// without OK puts back what stood before, so that the next login uses the channel the Options menu
// shows, with its settings. A value that was missing stays as the Test left it.
class StoredChannelValues {
public:
    static StoredChannelValues take(IRegAccess& reg);
    void restore(IRegAccess& reg) const;

private:
    QList<std::pair<QString, std::optional<QString>>> m_values;
};

// What the number settings take: a time-out of whole milliseconds above 0, the multipoint address
// the serial telegram carries in its byte (docs/devcom-protocol.md), a TCP port.
inline constexpr EntryRange kTimeoutRange{1, 2147483647};
inline constexpr EntryRange kMultiPointRange{0, 255};
inline constexpr EntryRange kNelmPortRange{0, 65535};

// A setting text as the channel objects take it: a whole number within 32 bits (blanks around it
// allowed); nothing for any other text.
std::optional<int32_t> settingNumber(const QString& text);

// The stored time-out as a channel takes it: a whole number of milliseconds above 0. Older versions
// stored "0" or less; such a time-out (or one that is no number) is not handed on, so that the
// channel keeps its own, and one report line says so.
std::optional<int32_t> storedTimeout(const QString& text);

// The stored multipoint address as a channel takes it (kMultiPointRange). One stored by an older
// version beyond it is not handed on, so that the login does not blame the port for telegrams that
// were never sent, and one report line says so.
std::optional<int32_t> storedMultiPoint(const QString& text);

struct SerialChannelSettings {
    QString port = QStringLiteral("2");
    QString baud = QStringLiteral("19200");
    QString parity = QStringLiteral("Even");
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
    QString hvxType = QStringLiteral("RS232");
    QString timeout = QStringLiteral("500");
    QString multiPoint = QStringLiteral("0");

    // "Port", "Baud", "Parity", "DataBits", "StopBits", "HVxType", "Timeout", "MultiPoint" in this
    // order; a missing value is written with its default and read again (a read that still fails
    // keeps the default).
    static SerialChannelSettings read(IRegAccess& reg);
    // "Device" = "0", then the eight values in the order above.
    void store(IRegAccess& reg) const;
    // Baud, Port, Timeout, the family's identification word and MultiPoint, in this order; a text
    // that is no whole number is not handed over, nor a time-out of 0 or less (storedTimeout), nor
    // a multipoint address outside 0..255 (storedMultiPoint).
    void applyTo(ISerialLinkParams& params) const;
};

struct NelmChannelSettings {
    QString timeout = QStringLiteral("500");
    QString multiPoint = QStringLiteral("0");
    QString netId = QStringLiteral("127.0.0.1.1.1");
    QString port = QStringLiteral("100");

    // "Timeout", "MultiPoint", "NelmPexilNetId", "NelmPexilPort", in this order, as above.
    static NelmChannelSettings read(IRegAccess& reg);
    // "Device" = "1", then the four values in the order above.
    void store(IRegAccess& reg) const;
    // Timeout, Port and NetId, in this order; a number that is no whole number is not handed over,
    // nor a time-out of 0 or less (storedTimeout).
    void applyTo(INelmLinkParams& params) const;
};

// Which parts of the automation suite are installed (values of HKEY_LOCAL_MACHINE that can be read,
// whatever they hold), in the order probed.
struct SuitePresence {
    bool forceTcpIp = false;      // "SOFTWARE\Halvren\GxNelmDll" "ForceTcpIp"
    QString forceTcpIpText;
    bool gantrix2 = false;        // "SOFTWARE\Halvren\Gantrix" "InstallationPath"
    bool gantrix3 = false;        // "SOFTWARE\Halvren\Gantrix3" "GantrixDir"
    static SuitePresence probe(IRegAccess& reg);
};

// The serial port scan: COM 1 to maxPort, each tried by opens(n) (true: it opened, and was closed
// again). The entry to show is the stored port when it was found, else the first one listed.
struct PortScan {
    QStringList ports;          // "COM1", "COM3", ...
    bool storedFound = false;
    QString shown;              // the entry to show: the stored port when found, else the first
};
PortScan scanComPorts(const std::function<bool(int comPort)>& opens, const QString& storedPort, int maxPort = 64);

// The port number of a port list entry ("COM3" and "COM3 (/dev/ttyS2)" give "3": the text after
// the "M" up to a "(", trimmed).
QString portOfEntry(const QString& entry);

} // namespace tvk::channels
