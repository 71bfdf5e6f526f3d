#pragma once
// The report box: every part of the program appends its lines through fWriteLog, which keeps the
// box small, normalises line ends and adds the text at the end.
#include <QString>

class QPlainTextEdit;

namespace tvk::app::modLogger {

// A box holding this many characters or more loses its oldest kTrimChars characters before the
// next text is appended, once per call. Both count a line break as its two characters CR LF.
inline constexpr int kTrimLimit = 8192;
inline constexpr int kTrimChars = 4096;

// The text as it is appended: a backspace removes itself and the character before it (a leading
// one only itself), every line feed is dropped and every carriage return becomes CR LF.
QString prepareText(const QString& text);

// The length of the box's text with every line break counted as CR LF (two characters).
qsizetype reportLength(const QString& shown);
// The position in the box's own text (one character a line break) behind its first kTrimChars
// characters counted as in reportLength. A cut between CR and LF takes the whole line break.
qsizetype trimPosition(const QString& shown);

// Appends text at the end of the box and leaves the caret behind it. A null box is ignored. The box
// shows line ends as its own line breaks, so "A" CR LF appended shows the line "A".
void fWriteLog(QPlainTextEdit* box, const QString& text);

// fWriteLog to the program's report box (globals().gtxtLogBox).
void writeLog(const QString& text);

} // namespace tvk::app::modLogger
