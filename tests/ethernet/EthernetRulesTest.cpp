// The register encodings of the Ethernet views as tables of values.
#include <gtest/gtest.h>

#include "views/term/ethernet/EthernetRules.h"

namespace tvk::test {

using namespace tvk::term::ethernet;

// Each register takes two address bytes with the earlier one in the low half: 192 is 0xC0 and 168
// is 0xA8, so the pair gives 0xA8C0, and 1 and 10 give 0x0A01.
TEST(EthernetRules, AddressesPackTwoBytesARegisterFirstByteLow)
{
    struct Case {
        std::array<int, 4> bytes;
        int32_t r0, r1;
    };
    const Case cases[] = {
        {{192, 168, 1, 10}, 0xA8C0, 0x0A01},
        {{255, 255, 255, 0}, 0xFFFF, 0x00FF},
        {{10, 0, 0, 5}, 0x000A, 0x0500},
        {{0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto regs = packAddress(c.bytes);
        EXPECT_EQ(regs[0], c.r0);
        EXPECT_EQ(regs[1], c.r1);
        // Unpacking the expected literals, not the packed result, keeps a matching mistake in both
        // directions from cancelling out.
        EXPECT_EQ(addressBytes(c.r0, c.r1), c.bytes);
    }
}

TEST(EthernetRules, MacTextsOfBothFormats)
{
    struct Case {
        EthernetBlock block;   // cell 0 first
        const char* controller;
        const char* coupler;
    };
    // The text runs from cell 5 down to cell 0, two upper-case hex digits a cell. The 0x77 in cell
    // 6 must not show up in either format.
    const Case cases[] = {
        {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x02, 0x77}, "02-4E-3D-2C-1B-0A", "02 - 4E - 3D - 2C - 1B - 0A"},
        {{0, 1, 5, 10, 255, 16, 0}, "10-FF-0A-05-01-00", "10 - FF - 0A - 05 - 01 - 00"},
        {{255, 43, 26, 5, 1, 0, 0}, "00-01-05-1A-2B-FF", "00 - 01 - 05 - 1A - 2B - FF"},
        {{}, "00-00-00-00-00-00", "00 - 00 - 00 - 00 - 00 - 00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controllerMacText(c.block), QLatin1String(c.controller));
        EXPECT_EQ(couplerMacText(c.block), QLatin1String(c.coupler));
    }
}

TEST(EthernetRules, ModeWordsAndReportedStates)
{
    // Written numbering and reported numbering differ.
    EXPECT_EQ(modeWord(Mode::FixedIp), 0xFE01);
    // The low byte carries the mode number and the high byte its complement: 0x02 goes with 0xFD,
    // 0x04 with 0xFB.
    EXPECT_EQ(modeWord(Mode::BootP), 0xFD02);
    EXPECT_EQ(modeWord(Mode::Dhcp), 0xFB04);
    EXPECT_EQ(modeWord(Mode::BootPSave), 0xFC03);

    struct Case {
        int32_t r0;
        const char* plain;       // NJ9550
        const char* withValid;   // NW9x00
    };
    // Bit 0x8000 only adds " is valid", and only when the caption is asked for with it. The number
    // below it picks the mode, so 0 and 5 stay without a caption, and 0x8005 does too.
    const Case cases[] = {
        {1, "FIXED IP", "FIXED IP"},
        {2, "DHCP", "DHCP"},
        {3, "BOOTP", "BOOTP"},
        {4, "BOOTP & SAVE", "BOOTP & SAVE"},
        {0x8001, "FIXED IP", "FIXED IP is valid"},
        {0x8002, "DHCP", "DHCP is valid"},
        {0x8003, "BOOTP", "BOOTP is valid"},
        {0x8004, "BOOTP & SAVE", "BOOTP & SAVE is valid"},
        {0, "", ""},
        {5, "", ""},
        {0x8005, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r0);
        EXPECT_EQ(statusCaption(c.r0, false), QLatin1String(c.plain));
        EXPECT_EQ(statusCaption(c.r0, true), QLatin1String(c.withValid));
        // Reading the caption back must give the same mode as the register, with the " is valid"
        // ending and for the empty caption as well.
        EXPECT_EQ(modeOfCaption(QLatin1String(c.withValid)), reportedMode(c.r0));
    }
}

TEST(EthernetRules, NamesPackAtMostTheirCharactersAndEndAtTheFirstZero)
{
    std::array<int32_t, 10> regs{};
    // A non-zero fill shows that packName clears the registers behind the name; the zeros from the
    // initialisation would hide leftovers.
    regs.fill(0x7777);
    packName(QStringLiteral("ABC"), 19, regs);
    EXPECT_EQ(regs[0], 0x4241);
    EXPECT_EQ(regs[1], 0x0043);
    for (size_t i = 2; i < regs.size(); ++i)
        EXPECT_EQ(regs[i], 0);
    EXPECT_EQ(unpackName(regs), QStringLiteral("ABC"));

    // 25 characters: the first 19 go in, the twentieth byte stays 0.
    packName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), 19, regs);
    // Register 9 holds characters 19 and 20: "S" (0x53) in the low byte, and 0 in the high byte as
    // the end mark.
    EXPECT_EQ(regs[9], 0x0053);
    EXPECT_EQ(unpackName(regs), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));

    // The registers still hold the long name here, so an empty name has to overwrite it.
    packName(QString(), 19, regs);
    EXPECT_EQ(unpackName(regs), QString());
    // A character without a one-byte code is stored as 0.
    packName(QStringLiteral("a\u20ACb"), 19, regs);
    EXPECT_EQ(regs[0], 0x0061);
}

TEST(EthernetRules, CouplerSwitchesNetIdAndDnsOrder)
{
    struct SwitchCase {
        int32_t value;
        bool profiNetModel;
        const char* status;
    };
    // Only the bits 0x0300 decide, so 0x00FF counts as no mode switch. Both bits together mean
    // ProfiNET on a ProfiNET model and BootP on the others.
    const SwitchCase switches[] = {
        {0x0300, true, "ProfiNET active"},
        {0x0300, false, "BootP active"},
        {0x0200, false, "DHCP active"},
        {0x0100, true, "BootP active"},
        {0x00FF, false, "Specific IP settings active"},
    };
    for (const SwitchCase& c : switches)
        EXPECT_EQ(switchStatusText(switchMode(c.value, c.profiNetModel)), QLatin1String(c.status)) << c.value;

    // Low byte first in each register: 0x0A05 gives 5.10 and 0x0201 gives 1.2.
    EXPECT_EQ(netIdText(0x0A05, 0x0201, 0x0101), QStringLiteral("5.10.1.2.1.1"));
    EXPECT_TRUE(netIdInStateTable(modelField(QStringLiteral("HV9850-0000"))));
    EXPECT_FALSE(netIdInStateTable(modelField(QStringLiteral("HV9550-0000"))));
    EXPECT_EQ(suffixField(QStringLiteral("RG8551-B900")), QStringLiteral("B900"));

    const std::array<int, 4> inOrder{1, 2, 3, 4};
    const std::array<int, 4> reversed{4, 3, 2, 1};
    // The flag turns round all four bytes, not just the two within a register.
    EXPECT_EQ(dnsBytes(0x0201, 0x0403, true), inOrder);
    EXPECT_EQ(dnsBytes(0x0201, 0x0403, false), reversed);
}

} // namespace tvk::test
