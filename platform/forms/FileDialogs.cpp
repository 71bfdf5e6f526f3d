#include "platform/forms/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/paths/AppPaths.h"

namespace tvk::forms {

namespace {
QString& chosenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString dialogFolder()
{
    const QString& chosen = chosenFolder();
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        return chosen;
    return paths::userDataFolder();
}

void rememberChosenFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    chosenFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void forgetChosenFolder()
{
    chosenFolder().clear();
}

QString inDialogFolder(const QString& proposed)
{
    if (proposed.isEmpty())
        return dialogFolder();
    if (proposed.contains(QLatin1Char('/')))
        return proposed;
    return QDir(dialogFolder()).filePath(proposed);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, caption, inDialogFolder(proposed), filter);
    rememberChosenFile(path);
    return path;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder)
{
    // A file to open is only chosen: the dialog renames or deletes nothing.
    const QString path = QFileDialog::getOpenFileName(parent, caption, folder.isEmpty() ? dialogFolder() : folder,
                                                      filter, nullptr, QFileDialog::ReadOnly);
    rememberChosenFile(path);
    return path;
}

void openInDialogFolder(QFileDialog& dialog, const QString& proposed, const QString& folder)
{
    dialog.setDirectory(folder.isEmpty() ? dialogFolder() : folder);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [](const QString& file) { rememberChosenFile(file); });
}

ScopedDialogFolder::ScopedDialogFolder() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(dialogFolder());
}

ScopedDialogFolder::~ScopedDialogFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace tvk::forms
