#pragma once
// Words longer than a line in boxes that wrap their lines. A box that wraps at word boundaries
// breaks a word too long for a line anywhere; to find that out, the layout looks for a boundary
// through the whole rest of the word at every line, so a word of n characters costs about n * n
// (a description of one word of 125,000 characters held the window six seconds). Text that holds
// such a word is shown broken anywhere: the layout then grows with the text. Text without one
// keeps its lines broken between words. The text itself is shown as it is.
#include <QString>
#include <QStringView>

class QPlainTextEdit;

namespace tvk::forms {

// The longest run of characters without a break opportunity that a line is looked through for one:
// far wider than any box, short enough that the search at each line costs little.
inline constexpr qsizetype kLongWord = 256;

// Whether a line may break at the character: white space, except the no-break spaces (U+00A0,
// U+2007, U+202F), which hold the characters on either side together as one word. (The joiners
// U+2060 and U+FEFF are no white space at all.)
inline bool isBreakSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0:
    case 0x2007:
    case 0x202F: return false;
    default: return c.isSpace();
    }
}

// Whether the text holds a run of more than longest characters without a place to break
// (isBreakSpace).
bool holdsLongWord(QStringView text, qsizetype longest = kLongWord);

// Sets a wrapping box's text (a box that does not wrap is only given the text): broken anywhere
// when it holds a long word, else between words.
void setWrappedPlainText(QPlainTextEdit* box, const QString& text);

} // namespace tvk::forms
