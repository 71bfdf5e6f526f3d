/*
 * Turns register cells into options, numbers and texts and back, without touching a widget.
 * CodeField matches the masked bits of a cell against a list of codes and puts a code back among
 * the bits to keep. FieldNumber parses typed text into sign, whole part and fraction digits, and
 * its comparisons and divisions work on those integers and digits, so no floating-point error
 * enters. The identity texts come from child elements of a device node, with a reason in place of
 * the text when one is not found.
 */
#include "views/term/base/RegisterRules.h"

#include <cmath>
#include <stdexcept>

#include "platform/forms/DecimalSeparator.h"

namespace tvk::term {

CodeField::CodeField(int32_t mask, std::vector<int32_t> codes, int fallback, int32_t keep)
    : m_mask(mask), m_codes(std::move(codes)), m_fallback(fallback), m_keep(keep & ~mask)
{
}

std::optional<int> CodeField::optionOf(int32_t cell) const
{
    const int32_t field = cell & m_mask;
    // With a code listed twice, the first option wins.
    for (size_t k = 0; k < m_codes.size(); ++k) {
        if (m_codes[k] == field)
            return static_cast<int>(k);
    }
    return std::nullopt;
}

int32_t CodeField::apply(int32_t cell, int selected, bool userChose) const
{
    int32_t field = 0;
    if (!userChose && !optionOf(cell))
        field = cell & m_mask;
    else if (selected >= 0 && selected < optionCount())
        field = m_codes[static_cast<size_t>(selected)];
    // Bits in neither m_keep nor the field come out as 0.
    return (cell & m_keep) | field;
}

std::optional<FieldNumber> FieldNumber::parse(const QString& text, const QLocale& locale, int32_t languageId)
{
    constexpr int64_t kLimit = int64_t(1) << 53;
    const std::optional<QString> point = forms::withDecimalPoint(text.trimmed(), locale, languageId);
    if (!point)
        return std::nullopt;
    const QString& t = *point;
    FieldNumber n;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        n.m_negative = t[i] == u'-';
        ++i;
    }
    auto isDigit = [&t](qsizetype k) { return t[k] >= u'0' && t[k] <= u'9'; };
    int digits = 0;
    while (i < t.size() && isDigit(i)) {
        n.m_whole = n.m_whole * 10 + (t[i].unicode() - u'0');
        // Checked after each digit, so the next multiplication by ten stays far below the int64_t
        // limit however long the text is.
        if (n.m_whole > kLimit)
            return std::nullopt;
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == u'.') {
        ++i;
        const qsizetype first = i;
        while (i < t.size() && isDigit(i))
            ++i;
        digits += static_cast<int>(i - first);
        n.m_fraction = t.mid(first, i - first);
        while (n.m_fraction.endsWith(u'0'))
            n.m_fraction.chop(1);
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, while "-" and "." do not.
    if (i != t.size() || digits == 0)
        return std::nullopt;
    // "-0" becomes plain 0; compare would otherwise put it below a bound of 0.
    if (n.m_whole == 0 && n.m_fraction.isEmpty())
        n.m_negative = false;
    return n;
}

double FieldNumber::toDouble() const
{
    const double fraction = m_fraction.isEmpty() ? 0.0 : (QStringLiteral("0.") + m_fraction).toDouble();
    const double size = static_cast<double>(m_whole) + fraction;
    return m_negative ? -size : size;
}

int FieldNumber::compare(int64_t bound) const
{
    // The size of the number is m_whole plus a fraction that is 0 exactly when there are no digits.
    const bool fraction = !m_fraction.isEmpty();
    if (!m_negative) {
        if (bound < 0 || m_whole > bound)
            return 1;
        if (m_whole < bound)
            return -1;
        return fraction ? 1 : 0;
    }
    if (bound >= 0)
        return -1;
    const uint64_t size = static_cast<uint64_t>(-(bound + 1)) + 1;   // |bound| without overflow
    // Below zero the larger size is the lower number, so the results are mirrored.
    if (static_cast<uint64_t>(m_whole) > size)
        return -1;
    if (static_cast<uint64_t>(m_whole) < size)
        return 1;
    return fraction ? -1 : 0;
}

int64_t FieldNumber::dividedBy(int64_t step) const
{
    // size / step = q + (r + f) / step with 0 <= r < step and 0 <= f < 1; the quotient goes up when
    // 2(r + f) is above step, and to the even neighbour when it equals step.
    int64_t q = m_whole / step;
    // For 1250.4 in steps of 500, q is 2 and k is 0, so the fraction tips it up to 3. For 749.6, q
    // is 1 and k is 2, more than twice any fraction, so it stays 1.
    const int64_t k = step - 2 * (m_whole % step);   // compared with 2f
    int side = 0;                                     // -1 below one half, 0 one half, 1 above
    if (m_fraction.isEmpty()) {
        side = k > 0 ? -1 : (k == 0 ? 0 : 1);
    } else if (k <= 0) {
        side = 1;
    } else if (k >= 2) {
        side = -1;
    } else {
        // k = 1: the fraction against one half.
        const int first = m_fraction[0].unicode() - u'0';
        // Trailing zeros are gone, so a second digit after a 5 means more than one half: 2.51
        // gives 3, 2.5 gives 2 and 3.5 gives 4 at step 1.
        side = first > 5 || (first == 5 && m_fraction.size() > 1) ? 1 : (first == 5 ? 0 : -1);
    }
    if (side > 0 || (side == 0 && (q & 1)))
        ++q;
    return m_negative ? -q : q;
}

std::optional<std::pair<int64_t, int64_t>> FieldNumber::stepsBeside(int64_t step) const
{
    if (m_fraction.isEmpty() && m_whole % step == 0)
        return std::nullopt;
    // The size lies between q * step and (q + 1) * step.
    const int64_t low = (m_whole / step) * step;
    // The sign swaps the ends: -1255 in steps of 10 gives -1260 and -1250.
    if (m_negative)
        return std::make_pair(-(low + step), -low);
    return std::make_pair(low, low + step);
}

std::optional<int64_t> scaledEntry(const FieldNumber& entry, int64_t min, int64_t max, int64_t step)
{
    // The range is tested before rounding, so "100.4" is refused at a maximum of 100.
    if (!entry.within(min, max))
        return std::nullopt;
    return entry.dividedBy(step);
}

std::optional<int64_t> parseFieldNumber(const QString& text, const QLocale& locale)
{
    const auto n = FieldNumber::parse(text, locale);
    if (!n)
        return std::nullopt;
    return n->rounded();
}

int64_t divideRounded(int64_t value, int64_t divisor)
{
    const bool negative = value < 0;
    const int64_t magnitude = negative ? -value : value;
    int64_t q = magnitude / divisor;
    const int64_t twiceRest = 2 * (magnitude % divisor);
    // 25 / 10 stays at the even 2, 35 / 10 goes up to 4.
    if (twiceRest > divisor || (twiceRest == divisor && (q & 1)))
        ++q;
    return negative ? -q : q;
}

QString firmwareCaption(int32_t r9)
{
    return QStringLiteral("Version ") + QChar(static_cast<char16_t>((r9 & 0xFF00) / 256)) + u' '
        + QChar(static_cast<char16_t>(r9 & 0xFF));
}

namespace {

NodeText childText(const xml::Node& node, const QString& name)
{
    if (!node)
        return {QString(), QStringLiteral("there is no device node")};
    const xml::Node child = node.childElement(name);
    if (!child)
        return {QString(), QStringLiteral("the device node has no element %1").arg(name)};
    return {child.text(), QString()};
}

} // namespace

const QString& NodeText::required() const
{
    if (!ok())
        throw std::runtime_error(error.toStdString());
    return text;
}

NodeText deviceNameOf(const xml::Node& node)
{
    const NodeText sel = childText(node, QStringLiteral("SelCompID"));
    if (!sel.ok())
        return sel;
    bool ok = false;
    const double v = sel.text.trimmed().toDouble(&ok);
    // The limit also keeps the cast to long long below within its range.
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e6)
        return {QString(), QStringLiteral("SelCompID \"%1\" is no number").arg(sel.text)};
    const auto k = static_cast<long long>(std::nearbyint(v + 1));
    return childText(node, QStringLiteral("NameCompID%1").arg(k));
}

NodeText descriptionOf(const xml::Node& node, int32_t languageId)
{
    // A languageId of 9 asks for Desc1033.
    return childText(node, QStringLiteral("Desc%1").arg(1024 + static_cast<long long>(languageId)));
}

} // namespace tvk::term
