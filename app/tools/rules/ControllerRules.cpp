/*
 * Packs and unpacks the two-bit terminal links and the option flags of a controller, and turns
 * link codes and cycle times into display text. Reading and packing links both locate a terminal
 * through linkRegister and linkShift, so the two directions agree. The functions work only on
 * their arguments.
 */
#include "app/tools/rules/ControllerRules.h"

#include "platform/forms/DecimalSeparator.h"

namespace tvk::tools {

namespace {

const char* const kLinkTexts[4] = {"Fieldbus terminal", nullptr, "PLC terminal (compact)",
                                   "PLC terminal (complex) (Default)"};

} // namespace

int ControllerRules::linkRegister(int position)
{
    return position <= kWritableTerminals ? 4 + (position - 1) / 8 : 44 + (position - 65) / 8;
}

int ControllerRules::linkCode(const std::array<int32_t, 256>& table, int position)
{
    const int reg = linkRegister(position);
    // Position 0 must be caught by itself: its division truncates to register 4, which passes the
    // range test, but its shift would be negative.
    if (position < 1 || reg < 0 || reg > 255)
        return kLinkPlcComplex;
    return (table[static_cast<size_t>(reg)] >> linkShift(position)) & 3;
}

void ControllerRules::packLinks(std::array<int32_t, 256>& table, const std::vector<int>& codes)
{
    // 0xFFFF puts code 3 in all eight places of a register, so this must run before the codes are
    // packed.
    for (int r = 4; r <= 11; ++r)
        table[static_cast<size_t>(r)] = 0xFFFF;
    const int n = std::min(static_cast<int>(codes.size()), kWritableTerminals);
    for (int p = 1; p <= n; ++p) {
        const auto reg = static_cast<size_t>(linkRegister(p));
        const int shift = linkShift(p);
        // The place already holds 3, so it is cleared first; a plain OR could never lower it.
        // Position 10 lands in R5, bits 2..3.
        table[reg] = (table[reg] & ~(3 << shift)) | ((codes[static_cast<size_t>(p - 1)] & 3) << shift);
    }
}

std::pair<int, int> ControllerRules::upperLinkWindow(int terminals)
{
    if (terminals <= kWritableTerminals)
        return {linkRegister(kWritableTerminals + 1), 0};
    const int first = linkRegister(kWritableTerminals + 1);
    // For 80 terminals the last link is in R45, which gives {44, 2}.
    return {first, linkRegister(terminals) - first + 1};
}

QString ControllerRules::linkText(int code)
{
    if (code >= 0 && code < 4 && kLinkTexts[code])
        return QString::fromLatin1(kLinkTexts[code]);
    return QString::number(code);
}

std::optional<int> ControllerRules::linkCodeOf(const QString& text)
{
    for (int code = 0; code < 4; ++code) {
        if (text == linkText(code))
            return code;
    }
    return std::nullopt;
}

QStringList ControllerRules::linkChoices()
{
    return {linkText(kLinkFieldbus), linkText(kLinkPlcCompact), linkText(kLinkPlcComplex)};
}

int ControllerRules::updateOrderOption(int32_t flags)
{
    const int code = (flags >> 2) & 3;
    return code == 3 ? -1 : code;
}

bool ControllerRules::isEditableFlag(int bit)
{
    return bit == 0 || (bit >= 5 && bit <= 9);
}

int32_t ControllerRules::encodeFlags(int32_t read, const std::array<std::optional<bool>, 16>& boxes, int updateOrder)
{
    int32_t flags = read;
    for (int bit = 0; bit < 16; ++bit) {
        // An empty box leaves its bit as read, and so does a box for a bit that is not editable.
        const std::optional<bool>& box = boxes[static_cast<size_t>(bit)];
        if (!box || !isEditableFlag(bit))
            continue;
        flags = *box ? flags | (1 << bit) : flags & ~(1 << bit);
    }
    if (updateOrder >= 0 && updateOrder <= 2)
        flags = (flags & ~0xC) | (updateOrder << 2);
    return flags;
}

QString ControllerRules::cycleTimeText(int32_t value, int32_t languageId)
{
    const uint32_t v = static_cast<uint32_t>(value) & 0xFFFF;
    // One unit is 8 thousandths of a millisecond, so the remainder converts exactly: 1010 gives 8
    // whole and 10 * 8 = 80, shown as 08.080 with a point.
    const uint32_t whole = v / 125;
    const uint32_t thousandths = (v % 125) * 8;
    return QStringLiteral("%1%2%3")
        .arg(whole, 2, 10, QLatin1Char('0'))
        .arg(forms::interfaceDecimalPoint(languageId))
        .arg(thousandths, 3, 10, QLatin1Char('0'));
}

} // namespace tvk::tools
