#pragma once
// The line break of the texts the program shows and writes: report box, message boxes, logs and
// the text files it saves.
#include <QString>

namespace tvk::forms {

inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace tvk::forms
