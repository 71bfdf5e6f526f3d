/*
 * Computes a CRC-16 one byte at a time with a table built at compile time.
 */
#include "platform/devcom/Crc16.h"

#include <array>

namespace tvk::devcom {

namespace {

// Entry i is the remainder of byte i: for 1, seven shifts give 0x8000, the eighth gives 0x1021.
constexpr std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
        table[static_cast<size_t>(i)] = c;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = makeTable();

} // namespace

// Passing an earlier result as crc continues over split data.
uint16_t crc16(const uint8_t* data, size_t size, uint16_t crc)
{
    for (size_t i = 0; i < size; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

} // namespace tvk::devcom
