#pragma once
// Numbers as the interface's language writes them, whatever the machine's number settings: the
// English interface (languageId 9) and no language (0: files, defaults) write a decimal point, the
// German one (every other id, as for the captions) a decimal comma. A
// register page shows its numbers so and reads them so, and the separator of the other language,
// which is the group separator here, is never taken for a decimal point ("1.000" in German and
// "1,000" in English are no numbers). Files keep formats of their own.
#include <cstdint>
#include <optional>
#include <QLocale>
#include <QString>

namespace tvk::forms {

// The decimal separator of an interface language: "." for English (9) and for 0, "," otherwise.
QString interfaceDecimalPoint(int32_t languageId);

// The notation of an interface language's numbers: the C locale's for 9 and 0, German otherwise; group
// separators are neither written nor taken.
QLocale interfaceLocale(int32_t languageId);

// Dates and times as the interface's language writes them: German ("17.12.26 20:31") in the German
// interface, the machine's own settings in the English one (a German machine keeps its dates).
QLocale interfaceDateLocale(int32_t languageId);

// The text, written in the interface language's notation, with its decimal separator as "."; nothing
// when it holds the other language's separator (a group separator there). languageId 0 names no
// language: the locale's decimal separator is then written as "." (the point itself stands as well).
std::optional<QString> withDecimalPoint(const QString& text, const QLocale& locale, int32_t languageId);

// A number typed in the interface language's notation, blanks around it allowed; nothing for an
// empty text, a text with a group separator, an exponent ("1e3"), a unit or anything else, or a number
// beyond a double.
std::optional<double> interfaceNumber(const QString& text, int32_t languageId);

} // namespace tvk::forms
