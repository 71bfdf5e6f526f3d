#include "app/shell/modLogger.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/shell/Globals.h"

namespace tvk::app::modLogger {

QString prepareText(const QString& text)
{
    QString work = text;

    // Backspaces, from the start: a leading one goes alone (there is nothing before the caret to
    // take in the text), a later one together with the character before it.
    for (qsizetype i = work.indexOf(QChar(8)); i >= 0; i = work.indexOf(QChar(8))) {
        if (i == 0)
            work.remove(0, 1);
        else
            work.remove(i - 1, 2);
    }

    work.remove(QChar(10));

    QString out;
    out.reserve(work.size() + work.count(QChar(13)));
    for (const QChar c : work) {
        out.append(c);
        if (c == QChar(13))
            out.append(QChar(10));
    }
    return out;
}

void fWriteLog(QPlainTextEdit* box, const QString& text)
{
    if (!box)
        return;
    const QString prepared = prepareText(text);

    QTextCursor cursor(box->document());
    // The box's own count of characters; each line break counts as one.
    auto length = [&] { return box->document()->characterCount() - 1; };
    // A single long text may leave the box far beyond the limit: trim until it is below again.
    while (length() >= kTrimLimit) {
        cursor.setPosition(0);
        cursor.setPosition(kTrimChars, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    // CR LF is one line break of the box.
    QString shown = prepared;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown);
    box->setTextCursor(cursor);
}

void writeLog(const QString& text)
{
    fWriteLog(globals().gtxtLogBox, text);
}

} // namespace tvk::app::modLogger
