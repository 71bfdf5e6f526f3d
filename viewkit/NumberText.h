#pragma once
// Whole numbers from the texts of device descriptions, parameter texts and register fields.
#include <cstdint>
#include <optional>
#include <QString>
#include <QVariant>

namespace tvk {

// A decimal text as a signed 32-bit number: blanks around it, an optional sign, digits, an
// optional fraction after "." (rounded to the nearest whole number, a half to the even neighbour).
// Nothing when the text is empty, is not such a number or lies outside the 32-bit range.
std::optional<int32_t> parseWholeNumber(const QString& text);

// A value as a signed 32-bit number: an empty value is 0, true is -1, a fraction is rounded as
// above, a text is read by parseWholeNumber. Nothing when the value cannot be converted.
std::optional<int32_t> toWholeNumber(const QVariant& value);

} // namespace tvk
