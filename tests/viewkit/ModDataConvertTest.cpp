// Register text tests and conversions, as tables of text and expected result.
#include <gtest/gtest.h>

#include "viewkit/ModDataConvert.h"

using namespace tvk;
namespace mdc = tvk::ModDataConvert;

namespace {

struct TestCase {
    const char* text;
    bool expected;
};

// Runs one of the text tests over its table. EXPECT lets the remaining cases run after a mismatch,
// and the message shows function and text, quoted so that blanks can be seen.
void checkTests(bool (*test)(const QVariant&), const char* name, std::initializer_list<TestCase> cases)
{
    for (const TestCase& c : cases)
        EXPECT_EQ(test(QString::fromUtf8(c.text)), c.expected) << name << "(\"" << c.text << "\")";
}

} // namespace

TEST(ModDataConvert, TextTests)
{
    // Blanks are allowed anywhere, and 0x or 0X only at the front: "120X" fails. Empty text passes
    // in all five tests, and a bare prefix counts as hex, so true does not mean that there are
    // digits to convert.
    checkTests(mdc::fIsHex, "fIsHex",
               {{" 0x12 ab ", true}, {"12G4", false}, {"", true}, {"0x1f", true}, {"0x1G", false},
                {"  12 AB  ", true}, {"0X", true}, {"ffff", true}, {"120X", false}, {"1-2", false}});
    // Blanks around the number are accepted but not inside it, and a sign is refused; signed text
    // is the business of the next test.
    checkTests(mdc::fIsDec, "fIsDec", {{"123", true}, {" 42 ", true}, {"", true}, {"-1", false}, {"1.5", false}, {"1 2", false}});
    // One minus is allowed, at the front only. A lone "-" passes, so callers still have to expect
    // text without a digit.
    checkTests(mdc::fIsDecSigned, "fIsDecSigned",
               {{"-12", true}, {"1-2", false}, {"1.5", false}, {"", true}, {"-", true}, {" -7 ", true}, {"--1", false}});
    checkTests(mdc::fIsBin, "fIsBin", {{"1010 0001", true}, {"", true}, {"102", false}, {" 1 0 ", true}});
    // Stricter than fIsHex: the prefix is required and inner blanks are refused, so "0x12 34"
    // fails here although fIsHex accepts blanks between digits.
    checkTests(mdc::fIsHex0x, "fIsHex0x",
               {{"0x00FF", true}, {" 0x1234 ", true}, {"0x", true}, {"00FF", false}, {"0x12 34", false},
                {"0x12G", false}, {"120x1", false}, {"12", false}});
}

TEST(ModDataConvert, TextToNumber)
{
    struct Case {
        const char* text;
        QVariant expected;   // invalid: empty result
    };
    // Reading stops at the first character that is no hex digit: "12G4" gives 0x12, which is 18,
    // and "ZZ" gives 0. Eight digits fill 32 bits and are taken as signed, so FFFFFFFF is -1; nine
    // digits give an invalid result.
    const Case hexToVal[] = {
        {"0xFFFF", 65535}, {"FFFF", 65535}, {"FFFFFFFF", -1}, {"0x1A", 26}, {"ZZ", 0}, {"12 AB", 0x12}, {"0x12 34", 18},
        {"12G4", 0x12}, {"", 0}, {"120X34", 0},   // "120X34" loses "12" and reading stops at the X
        {"123456789", QVariant()},
    };
    for (const Case& c : hexToVal) {
        const QVariant r = mdc::fHexToVal(QString::fromLatin1(c.text));
        EXPECT_EQ(r.isValid(), c.expected.isValid()) << "fHexToVal " << c.text;
        // toInt() of an invalid QVariant is 0, which would look like a converted zero. Validity is
        // therefore compared first and the number only where one is expected.
        if (c.expected.isValid()) {
            EXPECT_EQ(r.toInt(), c.expected.toInt()) << "fHexToVal " << c.text;
        }
    }
    // Blanks are skipped: "1010 0001" is 128 + 32 + 1 = 161. Empty text gives an invalid result
    // here, while fHexToVal gives 0 for it.
    const Case binToVal[] = {
        {"1010 0001", 161}, {"11x1", 1}, {"1 0 1", 5}, {"0000", 0}, {"102", QVariant()}, {"", QVariant()},
        {"1111111111111111", 65535},
    };
    for (const Case& c : binToVal) {
        const QVariant r = mdc::fBinToVal(QString::fromLatin1(c.text));
        EXPECT_EQ(r.isValid(), c.expected.isValid()) << "fBinToVal " << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(r.toLongLong(), c.expected.toLongLong()) << "fBinToVal " << c.text;
        }
    }
    struct LongCase {
        const char* text;
        int32_t expected;
    };
    // The return type is a plain int32_t, so there is no invalid result: nine digits give 0, the
    // same as a bare "0x". Callers cannot tell the two from a real zero.
    const LongCase hex0x[] = {{"0x00FF", 255}, {"0x1234", 4660}, {"0xFFFF", 65535}, {"0xFFFFFFFF", -1},
                              {" 0xab ", 171}, {"0x", 0}, {"0x123456789", 0}};
    for (const LongCase& c : hex0x)
        EXPECT_EQ(mdc::fHex0xToLong(QString::fromLatin1(c.text)), c.expected) << "fHex0xToLong " << c.text;
}

TEST(ModDataConvert, NumberToText)
{
    struct Case {
        QVariant value;
        const char* bin;
        const char* hexWord;
        const char* binNoBlank;
    };
    // Both binary forms show the low 16 bits only: 0x12345 appears as the bits of 0x2345.
    // fValToHexWord pads to four digits but keeps a fifth one. fValToBin puts a blank before every
    // group of four, the first included.
    const Case cases[] = {
        {5, " 0000 0000 0000 0101", "0x0005", "0000000000000101"},
        {0x1234, " 0001 0010 0011 0100", "0x1234", "0001001000110100"},
        {11, " 0000 0000 0000 1011", "0x000B", "0000000000001011"},
        {256, " 0000 0001 0000 0000", "0x0100", "0000000100000000"},
        {450, " 0000 0001 1100 0010", "0x01C2", "0000000111000010"},
        {0x12345, " 0010 0011 0100 0101", "0x12345", "0010001101000101"},
        {QStringLiteral("171"), " 0000 0000 1010 1011", "0x00AB", "0000000010101011"},
        {-1, " 1111 1111 1111 1111", "0xFFFFFFFFFF", "1111111111111111"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mdc::fValToBin(c.value).toString(), QString::fromLatin1(c.bin)) << c.value.toString().toStdString();
        EXPECT_EQ(mdc::fValToHexWord(c.value).toString(), QString::fromLatin1(c.hexWord)) << c.value.toString().toStdString();
        EXPECT_EQ(mdc::fValToBinNoBlank(c.value).toString(), QString::fromLatin1(c.binNoBlank))
            << c.value.toString().toStdString();
    }
    // Text is accepted as a decimal number, as with "171" above; other text gives an invalid
    // result, and so does hex text with its prefix.
    EXPECT_FALSE(mdc::fValToBinNoBlank(QStringLiteral("abc")).isValid());
    EXPECT_FALSE(mdc::fValToBin(QStringLiteral("abc")).isValid());
    EXPECT_FALSE(mdc::fValToHexWord(QStringLiteral("0x12")).isValid());

    struct Hex4 {
        int32_t value;
        const char* text;
    };
    // Always four digits, so higher ones are cut off: 74565 is 0x12345 and becomes 2345, just like
    // the hex literal before it.
    for (const Hex4& c : {Hex4{4660, "1234"}, Hex4{0, "0000"}, Hex4{0xAB, "00AB"}, Hex4{255, "00FF"},
                          Hex4{0x12345, "2345"}, Hex4{74565, "2345"}, Hex4{-1, "FFFF"}})
        EXPECT_EQ(mdc::fValToHex4(c.value), QString::fromLatin1(c.text)) << c.value;

    // Text that is no decimal number comes back unchanged instead of invalid, unlike in the
    // conversions above.
    EXPECT_EQ(mdc::fValToDec(QStringLiteral("0x12")), QVariant(QStringLiteral("0x12")));
}

TEST(ModDataConvert, ValToInt16)
{
    struct Case {
        QVariant value;
        QVariant expected;
    };
    // Accepts -32768 to 65535. Values above 32767 are read as the same 16 bits with a sign, that
    // is less 65536: 65535 becomes -1 and 32768 becomes -32768. One step outside either end is
    // invalid.
    const Case cases[] = {
        {65535, -1}, {100, 100}, {32767, 32767}, {32768, -32768}, {-1, -1}, {-32768, -32768},
        {65536, QVariant()}, {-32769, QVariant()}, {QStringLiteral("x"), QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant r = mdc::fValToInt16(c.value);
        EXPECT_EQ(r.isValid(), c.expected.isValid()) << c.value.toString().toStdString();
        if (c.expected.isValid()) {
            // toInt() would also accept an int or a text, so the stored type is checked
            // separately.
            EXPECT_EQ(r.typeId(), QMetaType::Short);
            EXPECT_EQ(r.toInt(), c.expected.toInt()) << c.value.toString().toStdString();
        }
    }
}
