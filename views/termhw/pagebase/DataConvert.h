#pragma once
// The register-text conversions of the hardware pages. The text tests and conversions that the
// pages share with the other view libraries (fIsHex, fIsDecSigned, fIsBin, fBinToVal,
// fValToHexWord, fValToHex4) are viewkit's ModDataConvert; the three below are this library's own.
#include <cstdint>
#include <QString>
#include <QVariant>

namespace tvk::termhw {

// True when bit n (0 to 31) of the value is set; false for any other n.
bool fIsBitSet(int32_t value, int n);

// A 16-bit register value read as signed: 32768 to 65535 become -32768 to -1 (in place, and
// returned). Values from -32768 to 32767 and values outside the 16-bit range stay as they are.
int32_t fValToSigned16(int32_t& value);

// A hexadecimal text as the pages read it: trimmed, in capitals, the first two
// characters cut when "0X" occurs anywhere; then the digits are read with blanks, tabs and line
// feeds between them skipped ("1 2" is 0x12), up to the first other character. The value as a
// double in the signed 32-bit range ("FFFF" 65535, "FFFFFFFF" -1, no digit 0); empty beyond 32 bits.
// Unlike the main program's, which stops at the first blank.
QVariant fHexToVal(const QVariant& text);

} // namespace tvk::termhw
