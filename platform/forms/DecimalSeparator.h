#pragma once
// The decimal separators a user may type for a fraction. The user's number settings (the locale)
// give one; the interface language gives one as well (languageId 7: the comma, 9: the point), so
// that "12,5" is a number in the German interface on a machine whose settings write "12.5".
#include <cstdint>
#include <QLocale>
#include <QString>

namespace tvk::forms {

// The decimal separator of an interface language: "," for German (7), "." otherwise.
QString interfaceDecimalPoint(int32_t languageId);

// The text with the locale's and the interface language's separators written as "." (the point
// itself always stands for one). A text that holds two different ones then holds two points and
// reads as no number; group separators are never taken ("1.250,2" is no number).
QString withDecimalPoint(const QString& text, const QLocale& locale, int32_t languageId);

} // namespace tvk::forms
