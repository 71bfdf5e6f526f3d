// The side bar of the program's file dialogs walked by the arrow keys: each key moves one place on,
// the dialog goes to that place's folder, and the side bar marks the place of the dialog's folder
// after every folder change, whichever way the folder changed.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/forms/FileDialogs.h"

namespace tvk::test {
namespace {

QString folderOf(const QFileDialog& dialog)
{
    return QDir::cleanPath(dialog.directory().absolutePath());
}

QString markedPlace(const QListView* bar)
{
    const QModelIndexList marked = bar->selectionModel()->selectedIndexes();
    return marked.size() == 1 ? marked.first().data(Qt::UserRole + 1).toUrl().toLocalFile() : QStringLiteral("(%1 marked)").arg(marked.size());
}

} // namespace

TEST(FileDialogSideBar, TheArrowKeysWalkThePlacesOneByOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QStringList folders{root.filePath(QStringLiteral("mine")), root.filePath(QStringLiteral("samples")),
                              root.filePath(QStringLiteral("other"))};
    for (const QString& f : folders)
        ASSERT_TRUE(QDir().mkpath(f));
    const QString first = QDir(folders[0]).canonicalPath();
    const QString second = QDir(folders[1]).canonicalPath();
    const QString third = QDir(folders[2]).canonicalPath();

    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Open"));
    forms::prepareFileDialog(*dialog);
    forms::setDialogPlaces(*dialog, {{first, QStringLiteral("Terminal (mine)")}, {second, QStringLiteral("Terminal (samples)")},
                                     {third, QString()}});
    dialog->setDirectory(first);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* bar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(bar, nullptr);
    QTest::qWait(100);
    EXPECT_EQ(markedPlace(bar), first);
    bar->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(bar->currentIndex().data().toString(), QStringLiteral("Terminal (mine)"));
    EXPECT_EQ(folderOf(*dialog), first) << "taking the focus moves the dialog nowhere";

    const struct {
        Qt::Key key;
        QString folder;
        const char* name;
    } steps[] = {
        {Qt::Key_Down, second, "Terminal (samples)"},
        {Qt::Key_Down, third, "other"},
        {Qt::Key_Up, second, "Terminal (samples)"},
        {Qt::Key_Up, first, "Terminal (mine)"},
        {Qt::Key_Down, second, "Terminal (samples)"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(bar, step.key);
        QTest::qWait(50);
        EXPECT_EQ(folderOf(*dialog), step.folder);
        EXPECT_EQ(bar->currentIndex().data().toString(), QLatin1String(step.name));
        EXPECT_EQ(markedPlace(bar), step.folder);
        EXPECT_EQ(QApplication::focusWidget(), bar);
    }

    // A folder changed from the dialog's own list is marked too.
    dialog->setDirectory(third);
    QTest::qWait(50);
    EXPECT_EQ(markedPlace(bar), third);
    // Closed and destroyed as a dialog of the program is (the sanitizer build watches this).
    dialog->reject();
    delete dialog;
}

} // namespace tvk::test
