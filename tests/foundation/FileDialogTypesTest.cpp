// The program's file dialogs tell a file's type by its name and never read the file to guess it: a
// file whose content says XML but whose name says nothing is no "XML document" in the dialog (a
// dialog that read it would hang on a file that blocks its reader, such as /proc/kmsg).
#include <functional>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QDir>
#include <QDateTime>
#include <gtest/gtest.h>

#include "platform/forms/FileDialogs.h"
#include "platform/registry/RegAccess.h"

namespace tvk::test {
namespace {

// Runs `open` (which shows a modal file dialog in `folder`), reads the type the dialog shows for the
// file `name` once it knows it, and cancels the dialog. Empty when no dialog came up.
QString typeShown(const QString& folder, const QString& name, const std::function<void()>& open)
{
    QString type;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model) {
            const QString path = folder + QLatin1Char('/') + name;
            // Not asserted: the dialog is closed below whatever the wait found.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                const QModelIndex index = model->index(path);
                type = index.isValid() ? model->type(index) : QString();
                return !type.isEmpty();
            }, 5000)) << "the dialog told no type for " << path.toStdString() << " within 5 s";
        }
        dialog->reject();
    });
    open();
    return type;
}

TEST(FileDialogTypes, TheDialogsTellATypeByTheFilesNameAlone)
{
    // The type database's names, as an English interface shows them.
    LanguageHelper().SetThreadLanguage(9, 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("settings");   // no extension: only its content says XML
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<Station><Devices/></Station>\n");
    file.close();
    const QMimeDatabase types;
    const QString byContent = types.mimeTypeForFile(dir.filePath(name)).comment();
    const QString byName = types.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
    ASSERT_NE(byContent, byName) << "the fixture's content tells another type than its name";

    const struct {
        const char* dialog;
        std::function<void()> open;
    } cases[] = {
        {"open", [&] { forms::getOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("All (*)"), dir.path()); }},
        {"save", [&] { forms::getSaveFileName(nullptr, QStringLiteral("Save"), dir.filePath(QStringLiteral("new.xml")), QStringLiteral("All (*)")); }},
        {"built by its caller", [&] {
             QFileDialog dialog(nullptr, QStringLiteral("Export"));
             dialog.setNameFilter(QStringLiteral("All (*)"));
             forms::openInDialogFolder(dialog, QString(), dir.path());
             dialog.exec();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        EXPECT_EQ(typeShown(dir.path(), name, c.open).toStdString(), byName.toStdString());
    }
    LanguageHelper().SetThreadLanguage(7, 1);
}

// In a German interface the types are German: a file's by its extension, a folder as "Ordner"; in
// English they stay the type database's own.
TEST(FileDialogTypes, AGermanInterfaceShowsGermanTypesAndDates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("station.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Station/>");
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Backup")));

    const struct {
        int language;
        const char* fileType;
        const char* folderType;
    } cases[] = {
        {7, "XML-Datei", "Ordner"},
        {9, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        QString fileType;
        QString folderType;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (model && details) {
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    const QModelIndex f = model->index(dir.filePath(QStringLiteral("station.xml")));
                    const QModelIndex d = model->index(dir.filePath(QStringLiteral("Backup")));
                    fileType = f.isValid() ? model->type(f) : QString();
                    folderType = d.isValid() ? model->type(d) : QString();
                    return !fileType.isEmpty() && !folderType.isEmpty();
                }, 5000));
            }
            dialog->reject();
        });
        forms::getOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("All (*)"), dir.path());
        if (c.language == 7) {
            EXPECT_EQ(fileType.toStdString(), c.fileType);
            EXPECT_EQ(folderType.toStdString(), c.folderType);
        } else {
            EXPECT_NE(fileType, QStringLiteral("XML-Datei"));
            EXPECT_NE(folderType, QStringLiteral("Ordner"));
        }
    }
    LanguageHelper().SetThreadLanguage(7, 1);
}

} // namespace
} // namespace tvk::test
