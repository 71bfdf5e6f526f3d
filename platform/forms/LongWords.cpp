#include "platform/forms/LongWords.h"

#include <QPlainTextEdit>

namespace tvk::forms {

bool holdsLongWord(QStringView text, qsizetype longest)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (isBreakSpace(c)) {
            run = 0;
            continue;
        }
        if (++run > longest)
            return true;
    }
    return false;
}

void setWrappedPlainText(QPlainTextEdit* box, const QString& text)
{
    if (!box)
        return;
    if (box->lineWrapMode() != QPlainTextEdit::NoWrap) {
        const QTextOption::WrapMode mode = holdsLongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        if (box->wordWrapMode() != mode) {
            // A switch lays out again what the box holds: the text before, which may be the long
            // word that a switch to word boundaries would look through at every line. It goes
            // first.
            box->clear();
            box->setWordWrapMode(mode);
        }
    }
    box->setPlainText(text);
}

} // namespace tvk::forms
