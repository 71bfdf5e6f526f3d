/*
 * Turns text into numbers in two styles. The lenient functions, ParseNumberText and ParseRealText,
 * always return a value: they use the readable front of the text and fall back to 0. ParseNetId,
 * ReadNumberEntry and ReadDecimalEntry check the whole text and tell a refusal apart from a zero.
 * ReadNumberEntry keeps sign, notation and digits separate, and asSigned or asUnsigned then
 * decides whether that result fits the wanted type.
 */
#include "ext/iolink/master/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include "platform/forms/DecimalSeparator.h"

namespace tvk::iolink {

namespace {

// The prefix counts anywhere, so "-0x10" is hexadecimal too; readHex then drops "-0", stops at the
// "x" and gives 0.
bool isHexText(const QString& text)
{
    return text.contains(QLatin1String("0x")) || text.contains(QLatin1String("0X"))
           || text.contains(QLatin1String("#x")) || text.contains(QLatin1String("#X"));
}

uint64_t readHex(const QString& text)
{
    const QString rest = text.mid(2).toLower();
    uint64_t value = 0;
    int digits = 0;
    for (QChar c : rest) {
        // Sixteen digits fill the 64 bits; another shift would push the leading digit out.
        if (digits == 16)
            break;
        int d;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else
            break;
        value = (value << 4) | static_cast<uint64_t>(d);
        ++digits;
    }
    return value;
}

} // namespace

int64_t ParseNumberText(const QString& text)
{
    if (isHexText(text))
        return static_cast<int64_t>(readHex(text));
    const QByteArray bytes = text.toLatin1();
    errno = 0;
    return static_cast<int64_t>(std::strtoll(bytes.constData(), nullptr, 10));
}

double ParseRealText(const QString& text)
{
    // Sixteen digits F give about 1.8e19 here, while ParseNumberText gives -1 for them.
    if (isHexText(text))
        return static_cast<double>(readHex(text));
    // The number is read with a point as decimal separator whatever the user's locale says.
    QByteArray bytes = text.toLatin1();
    // The pointers below look into bytes, which must stay unchanged while they are used; its
    // closing zero byte ends every scan.
    const char* begin = bytes.constData();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r' || *begin == '\f' || *begin == '\v')
        ++begin;
    const char* p = begin;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') { ++p; digits = true; }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') { ++p; digits = true; }
    }
    if (!digits)
        return 0.0;
    // An exponent counts only with a digit behind it: "2e" gives 2 and "1.5e3x" gives 1500.
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            p = e;
        }
    }
    bool ok = false;
    const double value = QByteArray(begin, static_cast<qsizetype>(p - begin)).toDouble(&ok);
    return ok ? value : 0.0;
}

std::optional<std::array<uint8_t, 6>> ParseNetId(const QString& text)
{
    std::array<uint8_t, 6> id{};
    const QString t = text.trimmed();
    if (t.isEmpty())
        return id;
    const QStringList parts = t.split(QLatin1Char('.'));
    if (parts.size() > 6)
        return std::nullopt;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Refuses "1..2" and a point at the end; three digits at most also keep v below 1000, so
        // it cannot overflow.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int v = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255)
            return std::nullopt;
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    return id;
}

NumberEntry ReadNumberEntry(const QString& text)
{
    NumberEntry e;
    QString t = text.trimmed();
    if (t.isEmpty())
        return e;
    // From here on, each early return in the middle of the text reports NotANumber.
    e.outcome = NumberEntry::Outcome::NotANumber;
    int base = 10;
    // Prefix and sign exclude each other: "-0x10" loses its sign, is read as decimal and fails at
    // the "x".
    if (t.size() >= 2 && (t[0] == QLatin1Char('0') || t[0] == QLatin1Char('#'))
        && (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        e.hexadecimal = true;
        base = 16;
        t = t.mid(2);
    } else if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        e.negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    if (t.isEmpty())
        return e;
    uint64_t v = 0;
    bool tooLarge = false;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return e;
        // Tested before multiplying, which would wrap. With v at 1844674407370955161, a further
        // decimal 5 just fits and a 6 does not. The loop still runs on, so a later foreign
        // character yields NotANumber rather than TooLarge.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            tooLarge = true;
        else
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (tooLarge) {
        e.outcome = NumberEntry::Outcome::TooLarge;
        return e;
    }
    e.outcome = NumberEntry::Outcome::Number;
    e.digits = v;
    // "-0" counts as not negative, so asUnsigned accepts it.
    e.negative = e.negative && v != 0;
    return e;
}

std::optional<double> ReadDecimalEntry(const QString& text, const QLocale& locale, int32_t languageId)
{
    const std::optional<QString> point = forms::withDecimalPoint(text.trimmed(), locale, languageId);
    if (!point)
        return std::nullopt;
    const QString& t = *point;
    // Takes "5." and ".5" but not a lone point.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The pattern sets no limit on the digits, so a very long number can still exceed a double.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int64_t> NumberEntry::asSigned() const
{
    if (!isNumber())
        return std::nullopt;
    if (hexadecimal)
        return static_cast<int64_t>(digits);
    if (negative) {
        if (digits > static_cast<uint64_t>(INT64_MAX) + 1)
            return std::nullopt;
        // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be cast first and
        // then negated.
        return digits == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(digits);
    }
    if (digits > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    return static_cast<int64_t>(digits);
}

std::optional<uint64_t> NumberEntry::asUnsigned() const
{
    if (!isNumber() || negative)
        return std::nullopt;
    return digits;
}

} // namespace tvk::iolink
