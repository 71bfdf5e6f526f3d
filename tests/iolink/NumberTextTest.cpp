#include <cmath>
#include <gtest/gtest.h>

#include "ext/iolink/master/NumberText.h"

using namespace tvk::iolink;

TEST(IoLinkNumberText, ParseNumberText)
{
    struct Case { const char* text; int64_t value; };
    const Case cases[] = {
        {"0x1F", 31}, {"#x1f", 31}, {"#X1F", 31}, {"31", 31}, {"-5", -5}, {"  +7", 7},
        {"abc", 0}, {"0x", 0}, {"", 0},
        // 17 digits after the prefix: the first 16 are read.
        {"0x1234567890abcdef1", static_cast<int64_t>(0x1234567890abcdefULL)},
        // A blank before the prefix: the blank and the first prefix character go, no digit follows.
        {" 0x1F", 0},
        // The prefix anywhere makes the text hexadecimal: its first two characters are dropped.
        {"120x", 0},
        {"ab0x12", 0},
        {"0xFFFFFFFFFFFFFFFF", -1},
        {"99999999999999999999", INT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNumberText(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(IoLinkNumberText, ParseRealText)
{
    EXPECT_DOUBLE_EQ(ParseRealText(QStringLiteral("0x10")), 16.0);
    EXPECT_DOUBLE_EQ(ParseRealText(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(ParseRealText(QStringLiteral(" -4e1x")), -40.0);
    EXPECT_DOUBLE_EQ(ParseRealText(QStringLiteral("abc")), 0.0);
    const double top = ParseRealText(QStringLiteral("0x8000000000000000"));
    EXPECT_GT(top, 0.0);
    EXPECT_DOUBLE_EQ(top, std::ldexp(1.0, 63));
}

TEST(IoLinkNumberText, ParseNetId)
{
    using Id = std::array<uint8_t, 6>;
    EXPECT_EQ(ParseNetId(QStringLiteral("5.17.3.4.1.1")), (Id{5, 17, 3, 4, 1, 1}));
    EXPECT_EQ(ParseNetId(QStringLiteral("1.2.3")), (Id{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(ParseNetId(QStringLiteral("257.300.1.1.1.1")), (Id{1, 44, 1, 1, 1, 1}));
    EXPECT_EQ(ParseNetId(QStringLiteral("x")), (Id{0, 0, 0, 0, 0, 0}));
}
