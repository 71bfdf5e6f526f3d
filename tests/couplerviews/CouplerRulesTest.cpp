// The register rules of the coupler views, without a window.
#include <QLocale>

#include <gtest/gtest.h>

#include "views/term/coupler/CouplerRules.h"

namespace tvk::term::coupler {

TEST(CouplerRules, WindowCount)
{
    struct Case {
        int preset, length, count;
    };
    const Case cases[] = {
        {3, 256, 3},   {3, 255, 3}, {3, 2, 2},   {3, 0, 0},     {16, 15, 15}, {38, 64, 38},
        {0, 40, 40},   // a preset of 0 takes the length
        {3, -5, 0},    // a negative length reads nothing
        {0, 300, 255}, // never beyond the image
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowCount(c.preset, c.length), c.count) << c.preset << " / " << c.length;
}

TEST(CouplerRules, WatchdogFactorShowsSquareOverHundredAndConvertsBack)
{
    const QLocale c(QLocale::C);
    const QLocale de(QLocale::German);
    struct Case {
        int r7;
        const char* text;
        const char* german;
    };
    const Case cases[] = {{0, "0", "0"},          {10, "1", "1"},           {15, "2.25", "2,25"},
                          {255, "650.25", "650,25"}, {46341, "21474882.81", "21474882,81"},
                          {65535, "42948362.25", "42948362,25"}};
    for (const Case& k : cases) {
        EXPECT_EQ(watchdogFactorText(k.r7, c), QLatin1String(k.text));
        EXPECT_EQ(watchdogFactorText(k.r7, de), QLatin1String(k.german));
        EXPECT_EQ(watchdogFactorRegister(QLatin1String(k.text), c), k.r7) << k.text;
        EXPECT_EQ(watchdogFactorRegister(QLatin1String(k.german), de), k.r7) << k.german;
    }
    // Rounded to the nearest register; a half goes to the even neighbour.
    EXPECT_EQ(watchdogFactorRegister(QStringLiteral("2"), c), 14);      // sqrt(200) = 14.14
    EXPECT_EQ(watchdogFactorRegister(QStringLiteral("0.25"), c), 5);
    // Refused: no number, negative, beyond 65535.
    for (const char* bad : {"", "abc", "-1", "1.2.3", "42960000", "1e3"})
        EXPECT_FALSE(watchdogFactorRegister(QLatin1String(bad), c)) << bad;
}

TEST(CouplerRules, ByteBitOfRaylinkInterrupts)
{
    const QLocale c(QLocale::C);
    const QLocale de(QLocale::German);
    EXPECT_EQ(byteBitText(0x8C0C, c), QStringLiteral("12.6"));
    EXPECT_EQ(byteBitText(0x8C0C, de), QStringLiteral("12,6"));
    EXPECT_EQ(byteBitText(0x7A05, c), QStringLiteral("5.5"));
    EXPECT_EQ(byteBitText(0x8FFF, c), QStringLiteral("511.7"));
    EXPECT_EQ(byteBitText(0x0000, c), QStringLiteral("0"));

    struct Case {
        const char* text;
        int reg;   // -1: refused
    };
    const Case cases[] = {
        {"12.6", 0x8C0C}, {"511.7", 0x8FFF}, {"12", 0x800C}, {" 0.0 ", 0x8000}, {"3.7", 0x8E03},
        // The digits 8 and 9 would set bit 12; a byte above 511 would lose its high bits.
        {"3.8", -1}, {"3.9", -1}, {"600.2", -1}, {"12.34", -1},
        // The bit is the last digit of the number × 10: a trailing zero adds nothing.
        {"12.30", 0x860C}, {"12.00", 0x800C}, {"12.", 0x800C}, {".5", 0x8A00}, {"+7", 0x8007},
        {"-1.2", -1}, {"abc", -1}, {"", -1}, {"1e2", -1},
    };
    for (const Case& k : cases) {
        const auto r = byteBitRegister(QLatin1String(k.text), c);
        if (k.reg < 0)
            EXPECT_FALSE(r) << k.text;
        else
            EXPECT_EQ(r, k.reg) << k.text;
    }
    EXPECT_EQ(byteBitRegister(QStringLiteral("12,6"), de), 0x8C0C);
    EXPECT_EQ(byteBitRegister(QStringLiteral("12,30"), de), 0x860C);
}

TEST(CouplerRules, WholeNumbersInTheUsersFormat)
{
    const QLocale de(QLocale::German);
    EXPECT_EQ(wholeNumber(QStringLiteral("2,5"), de), 2);
    EXPECT_EQ(wholeNumber(QStringLiteral("3,5"), de), 4);
    EXPECT_EQ(wholeNumber(QStringLiteral("300"), de), 300);
    EXPECT_FALSE(wholeNumber(QStringLiteral("12a"), de));
    EXPECT_FALSE(wholeNumber(QString(), de));
}

TEST(CouplerRules, CodeTables)
{
    // The serial data formats: ten different codes, the open one by the rule (7 data bits with
    // parity, two stop bits).
    const auto codes = dataFormatCodes();
    ASSERT_EQ(codes.size(), 10u);
    for (size_t i = 0; i < codes.size(); ++i) {
        for (size_t j = i + 1; j < codes.size(); ++j)
            EXPECT_NE(codes[i], codes[j]);
    }
    EXPECT_EQ(codes[2], 3 + 8);
    EXPECT_EQ(serialBaudRates().size(), 9);

    const BoxProfile* p = boxProfileOf(QStringLiteral("RG2950-B520-0000"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->evenCode[0], 0x3F04);
    EXPECT_EQ(p->oddCode[0], 0x2104);
    EXPECT_EQ(boxProfileOf(QStringLiteral("RG1550-B520"))->oddCode[1], std::nullopt);
    EXPECT_EQ(boxProfileOf(QStringLiteral("rg2950-B520")), nullptr);
    EXPECT_EQ(boxProfileOf(QStringLiteral("HV5050-0000")), nullptr);
}

} // namespace tvk::term::coupler
