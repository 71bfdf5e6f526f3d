/*
 * Moves channel settings between the registry, which holds them as texts under HKEY_CURRENT_USER,
 * and the link parameter objects. read fills a settings struct and writes defaults for missing
 * values, store writes the struct together with the chosen device, and applyTo turns texts into
 * numbers and skips those it cannot use. StoredChannelValues keeps a snapshot across both
 * channels, so that a Test can be undone. The rest looks for installed software under
 * HKEY_LOCAL_MACHINE and scans the COM ports.
 */
#include "app/channels/ChannelSettings.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "viewkit/ReportLine.h"

namespace tvk::channels {

namespace {

// text points into a settings struct: it holds the default on entry and the value read on return.
struct Setting {
    const char* name;
    QString* text;
};

// Reads each value into its text; a missing one gets the default written and is read again.
void readSettings(IRegAccess& reg, std::initializer_list<Setting> settings)
{
    for (const Setting& s : settings) {
        const QString name = QString::fromLatin1(s.name);
        QString value;
        if (reg.ReadRegString(HKEY_CURRENT_USER, commonKey(), name, value)) {
            *s.text = value;
            continue;
        }
        // *s.text is still the default here. If the second read fails too, the default stands, so
        // the caller has a text either way.
        reg.WriteRegString(HKEY_CURRENT_USER, commonKey(), name, *s.text);
        if (reg.ReadRegString(HKEY_CURRENT_USER, commonKey(), name, value))
            *s.text = value;
    }
}

} // namespace

StoredChannelValues StoredChannelValues::take(IRegAccess& reg)
{
    StoredChannelValues stored;
    // These names cover what both store methods write, and "Device". A setting added to either has
    // to be added here as well, or closing without OK would leave the value a Test wrote.
    for (const char* name : {"Device", "Port", "Baud", "Parity", "DataBits", "StopBits", "HVxType", "Timeout", "MultiPoint",
                             "NelmPexilNetId", "NelmPexilPort"}) {
        QString value;
        const QString key = QString::fromLatin1(name);
        // A value that cannot be read is kept as nullopt, and restore passes over it.
        stored.m_values.append({key, reg.ReadRegString(HKEY_CURRENT_USER, commonKey(), key, value) ? std::optional(value)
                                                                                                  : std::nullopt});
    }
    return stored;
}

void StoredChannelValues::restore(IRegAccess& reg) const
{
    for (const auto& [name, value] : m_values) {
        if (value)
            reg.WriteRegString(HKEY_CURRENT_USER, commonKey(), name, *value);
    }
}

namespace {

void writeSettings(IRegAccess& reg, const QString& device, std::initializer_list<std::pair<const char*, QString>> values)
{
    // Storing a channel's settings also makes that channel the chosen device.
    reg.WriteRegString(HKEY_CURRENT_USER, commonKey(), QStringLiteral("Device"), device);
    for (const auto& [name, value] : values)
        reg.WriteRegString(HKEY_CURRENT_USER, commonKey(), QString::fromLatin1(name), value);
}

// A text that is no 32-bit number leaves put uncalled, so the channel keeps the value it has. No
// narrower range is checked here.
template <typename Put>
void putNumber(const QString& text, Put put)
{
    if (const auto n = settingNumber(text))
        put(*n);
}

bool canRead(IRegAccess& reg, const char* key, const char* name, QString* text = nullptr)
{
    QString value;
    const bool ok = reg.ReadRegString(HKEY_LOCAL_MACHINE, QString::fromLatin1(key), QString::fromLatin1(name), value);
    // The caller's text changes on success alone.
    if (ok && text)
        *text = value;
    return ok;
}

} // namespace

QString commonKey()
{
    return devcom::commonKey();
}

std::optional<int32_t> settingNumber(const QString& text)
{
    bool ok = false;
    // Parsed as 64 bits and then limited: " 9600 " gives 9600, while "3000000000" parses but lies
    // above INT32_MAX and gives nothing, as do "12a" and an empty text.
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

namespace {

// A stored number within the range the channel takes; otherwise nothing, and the report line
// (with %1 for the stored text) says that the channel keeps its own.
std::optional<int32_t> storedNumber(const QString& text, EntryRange range, const QString& notUsed)
{
    const auto v = settingNumber(text);
    // With kMultiPointRange "255" passes, while "256" and "abc" are reported and give nothing.
    if (v && range.contains(*v))
        return v;
    reportLine(notUsed.arg(text.trimmed()));
    return std::nullopt;
}

} // namespace

std::optional<int32_t> storedTimeout(const QString& text)
{
    return storedNumber(text, kTimeoutRange,
                        QStringLiteral("Channel: the stored time-out \"%1\" is not used (a whole number of "
                                       "milliseconds above 0 is); the channel keeps its own."));
}

std::optional<int32_t> storedMultiPoint(const QString& text)
{
    return storedNumber(text, kMultiPointRange,
                        QStringLiteral("Channel: the stored multipoint address \"%1\" is not used (the telegram "
                                       "carries 0 to 255); the channel keeps its own."));
}

SerialChannelSettings SerialChannelSettings::read(IRegAccess& reg)
{
    SerialChannelSettings s;
    // Timeout and MultiPoint have the same names in NelmChannelSettings, so both channels share
    // these two values.
    readSettings(reg, {{"Port", &s.port}, {"Baud", &s.baud}, {"Parity", &s.parity}, {"DataBits", &s.dataBits},
                       {"StopBits", &s.stopBits}, {"HVxType", &s.hvxType}, {"Timeout", &s.timeout},
                       {"MultiPoint", &s.multiPoint}});
    return s;
}

void SerialChannelSettings::store(IRegAccess& reg) const
{
    writeSettings(reg, kDeviceSerial,
                  {{"Port", port}, {"Baud", baud}, {"Parity", parity}, {"DataBits", dataBits},
                   {"StopBits", stopBits}, {"HVxType", hvxType}, {"Timeout", timeout},
                   {"MultiPoint", multiPoint}});
}

// Baud and port need only be numbers; time-out and multipoint must also lie in their ranges.
// Parity, data bits, stop bits and HVxType are not passed to params here, and the ident word is a
// constant, not a stored setting.
void SerialChannelSettings::applyTo(ISerialLinkParams& params) const
{
    putNumber(baud, [&](int32_t v) { params.setBaud(v); });
    putNumber(port, [&](int32_t v) { params.setPort(v); });
    if (const auto v = storedTimeout(timeout))
        params.setTimeout(*v);
    params.setIdentWord(family::kIdentWord);
    if (const auto v = storedMultiPoint(multiPoint))
        params.setMultiPoint(*v);
}

NelmChannelSettings NelmChannelSettings::read(IRegAccess& reg)
{
    NelmChannelSettings s;
    // The port is kept as NelmPexilPort, so it does not overwrite the serial channel's "Port".
    readSettings(reg, {{"Timeout", &s.timeout}, {"MultiPoint", &s.multiPoint}, {"NelmPexilNetId", &s.netId},
                       {"NelmPexilPort", &s.port}});
    return s;
}

void NelmChannelSettings::store(IRegAccess& reg) const
{
    writeSettings(reg, kDeviceNelm,
                  {{"Timeout", timeout}, {"MultiPoint", multiPoint}, {"NelmPexilNetId", netId},
                   {"NelmPexilPort", port}});
}

void NelmChannelSettings::applyTo(INelmLinkParams& params) const
{
    if (const auto v = storedTimeout(timeout))
        params.setTimeout(*v);
    putNumber(port, [&](int32_t v) { params.setPort(v); });
    // The net id goes over as the stored text, even when the time-out or the port was skipped.
    params.setNetId(netId);
}

SuitePresence SuitePresence::probe(IRegAccess& reg)
{
    // Each flag tells that a value can be read, not what it says: forceTcpIp is true whatever the
    // text, which forceTcpIpText keeps for the caller.
    SuitePresence p;
    p.forceTcpIp = canRead(reg, "SOFTWARE\\Halvren\\GxNelmDll", "ForceTcpIp", &p.forceTcpIpText);
    p.gantrix2 = canRead(reg, "SOFTWARE\\Halvren\\Gantrix", "InstallationPath");
    p.gantrix3 = canRead(reg, "SOFTWARE\\Halvren\\Gantrix3", "GantrixDir");
    return p;
}

QString portOfEntry(const QString& entry)
{
    // The number follows the first capital M: "COM3 (/dev/ttyS2)" leaves "3 (/dev/ttyS2)", which
    // is cut at the bracket and trimmed to "3". An entry without an M gives an empty text.
    const qsizetype m = entry.indexOf(QLatin1Char('M'));
    if (m < 0)
        return QString();
    // "COM3 (/dev/ttyS2)": the number ends where the device path begins.
    return entry.mid(m + 1).section(QLatin1Char('('), 0, 0).trimmed();
}

PortScan scanComPorts(const std::function<bool(int comPort)>& opens, const QString& storedPort, int maxPort)
{
    PortScan scan;
    // A stored text that is no number matches no port, so the first port found is shown.
    const auto stored = settingNumber(storedPort);
    for (int n = 1; n <= maxPort; ++n) {
        if (!opens(n))
            continue;
        scan.ports << QStringLiteral("COM%1").arg(n);
        if (stored && *stored == n)
            scan.storedFound = true;
    }
    // If COM2 and COM5 open, a stored "5" shows COM5 and a stored "7" shows COM2. When no port
    // opens, shown keeps its initial value. stored holds a number whenever storedFound is set.
    if (scan.storedFound)
        scan.shown = QStringLiteral("COM%1").arg(*stored);
    else if (!scan.ports.isEmpty())
        scan.shown = scan.ports.first();
    return scan;
}

} // namespace tvk::channels
