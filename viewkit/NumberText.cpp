/*
 * Brings texts, floating-point numbers and integers to a signed 32-bit number, or to nothing when
 * they do not fit. toWholeNumber picks the way by the type held in the variant: texts go to
 * parseWholeNumber, fractions met by either function go to fromDouble, and integers are checked
 * against the 32-bit limits.
 */
#include "viewkit/NumberText.h"

#include <cmath>
#include <limits>

namespace tvk {

namespace {
std::optional<int32_t> fromDouble(double d)
{
    // Infinity and NaN have to go first: NaN would pass both comparisons below and reach the cast.
    if (!std::isfinite(d))
        return std::nullopt;
    const double r = std::nearbyint(d);   // default rounding: to nearest, a half to even
    // Tested after rounding: 2147483647.4 still fits, 2147483647.5 becomes 2147483648 and gives
    // nothing.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(r);
}
} // namespace

std::optional<int32_t> parseWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    // Digits are gathered as text and converted once, so that long fractions cannot overflow.
    QString whole;
    QString fraction;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        whole += t[i++];
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            fraction += t[i++];
    }
    // Anything left over, such as a second sign or a blank between digits, refuses the text; "5."
    // and ".5" pass, "." does not.
    if (i != t.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    if (fraction.isEmpty()) {
        bool ok = false;
        const qlonglong v = whole.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Negated in 64 bits, so that -2147483648 is accepted although 2147483648 alone is too
        // large.
        const qlonglong s = negative ? -v : v;
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(s);
    }
    bool ok = false;
    const double d = (QStringLiteral("0") + whole + u'.' + fraction).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return fromDouble(negative ? -d : d);
}

std::optional<int32_t> toWholeNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString:
        return parseWholeNumber(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::ULongLong: {
        // Checked unsigned, because as qlonglong 18446744073709551615 would turn into -1 and pass
        // the range test below.
        const qulonglong u = value.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        return static_cast<int32_t>(u);
    }
    default:
        break;
    }
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

} // namespace tvk
