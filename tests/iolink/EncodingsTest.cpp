// The catalogue's byte encodings, the unit-code table and the parameter value codec.

#include <gtest/gtest.h>

#include "ext/iolink/iodd/Encodings.h"
#include "ext/iolink/master/ValueCodec.h"
#include "support/Growth.h"

using namespace tvk::iolink;

TEST(IoLinkEncodings, MinimumCycleTimeCodes)
{
    struct Case { uint64_t us; int code; };
    const Case cases[] = {{2300, 23}, {10000, 0x49}, {50000, 0x8B}, {0, 23}, {100, 1},
                          {6400, 0x40}, {32000, 0x80}, {134400, 0xC0}, {543999, 0xFF}};
    for (const Case& c : cases)
        EXPECT_EQ(minCycleTimeCode(c.us), std::optional<uint8_t>(static_cast<uint8_t>(c.code))) << c.us;
    // From 544 ms on the multiplier would run into the time-base bits.
    EXPECT_EQ(minCycleTimeCode(544000), std::nullopt);
    EXPECT_EQ(minCycleTimeCode(4294967296ull + 2300), std::nullopt);
}

// The IODD's text is an unsigned number: one that is none, or does not fit, has no code rather
// than a code of some other time.
TEST(IoLinkEncodings, MinimumCycleTimeTexts)
{
    struct Case { const char* text; int code; };   // code -1: none
    const Case cases[] = {{"2300", 23}, {" 10000 ", 0x49}, {"+50000", 0x8B}, {"0", 23}, {"543999", 0xFF},
                          {"-5", -1}, {"-2300", -1}, {"2147483648", -1}, {"4294967296", -1}, {"4294969596", -1},
                          {"99999999999999999999999", -1}, {"544000", -1}, {"2.3", -1}, {"2300us", -1}, {"", -1}};
    for (const Case& c : cases) {
        const auto want = c.code < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(c.code));
        EXPECT_EQ(minCycleTimeCodeOfText(QString::fromLatin1(c.text)), want) << c.text;
    }
}

TEST(IoLinkEncodings, ProcessDataLengthCodes)
{
    struct Case { int bits; bool sio; int code; };
    const Case cases[] = {{8, false, 8}, {24, false, 0x82}, {32, false, 0x83}, {8, true, 0x48}, {24, true, 0xC2},
                          {32, true, 0xC3}, {16, false, 16}, {17, false, 0x82}, {256, false, 0x9F}, {0, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(processDataLengthCode(c.bits, c.sio), std::optional<uint8_t>(static_cast<uint8_t>(c.code))) << c.bits;
    EXPECT_EQ(processDataLengthCode(264, false), std::nullopt);
}

TEST(IoLinkEncodings, RevisionByte)
{
    EXPECT_EQ(revisionByte(QStringLiteral("V1.1")), std::optional<uint8_t>(0x11));
    EXPECT_EQ(revisionByte(QStringLiteral("V1.0")), std::optional<uint8_t>(0x10));
    EXPECT_EQ(revisionByte(QStringLiteral("1.1")), std::nullopt);
}

TEST(IoLinkEncodings, UnitSymbols)
{
    struct Case { const char* code; const char* symbol; };
    const Case cases[] = {
        {"1001", "°C"}, {"0x3E9", "°C"}, {"1000", "K"}, {"1005", "°"}, {"1006", "&apos;"}, {"1007", "&quot;"},
        {"1017", "Å"}, {"1023", "m²"}, {"1034", "m³"}, {"1083", "1/min"}, {"1126", "N·m"}, {"1281", "Ohm"},
        {"1342", "%"}, {"1343", "% sol/wt"}, {"1551", "S/cm"}, {"1557", "Gew%"}, {"1560", "%Sät"},
        {"1645", "bbl (fed)/d"}, {"1004", "rad"},
        {"999", ""}, {"1646", ""}, {"0", ""}, {"volt", ""}, {"1418", ""}, {"0x1000003E9", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitTextFromCode(QString::fromLatin1(c.code)), QString::fromUtf8(c.symbol)) << c.code;
    EXPECT_FALSE(UnitTextFromCode(QStringLiteral("1520")).isEmpty());
    for (int code = 1521; code <= 1550; ++code)
        EXPECT_TRUE(UnitTextFromCode(QString::number(code)).isEmpty()) << code;
    // Resistances are written with letters, and every symbol fits the Windows-1252 code page.
    for (int code = 1000; code <= 1645; ++code) {
        const QString s = UnitTextFromCode(QString::number(code));
        EXPECT_FALSE(s.contains(QChar(0x03A9)) || s.contains(QChar(0x2126))) << code;
        for (QChar c : s)
            EXPECT_TRUE(c.unicode() < 0x100 || QStringLiteral("·€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ").contains(c)) << code;
    }
}

namespace {

IOLINKDATAITEM item(const char* type, int bits, int offset, const char* value = "")
{
    IOLINKDATAITEM i;
    i.typeName = QString::fromLatin1(type);
    i.bitLength = bits;
    i.bitOffset = offset;
    i.value = QString::fromLatin1(value);
    return i;
}

} // namespace

TEST(IoLinkValueCodec, RecordItemsShareTheBytesOfTheVariable)
{
    IOLINKVARIABLE record;
    record.byteLength = 3;
    record.items = {item("BOOL", 1, 23), item("UINT8", 8, 0)};
    decodeVariable(record, QByteArray::fromHex("80002a"));
    EXPECT_EQ(record.items[0].value, QStringLiteral("1"));
    EXPECT_EQ(record.items[1].value, QStringLiteral("42"));
    decodeVariable(record, QByteArray::fromHex("7fffd5"));
    EXPECT_EQ(record.items[0].value, QStringLiteral("0"));
    EXPECT_EQ(record.items[1].value, QStringLiteral("213"));

    record.items[0].value = QStringLiteral("1");
    record.items[1].value = QStringLiteral("0x2A");
    // The bits between the two items go back as last read.
    EXPECT_EQ(encodeVariable(record), QByteArray::fromHex("ffff2a"));
    record.readBytes.clear();
    EXPECT_EQ(encodeVariable(record), QByteArray::fromHex("80002a"));
}

// A whole variable goes back with the bits no item covers as the device gave them, the items'
// own bits as their values say; a variable never read has zeros there.
TEST(IoLinkValueCodec, BitsNoItemCoversGoBackAsRead)
{
    struct Case {
        const char* what;
        int bytes;
        std::vector<IOLINKDATAITEM> items;
        const char* read;
        size_t edited;
        const char* value;
        const char* written;
        const char* unread;   // the same values written without a read
    };
    const Case cases[] = {
        {"record with bits 20..22 free", 3, {item("BOOL", 1, 23), item("UINT12", 12, 8), item("UINT8", 8, 0)}, "f0002a", 1, "32",
         "f0202a", "80202a"},
        {"array of three 4-bit elements", 2, {item("UINT4", 4, 8), item("UINT4", 4, 4), item("UINT4", 4, 0)}, "fabc", 0, "1",
         "f1bc", "01bc"},
        {"12 bits above 4 free ones", 2, {item("UINT12", 12, 4)}, "abcd", 0, "0x123", "123d", "1230"},
        {"string shorter than read", 5, {item("String", 24, 16), item("UINT8", 8, 0)}, "414243ee07", 0, "Z", "5a0000ee07",
         "5a00000007"},
        {"signed item over set free bits", 2, {item("INT4", 4, 4)}, "ff0f", 0, "-8", "ff8f", "0080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IOLINKVARIABLE v;
        v.byteLength = c.bytes;
        v.items = c.items;
        decodeVariable(v, QByteArray::fromHex(c.read));
        EXPECT_EQ(encodeVariable(v).toHex(), QByteArray(c.read)) << "written back without an edit";
        v.items[c.edited].value = QString::fromLatin1(c.value);
        EXPECT_EQ(encodeVariable(v).toHex(), QByteArray(c.written));
        IOLINKVARIABLE never = v;
        never.readBytes.clear();
        EXPECT_EQ(encodeVariable(never).toHex(), QByteArray(c.unread));
    }
}

TEST(IoLinkValueCodec, ItemsAcrossByteBoundariesAndSigns)
{
    IOLINKVARIABLE v;
    v.byteLength = 2;
    v.items = {item("UINT12", 12, 4)};
    decodeVariable(v, QByteArray::fromHex("abcd"));
    EXPECT_EQ(v.items[0].value, QString::number(0xABC));
    EXPECT_EQ(encodeVariable(v), QByteArray::fromHex("abcd"));

    struct Case { const char* type; int bits; const char* hex; const char* value; };
    const Case cases[] = {
        {"INT8", 8, "ff", "-1"}, {"UINT8", 8, "ff", "255"}, {"BOOL", 1, "01", "1"}, {"INT16", 16, "8000", "-32768"},
        {"OctetString", 24, "0102a0", "01 02 A0 "}, {"String", 32, "41420000", "AB"}, {"Float", 32, "3fc00000", "1.500000"},
    };
    for (const Case& c : cases) {
        IOLINKDATAITEM i = item(c.type, c.bits, 0);
        decodeItem(i, QByteArray::fromHex(c.hex));
        EXPECT_EQ(i.value, QString::fromLatin1(c.value)) << c.type;
        EXPECT_EQ(encodeItem(i), QByteArray::fromHex(c.hex)) << c.type;
    }
}

TEST(IoLinkValueCodec, ItemsOutsideTheVariableAreLeftAlone)
{
    IOLINKVARIABLE v;
    v.byteLength = 1;
    v.items = {item("UINT8", 8, 8, "7"), item("UINT8", 8, 0, "9")};
    decodeVariable(v, QByteArray::fromHex("05"));
    EXPECT_EQ(v.items[0].value, QStringLiteral("7"));
    EXPECT_EQ(v.items[1].value, QStringLiteral("5"));
    EXPECT_EQ(encodeVariable(v), QByteArray::fromHex("05"));
    // A reply shorter than the variable: what is missing reads as zero, nothing is read past it.
    v.byteLength = 4;
    v.items = {item("UINT32", 32, 0)};
    decodeVariable(v, QByteArray::fromHex("01"));
    EXPECT_EQ(v.items[0].value, QString::number(0x01000000));
}

// An item that claims more bytes than it is read from (a description the parse did not bound,
// such as one the host kept) is decoded from the bytes given alone, at once; an item or variable
// longer than an ISDU carries is not encoded for a write.
TEST(IoLinkValueCodec, AnItemLongerThanItsBytesIsReadFromThemAlone)
{
    constexpr int kHuge = 2147483640;   // fixedLength 268435455
    struct Case { const char* type; int bits; const char* hex; const char* value; };
    const Case cases[] = {
        {"String", kHuge, "414200", "AB"},
        {"String", kHuge, "4142", "AB"},
        {"OctetString", kHuge, "0102a0", "01 02 A0 "},
        {"UINT2147483640", kHuge, "0102", "0"},   // its last eight bytes lie past the two given: zero
    };
    // The processor time of this thread: what a busy machine takes does not count.
    const double start = tvk::test::growth_detail::threadMs();
    for (const Case& c : cases) {
        IOLINKDATAITEM i = item(c.type, c.bits, 0);
        decodeItem(i, QByteArray::fromHex(c.hex));
        EXPECT_EQ(i.value, QString::fromLatin1(c.value)) << c.type << " " << c.hex;
        EXPECT_FALSE(fitsIsdu(i));
        EXPECT_TRUE(encodeItem(i).isEmpty()) << c.type;
    }
    IOLINKVARIABLE v;
    v.byteLength = 250;
    v.items = {item("String", kHuge, 0, "x"), item("UINT8", 8, 0)};
    decodeVariable(v, QByteArray(250, '\x07'));
    EXPECT_EQ(v.items[1].value, QStringLiteral("7"));
    EXPECT_TRUE(encodeVariable(v).isEmpty());
    EXPECT_LT(tvk::test::growth_detail::threadMs() - start, 1000 * tvk::test::kTimeAllowance);

    // At the limit an item is written as it stands.
    IOLINKDATAITEM full = item("OctetString", kIsduMaxBits, 0, "01 02");
    ASSERT_TRUE(fitsIsdu(full));
    QByteArray expected(kIsduMaxOctets, '\0');
    expected[0] = 1;
    expected[1] = 2;
    EXPECT_EQ(encodeItem(full), expected);
}

// A value read is written back as read: integers of every width (unsigned 64-bit ones up to
// 2^64 - 1), floats that are no finite number or too small for six decimals, strings in the
// encoding their datatype declares.
TEST(IoLinkValueCodec, AValueReadIsWrittenBackAsRead)
{
    struct Case {
        const char* type;
        int bits;
        const char* encoding;
        const char* hex;
        const char* value;
    };
    const Case cases[] = {
        {"UINT64", 64, "", "ffffffffffffffff", "18446744073709551615"},
        {"UINT64", 64, "", "8000000000000000", "9223372036854775808"},
        {"INT64", 64, "", "8000000000000000", "-9223372036854775808"},
        {"UINT32", 32, "", "ffffffff", "4294967295"},
        {"INT32", 32, "", "80000000", "-2147483648"},
        {"INT16", 16, "", "ffff", "-1"},
        {"INT8", 8, "", "80", "-128"},
        {"INT12", 12, "", "0800", "-2048"},
        {"UINT8", 8, "", "ff", "255"},
        {"BOOL", 1, "", "01", "1"},
        {"OctetString", 24, "", "0102a0", "01 02 A0 "},
        {"Float", 32, "", "00000000", "0.000000"},
        {"Float", 32, "", "00000001", "1.40129846e-45"},
        {"Float", 32, "", "807fffff", "-1.17549421e-38"},
        {"Float", 32, "", "00800000", "1.17549435e-38"},
        {"Float", 32, "", "ff7fffff", "-340282346638528859811704183484516925440.000000"},
        {"Float", 32, "", "3dcccccd", "0.100000"},
        {"Float", 32, "", "ffc00000", "nan(0xFFC00000)"},
        {"Float", 32, "", "7fffffff", "nan(0x7FFFFFFF)"},
        {"Float", 32, "", "7f800000", "inf"},
        {"Float", 32, "", "ff800000", "-inf"},
        {"Float", 32, "", "7fc00000", "nan"},
        {"Float", 32, "", "7f800001", "nan(0x7F800001)"},
        {"Float", 32, "", "2edbe6ff", "1.00000001e-10"},
        {"Float", 32, "", "80000000", "-0.000000"},
        {"Float", 32, "", "7f7fffff", "340282346638528859811704183484516925440.000000"},
        {"String", 64, "UTF-8", "4dc3bc6c6c657200", "M\u00fcller"},
        {"String", 64, "UTF-8", "e282ac75726f0000", "\u20acuro"},
        {"String", 32, "", "4dfc0000", "M\u00fc"},
        // Bytes that are no text in the string's encoding are shown as bytes and go back as read.
        {"String", 32, "US-ASCII", "41fc0000", "(not US-ASCII text) 41 FC"},
        {"String", 64, "UTF-8", "4dfc6c6c65720000", "(not UTF-8 text) 4D FC 6C 6C 65 72"},
        {"String", 32, "UTF-8", "41c30000", "(not UTF-8 text) 41 C3"},            // a character cut off
        {"String", 32, "UTF-8", "eda08000", "(not UTF-8 text) ED A0 80"},         // a surrogate
        {"String", 32, "", "41004200", "(not Latin-1 text) 41 00 42"},            // bytes after the end
        {"String", 32, "UTF-8", "ffffffff", "(not UTF-8 text) FF FF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.hex);
        IOLINKDATAITEM i = item(c.type, c.bits, 0);
        i.encoding = QString::fromLatin1(c.encoding);
        decodeItem(i, QByteArray::fromHex(c.hex));
        EXPECT_EQ(i.value, QString::fromUtf8(c.value));
        EXPECT_EQ(unencodable(i), QString());
        EXPECT_EQ(encodeItem(i).toHex(), QByteArray(c.hex));
    }
}

// A value text that cannot be encoded faithfully is not encoded: the codec says why, and nothing
// is cut to the item's bits, saturated or sent as 0.
TEST(IoLinkValueCodec, AValueThatCannotBeEncodedFaithfullyIsRefused)
{
    struct Case {
        const char* type;
        int bits;
        const char* encoding;
        const char* value;
        const char* why;
    };
    const Case cases[] = {
        {"UINT64", 64, "", "18446744073709551616", "the value \"18446744073709551616\" of \"v\" is no number from 0 to 18446744073709551615"},
        {"UINT8", 8, "", "256", "the value \"256\" of \"v\" is no number from 0 to 255"},
        {"UINT8", 8, "", "-1", "the value \"-1\" of \"v\" is no number from 0 to 255"},
        {"INT8", 8, "", "0xFF", "the value \"0xFF\" of \"v\" is no number from -128 to 127"},
        {"UINT16", 16, "", "12abc", "the value \"12abc\" of \"v\" is no number from 0 to 65535"},
        {"BOOL", 1, "", "2", "the value \"2\" of \"v\" is no number from 0 to 1"},
        {"UINT16", 16, "", "", "\"v\" has no value"},
        {"Float", 32, "", "", "\"v\" has no value"},
        {"Float", 32, "", "abc", "the value \"abc\" of \"v\" is no single-precision number"},
        {"Float", 32, "", "1e39", "the value \"1e39\" of \"v\" is no single-precision number"},
        {"Float", 32, "", "nan(0x00000001)", "the value \"nan(0x00000001)\" of \"v\" is no single-precision number"},
        {"OctetString", 16, "", "01 02 03", "the value \"01 02 03\" of \"v\" is longer than its 2 bytes"},
        {"OctetString", 16, "", "8G", "the value \"8G\" of \"v\" is no pairs of hexadecimal digits"},
        {"OctetString", 16, "", "", "\"v\" has no value"},
        {"String", 32, "UTF-8", "\u20acuro", "the value \"\u20acuro\" of \"v\" is longer than its 4 bytes"},
        {"String", 32, "", "\u20ac", "the value \"\u20ac\" of \"v\" holds characters beyond Latin-1"},
        {"String", 32, "US-ASCII", "M\u00fc", "the value \"M\u00fc\" of \"v\" holds characters beyond US-ASCII"},
        {"Float", 32, "", "3.4028236e38", "the value \"3.4028236e38\" of \"v\" is no single-precision number"},
        {"Float", 32, "", "1e", "the value \"1e\" of \"v\" is no single-precision number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.value + "\"");
        IOLINKDATAITEM i = item(c.type, c.bits, 0, "");
        i.name = QStringLiteral("v");
        i.encoding = QString::fromLatin1(c.encoding);
        i.value = QString::fromUtf8(c.value);
        EXPECT_EQ(unencodable(i), QString::fromUtf8(c.why));
        EXPECT_TRUE(encodeItem(i).isEmpty());
        IOLINKVARIABLE v;
        v.byteLength = (c.bits + 7) / 8;
        v.items = {i};
        EXPECT_TRUE(encodeVariable(v).isEmpty());
    }
    // An empty string is a value: its bytes are zero.
    IOLINKDATAITEM empty = item("String", 16, 0, "");
    EXPECT_EQ(unencodable(empty), QString());
    EXPECT_EQ(encodeItem(empty), QByteArray(2, '\0'));
}

// A float is taken in every form the page shows it, its exponent included, and in the interface's
// language: typed back, each gives the bits it was shown for.
TEST(IoLinkValueCodec, FloatsAreTakenInTheFormTheyAreShown)
{
    for (const uint32_t bits : {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu,
                                0x2EDBE6FFu, 0x3DCCCCCDu, 0x4B800001u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00001u,
                                0x7F800001u}) {
        const QString shown = floatText(bits);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(typedFloatBits(shown, QLocale::c(), 9), std::optional<uint32_t>(bits));
        QString german = shown;
        german.replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(typedFloatBits(german, QLocale::c(), 7), std::optional<uint32_t>(bits));
    }
    struct Case {
        const char* text;
        int language;
        int64_t bits;   // -1: refused
    };
    const Case cases[] = {
        {"3.40282347e+38", 9, 0x7F7FFFFF},   // the nearest single-precision number is the largest
        {"-3.4028235E38", 9, 0xFF7FFFFF},
        {"3.4028236e38", 9, -1},             // beyond the largest
        {"1e-10", 9, 0x2EDBE6FF},
        {"1,5e-10", 7, 0x2F24ED3F},
        {"1,5e-10", 9, -1},
        {"1.5", 7, -1},                      // a point is no decimal point in German, whatever the machine says
        {" +2.5 ", 9, 0x40200000},
        {"1e-50", 9, 0},                     // too small for single precision: a zero of its sign
        {"-1e-50", 9, 0x80000000},
        {"1e", 9, -1},
        {"e5", 9, -1},
        {"0x10", 9, -1},
        {"infinity", 9, -1},
        {"nan(0x3F800000)", 9, -1},          // those bits are a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.language));
        const std::optional<uint32_t> want = c.bits < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(c.bits));
        EXPECT_EQ(typedFloatBits(QString::fromLatin1(c.text), QLocale::c(), c.language), want);
    }
    // Nor is a comma one in English on a machine that writes a decimal comma.
    EXPECT_EQ(typedFloatBits(QStringLiteral("1,5"), QLocale(QLocale::German, QLocale::Germany), 9), std::nullopt);
    EXPECT_EQ(typedFloatBits(QStringLiteral("1.5"), QLocale(QLocale::German, QLocale::Germany), 9), 0x3FC00000u);
}
