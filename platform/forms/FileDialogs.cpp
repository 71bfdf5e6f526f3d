#include "platform/forms/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

#include "platform/paths/AppPaths.h"

namespace tvk::forms {

namespace {
QString& chosenFolder()
{
    static QString folder;
    return folder;
}

// Pictures and type texts by a file's name: the default provider asks the type of a file's content
// (it reads the file) where its name does not tell it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(), QFileIconProvider::icon(QAbstractFileIconProvider::File));
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);   // a folder or a drive: named without reading
        const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeDatabase m_types;
};

NameOnlyIconProvider& nameOnlyIcons()
{
    static NameOnlyIconProvider provider;
    return provider;
}

// A dialog of the program's own, prepared as prepareFileDialog says, run modally: the chosen file,
// or nothing when cancelled.
QString runDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                  QFileDialog::AcceptMode mode, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setOptions(options);
    prepareFileDialog(dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

void prepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&nameOnlyIcons());
}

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
    const QString path = runDialog(parent, caption, inDialogFolder(proposed), filter, QFileDialog::AcceptSave, {});
    rememberChosenFile(path);
    return path;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder)
{
    // A file to open is only chosen: the dialog renames or deletes nothing.
    const QString path = runDialog(parent, caption, folder.isEmpty() ? dialogFolder() : folder, filter,
                                   QFileDialog::AcceptOpen, QFileDialog::ReadOnly);
    rememberChosenFile(path);
    return path;
}

void openInDialogFolder(QFileDialog& dialog, const QString& proposed, const QString& folder)
{
    prepareFileDialog(dialog);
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
