#pragma once
#include <cstdint>

#include "interfaces/DeviceFamily.h"

// Commands of the command table 99 (DeviceFamily.h) that Ethernet couplers and controllers add.
namespace tvk::family {

// Argument 0 gives the MAC bytes of cells 0..3 of the Ethernet block, argument 1 those of cells
// 4..6 (one byte per result byte, the lowest first).
inline constexpr uint16_t kCmdReadEthernetBlock = 11;
// The result is the value of the address switches.
inline constexpr uint16_t kCmdReadEthernetValue = 12;

// One code, one request: a coupler answers each code with one command only.
static_assert(kCmdReadEthernetBlock != kCmdOnlineMonitor && kCmdReadEthernetValue != kCmdOnlineMonitor);
static_assert(kCmdReadEthernetBlock > kCmdCycleTimeMeasurementState && kCmdReadEthernetValue > kCmdCycleTimeMeasurementState);

} // namespace tvk::family
