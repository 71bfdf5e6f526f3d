// The tool windows' register rules without a window: table 0 settings, the controller's table 1
// links, flags and cycle times, the process-data formats and the register table's cells.
#include <gtest/gtest.h>

#include "app/tools/rules/CommonSettingsRules.h"
#include "app/tools/rules/ControllerRules.h"
#include "app/tools/rules/ProcessDataFormats.h"
#include "app/tools/rules/RegisterTableRules.h"

using namespace tvk::tools;
using tvk::RegisterEntry;

namespace {

// Builds a register set from (register, value) pairs. Registers not named are 0, and a register
// named twice keeps the last value. The number is used as an index without a check, so it must lie
// inside the array.
CommonSettingsRules::Registers table0(std::initializer_list<std::pair<int, int32_t>> values)
{
    CommonSettingsRules::Registers r{};
    for (const auto& [reg, v] : values)
        r[static_cast<size_t>(reg)] = v;
    return r;
}

} // namespace

TEST(CommonSettingsRules, UnchangedSettingsWriteBackWhatWasRead)
{
    // Codes that no option stands for (R1 code 4, reaction code 3) are kept, and so are the bits
    // without a control.
    const CommonSettingsRules::Registers cases[] = {
        table0({{1, 0x0005}}),
        table0({{1, 0x0002}, {2, 0xF007}}),
        table0({{3, 0x0F35}, {4, 0xF3FF}, {5, 0x0500}, {6, 0x0A00}}),
        table0({{0, 0x1234}, {7, 12}, {8, 34}, {9, 500}, {10, 1000}, {11, 0xFFFF}}),
        table0({{1, 0xFFFF}, {2, 0xFFFF}, {3, 0xFFFF}, {11, 0xFFFE}}),
    };
    // encode() gets the registers as read beside the decoded settings, because the settings alone
    // cannot hold every bit. Anything the settings do not express has to be taken from that first
    // argument.
    for (const auto& read : cases) {
        const CommonSettings s = CommonSettingsRules::decode(read);
        EXPECT_EQ(CommonSettingsRules::encode(read, s), read);
    }
}

TEST(CommonSettingsRules, DecodeShowsTheOptionsOfEachCode)
{
    // R1 = 0x0005 is bit 0, the PLC interface, plus the code 4. In R3 = 0x0F35 the low byte 0011
    // 0101 sets flags 0, 2, 4 and 5, bits 8..9 hold the fieldbus code 3 and bits 10..11 the Y-bus
    // code 3.
    CommonSettings s = CommonSettingsRules::decode(table0({{1, 0x0005}, {3, 0x0F35}}));
    EXPECT_TRUE(s.plcInterface);
    EXPECT_EQ(s.diagnosticChannel, -1);   // code 4: no option
    const ProcessImageSettings& p = s.images[0];
    EXPECT_EQ(p.flags, (std::array<bool, 8>{true, false, true, false, true, true, false, false}));
    EXPECT_EQ(p.fieldbusReaction, 0);     // code 3 shows as "leave the Y-bus cycle"
    EXPECT_EQ(p.ybusReaction, 0);
    // The codes are compared in place, without shifting: 2 gives option 1 and 6 gives option 3.
    // Code 4 lies between them, and there is no option 2 for it.
    EXPECT_EQ(CommonSettingsRules::decode(table0({{1, 0x0002}})).diagnosticChannel, 1);
    EXPECT_EQ(CommonSettingsRules::decode(table0({{1, 0x0006}})).diagnosticChannel, 3);
}

TEST(CommonSettingsRules, EditedSettingsReachTheirBits)
{
    // Bits 12..15 of R3 are set here although no setting shows them, so the test can see whether
    // an edit of the same register disturbs them.
    const CommonSettingsRules::Registers read = table0({{1, 0x0005}, {3, 0xFF35}, {11, 0x0003}});
    CommonSettings s = CommonSettingsRules::decode(read);
    s.diagnosticChannel = 1;              // the user picks an option: code 4 becomes 2
    s.images[0].fieldbusReaction = 1;     // code 3 becomes 1
    s.images[0].flags[1] = true;
    s.oldTerminalConfiguration = false;   // a clear box clears R11 bit 0
    s.masterSlave = 8;
    const auto r = CommonSettingsRules::encode(read, s);
    // Bit 0 stays and the code 4 is replaced by 2: 0x0005 becomes 0x0003.
    EXPECT_EQ(r[1], 0x0003);
    EXPECT_EQ(r[3], 0xFD37);              // bits 12..15 and the Y-bus code 3 kept
    EXPECT_EQ(r[11], 0x0002);
    EXPECT_EQ(r[7], 8);
    // R3 belongs to an image, so its change counts. In the second call R3 is equal while R1, R9
    // and R11 differ, and that must not count, because this result decides whether the mapping
    // runs again after a reboot.
    EXPECT_TRUE(CommonSettingsRules::processImageChanged(read, r));
    EXPECT_FALSE(CommonSettingsRules::processImageChanged(read, table0({{1, 7}, {3, 0xFF35}, {9, 3}})));
}

// Eight terminals share a register at two bits each. Positions 1 to 64 use R4 to R11, and from 65
// on the count starts again at R44. Position 254 gives 44 + (254 - 65) / 8 = 44 + 23 = 67.
TEST(ControllerRules, LinkRegisterOfEachPosition)
{
    const std::pair<int, int> cases[] = {{1, 4}, {8, 4}, {9, 5}, {57, 11}, {64, 11}, {65, 44}, {72, 44}, {73, 45}, {254, 67}};
    for (const auto& [position, reg] : cases)
        EXPECT_EQ(ControllerRules::linkRegister(position), reg) << position;
    EXPECT_EQ(ControllerRules::linkShift(1), 0);
    // The shift is twice the place inside the register: position 8 is place 7 and gives 14, while
    // position 65 opens a new register and gives 0 again.
    EXPECT_EQ(ControllerRules::linkShift(8), 14);
    EXPECT_EQ(ControllerRules::linkShift(65), 0);
}

// Packs the codes of the first 64 terminals and checks three limits: unused places are filled with
// ones, neighbouring registers stay as they are, and later terminals are left out.
TEST(ControllerRules, PackedLinksForOneEightSixtyFourAndSixtyFiveTerminals)
{
    struct Case {
        int terminals;
        std::array<int32_t, 8> r4to11;
    };
    // Terminal p has code (p % 3 == 0 ? 0 : 2): fieldbus for every third terminal.
    const Case cases[] = {
        {1, {0xFFFE, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {3, {0xFFCA, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {8, {0xA28A, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {64, {0xA28A, 0x8A28, 0x28A2, 0xA28A, 0x8A28, 0x28A2, 0xA28A, 0x8A28}},
        {65, {0xA28A, 0x8A28, 0x28A2, 0xA28A, 0x8A28, 0x28A2, 0xA28A, 0x8A28}},
    };
    for (const Case& c : cases) {
        // The table starts at 0, so a 0xFFFF in an unused register shows that packLinks() wrote
        // it. The three values set next stand outside R4 to R11 and act as markers.
        std::array<int32_t, 256> table{};
        table[3] = 7;
        table[12] = 10;
        table[44] = 0x1234;
        std::vector<int> codes;
        for (int p = 1; p <= c.terminals; ++p)
            codes.push_back(p % 3 == 0 ? 0 : 2);
        ControllerRules::packLinks(table, codes);
        for (int r = 4; r <= 11; ++r)
            EXPECT_EQ(table[static_cast<size_t>(r)], c.r4to11[static_cast<size_t>(r - 4)]) << c.terminals << " R" << r;
        EXPECT_EQ(table[3], 7);
        EXPECT_EQ(table[12], 10) << "the cycle time is never a link register";
        EXPECT_EQ(table[44], 0x1234) << "terminals from 65 on are not written";
        // Reading back stops at 64, since the codes of later terminals are not in the packed
        // registers. codes counts from 0 while positions count from 1.
        for (int p = 1; p <= std::min(c.terminals, 64); ++p)
            EXPECT_EQ(ControllerRules::linkCode(table, p), codes[static_cast<size_t>(p - 1)]);
    }
    std::array<int32_t, 256> table{};
    table[44] = 0x0002;
    EXPECT_EQ(ControllerRules::linkCode(table, 65), 2);
    // The pair is the first register and the number of registers needed above position 64: none
    // for 64 terminals, one for 65, and two for 80, because 16 more terminals fill two registers.
    EXPECT_EQ(ControllerRules::upperLinkWindow(64).second, 0);
    EXPECT_EQ(ControllerRules::upperLinkWindow(65), std::make_pair(44, 1));
    EXPECT_EQ(ControllerRules::upperLinkWindow(80), std::make_pair(44, 2));
}

// An entry without a value means that no box edits the bit, so it is kept; false is an edit that
// clears it. The update order is passed apart from the boxes, with -1 for no option chosen.
TEST(ControllerRules, FlagsKeepWhatNoBoxEdits)
{
    // In the first check the boxes clear bits 0 and 5 to 9, and option 1 turns bits 2..3 from 11
    // into 01, which takes away bit 3. From 0xFFFF that leaves 0xFC16.
    std::array<std::optional<bool>, 16> boxes{};
    for (int bit : {0, 4, 5, 6, 7, 8, 9, 11})
        boxes[static_cast<size_t>(bit)] = false;
    // Bits 1, 4 (shown only), 10, 11 (never written from its box) and 12..15 survive.
    EXPECT_EQ(ControllerRules::encodeFlags(0xFFFF, boxes, 1), 0xFC16);
    EXPECT_EQ(ControllerRules::encodeFlags(0x000C, boxes, -1), 0x000C);   // code 3: no option, kept
    // An option that was chosen does replace the code 3: option 2 in bits 2..3 is 0x0008.
    EXPECT_EQ(ControllerRules::encodeFlags(0x000C, boxes, 2), 0x0008);
    EXPECT_EQ(ControllerRules::updateOrderOption(0x0004), 1);
    EXPECT_EQ(ControllerRules::updateOrderOption(0x000C), -1);
}

// One unit of the register is 8 microseconds, so 1249 gives 9.992 ms and the largest word 65535
// gives 524.280 ms. The whole part is filled up to two digits but may grow to three.
TEST(ControllerRules, CycleTimeInMillisecondsInTheInterfacesNotation)
{
    const struct {
        int32_t value;
        const char* english;
        const char* german;
    } cases[] = {{0, "00.000", "00,000"},   {1, "00.008", "00,008"},   {125, "01.000", "01,000"},
                 {1000, "08.000", "08,000"}, {1249, "09.992", "09,992"}, {0xFFFF, "524.280", "524,280"}};
    for (const auto& c : cases) {
        // Language 9 uses the decimal point and language 7 the comma; the digits are the same.
        EXPECT_EQ(ControllerRules::cycleTimeText(c.value, 9), QString::fromLatin1(c.english)) << c.value;
        EXPECT_EQ(ControllerRules::cycleTimeText(c.value, 7), QString::fromLatin1(c.german)) << c.value;
    }
}

// Code 1 has no name and is shown as its number, which linkCodeOf() must accept again. A text that
// is only the beginning of a name gives no code, so a partial match cannot pick a link by
// accident.
TEST(ControllerRules, LinkTexts)
{
    EXPECT_EQ(ControllerRules::linkText(0), QStringLiteral("Fieldbus terminal"));
    EXPECT_EQ(ControllerRules::linkText(1), QStringLiteral("1"));
    EXPECT_EQ(ControllerRules::linkCodeOf(QStringLiteral("PLC terminal (complex) (Default)")), 3);
    EXPECT_EQ(ControllerRules::linkCodeOf(QStringLiteral("1")), 1);
    EXPECT_FALSE(ControllerRules::linkCodeOf(QStringLiteral("PLC")).has_value());
}

// Fixes the exact spelling of each format, including the space after "0x" and the leading space of
// the binary form. The signed format shows words from 0x8000 on as value - 65536, so 65535 becomes
// -1.
TEST(ProcessDataFormats, ValueShownInEachFormat)
{
    using F = ProcessDataFormats;
    EXPECT_EQ(F::format(F::Hexadecimal, 500), QStringLiteral("0x 01F4"));
    EXPECT_EQ(F::format(F::HexPlain, 500), QStringLiteral("01F4"));
    EXPECT_EQ(F::format(F::Integer16, 500), QStringLiteral("500"));
    EXPECT_EQ(F::format(F::Unsigned16, 500), QStringLiteral("500"));
    EXPECT_EQ(F::format(F::Binary, 500), QStringLiteral(" 0000 0001 1111 0100"));
    EXPECT_EQ(F::format(F::Integer16, 65535), QStringLiteral("-1"));
    EXPECT_EQ(F::format(F::Hexadecimal, 0xABCD), QStringLiteral("0x ABCD"));
}

// Guards the way a user edits: a text taken from a cell and entered unchanged must give the same
// word.
TEST(ProcessDataFormats, EveryFormatReadsBackWhatItShows)
{
    for (int format = 0; format < ProcessDataFormats::kCount; ++format) {
        // 0x7FFF and 0x8000 stand on the two sides of the sign bit, where the signed format
        // changes from 32767 to -32768.
        for (int32_t v : {0, 1, 500, 0x7FFF, 0x8000, 0xABCD, 0xFFFF}) {
            const auto read = ProcessDataFormats::read(format, ProcessDataFormats::format(format, v));
            // Both parts are needed before word() is used: the result may be missing, and an entry
            // that is there may still be refused or empty.
            ASSERT_TRUE(read && read->ok()) << format << " " << v;
            EXPECT_EQ(read->word(), v) << format;
        }
    }
    // A format number that does not exist gives no result at all, which differs from a refused
    // entry.
    EXPECT_FALSE(ProcessDataFormats::read(7, QStringLiteral("1")).has_value());
}

namespace {

// -1: refused; -2: no entry (an emptied cell).
int outcomeOf(const std::optional<RegisterEntry>& e)
{
    // The missing result has to be tested first, since the second half of the condition
    // dereferences it. An unknown format and a refused text both come out as -1.
    if (!e || e->refused())
        return -1;
    // Words run from 0 to 65535, so the two negative marks cannot be mistaken for one.
    return e->empty() ? -2 : e->word();
}

} // namespace

// Beside the plain cases it covers the edges: -32769 is one below the signed range, "1-" has its
// sign at the wrong end, and 99999999999 does not even fit 32 bits and must be refused instead of
// wrapping round to some valid word.
TEST(ProcessDataFormats, EditedTextsAndRefusedOnes)
{
    using F = ProcessDataFormats;
    struct Case {
        int format;
        const char* text;
        int expected;   // -1: refused, -2: no entry
    };
    // Spaces inside a binary text are skipped, so "1 0000 0001" is 256 + 1 = 257, and hexadecimal
    // digits may be small letters.
    const Case cases[] = {
        {F::Hexadecimal, "1F4", 500},     {F::Hexadecimal, "0x1FFFF", -1},   {F::Hexadecimal, "12G", -1},
        {F::HexPlain, "ff", 255},         {F::Integer16, "-1", 65535},       {F::Integer16, "32767", 32767},
        {F::Integer16, "40000", -1},      {F::Integer16, "-32769", -1},      {F::Integer16, "1-", -1},
        {F::Unsigned16, "70000", -1},     {F::Unsigned16, "-5", -1},         {F::Unsigned16, "", -2},
        {F::Unsigned16, "99999999999", -1}, {F::Binary, "12", -1},           {F::Binary, "1 0000 0001", 257},
        {F::Binary, "", -2},              {7, "1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf(F::read(c.format, QString::fromLatin1(c.text))), c.expected) << c.format << " " << c.text;
}

// The same entry rules for the register table, where the column and not a selected format decides
// how a text is read. The offset and description columns take no entry: even a valid number is
// refused there.
TEST(RegisterTableRules, CellTexts)
{
    using R = RegisterTableRules;
    struct Case {
        int column;
        const char* text;
        int expected;   // -1: refused, -2: no entry
    };
    // "0x00 0B" shows that a space inside a hexadecimal text is allowed; "1021" fails because 2 is
    // not a binary digit.
    const Case cases[] = {
        {R::Hex, "0x1FFFF", -1},     {R::Hex, "12G", -1},      {R::Hex, "", -2},       {R::Hex, "0x00 0B", 11},
        {R::Unsigned, "70000", -1},  {R::Unsigned, "-5", -1},  {R::Unsigned, "", -2},  {R::Bits, "1021", -1},
        {R::Bits, "", -2},           {R::Bits, " 0000 0001 1111 0100", 500},           {R::Offset, "1", -1},
        {R::Description, "1", -1},   {R::Unsigned, "65535", 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf(R::readCell(c.column, QString::fromLatin1(c.text))), c.expected) << c.column << " " << c.text;
    // Unlike the process data format, this one has no space after "0x". The two helpers cannot
    // replace each other without changing what the cells show.
    EXPECT_EQ(R::hexText(500), QStringLiteral("0x01F4"));
    EXPECT_EQ(R::bitsText(500), QStringLiteral(" 0000 0001 1111 0100"));
    EXPECT_EQ(R::offsetText(7), QStringLiteral("007"));
    // The row count is held between 0 and 256, the size of a register table.
    EXPECT_EQ(R::limitRows(300), 256);
    EXPECT_EQ(R::limitRows(-1), 0);
}
