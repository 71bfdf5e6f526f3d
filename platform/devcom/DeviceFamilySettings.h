#pragma once
// Settings of the device libraries. Values that act as write keys are settings whose default is the
// device-family constant; the others say where the device libraries find their peers. All of them
// are read anew on every call; a missing or unreadable value gives the default and is not written.
//
// Registry values are strings under HKEY_CURRENT_USER "SOFTWARE\Halvren\Tarvik_V4\Common"; numbers
// are decimal or "0x" hexadecimal.
#include <cstdint>
#include <QString>

namespace tvk::devcom {

// The common key of the per-user settings.
QString commonKey();

// "TerminalCodeWord": the code word written to R31 of a terminal channel (default
// family::kTerminalCodeWord).
uint16_t terminalCodeWord();
// "SafetyCodeWord": the code word of the safety-connection terminal (default family::kSafetyCodeWord).
uint16_t safetyCodeWord();
// "TerminalUserCodeWord": the terminal user code word (default family::kTerminalUserCodeWord).
uint16_t terminalUserCodeWord();

// "WatchdogCommandWord": the command word of the command-table lease (default
// family::kWatchdogCommandWord).
uint16_t watchdogCommandWord();

// "EraseGuardWord": the guard word of the boot loader's firmware-entry and erase commands (default
// family::kEraseGuardWord).
uint16_t eraseGuardWord();
// UDP port of the firmware protocol of Ethernet couplers: TARVIK_FIRMWARE_UDP_PORT, else
// "FirmwareUdpPort", else family::kFirmwareUdpPort.
uint16_t firmwareUdpPort();

// The device path of COM port n (1-based): the environment variable TARVIK_SERIAL_DEVICE_<n>, else
// the registry value "SerialDevice<n>", else "/dev/ttyS<n-1>". Empty for n < 1.
QString serialDevicePath(int comPort);

// TCP port of the device-access protocol: TARVIK_NELM_TCP_PORT, else "NelmTcpPort", else
// family::kNelmTcpPort.
uint16_t nelmTcpPort();

// The local net id of this machine: TARVIK_NELM_LOCAL_NETID, else "NelmLocalNetId", else
// "127.0.0.1.1.1". A net id whose first four parts equal those of the local net id, or are 127.0.0.1,
// reaches this machine (127.0.0.1).
QString localNetId();

// The router's static-routes file: TARVIK_STATIC_ROUTES, else "StaticRoutesFile", else
// "Target/StaticRoutes.xml" in the folder of the router's suite (HKEY_LOCAL_MACHINE
// "SOFTWARE\Halvren\Gantrix3" "GantrixDir", when it is an absolute path), else
// "Gantrix3/Target/StaticRoutes.xml" in the user's data folder.
QString staticRoutesFile();

// Parses "1234", "0x4D2" or "0X4d2" into a number; false when the text is none of these or beyond
// the range 0..max.
bool parseSettingNumber(const QString& text, uint32_t max, uint32_t& value);

// "StepperPageCodeWord": the stepper page's code word (default family::kStepperPageCodeWord).
uint16_t stepperPageCodeWord();
// "OnlineMonitorCommand": the command of the online-monitor lease (default family::kCmdOnlineMonitor).
uint16_t onlineMonitorCommand();
// "ManufacturerModeValue": the UserData of the stepper page's manufacturer mode (default
// family::kManufacturerModeValue).
uint16_t manufacturerModeValue();

} // namespace tvk::devcom
