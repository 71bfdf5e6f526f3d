/*
 * Looks up rows of a page's register map and converts between register values and check box
 * states.
 */
#include "views/termhw/pagebase/RegisterMap.h"

namespace tvk::termhw {

const RowDef* RegisterMap::row(int index) const
{
    for (const RowDef& r : rows) {
        if (r.index == index)
            return &r;
    }
    return nullptr;
}

bool RegisterMap::isSigned(int reg) const
{
    for (const RowDef& r : rows) {
        if (r.combo.isEmpty() && r.field.reg == reg && r.field.isSigned)
            return true;
    }
    return false;
}

bool boxChecked(const BoxDef& box, int32_t value)
{
    // Comparing with inverted flips the sense: a clear bit gives false, which differs from true,
    // so an inverted box is checked.
    return (((value >> box.bit) & 1) != 0) != box.inverted;
}

int32_t composeBits(const std::vector<BoxDef>& boxes, int reg, int32_t kept,
                    const std::function<bool(const BoxDef&)>& checked)
{
    int32_t value = kept;
    for (const BoxDef& b : boxes) {
        if (b.reg != reg)
            continue;
        // Only bits that a box of this register owns change: with kept 5 and a plain, unchecked
        // box on bit 0, the result is 4.
        const int32_t mask = int32_t(1) << b.bit;
        value &= ~mask;
        if (checked(b) != b.inverted)
            value |= mask;
    }
    return value;
}

} // namespace tvk::termhw
