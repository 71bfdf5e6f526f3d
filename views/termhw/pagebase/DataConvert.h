#pragma once
// The register-text conversions of the hardware pages. The text tests and conversions that the
// pages share with the other view libraries (fIsHex, fIsDecSigned, fIsBin, fHexToVal, fBinToVal,
// fValToHexWord, fValToHex4) are viewkit's ModDataConvert; the two below are this library's own.
#include <cstdint>

namespace tvk::termhw {

// True when bit n (0 to 31) of the value is set; false for any other n.
bool fIsBitSet(int32_t value, int n);

// A 16-bit register value read as signed: 32768 to 65535 become -32768 to -1 (in place, and
// returned). Values from -32768 to 32767 and values outside the 16-bit range stay as they are.
int32_t fValToSigned16(int32_t& value);

} // namespace tvk::termhw
