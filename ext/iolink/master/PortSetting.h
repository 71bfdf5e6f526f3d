#pragma once
// The setting word of a master port (bits by value) and the register block that mirrors a port's
// registers R32 to R41 (PortRegisterBlock, DeviceDescription.h).
#include <cstdint>

#include "ext/iolink/iodd/DeviceDescription.h"

namespace tvk::iolink {

namespace port {
inline constexpr int32_t cycleTimeCode = 0xFF;
inline constexpr int32_t checkDeviceId = 0x100;
inline constexpr int32_t checkVendorId = 0x200;
inline constexpr int32_t communicationMode = 0x400;
inline constexpr int32_t portChanged = 0x800;
inline constexpr int32_t communicationVariant = 0x3000;
inline constexpr int communicationVariantShift = 12;
inline constexpr int32_t inputZeroOnError = 0x10000;
inline constexpr int32_t optimizedMode = 0x20000;
inline constexpr int32_t onlyOctetString = 0x40000;
inline constexpr int32_t timestampInput = 0x100000;
inline constexpr int32_t dataStorage = 0x200000;
inline constexpr int32_t dataStorageUpload = 0x400000;
} // namespace port

// Length of process data in bits from its length code: bit 7 set means ((code & 0x1F) + 1) octets,
// else (code & 0x1F) bits.
inline int lengthCodeBits(uint8_t code)
{
    const int c = code & 0x9F;
    return (c & 0x80) ? ((c & 0x1F) + 1) * 8 : (c & 0x1F);
}

} // namespace tvk::iolink
