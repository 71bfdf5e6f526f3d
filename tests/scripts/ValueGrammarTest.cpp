// The two Value grammars of register scripts: a coupler script reads any text of hexadecimal
// digits as hexadecimal, a terminal script only a text behind a lower-case "0x"; the decimal
// numbers of both (Nummer, Offset) alike.
#include <optional>

#include <gtest/gtest.h>

#include "app/tools/scripts/ScriptValues.h"

namespace tvk::tools::scripts {

namespace {

struct Case {
    const char* text;
    std::optional<int32_t> value;
};

} // namespace

TEST(ValueGrammar, CouplerReadsHexadecimalWheneverItCan)
{
    const Case cases[] = {
        {"10", 16},          {"0x10", 16},        {"0X10", 16},       {" 0X0a ", 10},
        {"100", 256},        {"1F", 31},          {"0x1f", 31},       {"", 0},
        {"-1", -1},          {"-5", -5},          {"12G", std::nullopt}, {"FFFFFFFF", -1},
        {"100000000", std::nullopt},              {"10000", 65536},   {"1.5", std::nullopt},
        // White space of any kind around a value is none of it; inside one it ends no number: the
        // digits before it are never taken for the value.
        {"\t0x10\r\n", 16},   {"\n  -5\n", -5},     {"0x3F FF", std::nullopt}, {"3F FF", std::nullopt},
        {"1\t0", std::nullopt}, {"0x", std::nullopt}, {"0x-1", std::nullopt},    {"\n\t", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(couplerValue(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ValueGrammar, TerminalReadsHexadecimalOnlyBehindLowerCase0x)
{
    const Case cases[] = {
        {"10", 10},           {"0x10", 16},           {"0x0A", 10},           {"0x1F", 31},
        {"0X10", std::nullopt}, {"1F", std::nullopt}, {"-1", -1},
        {"", std::nullopt},   {"0xZZ", std::nullopt}, {"2147483648", std::nullopt},
        // White space around a value, as an indented file holds it, is none of it; inside one it
        // ends no number.
        {" 0x10", 16},          {"\n\t0x3FFF\n", 0x3FFF}, {"\r\n1000\t", 1000}, {"0x3F FF", std::nullopt},
        {"1 000", std::nullopt}, {"0x", std::nullopt},     {"10.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalValue(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ValueGrammar, DecimalNumbersTakeWhiteSpaceAroundThemOnly)
{
    const Case cases[] = {
        {"12", 12},   {"\t12\r\n", 12}, {" +7 ", 7},  {"-32768", -32768},  {"1 2", std::nullopt},
        {"12a", std::nullopt}, {"12.0", std::nullopt}, {"", std::nullopt}, {"\n", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decimalValue(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ValueGrammar, RegisterLineShowsAllDigitsOfLargeNumbers)
{
    EXPECT_EQ(registerLine(5, 500), "Register: 005\tDatum : 01F4 (00500)\tVerify : ");
    EXPECT_EQ(registerLine(1234, 70000), "Register: 1234\tDatum : 1170 (70000)\tVerify : ");
    EXPECT_EQ(registerLine(7, -1), "Register: 007\tDatum : FFFF (-00001)\tVerify : ");
}

} // namespace tvk::tools::scripts
