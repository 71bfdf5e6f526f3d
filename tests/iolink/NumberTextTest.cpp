#include <cmath>
#include <optional>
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
    struct Case { const char* text; std::optional<Id> id; };
    const Case cases[] = {
        {"5.17.3.4.1.1", Id{5, 17, 3, 4, 1, 1}},
        {" 255.0.0.0.1.1 ", Id{255, 0, 0, 0, 1, 1}},
        {"1.2.3", Id{1, 2, 3, 0, 0, 0}},      // missing parts give 0
        {"", Id{0, 0, 0, 0, 0, 0}},
        // A part that is no byte makes the whole net id malformed: it is not taken modulo 256.
        {"257.300.1.1.1.1", std::nullopt},
        {"1.2.3.4.256.1", std::nullopt},
        {"1.2.-1.4.1.1", std::nullopt},
        {"x", std::nullopt},
        {"1.2.x.4.1.1", std::nullopt},
        {"1.2..4.1.1", std::nullopt},
        {"1.2.3.4.1.1.7", std::nullopt},
        {"1.2.3.4.1.1x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNetId(QString::fromLatin1(c.text)), c.id) << c.text;
}

// What a user types for a number: read as typed, or not at all. The lenient reading above is kept
// for what the files hold; a typed text is taken whole or refused.
TEST(IoLinkNumberText, TypedNumbersAreTakenWholeOrNotAtAll)
{
    using O = NumberEntry::Outcome;
    struct Case {
        const char* text;
        O outcome;
        std::optional<int64_t> asSigned;
        std::optional<uint64_t> asUnsigned;
    };
    const Case cases[] = {
        {"31", O::Number, 31, 31u},
        {" +7 ", O::Number, 7, 7u},
        {"-5", O::Number, -5, std::nullopt},
        {"-0", O::Number, 0, 0u},
        {"0x1F", O::Number, 31, 31u},
        {" #x1f", O::Number, 31, 31u},
        {"0X1f ", O::Number, 31, 31u},
        // Sixteen hexadecimal digits are the 64 bits of the number, as the hexadecimal view shows
        // a negative one.
        {"0xFFFFFFFFFFFFFFFF", O::Number, -1, UINT64_MAX},
        {"18446744073709551615", O::Number, std::nullopt, UINT64_MAX},
        {"-9223372036854775808", O::Number, INT64_MIN, std::nullopt},
        {"", O::Empty, std::nullopt, std::nullopt},
        {"   ", O::Empty, std::nullopt, std::nullopt},
        {"abc", O::NotANumber, std::nullopt, std::nullopt},
        {"0x", O::NotANumber, std::nullopt, std::nullopt},
        {"12abc", O::NotANumber, std::nullopt, std::nullopt},
        {"1 2", O::NotANumber, std::nullopt, std::nullopt},
        {"120x5", O::NotANumber, std::nullopt, std::nullopt},
        {"0x1G", O::NotANumber, std::nullopt, std::nullopt},
        {"1.5", O::NotANumber, std::nullopt, std::nullopt},
        {"-", O::NotANumber, std::nullopt, std::nullopt},
        {"0x1234567890abcdef1", O::TooLarge, std::nullopt, std::nullopt},
        {"18446744073709551616", O::TooLarge, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberEntry e = ReadNumberEntry(QString::fromLatin1(c.text));
        EXPECT_EQ(e.outcome, c.outcome);
        EXPECT_EQ(e.asSigned(), c.asSigned);
        EXPECT_EQ(e.asUnsigned(), c.asUnsigned);
    }
}
