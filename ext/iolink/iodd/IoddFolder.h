#pragma once
// The IODD folder "IOLink/": the IODD files the user installs, their pictures, the two IODD schemas
// and the standard definitions. The program ships none of these. The folder lies beside the program;
// where the program's folder cannot be written (an installation), under the user's data folder.
#include <QString>

class QWidget;

namespace tvk::iolink {

inline const QString kSchema101 = QStringLiteral("IODD1.0.1.xsd");
inline const QString kSchema11 = QStringLiteral("IODD1.1.xsd");
inline const QString kStandardDefinitions = QStringLiteral("IODD-StandardDefinitions1.0.1.xml");

// The IODD folder with a trailing "/". setIoddFolder (tests, or a caller that knows better) puts
// another folder in its place; an empty text goes back to the rule above.
QString ioddFolder();
void setIoddFolder(const QString& folder);

// The text of a file that could not be read or validated, in the layout of the reader's messages.
QString parseErrorText(const QString& path, const QString& reason, const QString& source, uint32_t code, int filePos,
                       int line, int linePos);

// Empty when the file is an IODD that the schema of its version (in the folder) accepts, else one
// error text. The file is checked without fetching anything: no external entities, no network.
QString ValidateIodd(const QString& path, const QString& folder = ioddFolder());

// Copies a validated IODD file into the folder under its own name, with the pictures it names
// (vendor logo, device icons and symbols) from its own folder; only plain file names are copied.
// A file of the same name in the folder is replaced only by a whole copy. Returns an error text:
// the validation's when nothing was copied, or one line for each copy that failed (the other
// copies are made); empty when everything was copied.
QString importIoddFile(const QString& path, const QString& folder = ioddFolder());
// The interactive import: a file dialog, then importIoddFile; an error is shown in a message box.
void ImportDeviceDescription(QWidget* owner);

} // namespace tvk::iolink
