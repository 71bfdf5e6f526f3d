#pragma once
// The IODD folder "IOLink/": the IODD files the user installs, their pictures, the two IODD schemas
// and the standard definitions. The folder lies in the user's data folder, as everything the
// program writes (an import copies files into it). Beside it, the program ships IODD files of its
// own (the simulated station's IO-Link sensor) in "IOLink/" among its shipped files, read only.
#include <functional>

#include <QImage>
#include <QString>

class QProgressDialog;
class QWidget;

namespace tvk::iolink {

inline const QString kSchema101 = QStringLiteral("IODD1.0.1.xsd");
inline const QString kSchema11 = QStringLiteral("IODD1.1.xsd");
inline const QString kStandardDefinitions = QStringLiteral("IODD-StandardDefinitions1.0.1.xml");

// The IODD folder with a trailing "/". setIoddFolder (tests, or a caller that knows better) puts
// another folder in its place; an empty text goes back to the rule above.
QString ioddFolder();
void setIoddFolder(const QString& folder);
// The folder of the IODD files the program ships, with a trailing "/"; setShippedIoddFolder puts
// another in its place (tests), an empty text goes back to the program's.
QString shippedIoddFolder();
void setShippedIoddFolder(const QString& folder);
// Takes over the IODD folder that earlier versions kept beside the program (beside): while the data
// folder has no IODD folder yet (folder), the files of beside are copied into it, whole or not at
// all. True when it was taken over.
bool adoptFolderBesideProgram(const QString& beside, const QString& folder);

// The text of a file that could not be read or validated, in the layout of the reader's messages.
QString parseErrorText(const QString& path, const QString& reason, const QString& source, uint32_t code, int filePos,
                       int line, int linePos);

// Empty when the file is an IODD that the schema of its version (in the folder) accepts, else one
// error text. The file is checked without fetching anything: no external entities, no network.
QString ValidateIodd(const QString& path, const QString& folder = ioddFolder());

// The largest picture file of the folder that is copied or shown.
inline constexpr qint64 kMaxPictureBytes = qint64(16) * 1024 * 1024;
// Whether the name is that of a picture the pages can show (its extension one of the picture
// formats the program reads: ".png", ".bmp", ".jpg" ...). The schemas, the standard definitions and
// the IODD files of the folder are no pictures.
bool isPictureName(const QString& name);
// The picture at path as the pages show it: a null image unless it is a regular file of at most
// kMaxPictureBytes that holds a picture.
QImage loadPicture(const QString& path);

// Copies a validated IODD file into the folder under its own name, with the pictures it names
// (vendor logo, device icons and symbols) from its own folder. A picture is copied only when its
// name is a plain file name of a picture beside the IODD (a regular file of at most
// kMaxPictureBytes); any other name is refused and never replaces a file of the folder. An IODD named as the standard
// definitions is not imported. A file of the same name in the folder is replaced only by a whole
// copy. Returns an error text: the validation's (or the refusal of the name) when nothing was
// copied, or one line for each picture refused and each copy that failed (the other copies are
// made); empty when everything was copied.
// progress, when given, is called after each file copied with how many are done of how many (on
// the thread that imports). The folder's stale temporary files are cleared once for the import and
// its entries synced once after the last copy: the work grows with the pictures named.
using ImportProgress = std::function<void(int done, int total)>;
QString importIoddFile(const QString& path, const QString& folder = ioddFolder(), const ImportProgress& progress = {});
// Runs importIoddFile on a thread of its own while the window shows its progress in a dialog
// ("dlgImportProgress") and keeps answering; when it ends, the dialog closes and an error is shown
// in a message box. Returns the dialog (it deletes itself when it closes).
QProgressDialog* startImport(QWidget* owner, const QString& path, const QString& folder);
// The interactive import: a file dialog, then startImport into the IODD folder.
void ImportDeviceDescription(QWidget* owner);

// Work that grows with the IODD folder (reading the catalogue, parsing a device's IODD), run beside
// the window: on a thread of its own while the window goes on painting and its timers run (the
// user's input waits for the end, as it waits for a station request). A progress dialog of the
// owner (objectName, label) shows once the work takes longer than kProgressAfterMs; progress
// reports how far the work got (a total of 0 shows it busy). Off the window's thread the work runs
// in place. The work holds nothing of the window; an exception it raised is raised again here.
inline constexpr int kProgressAfterMs = 300;
void runBesideWindow(QWidget* owner, const QString& objectName, const QString& label,
                     const std::function<void(const ImportProgress& progress)>& work);

} // namespace tvk::iolink
