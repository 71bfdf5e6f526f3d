#pragma once
#include <cstdint>

// Fixed values of the device family. The program, the device libraries and the simulated station
// all take them from here. Values that act as write keys are also settings (see
// platform/devcom/DeviceFamilySettings.h); these constants are their defaults.
namespace tvk::family {

// Identification word of the family: the serial telegrams' ident word, the value couplers hold in
// table 0 register R248, and the UDP port of the firmware protocol of Ethernet couplers.
inline constexpr uint16_t kIdentWord = 0x88A4;
inline constexpr uint16_t kFirmwareUdpPort = kIdentWord;

// Coupler table 0 test cells R50 and R51: when both hold these patterns, R53 holds the coupler's
// real type number.
inline constexpr uint16_t kCouplerTestPattern1 = 0x55AA;
inline constexpr uint16_t kCouplerTestPattern2 = 0xAA55;

// Terminal code word written to R31 of a channel to open its user registers (R32..R63) for writing.
inline constexpr uint16_t kTerminalCodeWord = 0x7A3C;
// Code word of the safety-connection terminal, written to R31 in place of the terminal code word.
inline constexpr uint16_t kSafetyCodeWord = 0x6C51;

// Guard word that the boot loader expects before it erases the flash.
inline constexpr uint16_t kEraseGuardWord = 0xE5A5;

// Registers of the terminal register conventions.
inline constexpr int kRegPageSelect = 4;
inline constexpr int kRegCommand = 7;
inline constexpr int kRegTypeNumber = 8;
inline constexpr int kRegFirmware = 9;
inline constexpr int kRegLayout = 11;
inline constexpr int kRegCodeWord = 31;
inline constexpr int kRegFeature = 32;
inline constexpr int kRegsPerChannel = 64;

// Coupler table 0 registers.
// R244 holds the feature word when the coupler's firmware supports online monitoring.
inline constexpr int kCouplerRegFeature = 244;
inline constexpr uint16_t kOnlineMonitoringWord = 0x4D4F;
inline constexpr int kCouplerRegClass = 246;
inline constexpr int kCouplerRegIdent = 248;

// Coupler tables that the device libraries and the simulated station agree on.
inline constexpr int kTypeListTable = 9;
inline constexpr int kDiagnosticTable = 90;
inline constexpr int kCommandTable = 99;
inline constexpr int kParameterTable = 100;
inline constexpr int kTableDirectory = 127;
// Table 1 of a bus terminal controller (its PLC settings), table 98 its PLC cycle-time measurement
// (R0 minimum, R1 maximum, R2 current, R3 average, in units of 1/125 ms), and the process images:
// outputs 110..113, inputs 114..117 (image n: 109 + n and 113 + n).
inline constexpr int kControllerTable = 1;
inline constexpr int kCycleTimeTable = 98;
inline constexpr int kOutputImageTable = 110;
inline constexpr int kInputImageTable = 114;

// Command table 99: a request is written as one block R0..R3 (command, argument, guard word, 0);
// the coupler executes it when R0 is written, then leaves the status in R4 and results in R5
// (low word) and R6 (high word), and sets R0 back to 0.
inline constexpr int kCmdRegCode = 0;
inline constexpr int kCmdRegArgument = 1;
inline constexpr int kCmdRegGuard = 2;
inline constexpr int kCmdRegStatus = 4;
inline constexpr int kCmdRegResultLow = 5;
inline constexpr int kCmdRegResultHigh = 6;
inline constexpr int kCmdTableLength = 16;

inline constexpr uint16_t kCmdWriteProtection = 1;   // argument 0 abolishes, any other value sets
inline constexpr uint16_t kCmdSoftwareReset = 2;     // no reply to wait for: the coupler restarts
inline constexpr uint16_t kCmdFirmwareEntry = 3;     // argument 1, guard kEraseGuardWord
inline constexpr uint16_t kCmdFactorySettings = 4;   // guard kFactoryGuardWord
inline constexpr uint16_t kCmdChecksum = 5;          // result: checksum of the parameter tables
inline constexpr uint16_t kCmdTerminalBusReset = 6;
inline constexpr uint16_t kCmdReadStationId = 7;     // result: station id
inline constexpr uint16_t kCmdReadStationId2 = 8;    // result: station id (second family)
inline constexpr uint16_t kCmdCycleTimeMeasurement = 9;        // controllers: argument 0 off, any other value on
inline constexpr uint16_t kCmdCycleTimeMeasurementState = 10;  // controllers: result 1 while it runs, else 0

inline constexpr uint16_t kCmdStatusDone = 0;
inline constexpr uint16_t kCmdStatusBusy = 1;
inline constexpr uint16_t kCmdStatusUnknown = 2;     // no such command
inline constexpr uint16_t kCmdStatusGuard = 3;       // guard word missing or wrong
inline constexpr uint16_t kCmdStatusRefused = 4;     // not possible in this state or on this coupler

// Guard word of the factory-settings command.
inline constexpr uint16_t kFactoryGuardWord = 0x5AC3;

// TCP port on which stations (and the simulated station) serve the device-access protocol.
inline constexpr uint16_t kNelmTcpPort = 47810;
// Device-access port of a station's register service, as the channel dialog stores it by default.
inline constexpr uint16_t kNelmRegisterPort = 100;

// Terminal user code word: the second write key of the terminal channels. The DC motor terminals
// with encoder open their user registers with it in place of the terminal code word, and a
// terminal takes its software-reset command in R7 only while R31 holds it.
inline constexpr uint16_t kTerminalUserCodeWord = 0x5E17;
// Whether a terminal of that type opens its user registers with the terminal user code word.
inline bool opensWithUserCodeWord(int terminalType) { return terminalType == 2772; }
// Whether a terminal of that type opens the guarded registers of all its channels with the code word
// in R31 of its first channel (channel 0) only: the three-phase power measurement terminal.
inline bool opensEveryChannelThroughTheFirst(int terminalType) { return terminalType == 3253; }
// Software-reset command of a terminal channel, written to R7; the terminal clears R7 when done.
inline constexpr uint16_t kTerminalSoftwareReset = 0x8000;
// R1 of a terminal with its own bus interface selects what R9 shows: kBusFirmwareSelect the
// firmware of the terminal-bus side, kBusFirmwareRestore the normal register view again.
inline constexpr int kRegBusSelect = 1;
inline constexpr uint16_t kBusFirmwareSelect = 0xFFFE;
inline constexpr uint16_t kBusFirmwareRestore = 0x0602;

// Stepper motor terminals. Their user registers open to the page code word in R31, the value that
// coupler table 0 R244 holds when the stepper page may take the coupler's online-monitor lease.
inline constexpr uint16_t kStepperPageCodeWord = kOnlineMonitoringWord;
// Command of table 99 that takes and renews the online-monitor lease (R1 1, R2 the lease in ms).
// Codes 11 and 12 are the Ethernet couplers' reads (EthernetCommands.h).
inline constexpr uint16_t kCmdOnlineMonitor = 13;
// Command of table 99 with which the live views' polling takes and renews the process-data lease of
// a coupler with online monitoring: R1..R2 = 1 and the lease in ms, then R0 = this command; the
// coupler answers R0..R2 = (this command, 1, 0) when it took the lease.
inline constexpr uint16_t kCmdMonitorLease = 0x0701;
// A view's UserData equal to this value opens the stepper page's manufacturer mode.
inline constexpr uint16_t kManufacturerModeValue = kTerminalCodeWord;
// Command table 99 lease of the process image: R0 the watchdog command word, R1 = 1, R2 the lease
// in milliseconds, written again before the lease lapses (the DALI master view every 500 ms). The
// family's command word for it is not documented: this value stands in for it and is the setting
// "WatchdogCommandWord".
inline constexpr uint16_t kWatchdogCommandWord = 0x0100;
inline constexpr uint16_t kWatchdogLeaseMs = 15000;

} // namespace tvk::family
