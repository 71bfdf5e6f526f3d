#pragma once
// Where the program's file dialogs open: every save, export, import and print-to-file dialog opens
// in one predictable folder, the folder of the file the user last chose in one of them (during this
// run), and at first the user's data folder; never the process's current folder by chance. A
// dialog whose caller has a place of its own (the firmware folder, the scripts folder, a file the
// user named before) opens there. A save never proposes a folder of the installation or one the
// user cannot write: the data folder stands in for it.
//
// Every dialog is its own: its side bar offers the computer, the home folder, the data folder and
// the places its caller gives it, each under a name of its own, and nothing of one dialog (places,
// folders, history, columns) is kept for the next or written into the settings that Qt keeps for
// every program of the user (QtProject.conf).
#include <QList>
#include <QString>

class QFileDialog;
class QFileInfo;
class QWidget;

namespace tvk::forms {

// The folder the next dialog opens in.
QString dialogFolder();
// Notes the folder of a file the user chose; an empty path changes nothing.
void rememberChosenFile(const QString& path);
// Back to the user's data folder (a new run; tests).
void forgetChosenFolder();

// A file name proposed in a dialog: a bare name ("Snap.bmp", "*.xml") or an empty text goes into the
// dialog folder; a name with a folder of its own stays as it is.
QString inDialogFolder(const QString& proposed = QString());

// The folder a save dialog proposes: dialogFolder() unless that lies in the installation or cannot
// be written, then the user's data folder.
QString saveFolder();
// A file proposed in a save dialog: a bare name (or an empty text) goes into saveFolder(), a path
// in the installation or in a folder the user cannot write keeps its name in saveFolder().
QString proposedSaveFile(const QString& proposed = QString());
// A folder the program reads its shipped files from besides the installation's (a setting may move
// them): no save is proposed there either.
void noteShippedFolder(const QString& folder);

// A folder a dialog offers in its side bar, with the name it goes by there (empty: the folder's own
// name). Two places of one name ("Terminal" in the data folder and among the shipped samples) are
// told apart by the names their dialog gives them.
struct DialogPlace {
    QString folder;
    QString name;
};

// The static dialogs, opening as above and noting what was chosen, with `places` in the side bar
// after the standard ones. Empty when cancelled.
// A save with a defaultSuffix ("xml") gives a name typed without an extension that suffix, before
// the dialog asks whether an existing file is to be replaced.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                        const QString& defaultSuffix = QString());
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& folder = QString(), const QList<DialogPlace>& places = {});

// For a dialog the caller builds itself: opens it in the dialog folder (with the proposed name
// selected), or in `folder` when one is given, telling types by name (prepareFileDialog). A save
// dialog (accept mode set before) opens where saveFolder() and proposedSaveFile() say. After exec,
// rememberChosenFile the selection.
void openInDialogFolder(QFileDialog& dialog, const QString& proposed = QString(), const QString& folder = QString());

// The dialog's side bar: the computer, the home folder, the user's data folder, then `places` in
// their order. A prepared dialog has the first three.
void setDialogPlaces(QFileDialog& dialog, const QList<DialogPlace>& places);

// Qt keeps what a file dialog showed (its side bar, folder, history and columns) in the settings of
// every Qt program of the user (QtProject.conf) and gives it to the next dialog of any program. The
// program's dialogs neither read nor write those settings: the program calls this at its start,
// and every prepared dialog calls it. The program keeps no settings of its own through Qt.
void keepDialogsToThemselves();

// Every file dialog of the program tells a file's type and picture by its name alone: it never
// reads a file to guess them, so that no file of a folder the user opens (a device, a file of /proc
// that blocks its reader) can hold the dialog or the program. The dialog is the program's own, not
// the desktop's, which would guess by content. It keeps itself to itself (keepDialogsToThemselves),
// offers the standard places (setDialogPlaces), lets Tab reach its side bar and widens its columns
// to what they show ("16.0 KiB" whole).
// In a German interface the dialog's own texts are German (Qt's translation, installed by the
// program) and so are its type names: a file's type by its extension (germanFileType).
void prepareFileDialog(QFileDialog& dialog);
QString germanFileType(const QFileInfo& info);

// The file a print into a file proposes for a document: its name without an extension and ".pdf"
// ("print.pdf" without a name), in saveFolder().
QString printFileProposal(const QString& documentName);

} // namespace tvk::forms
