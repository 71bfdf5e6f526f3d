#include "platform/forms/DecimalSeparator.h"

namespace tvk::forms {

QString interfaceDecimalPoint(int32_t languageId)
{
    return languageId == 7 ? QStringLiteral(",") : QStringLiteral(".");
}

QString withDecimalPoint(const QString& text, const QLocale& locale, int32_t languageId)
{
    QString t = text;
    for (const QString& separator : {locale.decimalPoint(), interfaceDecimalPoint(languageId)}) {
        if (!separator.isEmpty() && separator != QStringLiteral("."))
            t.replace(separator, QStringLiteral("."));
    }
    return t;
}

} // namespace tvk::forms
