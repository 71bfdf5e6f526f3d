#pragma once
// What the load cell and the precision analog inputs share: the filter register R37 (bits 4 to 15
// the filter constant, bit 0 the fast filter mode, bit 1 set while the FIR filter is off, bits 2 and
// 3 kept as read), its two boxes, and the interval texts in seconds.
#include <cstdint>
#include <QLocale>
#include <QString>

#include "views/termhw/pagebase/RegisterMap.h"

namespace tvk::termhw::filter {

inline constexpr int kRegister = 37;
inline constexpr int kMaxConstant = 4095;

inline int constant(int32_t r37) { return (r37 >> 4) & 0x0FFF; }

// The filter register from its parts; bits 2 and 3 come from the value read.
inline int32_t compose(int32_t read, int constant, bool fastMode, bool firEnabled)
{
    return (read & 0x000C) | ((constant & 0x0FFF) << 4) | (fastMode ? 1 : 0) | (firEnabled ? 0 : 2);
}

// chkFilter(0) "fast filter mode" and chkFilter(1) "FIR filter" (checked while bit 1 is clear), on
// two lines of a frame.
inline BoxDef fastModeBox(int frame, int line)
{
    BoxDef b{0, 0, false, {QStringLiteral("Rapidor (TM) Modus aktiv"), 4177, {}}, frame, kRegister, QStringLiteral("chkFilter")};
    b.line = line;
    return b;
}
inline BoxDef firBox(int frame, int line)
{
    BoxDef b{1, 1, true, {QStringLiteral("FIR Filter aktiv"), 4178, {}}, frame, kRegister, QStringLiteral("chkFilter")};
    b.line = line;
    return b;
}

// Tenths of a second as "0.0 s" in the locale; a product of two registers is formed in 64 bits.
inline QString seconds(const QLocale& locale, int64_t tenths)
{
    return locale.toString(double(tenths) / 10.0, 'f', 1) + QStringLiteral(" s");
}

} // namespace tvk::termhw::filter
