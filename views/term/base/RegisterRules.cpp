#include "views/term/base/RegisterRules.h"

#include <cmath>


namespace tvk::term {

CodeField::CodeField(int32_t mask, std::vector<int32_t> codes, int fallback, int32_t keep)
    : m_mask(mask), m_codes(std::move(codes)), m_fallback(fallback), m_keep(keep & ~mask)
{
}

std::optional<int> CodeField::optionOf(int32_t cell) const
{
    const int32_t field = cell & m_mask;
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
    return (cell & m_keep) | field;
}

std::optional<int64_t> parseFieldNumber(const QString& text)
{
    constexpr int64_t kLimit = int64_t(1) << 53;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    int64_t whole = 0;
    int digits = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        whole = whole * 10 + (t[i].unicode() - u'0');
        if (whole > kLimit)
            return std::nullopt;
        ++i;
        ++digits;
    }
    // The fraction decides the rounding exactly: above, below or at one half.
    int half = -1;   // -1 below one half, 0 exactly one half, 1 above
    if (i < t.size() && t[i] == u'.') {
        ++i;
        bool first = true;
        bool restNonZero = false;
        int firstDigit = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            const int d = t[i].unicode() - u'0';
            if (first)
                firstDigit = d;
            else if (d != 0)
                restNonZero = true;
            first = false;
            ++i;
            ++digits;
        }
        if (!first) {
            if (firstDigit > 5 || (firstDigit == 5 && restNonZero))
                half = 1;
            else if (firstDigit == 5)
                half = 0;
        }
    }
    if (i != t.size() || digits == 0)
        return std::nullopt;
    if (half > 0 || (half == 0 && (whole & 1)))
        ++whole;
    return negative ? -whole : whole;
}

int64_t divideRounded(int64_t value, int64_t divisor)
{
    const bool negative = value < 0;
    const int64_t magnitude = negative ? -value : value;
    int64_t q = magnitude / divisor;
    const int64_t twiceRest = 2 * (magnitude % divisor);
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

NodeText deviceNameOf(const xml::Node& node)
{
    const NodeText sel = childText(node, QStringLiteral("SelCompID"));
    if (!sel.ok())
        return sel;
    bool ok = false;
    const double v = sel.text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e6)
        return {QString(), QStringLiteral("SelCompID \"%1\" is no number").arg(sel.text)};
    const auto k = static_cast<long long>(std::nearbyint(v + 1));
    return childText(node, QStringLiteral("NameCompID%1").arg(k));
}

NodeText descriptionOf(const xml::Node& node, int32_t languageId)
{
    return childText(node, QStringLiteral("Desc%1").arg(1024 + static_cast<long long>(languageId)));
}

} // namespace tvk::term
