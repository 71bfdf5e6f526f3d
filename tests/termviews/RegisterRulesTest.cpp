// The rules of the terminal views without a window: numbers of the entry fields, the fields of
// several bits shown by options, and the texts built from identity registers.
#include <QLocale>
#include <gtest/gtest.h>

#include "views/term/base/RegisterRules.h"

namespace tvk::term {

TEST(RegisterRules, FieldNumbers)
{
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, while 2.51 is past the half and
    // gives 3. Only a sign, digits and one point are taken, with blanks around them; exponent,
    // hex, comma and a number beyond 64 bits give nothing.
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"0", 0},       {" 42 ", 42},   {"+7", 7},        {"-1", -1},           {"1.5", 2},
        {"2.5", 2},     {"-2.5", -2},   {"2.51", 3},      {"0.49999", 0},       {".5", 0},
        {"3.", 3},      {"4294967295", 4294967295LL},     {"", std::nullopt},   {"-", std::nullopt},
        {"1e3", std::nullopt},          {"0x10", std::nullopt},                 {"1,5", std::nullopt},
        {"abc", std::nullopt},          {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFieldNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(RegisterRules, FieldNumbersInTheUsersNumberSettings)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // German entries may use comma or point as the decimal sign, English ones only the point.
    // Group separators are refused rather than skipped: "1.250,2" has two signs and gives nothing.
    const struct {
        const QLocale& locale;
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {de, "1250,6", 1251}, {de, "2,5", 2},  {de, "1250.6", 1251}, {de, "-0,5", 0},
        {de, "1.250,2", std::nullopt},         {de, "1,2,3", std::nullopt},
        {en, "1250.6", 1251}, {en, "1250,6", std::nullopt},          {en, "1,250.6", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFieldNumber(QString::fromLatin1(c.text), c.locale), c.value) << c.locale.name().toStdString() << " " << c.text;
    // The fraction is kept as digits without trailing zeros, so "30" becomes "3".
    const auto n = FieldNumber::parse(QStringLiteral("12,30"), de);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->whole(), 12);
    EXPECT_EQ(n->fraction(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(n->toDouble(), 12.3);
}

TEST(RegisterRules, ScaledEntriesAreCheckedAsTypedThenDividedAndRoundedOnce)
{
    // min, max and step in the unit of the entry; nothing: refused.
    const struct {
        // The range is checked on the entry as typed: 65535.4 is refused although it would round
        // to 65535. Rounding comes once, after the division: 749.6 / 500 = 1.4992 gives 1, whereas
        // rounding first to 750 would give 1.5 and then 2.
        const char* text;
        int64_t min, max, step;
        std::optional<int64_t> value;
    } cases[] = {
        {"1250.4", 0, 32767500, 500, 3},          {"749.6", 0, 32767500, 500, 1},
        {"1250", 0, 32767500, 500, 2},            {"1750", 0, 32767500, 500, 4},
        {"250.00000000001", 0, 32767500, 500, 1}, {"249.99999999999", 0, 32767500, 500, 0},
        {"32767500", 0, 32767500, 500, 65535},    {"32767500.5", 0, 32767500, 500, std::nullopt},
        {"32767500.000", 0, 32767500, 500, 65535},
        {"25.4", 0, 1500, 10, 3},                 {"14.6", 0, 1500, 10, 1},
        {"15", 0, 1500, 10, 2},                   {"1500.4", 0, 1500, 10, std::nullopt},
        {"-0.4", 0, 1500, 10, std::nullopt},      {"-0", 0, 1500, 10, 0},
        {"65535.4", 0, 65535, 1, std::nullopt},   {"65534.5", 0, 65535, 1, 65534},
        {"-49.5", -50, 0, 1, -50},                {"-50.5", -50, 0, 1, std::nullopt},
        {"-50", -50, 0, 1, -50},                  {"0.5", -50, 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = FieldNumber::parse(QLatin1String(c.text));
        ASSERT_TRUE(entry) << c.text;
        EXPECT_EQ(scaledEntry(*entry, c.min, c.max, c.step), c.value) << c.text;
    }
}

TEST(RegisterRules, DivisionRoundsHalfToEven)
{
    // 13 / 8 = 1.625 simply rounds up; the halves decide the rest: 1.5 and 2.5 give 2, 3.5 gives
    // 4, and -1.5 gives -2.
    EXPECT_EQ(divideRounded(13, 8), 2);
    EXPECT_EQ(divideRounded(12, 8), 2);
    EXPECT_EQ(divideRounded(20, 8), 2);
    EXPECT_EQ(divideRounded(28, 8), 4);
    EXPECT_EQ(divideRounded(-12, 8), -2);
    EXPECT_EQ(divideRounded(524280, 8), 65535);
}

TEST(RegisterRules, CodeFieldKeepsACodeWithoutOptionUntilTheUserChooses)
{
    // The arguments are the field's mask, the code of each option by index, the option shown for a
    // code not listed, and the bits kept when a choice is written.
    const CodeField mode(0xE000, {0x0000, 0x2000, 0x6000, 0xA000, 0xE000}, 0, 0x1FFF);
    EXPECT_EQ(mode.optionOf(0x6005), 2);
    EXPECT_EQ(mode.optionOf(0x4000), std::nullopt);
    EXPECT_EQ(mode.shownOption(0xC000), 0);
    // The last argument tells whether the user chose. Without a choice the unlisted code 0x4000
    // survives; with one, 0x4005 & 0x1FFF leaves 0x0005, and option 0 adds nothing.
    EXPECT_EQ(mode.apply(0x4005, 0, false), 0x4005);
    EXPECT_EQ(mode.apply(0x4005, 0, true), 0x0005);
    EXPECT_EQ(mode.apply(0x6005, 4, true), 0xE005);
    EXPECT_EQ(mode.apply(0x6005, 2, false), 0x6005);
    // The kept bits: everything above the field is cleared along with it.
    EXPECT_EQ(mode.apply(0x16005, 2, false), 0x6005);

    // Here the field is the low byte. Code 0 is not listed, so option 5 is shown, and choosing it
    // writes its code 6: 0x1200 becomes 0x1206. Option -1 clears the field and puts no code in.
    const CodeField baud(0x00FF, {1, 2, 3, 4, 5, 6, 7}, 5, 0xFF00);
    EXPECT_EQ(baud.shownOption(0x1200), 5);
    EXPECT_EQ(baud.apply(0x1200, 5, false), 0x1200);
    EXPECT_EQ(baud.apply(0x1200, 5, true), 0x1206);
    EXPECT_EQ(baud.apply(0x1203, -1, true), 0x1200);
}

TEST(RegisterRules, BitsOfCheckBoxes)
{
    EXPECT_EQ(withBit(0x0000, 2, true), 0x0004);
    EXPECT_EQ(withBit(0x0004, 2, false), 0x0000);
    EXPECT_EQ(withBit(0x10004, 2, false), 0x0000);   // clearing keeps the 16-bit complement
    // Setting a bit, unlike clearing one, leaves the bits above 15 as they are.
    EXPECT_EQ(withBit(0x10000, 2, true), 0x10004);
    EXPECT_TRUE(bitOf(0x8000, 15));
}

TEST(RegisterRules, IdentityTexts)
{
    // The high byte 0x31 is the character 1 and comes first, the low byte 0x41 is A.
    EXPECT_EQ(firmwareCaption(0x3141), "Version 1 A");
    // The count is the high byte alone; the low byte, even 0xFF, has no effect.
    EXPECT_EQ(channelCountOf(0x0400), 4);
    EXPECT_EQ(channelCountOf(0x01FF), 1);

    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Device><NameCompID1>QT2752-0000</NameCompID1><NameCompID2>Second</NameCompID2>"
                                           "<SelCompID>1</SelCompID><Desc1031>Deutsch</Desc1031></Device>")));
    const xml::Node d = doc.documentElement();
    // SelCompID counts from 0 while the element names count from 1, so 1 selects NameCompID2.
    EXPECT_EQ(deviceNameOf(d).text, "Second");
    // 1031 is the Windows language identifier of German, whose primary language is 7. For 9,
    // English, the node has no text, and the German one is not used instead.
    EXPECT_EQ(descriptionOf(d, 7).text, "Deutsch");
    EXPECT_FALSE(descriptionOf(d, 9).ok());
    d.childElement(QStringLiteral("SelCompID")).setText(QStringLiteral("2"));
    EXPECT_FALSE(deviceNameOf(d).ok());   // no NameCompID3
    // Text that is no number is an error; it is not read as 0, which would select the existing
    // NameCompID1.
    d.childElement(QStringLiteral("SelCompID")).setText(QStringLiteral("x"));
    EXPECT_FALSE(deviceNameOf(d).ok());
}

} // namespace tvk::term
