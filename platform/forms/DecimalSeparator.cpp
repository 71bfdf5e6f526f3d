/*
 * Reads and shows numbers by the interface language, which decides between comma and point. The
 * number functions share lang::usesDecimalComma, so what interfaceLocale writes interfaceNumber
 * can read back, unless it has an exponent. Dates go by lang::isGerman instead.
 */
#include "platform/forms/DecimalSeparator.h"

#include <cmath>
#include "interfaces/Language.h"

namespace tvk::forms {

QString interfaceDecimalPoint(int32_t languageId)
{
    return lang::usesDecimalComma(languageId) ? QStringLiteral(",") : QStringLiteral(".");
}

QLocale interfaceLocale(int32_t languageId)
{
    QLocale l = lang::usesDecimalComma(languageId) ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
    // Numbers are written without grouping, and "1.234" is refused under a decimal comma rather
    // than read as 1234.
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

QLocale interfaceDateLocale(int32_t languageId)
{
    return lang::isGerman(languageId) ? QLocale(QLocale::German, QLocale::Germany) : QLocale();
}

std::optional<QString> withDecimalPoint(const QString& text, const QLocale& locale, int32_t languageId)
{
    // With no language set, the given locale's separator is replaced and a point already there is
    // kept.
    if (languageId == lang::None) {
        QString t = text;
        if (!locale.decimalPoint().isEmpty() && locale.decimalPoint() != QStringLiteral("."))
            t.replace(locale.decimalPoint(), QStringLiteral("."));
        return t;
    }
    const bool comma = lang::usesDecimalComma(languageId);
    // The other separator is refused, not converted: with a decimal comma "1,5" becomes "1.5", but
    // "1.5" gives nullopt. Whether the text is a number is not checked.
    if (text.contains(comma ? u'.' : u','))
        return std::nullopt;
    QString t = text;
    if (comma)
        t.replace(u',', u'.');
    return t;
}

std::optional<double> interfaceNumber(const QString& text, int32_t languageId)
{
    const QString t = text.trimmed();
    // A number as it is typed: digits, a sign and the separator; no exponent ("1e3"), as every
    // register field of the program reads it.
    if (t.isEmpty() || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const double v = interfaceLocale(languageId).toDouble(t, &ok);
    // The locale also parses "inf" and "nan", which are no numbers for a field.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace tvk::forms
