#pragma once
// The number texts of the IO-Link extension: every number it reads from XML, IODD files or edit
// fields goes through these.
#include <array>
#include <cstdint>
#include <optional>
#include <QLocale>
#include <QString>

namespace tvk::iolink {

// A number in four (two) upper-case hexadecimal digits, zero-filled: the index and subindex of the
// log lines.
inline QString hex4(uint32_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }
inline QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// A text that holds "0x", "0X", "#x" or "#X" anywhere: its first two characters are dropped and
// hexadecimal digits are read from the start of the rest (at most 16). Any other text: a signed
// decimal number after leading blanks (0 without digits; saturated at the 64-bit range).
int64_t ParseNumberText(const QString& text);
// A hexadecimal text as above, taken as unsigned; otherwise a decimal real (0 without digits).
double ParseRealText(const QString& text);
// Six decimal numbers separated by points; missing numbers at the end give 0 (an empty text gives
// six zeros). Nothing when a part is no number from 0 to 255, or anything else follows the six: a
// malformed net id, which the caller reports.
std::optional<std::array<uint8_t, 6>> ParseNetId(const QString& text);

// A number that the user typed, in the notation above but read strictly: blanks may stand around
// it, and it is either a hexadecimal prefix at its start ("0x", "0X", "#x", "#X") followed by
// hexadecimal digits, or an optional sign and decimal digits. Anything else is no number, and a
// number beyond 64 bits is too large (never cut to its first sixteen digits).
struct NumberEntry {
    enum class Outcome {
        Empty,        // nothing but blanks: no entry at all
        NotANumber,
        TooLarge,     // more than 64 bits
        Number,
    };
    Outcome outcome = Outcome::Empty;
    bool hexadecimal = false;
    bool negative = false;   // a decimal number below 0
    uint64_t digits = 0;     // the value of the digits; of a hexadecimal number its 64 bits

    bool isNumber() const { return outcome == Outcome::Number; }
    // The number as a signed 64-bit value; a hexadecimal number is the two's complement of its 64
    // bits (sixteen digits F are -1, as the hexadecimal view shows -1). Nothing when it does not fit.
    std::optional<int64_t> asSigned() const;
    // The number as an unsigned 64-bit value; nothing for a negative one.
    std::optional<uint64_t> asUnsigned() const;
};
NumberEntry ReadNumberEntry(const QString& text);

// A decimal real that the user typed: an optional sign, digits and a fraction after the decimal
// separator of the interface language (languageId; the comma in German, the point otherwise, whatever
// the machine's number settings; without a language the locale's or "."), blanks around it. Nothing for any other text (an exponent, "inf" or a
// hexadecimal text included).
std::optional<double> ReadDecimalEntry(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);

} // namespace tvk::iolink
