#pragma once
#include <cstddef>
#include <cstdint>

namespace tvk::devcom {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, not reflected, no final XOR.
// The check value of "123456789" is 0x29B1.
uint16_t crc16(const uint8_t* data, size_t size, uint16_t crc = 0xFFFF);

} // namespace tvk::devcom
