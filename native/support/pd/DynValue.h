#pragma once
// Typed process values: where a variable lies in a table's register image (offset pair and access
// kind), reading it out of the image, putting a value into a copy of the image, the value as text
// in one of the display formats, and user text scanned into a value.
#include <array>
#include <cstdint>
#include <optional>
#include <QString>

#include "native/support/log/ModuleLog.h"

namespace tvk::native {

using RegisterImage = std::array<uint16_t, 256>;

// Display formats of value texts.
enum DisplayFormat { kHex = 1, kDecimal = 2, kBinary = 3 };

// Access kinds besides the bit numbers 0..15 of BIT.
enum AccessKind : uint8_t {
    kAccessIntelAligned = 16,
    kAccessIntelOdd = 17,
    kAccessMotorolaAligned = 18,
    kAccessMotorolaOdd = 19,
    kAccessHighNibble = 20,
    kAccessLowNibble = 21,
    kAccessByte = 254,
};

struct DYN_COffset {
    uint16_t reg = 0;
    uint16_t byte = 0;
};

// Where a variable lies and how it is accessed. nullopt, with a log line, for an unsupported or
// unknown type, an unset offset, or a value that does not lie inside the 256 registers.
struct DYN_CAccess {
    DYN_COffset offset;
    uint8_t kind = 0;
    // Registers from offset.reg that hold the value.
    int registers = 1;
    static std::optional<DYN_CAccess> Init(int bitOffset, int type, int endian, LOG_CReport& log);
};

class DYN_CValue {
public:
    // The value of the image as a 32-bit little-endian cell (cleared first).
    static uint32_t ReadValue(const RegisterImage& image, const DYN_CAccess& access, int type, LOG_CReport& log);
    // Puts the value into image (a copy of the watched range) and answers how many registers from
    // access.offset.reg changed; -32768 for a type or access kind that does not fit.
    static int PutValue(RegisterImage& image, uint32_t cell, const DYN_CAccess& access, int type, LOG_CReport& log);
    static QString GetValStr(uint32_t cell, int type, int format, LOG_CReport& log);
    // 0 success; 1 invalid character, 2 too big / unknown type, 3..10 out of range per family.
    static int ScanVal(uint32_t& cell, int type, int format, const QString& text, LOG_CReport& log);
};

} // namespace tvk::native
