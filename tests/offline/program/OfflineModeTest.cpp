// The offline editor in the running program: the project menu's "Offline Mode" opens it in a
// document window, and the station it shows is the one kept from its last use.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/core/SettingsReport.h"
#include "app/shell/frmMain.h"
#include "app/station/frmDocument.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "services/offline/archive/StationArchive.h"
#include "support/FullDisk.h"
#include "support/shell/ProgramEnvironment.h"

namespace {

using namespace tvk;

const QString kCommonKey = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");

class OfflineMode : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_PLUGIN_DIR "/libHvOffline.so"), &error))
            << error.toStdString();
        env.setMachineValue(QStringLiteral("InstallPath"), QStringLiteral(TVK_OFFLINE_DATA_DIR));
        env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
        window.MDIForm_Load();
    }
    void TearDown() override { closeDocuments(); }
    void closeDocuments()
    {
        window.fCloseDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens the editor through the menu and gives the texts of its device list.
    QStringList openEditor()
    {
        QAction* item = window.menuItem(QStringLiteral("mnuProjectItem"), 19);
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), QStringLiteral("Offline &Mode"));
        item->trigger();
        QStringList rows;
        const QList<QMdiSubWindow*> docs = window.documentWindows();
        EXPECT_EQ(docs.size(), 1);
        if (docs.size() != 1)
            return rows;
        auto* doc = qobject_cast<app::frmDocument*>(docs.first()->widget());
        EXPECT_EQ(doc->progId(), QStringLiteral("HvOffline.Editor"));
        auto* list = doc->findChild<QTreeWidget*>(QStringLiteral("HvOfflineList"));
        EXPECT_TRUE(list);
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0);
        return rows;
    }

    test::ProgramEnvironment env;
    forms::ScopedMsgBoxAnswer boxes;
    app::frmMain window;
};

TEST_F(OfflineMode, TheProjectMenuOpensTheEditorWithTheKeptStation)
{
    EXPECT_EQ(openEditor(), (QStringList{"HV3800", "QT1854", "QT2894", "QT9580"}));
    closeDocuments();
    QByteArray saved;
    ASSERT_TRUE(RegAccess().ReadRegBinary(HKEY_CURRENT_USER, kCommonKey, QStringLiteral("LastOfflineConfiguration"), saved));
    EXPECT_EQ(offline::readStationArchive(saved).station.terminals.size(), 3u);

    offline::OfflineStation composed;
    composed.couplerType = 1;
    offline::OfflineTerminal analog;
    analog.typeWord = 3102;
    analog.abbreviation = QStringLiteral("QT3102");
    analog.channelCount = 2;
    analog.sizeIn = 16;
    analog.layout = 0x0210;
    composed.terminals = {analog, analog};
    RegAccess().WriteRegBinary(HKEY_CURRENT_USER, kCommonKey, QStringLiteral("LastOfflineConfiguration"),
                               offline::writeStationArchive(composed));
    EXPECT_EQ(openEditor(), (QStringList{"HV8850", "QT3102", "QT3102"}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// The editor opened by the menu has the focus in its device list, its current row marked: Down moves
// on at once, no Tab first.
TEST_F(OfflineMode, TheEditorOpensWithTheFocusInItsList)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(openEditor().size(), 4);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    auto* list = qobject_cast<QTreeWidget*>(focus);
    ASSERT_TRUE(list) << focus->metaObject()->className() << " " << focus->objectName().toStdString();
    EXPECT_EQ(list->objectName(), QStringLiteral("HvOfflineList"));
    EXPECT_TRUE(list->isVisible());
    ASSERT_TRUE(list->currentItem()) << "the current row is marked";
    const int before = list->indexOfTopLevelItem(list->currentItem());
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), before + 1);
}

// The kept station cannot be stored when the editor closes (a full disk): the editor's own box says
// so with the system's reason, and the program's report does not tell the same failure again; for
// the run the settings failure has been told, so a later one is not told either.
TEST_F(OfflineMode, AStationThatCannotBeKeptIsToldOnceWithTheSystemsReason)
{
    app::settingsReport::install();
    env.setUserValue(QStringLiteral("Comment"), QString(300, QLatin1Char('c')));
    EXPECT_EQ(openEditor(), (QStringList{"HV3800", "QT1854", "QT2894", "QT9580"}));
    {
        test::ScopedFileSizeLimit full(256);
        ASSERT_TRUE(full.active());
        closeDocuments();
        EXPECT_FALSE(RegAccess().WriteRegString(HKEY_CURRENT_USER, kCommonKey, QStringLiteral("Later"), QStringLiteral("x")));
    }
    app::settingsReport::flush();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("OnDestroy: RegSetValueEx\nHKEY_CURRENT_USER\\SOFTWARE\\Halvren\\Tarvik_V4\\"
                                                        "Common\\LastOfflineConfiguration\nFile too large")});
    const QString report = window.txtLogBox()->toPlainText();
    EXPECT_FALSE(report.contains(app::settingsReport::text(7, QString()))) << report.toStdString();
    EXPECT_FALSE(report.contains(app::settingsReport::text(9, QString()))) << report.toStdString();
    app::settingsReport::uninstall();
}

} // namespace
