/*
 * Translates between register values and the members of the option arrays, so that a form can show
 * a register and put a choice back without knowing the codes. showLength and writeLength are the
 * two directions of the length register; the field builders give each option group its mask,
 * codes, fallback and the bits to keep.
 */
#include "views/term/serialcomm/SerialRules.h"

#include "platform/forms/ControlNames.h"

namespace tvk::term::serial {

std::vector<int> lengthOptions(LengthRule rule)
{
    switch (rule) {
    case LengthRule::Basic:
        return {5, 6, 7, 8, 9};
    case LengthRule::Extended:
        return {5, 6, 7, 8, 9, 12};
    case LengthRule::Coupled:
        break;
    }
    return {7, 9, 12};
}

// Only the low byte of R35 counts. Under the extended rule 0x4117 with R34 bit 7 set has v = 23
// and shows option 12; a length without an option shows as option 7.
LengthShown showLength(LengthRule rule, int32_t r34, int32_t r35)
{
    const int32_t v = r35 & 0xFF;
    switch (rule) {
    case LengthRule::Basic:
        return {v >= 1 && v <= 5 ? 4 + v : 7, false};
    case LengthRule::Extended:
        if (!bitOf(r34, 7))
            return {v >= 1 && v <= 5 ? 4 + v : (v == 22 ? 12 : 7), false};
        return {v >= 2 && v <= 6 ? 3 + v : (v == 23 ? 12 : 7), true};
    case LengthRule::Coupled:
        break;
    }
    if (v == 23)
        return {12, true};
    return {v == 5 ? 9 : 7, v == 22};
}

LengthWritten writeLength(LengthRule rule, int option, bool extended, int32_t r34, int32_t r35)
{
    int32_t n = 0;
    switch (rule) {
    case LengthRule::Basic:
        if (option >= 5 && option <= 9)
            n = option - 4;
        return {r34, (r35 & 0xFF00) | n};
    case LengthRule::Extended:
        if (option >= 5 && option <= 9)
            n = option - 4;
        else if (option == 12)
            n = 22;
        if (extended)
            ++n;
        // Option 12 with the box ticked gives 22 + 1 = 23, so an R35 of 0x4103 becomes 0x4117.
        return {withBit(r34, 7, extended), (r35 & 0xFF00) | n};
    case LengthRule::Coupled:
        break;
    }
    n = option == 9 ? 5 : (option == 12 ? 23 : (option == 7 ? 3 : 0));
    return {withBit(r34, 7, option == 12), (r35 & 0xFF00) | n};
}

CodeField baudField(const SerialLayout& layout)
{
    std::vector<int32_t> codes;
    int fallback = 0;
    for (size_t k = 0; k < layout.baudOptions.size(); ++k) {
        const int32_t code = layout.baudFirstCode + static_cast<int32_t>(k);
        // The fallback is an index, not a code: with baudFirstCode 1, code 6 is index 5.
        if (code == kBaudFallbackCode)
            fallback = static_cast<int>(k);
        codes.push_back(code);
    }
    return CodeField(layout.baudMask, std::move(codes), fallback, 0xFFFF & ~layout.baudMask);
}

CodeField dataFrameField()
{
    return CodeField(0x7, {1, 2, 3, 4, 5}, 2, 0xFFF8);
}

CodeField stopBitsField()
{
    return CodeField(0x8, {0x0, 0x8}, 0, 0xFFF7);
}

QStringList members(const QString& array, int first, int last)
{
    QStringList out;
    for (int k = first; k <= last; ++k)
        out << forms::controlName(array, k);
    return out;
}

} // namespace tvk::term::serial
