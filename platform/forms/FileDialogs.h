#pragma once
// Where the program's file dialogs open: every save, export, import and print-to-file dialog opens
// in one predictable folder, the folder of the file the user last chose in one of them (during this
// run), and at first the user's data folder; never the process's current folder by chance. A
// dialog whose caller has a place of its own (the firmware folder, the scripts folder, a file the
// user named before) opens there.
#include <QString>

class QFileDialog;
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

// The static dialogs, opening as above and noting what was chosen. Empty when cancelled.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter);
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& folder = QString());

// For a dialog the caller builds itself: opens it in the dialog folder (with the proposed name
// selected), or in `folder` when one is given, telling types by name (prepareFileDialog). After
// exec, rememberChosenFile the selection.
void openInDialogFolder(QFileDialog& dialog, const QString& proposed = QString(), const QString& folder = QString());

// Every file dialog of the program tells a file's type and picture by its name alone: it never
// reads a file to guess them, so that no file of a folder the user opens (a device, a file of /proc
// that blocks its reader) can hold the dialog or the program. The dialog is the program's own, not
// the desktop's, which would guess by content.
void prepareFileDialog(QFileDialog& dialog);

// While it lives, the process's current folder is the dialog folder, for a dialog that offers a file
// beside the current folder (printing to a file); the previous folder comes back when it ends.
class ScopedDialogFolder {
public:
    ScopedDialogFolder();
    ~ScopedDialogFolder();
    ScopedDialogFolder(const ScopedDialogFolder&) = delete;
    ScopedDialogFolder& operator=(const ScopedDialogFolder&) = delete;

private:
    QString m_previous;
};

} // namespace tvk::forms
