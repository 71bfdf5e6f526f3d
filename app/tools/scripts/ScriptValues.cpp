#include "app/tools/scripts/ScriptValues.h"

#include "viewkit/ModDataConvert.h"

namespace tvk::tools::scripts {

std::optional<int32_t> decimalValue(const QString& text)
{
    QString t = text;
    while (t.startsWith(u' '))
        t.remove(0, 1);
    while (t.endsWith(u' '))
        t.chop(1);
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
    if (ModDataConvert::fIsHex(text)) {
        const QVariant v = ModDataConvert::fHexToVal(text);
        if (!v.isValid())
            return std::nullopt;
        return static_cast<int32_t>(v.toInt());
    }
    return decimalValue(text);
}

std::optional<int32_t> terminalValue(const QString& text)
{
    if (text.startsWith(QStringLiteral("0x")) && ModDataConvert::fIsHex(text)) {
        const QVariant v = ModDataConvert::fHexToVal(text);
        if (!v.isValid())
            return std::nullopt;
        return static_cast<int32_t>(v.toInt());
    }
    return decimalValue(text);
}

EntryFormat couplerValueFormat(const QString& text)
{
    if (ModDataConvert::fIsHex(text))
        return EntryFormat::Hexadecimal;
    const QString t = text.trimmed();
    const bool decimalLooking = t.startsWith(u'-') || t.startsWith(u'+') || t.contains(u'.') || t.contains(u',');
    return decimalLooking ? EntryFormat::Decimal : EntryFormat::Hexadecimal;
}

EntryFormat terminalValueFormat(const QString& text)
{
    return text.startsWith(QStringLiteral("0x")) ? EntryFormat::Hexadecimal : EntryFormat::Decimal;
}

EntryRange scriptValueRange(EntryFormat format)
{
    return format == EntryFormat::Hexadecimal ? kUnsignedWord : kScriptWord;
}

QString paddedNumber(int64_t value, int digits)
{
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
