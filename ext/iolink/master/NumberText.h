#pragma once
// The number texts of the IO-Link extension: every number it reads from XML, IODD files or edit
// fields goes through these.
#include <array>
#include <cstdint>
#include <QString>

namespace tvk::iolink {

// A text that holds "0x", "0X", "#x" or "#X" anywhere: its first two characters are dropped and
// hexadecimal digits are read from the start of the rest (at most 16). Any other text: a signed
// decimal number after leading blanks (0 without digits; saturated at the 64-bit range).
int64_t ParseNumberText(const QString& text);
// A hexadecimal text as above, taken as unsigned; otherwise a decimal real (0 without digits).
double ParseRealText(const QString& text);
// Six decimal numbers separated by points, each modulo 256; missing numbers give 0.
std::array<uint8_t, 6> ParseNetId(const QString& text);

} // namespace tvk::iolink
