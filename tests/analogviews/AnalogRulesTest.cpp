// The register rules of the counter, analog, watchdog, current-limit and temperature views,
// without a window.
#include <gtest/gtest.h>

#include "views/term/analog/AnalogRules.h"

namespace tvk::term::rules {

// The register holds the entry divided by 500, and a tie goes to the even step: 250 is half a step
// and gives 0, 750 is one and a half and gives 2, 1250 is two and a half and also gives 2.
TEST(AnalogRules, WatchdogTimesInStepsOf500MicrosecondsHalfToEven)
{
    // The range is judged on the entry itself, not on the rounded step: 32767501 would round to
    // 65535 and -0.4 to 0, yet both are refused. Rounding to whole microseconds first would turn
    // 1250.4 into 1250 and give 2 instead of 3.
    const struct {
        const char* entry;
        std::optional<int32_t> reg;
    } cases[] = {{"0", 0},          {"499", 1},           {"250", 0},           {"750", 2},        {"1250", 2},
                 {"1750", 4},       {"500", 1},           {"32767500", 65535},  {"32767250", 65534},
                 {"32767501", std::nullopt},              {"-1", std::nullopt}, {"-500", std::nullopt},
                 // A fraction is rounded once, after the division, and never carries an entry into range.
                 {"1250.4", 3},     {"749.6", 1},         {"250.0001", 1},      {"32767500.5", std::nullopt},
                 {"-0.4", std::nullopt}};
    // The result of parse is dereferenced unchecked, so an entry added to the table must be a
    // readable number.
    for (const auto& c : cases)
        EXPECT_EQ(watchdogSteps(*FieldNumber::parse(QLatin1String(c.entry))), c.reg) << c.entry;
}

TEST(AnalogRules, TheTwentySevenCurrentThresholds)
{
    const CodeField field = currentThresholds();
    ASSERT_EQ(field.optionCount(), 27);
    // Ascending thresholds 48 mA to 230 mA in steps of 7 mA: options 26 down to 21, then 0 to 20.
    std::vector<int> ascending;
    for (int k = 26; k >= 21; --k)
        ascending.push_back(k);
    for (int k = 0; k <= 20; ++k)
        ascending.push_back(k);
    for (size_t i = 0; i < ascending.size(); ++i) {
        const int option = ascending[i];
        SCOPED_TRACE(option);
        // The place in ascending order gives the threshold, not the option number: option 21 comes
        // sixth, so i is 5 and 48 + 35 makes 83 mA; option 0 follows with 90 mA.
        EXPECT_EQ(thresholdMilliamperes(option), 48 + 7 * static_cast<int>(i));
        // Options 21 to 26 count down from 65535, which puts option 26 at 65530. Taken as signed
        // 16-bit numbers the codes run from -6 to 20, and the threshold is 90 + 7 * code.
        const int32_t code = option <= 20 ? option : 65535 - (option - 21);
        EXPECT_EQ(field.code(option), code);
        EXPECT_EQ(field.optionOf(code), option);
        // Choosing the option writes its code; R5 as read with that code goes back unchanged.
        EXPECT_EQ(field.apply(0, option, true), code);
        EXPECT_EQ(field.apply(code, option, false), code);
    }
    // A code outside the 27 shows "90 mA" and goes back unchanged unless the user picks an option.
    EXPECT_EQ(field.shownOption(21), 0);
    // 65529 lies just below the high codes and 21 just above the low ones, so both edges of the
    // gap are held.
    EXPECT_EQ(field.shownOption(65529), 0);
    EXPECT_EQ(field.apply(21, 0, false), 21);
    EXPECT_EQ(field.apply(21, 0, true), 0);
    // Option 21 and code 21 are different things: the cell's 21 matches no option, while picking
    // option 21 writes 65535.
    EXPECT_EQ(field.apply(21, 21, true), 65535);
}

TEST(AnalogRules, InputFilterEntries)
{
    // Up to 1792 the entry is r37 / 256, ties to even: 384 is 1.5 and 640 is 2.5, both entry 2.
    // Above that nothing is rounded: 1793 falls back to entry 0, as does 0x0800, while 0x1000 and
    // 0x2000 are entries 8 and 9.
    const struct {
        int32_t r37;
        int entry;
    } cases[] = {{0, 0},    {0x0300, 3}, {0x1000, 8}, {0x2000, 9}, {0x0800, 0}, {0x3000, 0}, {1792, 7},
                 {1793, 0}, {384, 2},    {640, 2},    {128, 0},    {129, 1},    {1, 0},      {0xFFFF, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(inputFilterEntryOf(c.r37), c.entry) << c.r37;
    const CodeField field = inputFilters();
    EXPECT_EQ(field.code(9), 8192);
    EXPECT_EQ(field.code(7), 1792);
    // 384 shows entry 2 but is no entry's code: an Apply without a pick keeps it.
    EXPECT_EQ(field.apply(384, 2, false), 384);
    EXPECT_EQ(field.apply(384, 2, true), 512);
}

TEST(AnalogRules, CodesWithoutOption)
{
    // The fallback differs from table to table, so shown is an option index per field and not
    // simply 0. Each cell is a whole register value, often with bits outside the field set, which
    // must not disturb the lookup.
    const struct {
        const char* what;
        CodeField field;
        int32_t cell;
        int shown;
    } cases[] = {
        {"counter mode 0", counterModes(), 0xF0F5, 0},
        {"counter mode 7", counterModes(), 0x0700, 0},
        {"thermocouple 0xA", thermocoupleElements(), 0xA123, 0},
        {"thermocouple 0xC", thermocoupleElements(), 0xC000, 0},
        {"bridge gain 5", bridgeGains(), 0x0305, 4},
        {"presentation 3", presentations(), 0x3000, 2},
        {"interval 3", compensationIntervals(), 0x0103, 0},
        {"resistance code 9", resistanceElements(false), 0x9000, 8},
        {"variant code 0", resistanceElements(true), 0x0000, 2},
        {"QT3008 code 5", threeElements(), 0x5000, 0},
        {"high resolution code 10", highResolutionElements(), 0x0A00, 0},
        {"high resolution code 39", highResolutionElements(), 0x2700, 0},
        {"high resolution filter 12", highResolutionFilters(), 0x000C, 2},
        {"NTC element 63", ntcElements(), 63, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.field.optionOf(c.cell));
        EXPECT_EQ(c.field.shownOption(c.cell), c.shown);
        EXPECT_EQ(c.field.apply(c.cell, c.shown, false), c.cell);
        // Picking the very option that is shown as the fallback still has to change the cell;
        // otherwise the user could not replace an unknown code with it.
        EXPECT_NE(c.field.apply(c.cell, c.shown, true), c.cell);
    }
}

TEST(AnalogRules, ElementTables)
{
    // QT3052: option 7 is code 14, option 8 code 15, option 9 code 7.
    const CodeField rtd = resistanceElements(false);
    EXPECT_EQ(rtd.optionOf(0xE000), 7);
    EXPECT_EQ(rtd.optionOf(0xF000), 8);
    EXPECT_EQ(rtd.optionOf(0x7000), 9);
    // The variant numbers its options differently: 0x7000 is option 6 here but 9 in the table
    // above, and 0xF000 is 7 instead of 8. An option index is valid only for the table it came
    // from.
    const CodeField variant = resistanceElements(true);
    EXPECT_EQ(variant.optionOf(0x7000), 6);
    EXPECT_EQ(variant.optionOf(0xF000), 7);
    EXPECT_FALSE(variant.optionOf(0x0000));
    EXPECT_TRUE(offersLandisStaefa(QStringLiteral("QT3054-0029")));
    EXPECT_FALSE(offersLandisStaefa(QStringLiteral("QT3052-0000")));
    // The ending -0029 alone is not enough; this name has it and is refused.
    EXPECT_FALSE(offersLandisStaefa(QStringLiteral("qt3052-0029")));
    // High resolution: option n is code n in bits 8 to 15.
    const CodeField hr = highResolutionElements();
    EXPECT_EQ(hr.optionOf(0x1600), 22);
    EXPECT_EQ(hr.apply(0x00FF, 38, true), 0x26FF);
    // High-resolution filter: "5 Hz" writes 10 into bits 0 to 3, the rest as read.
    EXPECT_EQ(highResolutionFilters().apply(0x0012, 0, true), 0x001A);
    // Only the low four bits count, so 0x0012 is looked up as code 2. Options do not follow code
    // order here: code 2 is option 4, code 10 is option 0.
    EXPECT_EQ(highResolutionFilters().optionOf(0x0012), 4);
}

TEST(AnalogRules, VoltageOutputAndPresentation)
{
    // A top digit that is already nonzero counts as on and is kept, not replaced by F; switching
    // off clears it.
    EXPECT_EQ(withVoltageOutput(0x1000, true), 0x1000);
    EXPECT_EQ(withVoltageOutput(0x0123, true), 0xF123);
    EXPECT_EQ(withVoltageOutput(0xF123, false), 0x0123);
    // Bits 12 to 14 from the presentation, bit 15 as read.
    const CodeField p = presentations();
    EXPECT_EQ(withPresentation(0x9000, p.apply(0x9000, 1, true)), 0x9000);
    // Bits 12 to 14 become 5 and the set bit 15 stays, which together make 0xD.
    EXPECT_EQ(withPresentation(0x9000, p.apply(0x9000, 3, true)), 0xD000);
    EXPECT_EQ(withPresentation(0x9000, p.apply(0x9000, 2, false)), 0x9000);
    EXPECT_EQ(withPresentation(0x1234, p.apply(0x1234, 0, true)), 0x0234);
}

TEST(AnalogRules, UserDefinedNtcRows)
{
    // Register 42 is shown by appending a zero to the number, hence "00" for 0. Register 44 is
    // shown signed near the top of its range, 65496 - 65536 = -40, but 65476, which would be -60,
    // appears unsigned.
    const struct {
        int reg;
        int32_t value;
        const char* shown;
    } shown[] = {{41, 3960, "3960"}, {42, 100, "1000"}, {42, 0, "00"}, {44, 65496, "-40"}, {44, 65483, "-53"},
                 {44, 65476, "65476"}, {44, 0, "0"}, {45, 130, "130"}};
    for (const auto& c : shown)
        EXPECT_EQ(ntcShownText(c.reg, c.value), QLatin1String(c.shown)) << c.reg << " " << c.value;
    // For register 42 the range is judged after dividing by 10 and rounding: 995 gives 99.5, which
    // rounds to 100 and is taken, while 994 gives 99 and is refused. Ties go to even, so 1005
    // gives 100 and 1015 gives 102.
    const struct {
        int reg;
        const char* entry;
        std::optional<int32_t> value;
    } taken[] = {{41, "500", 500},   {41, "20000", 20000}, {41, "499", std::nullopt}, {41, "0", std::nullopt},
                 {42, "1005", 100},  {42, "1015", 102},    {42, "20000", 2000},       {42, "500", std::nullopt},
                 {42, "994", std::nullopt}, {42, "995", 100}, {42, "1005.4", 101},    {42, "1014.6", 101},
                 {43, "0", 0},       {43, "50", 50},       {43, "51", std::nullopt},  {44, "-40", 65496},
                 {44, "0", 0},       {44, "-50", 65486},   {44, "-51", std::nullopt}, {44, "5", std::nullopt},
                 {45, "50", 50},     {45, "180", 180},     {45, "0", std::nullopt}};
    for (const auto& c : taken)
        EXPECT_EQ(ntcRegisterOf(c.reg, *FieldNumber::parse(QLatin1String(c.entry))), c.value) << c.reg << " " << c.entry;
}

} // namespace tvk::term::rules
