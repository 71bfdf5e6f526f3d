/*
 * Converts between numbers and the hexadecimal, binary and decimal texts of the grids, and tests
 * whether a text has such a form. Input is trimmed of blanks first, and hexadecimal text is put in
 * capitals before its digits are looked at. The tests accept an empty text, so a caller that needs
 * a value must check for that itself. Most converters answer input they cannot convert with an
 * invalid QVariant, while fHex0xToLong answers with 0. The functions keep no state and can be
 * called in any order.
 */
#include "viewkit/ModDataConvert.h"

#include "viewkit/NumberText.h"

namespace tvk::ModDataConvert {

namespace {

// Trim of blanks only (tabs and line ends stay, as they do in the grids' texts).
QString trimBlanks(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s[first] == u' ')
        ++first;
    while (last > first && s[last - 1] == u' ')
        --last;
    return s.mid(first, last - first);
}

QString textOf(const QVariant& v)
{
    return v.isValid() ? v.toString() : QString();
}

bool isHexDigit(QChar c)
{
    // Only capital digits count, so callers must convert the text to capitals first.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Valid only for a character that passed isHexDigit: for "C" it gives 2 + 10 = 12.
int hexDigitValue(QChar c)
{
    return c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10;
}

// Trim, capitals and, when "0X" occurs anywhere, the first two characters cut and the rest
// trimmed again: the common first steps of the hexadecimal procedures.
QString hexBody(const QVariant& v)
{
    // Capitals come first so that "0x" and "0X" are both found: " 0x1f " becomes "0X1F" and then
    // "1F".
    QString t = trimBlanks(textOf(v)).toUpper();
    if (t.contains(QLatin1String("0X")))
        t = trimBlanks(t.mid(2));
    return t;
}

template <typename Pred>
bool allOf(const QString& t, Pred pred)
{
    // An empty text has no character that fails, so the result is true; the tests built on this
    // inherit that.
    for (QChar c : t)
        if (!pred(c))
            return false;
    return true;
}

// The 16 lowest bits, the most significant first; grouped: a blank before every four.
QString bitText(uint32_t value, bool grouped)
{
    QString out;
    for (int bit = 15; bit >= 0; --bit) {
        // The blank falls before bits 15, 11, 7 and 3, so the grouped text also begins with one: 5
        // gives " 0000 0000 0000 0101".
        if (grouped && bit % 4 == 3)
            out += u' ';
        out += (value >> bit) & 1u ? u'1' : u'0';
    }
    return out;
}

// Capital hex digits of a 32-bit value, a negative one in eight digits of two's complement.
QString hexText(int32_t value)
{
    return QString::number(static_cast<uint32_t>(value), 16).toUpper();
}

QString padTwo(const QString& s)
{
    return s.size() == 1 ? QStringLiteral("0") + s : s;
}

} // namespace

bool fIsHex(const QVariant& value)
{
    return allOf(hexBody(value), [](QChar c) { return isHexDigit(c) || c == u' '; });
}

bool fIsDec(const QVariant& value)
{
    return allOf(trimBlanks(textOf(value)), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool fIsDecSigned(const QVariant& value)
{
    const QString t = trimBlanks(textOf(value));
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A minus sign is allowed only as the first character after trimming; "-5" passes and "5-"
        // does not.
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'-'))
            return false;
    }
    return true;
}

bool fIsBin(const QVariant& value)
{
    return allOf(trimBlanks(textOf(value)), [](QChar c) { return c == u'0' || c == u'1' || c == u' '; });
}

QVariant fHexToVal(const QVariant& value)
{
    uint64_t v = 0;
    for (QChar c : hexBody(value)) {
        // Reading ends at the first character that is no hex digit and keeps what came before:
        // "1G" gives 1, and an empty text gives 0.
        if (!isHexDigit(c))
            break;
        v = (v << 4) | static_cast<uint64_t>(hexDigitValue(c));
        // Tested after each digit, so the 64-bit accumulator never grows far enough to lose bits.
        // Leading zeros do no harm, as the value counts and not the number of digits.
        if (v > 0xFFFFFFFFull)
            return {};
    }
    // The 32 bits are taken as two's complement, so "FFFFFFFF" gives -1.
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

QVariant fBinToVal(const QVariant& value)
{
    const QString t = trimBlanks(textOf(value));
    qlonglong sum = 0;
    int weight = 0;
    // Read from the right, so the weight grows with each digit; blanks are skipped without using
    // up a weight. "1 01" gives 1 + 4 = 5.
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t[i];
        if (c == u' ')
            continue;
        if (c != u'0' && c != u'1')
            break;
        if (weight >= 32)
            return {};
        // The shift is done in 64 bits, so a set bit 31 adds 2147483648 and the sum stays
        // positive.
        if (c == u'1')
            sum += qlonglong(1) << weight;
        ++weight;
    }
    // No digit was read, as with an empty text, which is kept apart from a real 0.
    if (weight == 0)
        return {};
    return sum;
}

QVariant fValToBin(const QVariant& value)
{
    const auto v = toWholeNumber(value);
    if (!v)
        return {};
    return bitText(static_cast<uint32_t>(*v), true);
}

QVariant fValToBinNoBlank(const QVariant& value)
{
    const auto v = toWholeNumber(value);
    if (!v)
        return {};
    return bitText(static_cast<uint32_t>(*v), false);
}

QVariant fValToHexWord(const QVariant& value)
{
    const auto v = toWholeNumber(value);
    if (!v)
        return {};
    // The two bytes are written separately, each padded to two digits: 4660 splits into 52 and 18,
    // which gives "0x" + "12" + "34".
    const int32_t low = *v & 255;
    const int32_t high = (*v & -256) / 256;   // exact: the low eight bits are clear
    return QStringLiteral("0x") + padTwo(hexText(high)) + padTwo(hexText(low));
}

QVariant fValToDec(const QVariant& value)
{
    return value;
}

QVariant fValToInt16(const QVariant& value)
{
    const auto v = toWholeNumber(value);
    // Signed and unsigned 16-bit readings are both accepted. Values above 32767 are moved down by
    // 65536, so 40000 becomes -25536, while -5 stays as it is.
    if (!v || *v < -32768 || *v > 65535)
        return {};
    return QVariant::fromValue<short>(static_cast<short>(*v > 32767 ? *v - 65536 : *v));
}

bool fIsHex0x(const QVariant& value)
{
    // hexBody is not used here because it would cut off the very prefix this test requires. Blanks
    // between the digits are refused, unlike in fIsHex.
    const QString t = trimBlanks(textOf(value)).toUpper();
    if (!t.startsWith(QLatin1String("0X")))
        return false;
    return allOf(t.mid(2), isHexDigit);
}

int32_t fHex0xToLong(const QVariant& value)
{
    const QString body = hexBody(value);
    // A result of 0 can mean the number 0 or a text that could not be read; a caller that must
    // tell them apart tests with fIsHex0x first.
    if (body.isEmpty() || !allOf(body, isHexDigit))
        return 0;
    uint64_t v = 0;
    for (QChar c : body) {
        v = (v << 4) | static_cast<uint64_t>(hexDigitValue(c));
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

QString fValToHex4(int32_t value)
{
    const QString h = hexText(value);
    // Only the low 16 bits are shown: -1 gives "FFFF" from its eight digits, and 31 is padded to
    // "001F".
    return h.size() >= 4 ? h.right(4) : QString(4 - h.size(), u'0') + h;
}

} // namespace tvk::ModDataConvert
