#pragma once
// Table 1 of a bus terminal controller holds a 2-bit format code per terminal position: positions
// 1..64 in R4..R11, positions 65 onward from R44, eight positions a register, position p at bit
// 2 x ((p - 1) mod 8). Header-only, so that the program's controller settings use the same rule.
#include <cstdint>

namespace tvk::mapping {

// The table-1 register that holds the code of terminal position p (p >= 1).
constexpr int plcFormatRegister(int position)
{
    return position <= 64 ? 4 + (position - 1) / 8 : 44 + (position - 65) / 8;
}

// The bit of that register where the code starts.
constexpr int plcFormatBit(int position)
{
    return 2 * ((position - 1) % 8);
}

// The code of position p from table 1 (length registers); fallback when the register lies beyond.
constexpr int plcFormatCode(const uint16_t* table1, int length, int position, int fallback)
{
    const int reg = plcFormatRegister(position);
    if (!table1 || position < 1 || reg >= length)
        return fallback;
    return (table1[reg] >> plcFormatBit(position)) & 3;
}

static_assert(plcFormatRegister(1) == 4 && plcFormatRegister(64) == 11);
static_assert(plcFormatRegister(65) == 44 && plcFormatRegister(72) == 44 && plcFormatRegister(73) == 45);

} // namespace tvk::mapping
