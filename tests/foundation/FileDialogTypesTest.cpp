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
#include <gtest/gtest.h>

#include "platform/forms/FileDialogs.h"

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
}

} // namespace
} // namespace tvk::test
