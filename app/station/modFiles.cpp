/*
 * Tests for a file and asks where to save a station file; nothing is written here. The answer
 * comes from the hook when one is set, else from a Qt file dialog, and either one passes the same
 * final check.
 */
#include "app/station/modFiles.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/core/AppStrings.h"
#include "platform/forms/FileDialogs.h"

namespace tvk::station::modFiles {

namespace {

SaveDialogHook& hook()
{
    static SaveDialogHook h;
    return h;
}

} // namespace

bool fFileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

SaveDialogHook setSaveDialogHook(SaveDialogHook h)
{
    // The old hook is handed back so that the caller can restore it later.
    SaveDialogHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

bool fSaveStationDialog(QString& path, QWidget* parent, const QString& initialFolder)
{
    QString title = app::appString(742);
    if (title.isEmpty())
        title = QStringLiteral("Select a script-file");
    const QString filter = QStringLiteral("Station *.tsn (*.TSN *.tsn)");

    std::optional<QString> chosen;
    if (hook()) {
        chosen = hook()(title, initialFolder, filter);
    } else {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        forms::openInDialogFolder(dialog, QString(), initialFolder);
        // A name typed without an extension gets this one: line3 becomes line3.TSN.
        dialog.setDefaultSuffix(QStringLiteral("TSN"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // An empty path counts as Cancel, and path then stays as the caller gave it.
    if (!chosen || chosen->isEmpty())
        return false;
    path = *chosen;
    return true;
}

} // namespace tvk::station::modFiles
