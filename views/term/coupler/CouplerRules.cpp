/*
 * Holds the rules of the coupler views that need no widgets: how register values become text, how
 * typed text becomes register values, and which fixed choices the lists offer. Typed numbers pass
 * through FieldNumber::parse, and a text that is refused gives an empty optional, which the caller
 * must test before writing a register. The watchdog and byte.bit functions come in pairs that must
 * stay inverse to each other. The fixed lists and profiles are static, so the references and
 * pointers handed out stay valid.
 */
#include "views/term/coupler/CouplerRules.h"

#include <algorithm>
#include <cmath>

#include "views/term/base/RegisterRules.h"

namespace tvk::term::coupler {

int windowCount(int preset, int tableLength)
{
    // A preset of 0 means no preset, so the table length counts; otherwise the smaller of the two
    // wins. Preset 38 with a table of 20 gives 20, preset 6 with a table of 64 gives 6. The clamp
    // turns a negative length into 0 and keeps the count below kImageCells.
    const int count = (tableLength < preset || preset == 0) ? tableLength : preset;
    return std::clamp(count, 0, kImageCells - 1);
}

namespace {

// The locale without group separators ("1234.5", not "1,234.5").
QLocale plain(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

std::optional<int64_t> wholeNumber(const QString& text, const QLocale& locale, int32_t languageId)
{
    const auto n = FieldNumber::parse(text, locale, languageId);
    if (!n)
        return std::nullopt;
    // A fraction is no reason for refusal here: the number is rounded.
    return n->rounded();
}

std::optional<double> decimalNumber(const QString& text, const QLocale& locale, int32_t languageId)
{
    const auto n = FieldNumber::parse(text, locale, languageId);
    if (!n)
        return std::nullopt;
    return n->toDouble();
}

QString watchdogFactorText(int32_t r7, const QLocale& locale)
{
    // The register r stands for r² / 100 seconds, so 15 shows as 2.25. The mask reads the cell as
    // unsigned, and 64 bits are needed because 65535² does not fit into an int32_t. The largest
    // result, 42948362.25, has ten digits, so 12 significant digits show it exactly and without an
    // exponent.
    const int64_t r = r7 & 0xFFFF;
    const double seconds = static_cast<double>(r * r) / 100.0;
    return plain(locale).toString(seconds, 'g', 12);
}

std::optional<int32_t> watchdogFactorRegister(const QString& text, const QLocale& locale, int32_t languageId)
{
    const auto seconds = decimalNumber(text, locale, languageId);
    if (!seconds || *seconds < 0)
        return std::nullopt;
    // Undoes the square: 2.25 gives the root of 225, register 15. A time between two steps goes to
    // the nearer root, so 2.3 (root 15.17) also becomes 15.
    const double root = std::sqrt(*seconds * 100.0);
    if (root > 65535.5)
        return std::nullopt;
    const double r = std::nearbyint(root);   // the default rounding: a half to the even neighbour
    // A root of exactly 65535.5 passes the test above and rounds to the even 65536, which no
    // longer fits the register.
    if (r > 65535)
        return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<std::pair<int32_t, int32_t>> watchdogFactorStepsBeside(double seconds)
{
    if (seconds < 0)
        return std::nullopt;
    const double hundredths = seconds * 100.0;
    // Gives the two registers around a time that no register hits: 2.3 lies between 15 (2.25) and
    // 16 (2.56). For 2.25 nothing is returned, as 15 hits it.
    const auto low = static_cast<int64_t>(std::floor(std::sqrt(hundredths)));
    // A register's seconds have at most two decimals: their square is hit within rounding.
    for (int64_t r : {low, low + 1}) {
        // low + 1 is tried too because a root that comes out just under a whole number is floored
        // one too low. The tolerance grows with the value, as the rounding error does.
        if (std::fabs(static_cast<double>(r * r) - hundredths) < 1e-6 * std::max(1.0, hundredths))
            return std::nullopt;
    }
    return std::make_pair(static_cast<int32_t>(low), static_cast<int32_t>(low + 1));
}

QString byteBitText(int32_t reg, const QLocale& locale)
{
    // Bits 0 to 8 are the byte and bits 9 to 11 the bit; the rest is not shown. 0x860C gives byte
    // 12 and bit 3, "12.3", while bit 0 is shown as the byte alone.
    const int byte = reg & 0x1FF;
    const int bit = (reg & 0xE00) >> 9;
    if (bit == 0)
        return QString::number(byte);
    return QString::number(byte) + locale.decimalPoint() + QString::number(bit);
}

std::optional<int32_t> byteBitRegister(const QString& text, const QLocale& locale, int32_t languageId)
{
    // The bit is the last digit of byte.bit × 10: "12.30" is 12.3, bit 3.
    const auto n = FieldNumber::parse(text, locale, languageId);
    if (!n || n->negative() || n->fraction().size() > 1)
        return std::nullopt;
    const int64_t byte = n->whole();
    const int bit = n->fraction().isEmpty() ? 0 : n->fraction().front().digitValue();
    // Nine bits hold a byte up to 511 and three bits a bit up to 7, so "12.8" is refused. The test
    // runs on the 64-bit value, before the cast could cut it.
    if (byte > 511 || bit > 7)
        return std::nullopt;
    // Bit 15 is set in each result: "12.3" becomes 0x8000 + 0x600 + 12 = 0x860C.
    return 0x8000 | (bit << 9) | static_cast<int32_t>(byte);
}

const QStringList& canBitRates()
{
    static const QStringList rates{QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("250"),
                                   QStringLiteral("125"),  QStringLiteral("100"), QStringLiteral("50"),
                                   QStringLiteral("20"),   QStringLiteral("10")};
    return rates;
}

const QStringList& canOpenBitRates()
{
    // The position is the code: CanOpenViewBase pairs entries 0 to 8 with codes 0 to 8, so 500 is
    // written as 2. Reordering the list would change the rate that is written.
    static const QStringList rates{QStringLiteral("1000"), QStringLiteral("800"), QStringLiteral("500"),
                                   QStringLiteral("250"),  QStringLiteral("125"), QStringLiteral("100"),
                                   QStringLiteral("50"),   QStringLiteral("20"),  QStringLiteral("10")};
    return rates;
}

const BoxProfile* boxProfileOf(const QString& displayName)
{
    // Names and codes within a profile go by position, the default profile first and the vendor
    // profile second.
    static const std::array<BoxProfile, 4> profiles{{
        {QStringLiteral("RG1550"),
         {QStringLiteral("8 x IN;  8 x Status IN  [Default Profile]"),
          QStringLiteral("8 x IN;  1 x Status Byte  [Vendor Profile]")},
         {0x1804, kVendorProfileCode},
         {std::nullopt, std::nullopt}},
        {QStringLiteral("RG2550"),
         {QStringLiteral("8 x OUT;  8 x Status OUT  [Default Profile]"),
          QStringLiteral("8 x OUT;  1 x Status Byte  [Vendor Profile]")},
         {0x2C04, kVendorProfileCode},
         {0x2204, 0x7004}},
        {QStringLiteral("RG2950"),
         {QStringLiteral("4 x IN;  4 x OUT;  4 x Status IN;  4 x Status OUT  [Default Profile]"),
          QStringLiteral("4 x IN;  4 x OUT;  1 x Status Byte  [Vendor Profile]")},
         {0x3F04, kVendorProfileCode},
         {0x2104, 0x7004}},
        {QStringLiteral("RG2250"),
         {QStringLiteral("8 x IN;  8 x OUT;  8 x Status IN;  8 x Status OUT  [Default Profile]"),
          QStringLiteral("8 x IN;  8 x OUT;  1 x Status Byte  [Vendor Profile]")},
         {0x4004, kVendorProfileCode},
         {0x2204, 0x7004}},
    }};
    // Only the first six characters count, so a longer display name still finds its box. Case
    // matters, and an unknown type gives a null pointer.
    const QString type = displayName.left(6);
    for (const BoxProfile& p : profiles) {
        if (p.type == type)
            return &p;
    }
    return nullptr;
}

std::vector<int32_t> dataFormatCodes()
{
    // Keeps the order of kDataFormats, so code k belongs to format k.
    std::vector<int32_t> codes;
    for (const DataFormat& f : kDataFormats)
        codes.push_back(f.code);
    return codes;
}

const QStringList& serialBaudRates()
{
    static const QStringList rates{QStringLiteral("38400"), QStringLiteral("19200"), QStringLiteral("9600"),
                                   QStringLiteral("4800"),  QStringLiteral("2400"),  QStringLiteral("1200"),
                                   QStringLiteral("600"),   QStringLiteral("300"),   QStringLiteral("150")};
    return rates;
}

} // namespace tvk::term::coupler
