#pragma once
// How the number boxes of the DALI pages read what the user typed. The boxes hold at most two or
// three characters, so besides digits only a sign, a decimal point and an exponent matter.
#include <optional>
#include <QString>

class QLineEdit;

namespace tvk::dali {

// The value of a number text ("12", "-3", "1.5", "1e2", blanks around it); nothing for an empty or
// any other text.
std::optional<double> numericValue(const QString& text);

// The nearest whole number (a half to the even neighbour) when it lies in lo..hi, else nothing (the
// conversion overflowed).
std::optional<int> wholeNumberIn(double value, int lo, int hi);

// Writes a corrected text back into a box and puts the caret at position caret (at most the end)
// with nothing selected. Returns true when the text changed, that is when the box's change
// handling has already run for the new text.
bool writeBack(QLineEdit* box, const QString& text, int caret);

} // namespace tvk::dali
