#pragma once
// The declaration file as it is saved: the text of the declaration box with CR LF line ends,
// followed by one CR LF, in the Windows-1252 code page (a character the code page lacks is
// written as "?").
#include <QByteArray>
#include <QString>

namespace tvk::plcvars {

QByteArray declarationFileBytes(const QString& text);

// Writes the whole file or, on failure, leaves what was there; false with the reason.
bool writeDeclarationFile(const QString& path, const QString& text, QString* error = nullptr);

} // namespace tvk::plcvars
