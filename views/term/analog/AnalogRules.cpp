/*
 * Holds the code tables and conversions between 16-bit register values and what the views show. In
 * a CodeField table the position is the option and the value its code in register position, so
 * reordering a table changes what an option writes. The plain functions cover what a table cannot
 * express: rounding, signed values and bits that depend on the register's earlier content.
 */
#include "views/term/analog/AnalogRules.h"

#include <vector>

namespace tvk::term::rules {

namespace {

std::vector<int32_t> shifted(std::initializer_list<int> codes, int shift)
{
    std::vector<int32_t> out;
    // -1 marks an option without a code and must stay unshifted; 15 shifted by 12 becomes 0xF000.
    for (int c : codes)
        out.push_back(c < 0 ? -1 : c << shift);
    return out;
}

} // namespace

CodeField counterModes()
{
    return CodeField(0x0700, {0x0100, 0x0200, 0x0400, 0x0500}, 0, 0xFFFF);
}

std::optional<int32_t> watchdogSteps(const FieldNumber& microseconds)
{
    const auto steps = scaledEntry(microseconds, 0, kMaxWatchdogMicroseconds, 500);
    if (!steps)
        return std::nullopt;
    return static_cast<int32_t>(*steps);
}

CodeField currentThresholds()
{
    std::vector<int32_t> codes;
    for (int k = 0; k <= 20; ++k)
        codes.push_back(k);
    // Options 21 to 26 give 65535 down to 65530, the 16-bit forms of -1 to -6.
    for (int k = 21; k <= 26; ++k)
        codes.push_back(65535 - (k - 21));
    return CodeField(0xFFFF, std::move(codes), 0, 0);
}

int thresholdMilliamperes(int option)
{
    // Turns the option back into its signed code: 20 gives 230 mA, 21 gives code -1 and 83 mA, 26
    // gives 48 mA.
    const int code = option <= 20 ? option : 20 - option;
    return 90 + 7 * code;
}

CodeField inputFilters()
{
    return CodeField(0xFFFF, {0, 256, 512, 768, 1024, 1280, 1536, 1792, 4096, 8192}, 0, 0);
}

int inputFilterEntryOf(int32_t r37)
{
    r37 &= 0xFFFF;
    // 384 lies halfway between entries 1 and 2 and gives 2; 640 lies between 2 and 3 and also
    // gives 2. Values from 1793 to 4095 fall through to entry 0.
    if (r37 >= 1 && r37 <= 1792)
        return static_cast<int>(divideRounded(r37, 256));
    if (r37 == 4096)
        return 8;
    if (r37 == 8192)
        return 9;
    return 0;
}

CodeField thermocoupleElements()
{
    return CodeField(0xF000, shifted({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15}, 12), 0, 0x0FFF);
}

CodeField bridgeGains()
{
    return CodeField(0x00FF, {0, 4, 8, 12, 16, 20, 24}, 4, 0xFF00);
}

int32_t withVoltageOutput(int32_t r32, bool on)
{
    if (!on)
        return r32 & 0x0FFF;
    // 0x3123 stays as it is, 0x0123 becomes 0xF123. Switching off drops the code, so switching on
    // again gives 0xF000 and not the earlier one.
    return (r32 & 0xF000) != 0 ? (r32 & 0xFFFF) : ((r32 & 0x0FFF) | 0xF000);
}

CodeField presentations()
{
    return CodeField(0xF000, {0x0000, 0x1000, 0x2000, 0x5000}, 2, 0x0FFF);
}

int32_t withPresentation(int32_t r32, int32_t applied)
{
    // The low 12 bits also come from applied, so it must be the whole register value with the
    // field already in it: 0x5123 with r32 0x8123 gives 0xD123.
    return (applied & 0x7FFF) | (r32 & 0x8000);
}

CodeField compensationIntervals()
{
    return CodeField(0x00FF, {0, 2, 4, 8, 16}, 0, 0xFF00);
}

CodeField resistanceElements(bool variant9191)
{
    // The -1 entries hold the places of options this variant lacks, so that option 6 still finds
    // code 7 and option 7 code 15.
    if (variant9191)
        return CodeField(0xF000, shifted({-1, -1, 2, -1, -1, 5, 7, 15}, 12), 2, 0x0FFF);
    return CodeField(0xF000, shifted({0, 1, 2, 3, 4, 5, 6, 14, 15, 7}, 12), 8, 0x0FFF);
}

bool offersLandisStaefa(const QString& type)
{
    return type == QLatin1String("QT3052-0029") || type == QLatin1String("QT3051-0029")
        || type == QLatin1String("QT3054-0029");
}

CodeField threeElements()
{
    return CodeField(0xF000, {0x0000, 0x1000, 0x2000}, 0, 0x0FFF);
}

CodeField highResolutionElements()
{
    std::vector<int32_t> codes;
    for (int n = 0; n < kHighResolutionOptions; ++n)
        codes.push_back(n >= 8 && n <= 13 ? -1 : n << 8);
    return CodeField(0xFF00, std::move(codes), 0, 0x00FF);
}

CodeField highResolutionFilters()
{
    return CodeField(0x000F, {10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, 0xFFF0);
}

CodeField ntcElements()
{
    // The index is the code itself, so gaps need -1 and the table runs to 255.
    std::vector<int32_t> codes(kUserDefinedElement + 1, -1);
    for (int code = 0; code <= kUserDefinedElement; ++code) {
        if (code == 0 || (code >= 50 && code <= 62) || code == 100 || code == 101 || code == 200
            || code == kUserDefinedElement)
            codes[static_cast<size_t>(code)] = code;
    }
    return CodeField(0xFFFF, std::move(codes), 0, 0);
}

QString ntcShownText(int reg, int32_t value)
{
    value &= 0xFFFF;
    if (reg == 42)
        return QString::number(value) + u'0';
    // 65486 is shown as "-50".
    if (reg == 44 && value >= 65481)
        return u'-' + QString::number(65536 - value);
    return QString::number(value);
}

std::optional<int32_t> ntcRegisterOf(int reg, const FieldNumber& entry)
{
    for (const NtcRow& row : kNtcRows) {
        if (row.reg != reg)
            continue;
        const int64_t value = entry.dividedBy(reg == 42 ? 10 : 1);
        // The range applies to the register value, so for R42 the limits 100 to 2000 mean entries
        // of about 1000 to 20000 ohm.
        if (value < row.min || value > row.max)
            return std::nullopt;
        // An R44 entry of -50 is stored as 65486, which ntcShownText turns back.
        return static_cast<int32_t>(value < 0 ? 65536 + value : value);
    }
    return std::nullopt;
}

} // namespace tvk::term::rules
