#include "app/core/modLogger.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/core/Globals.h"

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

qsizetype reportLength(const QString& shown)
{
    return shown.size() + shown.count(QChar(10));
}

qsizetype trimPosition(const QString& shown)
{
    qsizetype pos = 0;
    for (qsizetype counted = 0; counted < kTrimChars && pos < shown.size(); ++pos)
        counted += shown[pos] == QChar(10) ? 2 : 1;
    return pos;
}

void fWriteLog(QPlainTextEdit* box, const QString& text)
{
    if (!box)
        return;
    const QString prepared = prepareText(text);

    QTextCursor cursor(box->document());
    // One cut per call: a box of kTrimLimit characters or more loses its first kTrimChars.
    const QString held = box->toPlainText();
    if (reportLength(held) >= kTrimLimit) {
        cursor.setPosition(0);
        cursor.setPosition(int(trimPosition(held)), QTextCursor::KeepAnchor);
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
