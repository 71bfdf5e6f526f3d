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
    if (box->lineWrapMode() != QPlainTextEdit::NoWrap)
        box->setWordWrapMode(holdsLongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setPlainText(text);
}

} // namespace tvk::forms
