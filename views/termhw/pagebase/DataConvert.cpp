/*
 * Tests and converts register values and hexadecimal text for the hardware pages.
 */
#include "views/termhw/pagebase/DataConvert.h"

namespace tvk::termhw {

namespace {

// Knows capitals only, so fHexToVal raises its text first; 'a' would give -1 and end the number.
int pageHexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

bool fIsBitSet(int32_t value, int n)
{
    // Shifting by a negative count or by 32 and more is undefined, so the range is tested first.
    if (n < 0 || n > 31)
        return false;
    return (static_cast<uint32_t>(value) >> n) & 1u;
}

int32_t fValToSigned16(int32_t& value)
{
    if (value >= 32768 && value <= 65535)
        value -= 65536;
    return value;
}

QVariant fHexToVal(const QVariant& text)
{
    QString t = (text.isValid() ? text.toString() : QString()).trimmed().toUpper();
    if (t.contains(QLatin1String("0X")))
        t = t.mid(2).trimmed();
    uint64_t v = 0;
    for (const QChar c : t) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        const int digit = pageHexDigit(c);
        if (digit < 0)
            break;
        v = (v << 4) | static_cast<uint64_t>(digit);
        // Tested after each digit, so v never grows past 36 bits and cannot wrap.
        if (v > 0xFFFFFFFFull)
            return {};
    }
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

} // namespace tvk::termhw
