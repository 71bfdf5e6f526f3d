// The keys of the main window with a view open: a letter the view's button shares with the menu
// bar ("&OK" and "&Options" in English) presses the view's button when the key is pressed inside the
// view, with the entry still being typed taken first, while outside the view the menu bar keeps its
// letter; Tab and F6 reach every part, and each part shows that it has the focus. Against the demo
// station scanned through the in-process device object.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmHelp.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/tools/RegisterTools.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"
#include "support/TypedKeys.h"

using tvk::app::frmMain;

namespace tvk::test {
namespace {

class ViewAccessKeys : public DemoStationWindow {
protected:
    // Opens the coupler's "Common: Settings" in a document window of the main window.
    QWidget* openCommonSettings()
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->progId() == QLatin1String("CommonSetting")) {
                window.tvTreeView()->setCurrentItem(view->TreeNode);
                window.tvTreeView_DblClick();
                for (QMdiSubWindow* sub : window.documentWindows()) {
                    if (QWidget* w = sub->findChild<QWidget*>(QStringLiteral("frmCommonSetting")))
                        return w;
                }
            }
        }
        ADD_FAILURE() << "no Common: Settings";
        return nullptr;
    }

    uint16_t reg(int table, int r) { return peek(0, table, r); }
};

} // namespace

TEST_F(ViewAccessKeys, TheViewsButtonComesBeforeTheMenuBarsLetter)
{
    struct Case {
        int language;   // 0 German, 1 English
        Qt::Key key;
        int typed;
    };
    for (const Case& c : {Case{1, Qt::Key_O, 45}, Case{0, Qt::Key_Udiaeresis, 46}}) {
        SCOPED_TRACE(c.language);
        window.mnuLanguageItem_Click(c.language);
        QWidget* view = openCommonSettings();
        ASSERT_NE(view, nullptr);
        auto* hold = view->findChild<QLineEdit*>(QStringLiteral("fpWaitValue_0"));
        ASSERT_NE(hold, nullptr);
        ASSERT_NE(reg(0, 9), c.typed);
        ASSERT_TRUE(typeKeysAndStay(hold, QString::number(c.typed)));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        pressAccessKey(c.key);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        EXPECT_EQ(reg(0, 9), c.typed) << "Hold time after SYNC_0 not written";
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        window.fCloseDocuments();
    }
    // From the tree the menu bar keeps its letter.
    window.tvTreeView()->setFocus();
    QTest::keyClick(window.tvTreeView(), Qt::Key_O, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_TRUE(qobject_cast<QMenu*>(popup)) << "the menu bar's Alt+O opens no menu";
    if (popup)
        popup->close();
}

// Tab from the tree goes through the open view's controls to the report box and back to the tree,
// and F6 from part to part; the tree and the report box show that they have the focus (a frame in
// the highlight colour), and the report box a caret for the arrow keys.
TEST_F(ViewAccessKeys, TabReachesEveryPartAndEachShowsTheFocus)
{
    window.mnuLanguageItem_Click(1);
    QWidget* view = openCommonSettings();
    ASSERT_NE(view, nullptr);
    QWidget* tree = window.tvTreeView();
    auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("txtLogBox"));
    ASSERT_NE(report, nullptr);
    tree->setFocus(Qt::TabFocusReason);
    QStringList parts;
    for (int i = 0; i < 40 && (parts.isEmpty() || parts.back() != QLatin1String("tree") || parts.size() == 1); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* f = QApplication::focusWidget();
        const QString part = f == tree ? QStringLiteral("tree") : f == report ? QStringLiteral("report")
                                                           : view->isAncestorOf(f) ? QStringLiteral("view") : QStringLiteral("other");
        if (parts.isEmpty() || parts.back() != part)
            parts << part;
    }
    EXPECT_EQ(parts, (QStringList{"view", "report", "tree"}));
    QTest::keyClick(tree, Qt::Key_F6);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), report);
    EXPECT_TRUE(report->textInteractionFlags() & Qt::TextSelectableByKeyboard) << "no caret in the report box";

    // The frame of each part in its picture: the highlight colour with the focus, another without.
    for (QWidget* part : {static_cast<QWidget*>(report), tree}) {
        SCOPED_TRACE(part->objectName().toStdString());
        part->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QColor focused = part->grab().toImage().pixelColor(0, part->height() / 2);
        (part == tree ? static_cast<QWidget*>(report) : tree)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QColor unfocused = part->grab().toImage().pixelColor(0, part->height() / 2);
        EXPECT_EQ(focused, part->palette().color(QPalette::Highlight));
        EXPECT_NE(unfocused, focused);
    }
}

// Ctrl+F4 closes the document window in front, from inside it as from the tree.
TEST_F(ViewAccessKeys, CtrlF4ClosesTheDocumentWindowInFront)
{
    window.mnuLanguageItem_Click(1);
    const auto open = [this] {
        QWidget* view = openCommonSettings();
        QMdiSubWindow* sub = nullptr;
        for (QWidget* w = view; w && !sub; w = w->parentWidget())
            sub = qobject_cast<QMdiSubWindow*>(w);
        return QPointer<QMdiSubWindow>(sub);
    };
    for (const bool fromTree : {false, true}) {
        SCOPED_TRACE(fromTree ? "from the tree" : "inside the view");
        QPointer<QMdiSubWindow> sub = open();
        ASSERT_TRUE(sub);
        QWidget* from = fromTree ? static_cast<QWidget*>(window.tvTreeView()) : sub->widget()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!sub || !window.documentWindows().contains(sub.data()) || !sub->isVisible()) << "the window stays";
        EXPECT_NE(QApplication::focusWidget(), nullptr) << "the focus is lost";
    }
}

// A grid that is a document window's last tab stop and moves between its cells by Tab keeps Tab up
// to its last cell, and only then the key moves on to the report box.
TEST_F(ViewAccessKeys, TabInAGridAtTheEndOfADocumentMovesBetweenItsCells)
{
    window.fNewDocument();
    QList<QMdiSubWindow*> docs = window.documentWindows();
    ASSERT_FALSE(docs.isEmpty());
    QMdiSubWindow* sub = docs.back();
    auto* grid = new QTableWidget(2, 2, sub->widget());
    grid->setTabKeyNavigation(true);
    grid->setGeometry(5, 5, 200, 100);
    grid->show();
    sub->show();
    window.mdiArea()->setActiveSubWindow(sub);
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentCell(0, 0);
    for (const auto& [row, column] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->currentRow(), row);
        EXPECT_EQ(grid->currentColumn(), column);
    }
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QPlainTextEdit*>(QStringLiteral("txtLogBox")));
}

// Each stop of F6 shows where the focus is: the control it reaches looks otherwise than without the
// focus (the view's first control its focus mark, the tree and the report box their frame), and the
// tree's current row stands in the highlight colour (selected), not in a faint frame only.
// In German and in English; the window at each stop goes to TARVIK_SCREENSHOT_DIR when it is set.
TEST_F(ViewAccessKeys, EachStopOfF6ShowsTheFocus)
{
    const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    window.mnuLanguageItem_Click(language);
    QWidget* view = openCommonSettings();
    ASSERT_NE(view, nullptr);
    QTreeWidget* tree = window.tvTreeView();
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    window.txtLogBox()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QWidget* elsewhere = window.txtLogBox();
    for (int stop = 0; stop < 3; ++stop) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCoreApplication::processEvents();
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        SCOPED_TRACE(f->objectName().toStdString());
        if (!pictures.isEmpty())
            window.grab().save(QDir(pictures).filePath(QStringLiteral("frmMain-focus-%1-%2.png")
                                                           .arg(language == 0 ? QStringLiteral("de") : QStringLiteral("en"))
                                                           .arg(stop)));
        const QImage focused = f->grab().toImage();
        // The same control with the focus somewhere else.
        QWidget* other = f == elsewhere ? static_cast<QWidget*>(tree) : elsewhere;
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_NE(f->grab().toImage(), focused) << "nothing shows the focus";
        f->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (f == tree) {
            ASSERT_NE(tree->currentItem(), nullptr);
            EXPECT_TRUE(tree->currentItem()->isSelected()) << "the tree's current row is not marked";
        }
    }
    window.fCloseDocuments();
    }
}

// Enter on a tree entry opens its view with the focus in it, so that the view's access keys work at
// once; the window is named by the device and the view in the window's language.
TEST_F(ViewAccessKeys, EnterOpensTheViewWithTheFocusInIt)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        window.mnuLanguageItem_Click(language);
        QTreeWidgetItem* entry = nullptr;
        for (const auto& view : app::gcolViews().items()) {
            if (view->progId() == QLatin1String("CommonSetting"))
                entry = view->TreeNode;
        }
        ASSERT_NE(entry, nullptr);
        QTreeWidget* tree = window.tvTreeView();
        tree->setCurrentItem(entry);
        tree->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tree, Qt::Key_Return);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isAncestorOf(focus)) << "the focus stays in " << focus->objectName().toStdString();
        EXPECT_TRUE(sub->widget()->objectName() == QLatin1String("frmCommonSetting"));
        EXPECT_EQ(sub->windowTitle(), app::frmMain::viewTitle(entry));
        EXPECT_TRUE(sub->windowTitle().startsWith(QStringLiteral("Pos 0: "))) << sub->windowTitle().toStdString();
        EXPECT_TRUE(sub->windowTitle().endsWith(entry->text(0))) << sub->windowTitle().toStdString();
        // Its button's access key works at once ("&OK" in English, "&Übernehmen" in German).
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        auto* hold = sub->findChild<QLineEdit*>(QStringLiteral("fpWaitValue_0"));
        ASSERT_NE(hold, nullptr);
        const int typed = 50 + language;
        hold->setText(QString::number(typed));
        pressAccessKey(language == 1 ? Qt::Key_O : Qt::Key_Udiaeresis);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(reg(0, 9), typed);
        window.fCloseDocuments();
    }
}

// Esc closes the view in front, as Ctrl+F4 does, and the focus goes back to the tree; Esc in a grid's
// cell being edited only ends the editing.
TEST_F(ViewAccessKeys, EscClosesTheView)
{
    window.mnuLanguageItem_Click(1);
    QWidget* view = openCommonSettings();
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> sub = window.mdiArea()->activeSubWindow();
    ASSERT_TRUE(sub);
    auto* cancel = sub->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!sub || !sub->isVisible()) << "the view stays";
    EXPECT_EQ(QApplication::focusWidget(), window.tvTreeView());

    // A cell being edited keeps its window.
    window.fNewDocument();
    QMdiSubWindow* doc = window.documentWindows().back();
    auto* grid = new QTableWidget(2, 2, doc->widget());
    grid->setGeometry(5, 5, 200, 100);
    grid->show();
    doc->show();
    window.mdiArea()->setActiveSubWindow(doc);
    grid->setCurrentCell(0, 0);
    grid->setFocus();
    grid->editItem(grid->item(0, 0) ? grid->item(0, 0) : (grid->setItem(0, 0, new QTableWidgetItem), grid->item(0, 0)));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(doc->isVisible()) << "Esc in a cell closed the window";
}

// Ctrl+Shift+Right and Ctrl+Shift+Left in the tree widen and narrow its pane.
TEST_F(ViewAccessKeys, TheTreePaneIsWidenedAndNarrowedByKeys)
{
    window.resize(1280, 760);
    QCoreApplication::processEvents();
    QTreeWidget* tree = window.tvTreeView();
    tree->setFocus(Qt::TabFocusReason);
    const int before = tree->width();
    QTest::keyClick(tree, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    const int wider = tree->width();
    EXPECT_GT(wider, before);
    QTest::keyClick(tree, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(tree, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_LT(tree->width(), before);
    EXPECT_TRUE(tree->hasFocus());
    // Never beyond the margins a drag keeps.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(tree, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_GT(tree->width(), 0);
}

// Esc closes the help window.
TEST_F(ViewAccessKeys, EscClosesTheHelpWindow)
{
    QPointer<app::frmHelp> help = new app::frmHelp;
    help->show();
    help->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!help || !help->isVisible());
}

} // namespace tvk::test

namespace tvk::test {

// An access key held down presses its button once: the key's repeats press nothing more.
TEST_F(ViewAccessKeys, AnAccessKeyHeldDownPressesOnce)
{
    window.mnuLanguageItem_Click(1);
    std::size_t once = 0;
    for (const int repeats : {0, 6}) {
        SCOPED_TRACE(repeats);
        QWidget* view = openCommonSettings();
        ASSERT_NE(view, nullptr);
        auto* hold = view->findChild<QLineEdit*>(QStringLiteral("fpWaitValue_0"));
        ASSERT_NE(hold, nullptr);
        hold->setFocus(Qt::TabFocusReason);
        typeOver(hold, QString::number(60 + repeats));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::No, forms::MsgBox::Result::No};
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::simulateEvent(focus, true, Qt::Key_O, Qt::AltModifier, QStringLiteral("o"), false);
        for (int i = 0; i < repeats; ++i) {
            QWidget* now = QApplication::focusWidget();
            QTest::simulateEvent(now ? now : focus, true, Qt::Key_O, Qt::AltModifier, QStringLiteral("o"), true);
            QTest::qWait(150);   // longer than a click shows the button pressed
        }
        QWidget* now = QApplication::focusWidget();
        QTest::simulateEvent(now ? now : focus, false, Qt::Key_O, Qt::AltModifier, QStringLiteral("o"), false);
        QTest::qWait(300);
        const std::size_t writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).size();
        // The reboot question is asked once, in a box named by what it asks.
        int questions = 0;
        for (const auto& m : answers.messages())
            questions += m.title == QLatin1String("Reboot the coupler") ? 1 : 0;
        EXPECT_EQ(questions, 1);
        if (repeats == 0) {
            once = writes;
            EXPECT_GT(once, 0u) << "the key pressed nothing";
        } else {
            EXPECT_EQ(writes, once) << "the held key pressed more than once";
        }
        window.fCloseDocuments();
    }
}

} // namespace tvk::test
