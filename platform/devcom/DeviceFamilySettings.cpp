/*
 * Reads the device settings from environment variables and the per-user registry key, falling back
 * to built-in defaults. Number settings go through numberSetting, which takes the first source
 * that parses within range; text settings take the first one that is not empty. Nothing is cached,
 * so a changed setting counts from the next call.
 */
#include "platform/devcom/DeviceFamilySettings.h"

#include <QDir>

#include "interfaces/DeviceFamily.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::devcom {

namespace {

// A missing value and a blank one both come back empty, so callers treat them alike.
QString readCommonValue(const QString& name)
{
    RegAccess reg;
    QString value;
    if (!reg.ReadRegString(HKEY_CURRENT_USER, commonKey(), name, value))
        return {};
    return value.trimmed();
}

// A source that does not parse or exceeds max is passed over rather than ending the search: a
// mistyped environment variable still lets the registry value count. A null envName leaves only
// the registry and the fallback.
uint32_t numberSetting(const char* envName, const QString& valueName, uint32_t max, uint32_t fallback)
{
    uint32_t value = 0;
    if (envName) {
        const QString env = qEnvironmentVariable(envName).trimmed();
        if (!env.isEmpty() && parseSettingNumber(env, max, value))
            return value;
    }
    const QString text = readCommonValue(valueName);
    if (!text.isEmpty() && parseSettingNumber(text, max, value))
        return value;
    return fallback;
}

} // namespace

QString commonKey()
{
    return QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");
}

bool parseSettingNumber(const QString& text, uint32_t max, uint32_t& value)
{
    const QString t = text.trimmed();
    const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    bool ok = false;
    // The base is always given, so "010" is ten and not octal. A bare "0x" leaves no digits and
    // fails.
    const qulonglong v = (hex ? t.mid(2) : t).toULongLong(&ok, hex ? 16 : 10);
    // With max 0xFFFF, "0x10000" (65536) is refused instead of being cut to 0. value is left
    // untouched on failure.
    if (!ok || v > max)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

uint16_t terminalCodeWord()
{
    // The limit of 0xFFFF is what keeps the cast to 16 bits from losing anything; the other 16-bit
    // getters rely on it too.
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("TerminalCodeWord"), 0xFFFF, family::kTerminalCodeWord));
}

uint16_t safetyCodeWord()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("SafetyCodeWord"), 0xFFFF, family::kSafetyCodeWord));
}

uint16_t watchdogCommandWord()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("WatchdogCommandWord"), 0xFFFF, family::kWatchdogCommandWord));
}

uint16_t terminalUserCodeWord()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("TerminalUserCodeWord"), 0xFFFF, family::kTerminalUserCodeWord));
}

uint16_t eraseGuardWord()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("EraseGuardWord"), 0xFFFF, family::kEraseGuardWord));
}

uint16_t firmwareUdpPort()
{
    return static_cast<uint16_t>(numberSetting("TARVIK_FIRMWARE_UDP_PORT", QStringLiteral("FirmwareUdpPort"), 0xFFFF,
                                               family::kFirmwareUdpPort));
}

// For COM 3 the sources are TARVIK_SERIAL_DEVICE_3, then SerialDevice3, then /dev/ttyS2, since the
// ttyS devices count from 0. Whether the device exists is not looked at.
QString serialDevicePath(int comPort)
{
    if (comPort < 1)
        return {};
    const QByteArray envName = "TARVIK_SERIAL_DEVICE_" + QByteArray::number(comPort);
    const QString env = qEnvironmentVariable(envName.constData()).trimmed();
    if (!env.isEmpty())
        return env;
    const QString reg = readCommonValue(QStringLiteral("SerialDevice%1").arg(comPort));
    if (!reg.isEmpty())
        return reg;
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

uint16_t nelmTcpPort()
{
    const uint32_t port = numberSetting("TARVIK_NELM_TCP_PORT", QStringLiteral("NelmTcpPort"), 0xFFFF,
                                        family::kNelmTcpPort);
    // 0 parses as a valid number but is no port to connect to, so it gives the default as well.
    return static_cast<uint16_t>(port == 0 ? family::kNelmTcpPort : port);
}

QString localNetId()
{
    QString id = qEnvironmentVariable("TARVIK_NELM_LOCAL_NETID").trimmed();
    if (id.isEmpty())
        id = readCommonValue(QStringLiteral("NelmLocalNetId"));
    // The text is returned as it was set, apart from the trimming; its form is not checked here.
    return id.isEmpty() ? QStringLiteral("127.0.0.1.1.1") : id;
}

QString staticRoutesFile()
{
    // A path from the environment or the user's registry key is taken as it stands; only the
    // folders below go through resolveInside.
    const QString env = qEnvironmentVariable("TARVIK_STATIC_ROUTES").trimmed();
    if (!env.isEmpty())
        return env;
    const QString reg = readCommonValue(QStringLiteral("StaticRoutesFile"));
    if (!reg.isEmpty())
        return reg;
    // The router's own folder when its suite is installed, else one in the user's data folder.
    const QString relative = QStringLiteral("Target/StaticRoutes.xml");
    RegAccess access;
    QString suite;
    if (access.ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Halvren\\Gantrix3"),
                             QStringLiteral("GantrixDir"), suite)) {
        // The value may be written with backslashes. One with a drive letter, such as "C:\Suite",
        // becomes "C:/Suite", which is not absolute on a system with /dev paths, so the search
        // goes on to the user's data folder.
        suite = suite.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QDir::isAbsolutePath(suite)) {
            const QString path = paths::resolveInside(suite, relative);
            // An empty result means the path could not be resolved, and the user's data folder is
            // used instead.
            if (!path.isEmpty())
                return path;
        }
    }
    return paths::resolveInside(paths::userDataFolder(), QStringLiteral("Gantrix3/") + relative);
}

uint16_t stepperPageCodeWord()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("StepperPageCodeWord"), 0xFFFF, family::kStepperPageCodeWord));
}

uint16_t onlineMonitorCommand()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("OnlineMonitorCommand"), 0xFFFF, family::kCmdOnlineMonitor));
}

// Like the code words, this has no environment variable: only the registry value can replace the
// constant.
uint16_t manufacturerModeValue()
{
    return static_cast<uint16_t>(
        numberSetting(nullptr, QStringLiteral("ManufacturerModeValue"), 0xFFFF, family::kManufacturerModeValue));
}

} // namespace tvk::devcom
