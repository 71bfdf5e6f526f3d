#include "platform/forms/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::forms {

namespace {
QString& chosenFolder()
{
    static QString folder;
    return folder;
}

QStringList& shippedFolders()
{
    static QStringList folders;
    return folders;
}

QString settled(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

bool within(const QString& path, const QString& base)
{
    if (base.isEmpty())
        return false;
    if (base == QLatin1String("/"))
        return true;
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

// A folder of the installation (the shipped files, the libraries, the program itself) or one the
// user cannot write: no place to propose a save in.
bool noPlaceToSave(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return true;
    const QString path = settled(folder);
    QStringList installation{settled(paths::programFolder()), settled(paths::libraryFolder())};
    if (QCoreApplication::instance())
        installation << settled(QCoreApplication::applicationDirPath());
    installation << shippedFolders();
    for (const QString& base : installation) {
        if (within(path, base))
            return true;
    }
    return false;
}

// What the program adds to each of its file dialogs, living as the dialog's child: the names of its
// side bar's places (the side bar names a place by its folder's name whenever the folder changes,
// so the names are put back each time), Tab into the side bar, room for the places' names, and
// columns as wide as what they show.
class DialogTuning : public QObject {
public:
    explicit DialogTuning(QFileDialog& dialog)
        : QObject(&dialog), m_dialog(&dialog), m_bar(dialog.findChild<QListView*>(QStringLiteral("sidebar"))),
          m_dialogObject(&dialog), m_barObject(m_bar.data())
    {
        setObjectName(QStringLiteral("tvkDialogTuning"));
        m_fit.setSingleShot(true);
        m_fit.setInterval(0);
        connect(&m_fit, &QTimer::timeout, this, [this] { fitColumns(); });
        dialog.installEventFilter(this);
        // The side bar and the file lists are framed in the highlight colour while they have the
        // focus: an empty list or one without a current row shows the focus nowhere else.
        for (const char* name : {"sidebar", "treeView", "listView"}) {
            if (auto* list = dialog.findChild<QAbstractItemView*>(QLatin1String(name))) {
                list->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(mid); } #%1:focus { border: 2px solid palette(highlight); }")
                                        .arg(QLatin1String(name)));
            }
        }
        // The side bar clears its marking, current row included, whenever the dialog's folder
        // changes, and marks the new folder only where its own address matches: the place is
        // marked again here, once the change is done, and stays the current row while the side
        // bar has the focus, so that the next arrow key moves on from it.
        const auto remark = [this] {
            markTheFolder(m_bar && m_bar->hasFocus());
            QTimer::singleShot(0, this, [this] { markTheFolder(m_bar && m_bar->hasFocus()); });
        };
        connect(&dialog, &QFileDialog::directoryEntered, this, remark);
        if (QListView* bar = sideBar()) {
            // The side bar takes the focus by Tab as every other list does, and shows the place
            // of the folder the dialog is in.
            bar->setFocusPolicy(Qt::StrongFocus);
            bar->installEventFilter(this);
            QAbstractItemModel* model = bar->model();
            connect(model, &QAbstractItemModel::dataChanged, this, [this] { nameThePlaces(); });
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { nameThePlaces(); });
            connect(model, &QAbstractItemModel::modelReset, this, [this] { nameThePlaces(); });
        }
        if (auto* files = dialog.findChild<QFileSystemModel*>()) {
            connect(files, &QFileSystemModel::rootPathChanged, this, remark);
            connect(files, &QFileSystemModel::directoryLoaded, this, [this] { m_fit.start(); });
            connect(files, &QAbstractItemModel::rowsInserted, this, [this] { m_fit.start(); });
            connect(files, &QAbstractItemModel::dataChanged, this, [this] { m_fit.start(); });
            connect(files, &QAbstractItemModel::layoutChanged, this, [this] { m_fit.start(); });
        }
    }

    static DialogTuning* of(QFileDialog& dialog)
    {
        auto* tuning = dialog.findChild<DialogTuning*>(QStringLiteral("tvkDialogTuning"), Qt::FindDirectChildrenOnly);
        return tuning ? tuning : new DialogTuning(dialog);
    }

    void setNames(const QList<QPair<QUrl, QString>>& names)
    {
        m_names = names;
        nameThePlaces();
        widenSideBar();
        markTheFolder();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Told apart by address alone: the dialog and its side bar send events while they are being
        // destroyed, when they are no longer a file dialog or a list, and a typed pointer to them
        // must not be made then.
        if (watched == m_dialogObject && event->type() == QEvent::Show) {
            widenSideBar();
            m_fit.start();
        } else if (event->type() == QEvent::FocusIn && watched == m_barObject) {
            markTheFolder(true);
        }
        return false;
    }

private:
    QListView* sideBar() const { return m_bar.data(); }

    void nameThePlaces()
    {
        QListView* bar = sideBar();
        if (!bar || m_naming)
            return;
        m_naming = true;
        QAbstractItemModel* model = bar->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QUrl url = index.data(Qt::UserRole + 1).toUrl();
            for (const auto& [place, name] : std::as_const(m_names)) {
                if (url != place || name.isEmpty())
                    continue;
                if (index.data(Qt::DisplayRole).toString() != name)
                    model->setData(index, name, Qt::DisplayRole);
                const QString tip = QDir::toNativeSeparators(place.toLocalFile());
                if (index.data(Qt::ToolTipRole).toString() != tip)
                    model->setData(index, tip, Qt::ToolTipRole);
            }
        }
        m_naming = false;
    }

    // The place of the dialog's folder selected in the side bar, as the side bar marks it when the
    // folder changes (it did so before the dialog's own places were set). With `current` (the side
    // bar takes the focus) it is the current row too, or the first row where no place is the
    // folder's: the focus shows there and the arrow keys move on from it. The side bar would make
    // the first row current itself and so move the dialog to the computer; a row made current here
    // moves the dialog nowhere.
    void markTheFolder(bool current = false)
    {
        QListView* bar = sideBar();
        if (!bar || !m_dialog)
            return;
        QAbstractItemModel* model = bar->model();
        const QUrl folder = QUrl::fromLocalFile(QDir::cleanPath(m_dialog->directory().absolutePath()));
        QModelIndex place;
        for (int row = 0; row < model->rowCount() && !place.isValid(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Qt::UserRole + 1).toUrl() == folder)
                place = index;
        }
        QItemSelectionModel* selection = bar->selectionModel();
        if (!current) {
            if (place.isValid())
                selection->select(place, QItemSelectionModel::ClearAndSelect);
            return;
        }
        const QSignalBlocker quiet(selection);
        if (place.isValid())
            selection->setCurrentIndex(place, QItemSelectionModel::ClearAndSelect);
        else if (model->rowCount() > 0)
            selection->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
        bar->viewport()->update();
    }

    // The side bar as wide as its longest name, taken from the file list beside it.
    void widenSideBar()
    {
        QListView* bar = sideBar();
        auto* splitter = m_dialog ? m_dialog->findChild<QSplitter*>(QStringLiteral("splitter")) : nullptr;
        if (!bar || !splitter || splitter->count() < 2)
            return;
        const QFontMetrics fm = bar->fontMetrics();
        int widest = 0;
        QAbstractItemModel* model = bar->model();
        for (int row = 0; row < model->rowCount(); ++row)
            widest = std::max(widest, fm.horizontalAdvance(model->index(row, 0).data().toString()));
        const int icon = bar->iconSize().isValid() ? bar->iconSize().width() : bar->style()->pixelMetric(QStyle::PM_SmallIconSize);
        const int needed = widest + icon + 4 * bar->spacing() + 2 * bar->frameWidth() + 24;
        QList<int> sizes = splitter->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (sizes.value(0) >= needed || total <= 0)
            return;
        const int given = std::min(needed, total / 2);
        sizes[0] = given;
        sizes[1] = total - given;
        splitter->setSizes(sizes);
    }

    // The size, type and date columns as wide as the longest text they show (Qt sizes them for a
    // sample text that a size such as "16.0 KiB" passes in some fonts); never narrower than now.
    void fitColumns()
    {
        auto* tree = m_dialog ? m_dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!tree || !tree->model())
            return;
        QHeaderView* header = tree->header();
        for (int column = 1; column < header->count(); ++column) {
            const int now = header->sectionSize(column);
            tree->resizeColumnToContents(column);
            if (header->sectionSize(column) < now)
                header->resizeSection(column, now);
        }
        // The dialog grows, within its screen, until the list shows every column beside the names.
        int columns = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (!header->isSectionHidden(column))
                columns += header->sectionSize(column);
        }
        const int missing = columns - tree->viewport()->width();
        QScreen* screen = m_dialog->screen();
        if (missing <= 0 || !screen || !m_dialog->isVisible())
            return;
        const QRect room = screen->availableGeometry();
        const int width = std::min(m_dialog->width() + missing + 2, room.width() - 40);
        if (width <= m_dialog->width())
            return;
        QRect frame = m_dialog->geometry();
        frame.setWidth(width);
        if (frame.right() > room.right())
            frame.moveRight(room.right());
        if (frame.left() < room.left())
            frame.moveLeft(room.left());
        m_dialog->setGeometry(frame);
    }

    QPointer<QFileDialog> m_dialog;
    QPointer<QListView> m_bar;
    // The same two for telling events apart: compared, never used.
    const QObject* m_dialogObject = nullptr;
    const QObject* m_barObject = nullptr;
    QList<QPair<QUrl, QString>> m_names;
    QTimer m_fit;
    bool m_naming = false;
};

bool germanInterface()
{
    return LanguageHelper::current() == 7;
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
        // The type names of the type database speak the system's language: a German interface
        // names the type by the file's extension, as its own file dialogs do.
        if (germanInterface())
            return germanFileType(info);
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
                  QFileDialog::AcceptMode mode, QFileDialog::Options options, const QList<DialogPlace>& places = {},
                  const QString& defaultSuffix = QString())
{
    keepDialogsToThemselves();
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setOptions(options);
    prepareFileDialog(dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!places.isEmpty())
        setDialogPlaces(dialog, places);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

void keepDialogsToThemselves()
{
    // Qt's file dialogs read and write their state through the user-wide settings of the organisation
    // "QtProject". These settings are pointed at a place that holds no file and where none can be
    // made: a dialog finds nothing there and what it writes goes nowhere.
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null/Tarvik");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, nowhere);
        return true;
    }();
    (void)done;
}

void prepareFileDialog(QFileDialog& dialog)
{
    keepDialogsToThemselves();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    dialog.setIconProvider(&nameOnlyIcons());
    setDialogPlaces(dialog, {});
}

QString germanFileType(const QFileInfo& info)
{
    if (info.isDir())
        return info.isRoot() ? QStringLiteral("Laufwerk") : QStringLiteral("Ordner");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Datei") : suffix.toUpper() + QStringLiteral("-Datei");
}


void setDialogPlaces(QFileDialog& dialog, const QList<DialogPlace>& places)
{
    QList<QUrl> urls{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath()),
                     QUrl::fromLocalFile(paths::userDataFolder())};
    QList<QPair<QUrl, QString>> names;
    for (const DialogPlace& place : places) {
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QDir(place.folder).absolutePath()));
        if (!urls.contains(url))
            urls << url;
        names.append({url, place.name});
    }
    dialog.setSidebarUrls(urls);
    DialogTuning::of(dialog)->setNames(names);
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

QString saveFolder()
{
    const QString folder = dialogFolder();
    return noPlaceToSave(folder) ? paths::userDataFolder() : folder;
}

QString proposedSaveFile(const QString& proposed)
{
    if (proposed.isEmpty())
        return saveFolder();
    if (!proposed.contains(QLatin1Char('/')))
        return QDir(saveFolder()).filePath(proposed);
    const QFileInfo info(proposed);
    if (noPlaceToSave(info.absolutePath()))
        return QDir(saveFolder()).filePath(info.fileName());
    return proposed;
}

void noteShippedFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString path = settled(folder);
    if (!shippedFolders().contains(path))
        shippedFolders() << path;
}

QString printFileProposal(const QString& documentName)
{
    QString name = documentName;
    static const QRegularExpression extension(QStringLiteral(R"(^(.*)\.\S+$)"));
    const QRegularExpressionMatch match = extension.match(name);
    if (match.hasMatch())
        name = match.captured(1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("print");
    return QDir(saveFolder()).filePath(name + QStringLiteral(".pdf"));
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                        const QString& defaultSuffix)
{
    const QString path = runDialog(parent, caption, proposedSaveFile(proposed), filter, QFileDialog::AcceptSave, {}, {},
                                   defaultSuffix);
    rememberChosenFile(path);
    return path;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& folder,
                        const QList<DialogPlace>& places)
{
    // A file to open is only chosen: the dialog renames or deletes nothing.
    const QString path = runDialog(parent, caption, folder.isEmpty() ? dialogFolder() : folder, filter,
                                   QFileDialog::AcceptOpen, QFileDialog::ReadOnly, places);
    rememberChosenFile(path);
    return path;
}

void openInDialogFolder(QFileDialog& dialog, const QString& proposed, const QString& folder)
{
    prepareFileDialog(dialog);
    const bool save = dialog.acceptMode() == QFileDialog::AcceptSave;
    QString opening = folder.isEmpty() ? dialogFolder() : folder;
    if (save && noPlaceToSave(opening))
        opening = saveFolder();
    dialog.setDirectory(opening);
    if (!proposed.isEmpty()) {
        const bool bare = !proposed.contains(QLatin1Char('/'));
        dialog.selectFile(save && !bare ? proposedSaveFile(proposed) : proposed);
    }
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [](const QString& file) { rememberChosenFile(file); });
}

} // namespace tvk::forms
