/*
 * Turns the texts of a script into 32-bit numbers and numbers back into log text. The two readers
 * trim the text and choose by its prefix or digits between one hexadecimal and one decimal parser,
 * both of which refuse a text whole rather than read part of it. The format functions repeat that
 * choice without converting, so a change to a reader's choice must be made in its format function
 * too.
 */
#include "app/tools/scripts/ScriptValues.h"

#include "viewkit/ModDataConvert.h"

namespace tvk::tools::scripts {

namespace {

// Hexadecimal digits of either case, at least one, as a 32-bit value (eight digits of "F" give -1);
// nothing for any other character (a blank inside among them) or a value beyond 32 bits.
std::optional<int32_t> hexDigits(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    uint64_t v = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int d = 0;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else
            return std::nullopt;
        v = (v << 4) | static_cast<uint64_t>(d);
        // Checked after each digit, so v never outgrows 64 bits and leading zeros do no harm:
        // "00000001F" is 31, "100000000" is refused.
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

bool hasHexPrefix(QStringView t, bool anyCase)
{
    return t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || (anyCase && t[1] == u'X'));
}

// Whether every character is a hexadecimal digit (an empty text is).
bool allHexDigits(QStringView t)
{
    for (const QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

} // namespace

std::optional<int32_t> decimalValue(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i >= t.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
        // One more than INT32_MAX passes here because the sign is applied later: "-2147483648" is
        // valid, while "2147483648" fails the last check. Stopping here also keeps a long row of
        // digits from overflowing v.
        if (v > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<int32_t> couplerValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    if (hasHexPrefix(t, true))
        return hexDigits(QStringView(t).mid(2));
    if (allHexDigits(t))
        return hexDigits(t);
    // Only a signed text can still succeed here, since plain digits were taken as hexadecimal
    // above: "10" gives 16, but "+10" gives 10.
    return decimalValue(t);
}

std::optional<int32_t> terminalValue(const QString& text)
{
    const QString t = text.trimmed();
    if (hasHexPrefix(t, false))
        return hexDigits(QStringView(t).mid(2));
    return decimalValue(t);
}

EntryFormat couplerValueFormat(const QString& text)
{
    const QString t = text.trimmed();
    if (hasHexPrefix(t, true) || allHexDigits(t))
        return EntryFormat::Hexadecimal;
    // Reached by signed texts and by texts that are no number: "-5" and "12.5" count as decimal,
    // "xyz" as hexadecimal.
    const bool decimalLooking = t.startsWith(u'-') || t.startsWith(u'+') || t.contains(u'.') || t.contains(u',');
    return decimalLooking ? EntryFormat::Decimal : EntryFormat::Hexadecimal;
}

EntryFormat terminalValueFormat(const QString& text)
{
    return hasHexPrefix(text.trimmed(), false) ? EntryFormat::Hexadecimal : EntryFormat::Decimal;
}

EntryRange scriptValueRange(EntryFormat format)
{
    // "0xFFFFFFFF" is read as -1, which lies outside the unsigned range though a decimal "-1" is
    // within kScriptWord.
    return format == EntryFormat::Hexadecimal ? kUnsignedWord : kScriptWord;
}

QString paddedNumber(int64_t value, int digits)
{
    // The sign is put on after the padding and is not counted in digits; a longer number is not
    // cut.
    const QString body = QString::number(value < 0 ? -value : value).rightJustified(digits, u'0');
    return value < 0 ? QStringLiteral("-") + body : body;
}

QString registerLine(int32_t reg, int32_t value)
{
    return QStringLiteral("Register: ") + paddedNumber(reg, 3) + u'\t' + QStringLiteral("Datum : ")
        + ModDataConvert::fValToHex4(value) + QStringLiteral(" (") + paddedNumber(value, 5) + QStringLiteral(")")
        + u'\t' + QStringLiteral("Verify : ");
}

} // namespace tvk::tools::scripts
