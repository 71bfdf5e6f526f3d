// A register table's cell being typed when its window closes, when an action wants it, and the
// focus after a box: closing (Ctrl+F4, the close button, the title bar's icon, a double click in the
// tree, F12, the program's end, Exit) writes nothing that was not transferred, and leaving for the
// tree takes nothing; Refresh takes the cell, and one its table refuses stays in its editor and
// stops it; back from a box, the focus is where it was, with or without a window manager.
// In the main window against the demo station scanned through the in-process device object.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "GraphicsWatch.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/tools/RegisterTableModel.h"
#include "app/tools/RegisterTools.h"
#include "app/tools/frmTable.h"
#include "app/tools/rules/RegisterTableRules.h"
#include "platform/forms/MsgBox.h"
#include "sim/lib/SimDeviceObj.h"
#include "support/StationScan.h"
#include "support/TitleBar.h"
#include "support/TypedKeys.h"

using tvk::app::frmMain;
using R = tvk::tools::RegisterTableRules;

namespace tvk::test {
namespace {

class TypedCell : public DemoStationWindow {
protected:
    void beforeLogin() override { window.mnuLanguageItem_Click(1); }

    uint16_t reg(const tools::frmTable* t, int r) { return peek(t->position(), t->table(), r); }

    // Types text into row's UINT cell key by key: the first key opens the editor. The editor.
    QLineEdit* typeIntoCell(tools::frmTable* t, int row, const QString& text)
    {
        auto* grid = t->findChild<QTableView*>(QStringLiteral("tdbgData"));
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return nullptr;
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(t->model()->index(row, R::Unsigned));
        QTest::keyClicks(grid, text.left(1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr) << "no cell editor open";
        if (!editor)
            return nullptr;
        QTest::keyClicks(editor, text.mid(1));
        EXPECT_EQ(editor->text(), text);
        return editor;
    }

    // A tree entry that opens another view than the table (double clicked, it closes the table).
    QTreeWidgetItem* anotherEntry(const tools::frmTable* table)
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->TreeNode && view->TreeNode != window.tvTreeView()->currentItem() && view->progId() != QLatin1String("TableView")
                && !view->TreeNode->isHidden())
                return view->TreeNode;
        }
        (void)table;
        return nullptr;
    }

    // Opens a channel's register table, types a value into R2's cell and closes as `close` does
    // with the editor still open: nothing reaches the station.
    // logsOut: whether the window is logged out afterwards (nothing said: not looked at).
    void closeWithCellOpen(const std::function<void(QWidget* editor, QMdiSubWindow* sub)>& close, std::optional<bool> logsOut)
    {
        tools::frmTable* table = openChannelTable();
        ASSERT_NE(table, nullptr);
        const int position = table->position();
        const int channel = table->table();
        QPointer<QMdiSubWindow> sub = window.mdiArea()->activeSubWindow();
        const uint16_t before = reg(table, 2);
        const uint16_t typed = before == 7 ? 8 : 7;
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::No};
        QLineEdit* editor = typeIntoCell(table, 2, QString::number(typed));
        ASSERT_NE(editor, nullptr);
        m_dev->clearCalls();
        close(editor, sub);
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!sub || !sub->isVisible()) << "the window stays";
        for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            EXPECT_FALSE(call.position == position && call.tableOrChannel == channel && call.first == 2) << "the cell was written";
        uint16_t now = 0;
        EXPECT_TRUE(m_dev->station().peek(position, channel, 2, now));
        EXPECT_EQ(now, before);
        if (logsOut)
            EXPECT_EQ(app::clsProject::instance().Online(), !*logsOut);
    }
};

} // namespace

// Every way of closing drops the cell being typed; Enter, as a control, writes it.
TEST_F(TypedCell, ClosingWritesNothingThatWasNotTransferred)
{
    {
        tools::frmTable* table = openChannelTable();
        ASSERT_NE(table, nullptr);
        const uint16_t typed = reg(table, 2) == 7 ? 8 : 7;
        forms::ScopedMsgBoxAnswer answers;
        QLineEdit* editor = typeIntoCell(table, 2, QString::number(typed));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(50);   // the grid takes the text after the key
        EXPECT_EQ(reg(table, 2), typed) << "the register does not take what is typed";
        EXPECT_TRUE(answers.messages().isEmpty());
        window.fCloseDocuments();
    }
    for (const auto& [name, close] : std::vector<std::pair<const char*, std::function<void(QWidget*, QMdiSubWindow*)>>>{
             {"Ctrl+F4", [](QWidget* editor, QMdiSubWindow*) { QTest::keyClick(editor, Qt::Key_F4, Qt::ControlModifier); }},
             {"the close button", [](QWidget*, QMdiSubWindow* sub) { sub->close(); }},
             {"Esc", [](QWidget* editor, QMdiSubWindow* sub) {
                  QTest::keyClick(editor, Qt::Key_Escape);   // ends the editing
                  if (QWidget* focus = QApplication::focusWidget(); focus && sub->isAncestorOf(focus))
                      QTest::keyClick(focus, Qt::Key_Escape);
              }},
         }) {
        SCOPED_TRACE(name);
        closeWithCellOpen(close, false);
    }
}

// Closing by the mouse or by Exit drops the cell too, a refused text as well (no box, the window
// closes): the close button, the title bar's icon and its Close entry (nothing is written while its
// menu is open), a double click on another entry of the tree, and Exit clicked or by its access key.
TEST_F(TypedCell, ClosingByTheMouseOrExitWritesNothingThatWasNotTransferred)
{
    const struct {
        const char* name;
        std::function<void(QMdiSubWindow*)> close;
    } ways[] = {
        {"the close button", [](QMdiSubWindow* sub) { clickTitleBar(sub, QStyle::SC_TitleBarCloseButton); }},
        {"the title bar's icon", [this](QMdiSubWindow* sub) {
             QPointer<QMdiSubWindow> kept = sub;
             clickTitleBar(sub, QStyle::SC_TitleBarSysMenu);
             QTest::qWait(50);
             EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "written with the menu open";
             QMenu* menu = kept ? kept->systemMenu() : nullptr;
             ASSERT_NE(menu, nullptr);
             EXPECT_TRUE(menu->isVisible()) << "the icon opens no menu";
             for (QAction* a : menu->actions()) {
                 if (QKeySequence::keyBindings(QKeySequence::Close).contains(a->shortcut())) {
                     menu->hide();
                     a->trigger();
                     return;
                 }
             }
             ADD_FAILURE() << "no Close entry";
         }},
        {"a double click on another tree entry", [this](QMdiSubWindow*) {
             QTreeWidget* tree = window.tvTreeView();
             QTreeWidgetItem* other = anotherEntry(nullptr);
             ASSERT_NE(other, nullptr);
             tree->scrollToItem(other);
             const QPoint at = tree->visualItemRect(other).center();
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         }},
        {"Exit clicked", [](QMdiSubWindow* sub) {
             QTest::mouseClick(sub->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
         }},
        {"Alt+E", [](QMdiSubWindow*) { pressAccessKey(Qt::Key_E); }},
        {"Exit pressed", [](QMdiSubWindow* sub) { sub->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click(); }},
    };
    for (const auto& way : ways) {
        for (const QString text : {QString(), QStringLiteral("xyz")}) {
            SCOPED_TRACE(testing::Message() << way.name << (text.isEmpty() ? "" : " with a refused text"));
            tools::frmTable* table = openChannelTable();
            ASSERT_NE(table, nullptr);
            const int position = table->position();
            const int channel = table->table();
            QPointer<QMdiSubWindow> sub = window.mdiArea()->activeSubWindow();
            const uint16_t before = reg(table, 2);
            const QString typed = text.isEmpty() ? QString::number(before == 7 ? 8 : 7) : text;
            forms::ScopedMsgBoxAnswer answers;
            ASSERT_NE(typeIntoCell(table, 2, typed), nullptr);
            m_dev->clearCalls();
            way.close(sub);
            QTest::qWait(50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().value(0).text.toStdString();
            EXPECT_TRUE(!sub || !sub->isVisible()) << "the window stays";
            for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
                EXPECT_FALSE(call.position == position && call.tableOrChannel == channel && call.first == 2) << "the cell was written";
            EXPECT_EQ(peek(position, channel, 2), before);
            window.fCloseDocuments();
        }
    }
}

// The focus leaving for the tree takes nothing: the cell keeps its text in its editor, no box, and
// the tree has the focus; back in the cell, Enter takes it. Tab in the cell takes it: refused, the
// box tells it once and the text and the focus stay in the editor.
TEST_F(TypedCell, LeavingForTheTreeKeepsTheCellAndTabTellsARefusalOnce)
{
    tools::frmTable* table = openChannelTable();
    ASSERT_NE(table, nullptr);
    QPointer<QMdiSubWindow> sub = window.mdiArea()->activeSubWindow();
    const uint16_t before = reg(table, 2);
    const uint16_t typed = before == 7 ? 8 : 7;
    QPointer<QLineEdit> editor = typeIntoCell(table, 2, QString::number(typed));
    ASSERT_NE(editor, nullptr);
    const qsizetype documents = window.mdiArea()->subWindowList().size();
    {
        forms::ScopedMsgBoxAnswer answers;
        m_dev->clearCalls();
        QTreeWidget* tree = window.tvTreeView();
        QTreeWidgetItem* other = anotherEntry(table);
        ASSERT_NE(other, nullptr);
        tree->scrollToItem(other);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(other).center());
        QTest::qWait(50);
        EXPECT_TRUE(answers.messages().isEmpty());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "leaving the view wrote the cell";
        EXPECT_EQ(QApplication::focusWidget(), tree);
        ASSERT_TRUE(editor) << "the editor closed";
        EXPECT_EQ(editor->text(), QString::number(typed));
        ASSERT_TRUE(sub && sub->isVisible());
        EXPECT_EQ(window.mdiArea()->subWindowList().size(), documents) << "a view opened";
    }
    {
        // Back in the cell, Enter takes it.
        forms::ScopedMsgBoxAnswer answers;
        editor->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_TRUE(answers.messages().isEmpty());
        EXPECT_EQ(reg(table, 2), typed);
    }
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Down}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QLineEdit* refused = typeIntoCell(table, 3, QStringLiteral("xyz"));
        ASSERT_NE(refused, nullptr);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        QTest::keyClick(refused, key);
        QTest::qWait(50);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("\"xyz\"")));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        auto* still = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(still, nullptr) << "the focus left the cell";
        EXPECT_EQ(still->text(), QStringLiteral("xyz"));
        // Corrected, the same key takes it.
        still->selectAll();
        QTest::keyClicks(still, QStringLiteral("5"));
        QTest::keyClick(still, key);
        QTest::qWait(50);
        EXPECT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(reg(table, 3), 5);
    }
}

// Closing a view by any way puts the focus in the tree, where it was opened: never in another
// document window, not even for a moment: the station graphics, activated, would start polling.
TEST_F(TypedCell, ClosingAViewPutsTheFocusInTheTree)
{
    const struct {
        const char* name;
        std::function<void(tools::frmTable*)> close;
    } ways[] = {
        {"Ctrl+F4", [](tools::frmTable*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); }},
        {"Esc", [](tools::frmTable*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Exit clicked", [](tools::frmTable* t) {
             QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
         }},
        {"Alt+E", [](tools::frmTable*) { pressAccessKey(Qt::Key_E); }},
        {"the close button", [](tools::frmTable* t) {
             for (QWidget* w = t; w; w = w->parentWidget())
                 if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                     clickTitleBar(sub, QStyle::SC_TitleBarCloseButton);
                     return;
                 }
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        tools::frmTable* table = openChannelTable();
        ASSERT_NE(table, nullptr);
        QPointer<QMdiSubWindow> sub = window.mdiArea()->activeSubWindow();
        auto* grid = table->findChild<QTableView*>(QStringLiteral("tdbgData"));
        grid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(grid->hasFocus());
        GraphicsWatch graphics(window);
        ASSERT_TRUE(graphics.found()) << "the login opened the station graphics";
        way.close(table);
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!sub || !sub->isVisible()) << "the window stays";
        EXPECT_EQ(graphics.activated, 0) << "the station graphics were activated";
        EXPECT_EQ(graphics.focused, 0) << "the station graphics had the focus";
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, window.tvTreeView()) << (focus ? focus->metaObject()->className() : "no focus") << " " << (focus ? focus->objectName().toStdString() : "") << " " << (focus && focus->window() ? focus->window()->objectName().toStdString() : "");
        window.fCloseDocuments();
    }
}

TEST_F(TypedCell, LoggingOutByF12WritesNothingThatWasNotTransferred)
{
    closeWithCellOpen([](QWidget* editor, QMdiSubWindow*) { QTest::keyClick(editor, Qt::Key_F12); }, true);
}

TEST_F(TypedCell, LoggingOutByTheToolbarWritesNothingThatWasNotTransferred)
{
    closeWithCellOpen([this](QWidget*, QMdiSubWindow*) {
        QWidget* button = nullptr;
        for (QAction* a : window.findChildren<QAction*>()) {
            if (a->property("Key").toString() != QLatin1String("OfflineLog"))
                continue;
            for (QObject* o : a->associatedObjects()) {
                if (auto* b = qobject_cast<QWidget*>(o); b && b->isVisible() && !qobject_cast<QMenu*>(b))
                    button = b;
            }
        }
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }, true);
}

TEST_F(TypedCell, LeavingTheProgramWritesNothingThatWasNotTransferred)
{
    closeWithCellOpen([this](QWidget*, QMdiSubWindow*) { window.close(); }, std::nullopt);
}

// Refresh, by access key or click, takes the cell first: refused, the text stays in its editor with
// the focus and the table is not read again.
TEST_F(TypedCell, ARefusedCellStopsRefresh)
{
    const struct {
        const char* name;
        std::function<void(tools::frmTable*)> press;
    } actions[] = {
        {"Alt+R", [](tools::frmTable*) { pressAccessKey(Qt::Key_R); }},
        {"Refresh clicked", [](tools::frmTable* t) {
             QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("cmdRefresh")), Qt::LeftButton);
             QTest::qWait(50);
         }},
        // Pressed without the focus moving (no key, no mouse): the window's own check stops it.
        {"Refresh pressed", [](tools::frmTable* t) { t->findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click(); }},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        tools::frmTable* table = openChannelTable();
        ASSERT_NE(table, nullptr);
        QPointer<QMdiSubWindow> sub = window.mdiArea()->activeSubWindow();
        const int position = table->position();
        const int channel = table->table();
        const uint16_t shown = reg(table, 3);
        QLineEdit* editor = typeIntoCell(table, 2, QStringLiteral("xyz"));
        ASSERT_NE(editor, nullptr);
        // The station's value changes: a table read again would show it.
        const uint16_t changed = shown == 11 ? 12 : 11;
        m_dev->station().poke(table->position(), table->table(), 3, changed);
        forms::ScopedMsgBoxAnswer answers;
        action.press(table);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("\"xyz\""))) << answers.messages()[0].text.toStdString();
        ASSERT_TRUE(sub && sub->isVisible()) << "the window closed";
        EXPECT_EQ(table->model()->value(3), shown) << "the table was read again";
        auto* still = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(still, nullptr) << "the focus left the cell";
        EXPECT_EQ(still->text(), QStringLiteral("xyz"));
        // Corrected, the same action takes it.
        still->selectAll();
        QTest::keyClicks(still, QStringLiteral("9"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer second;
        action.press(table);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(second.messages().isEmpty());
        uint16_t now = 0;
        EXPECT_TRUE(m_dev->station().peek(position, channel, 2, now));
        EXPECT_EQ(now, 9);
        window.fCloseDocuments();
    }
}

// Back from a box the focus is in the control that had it, never the tree: with a window manager
// (it activates the box and then the main window again) and without one (nobody activates).
TEST_F(TypedCell, TheFocusComesBackAfterABox)
{
    for (const bool windowManager : {true, false}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        tools::frmTable* table = openChannelTable();
        ASSERT_NE(table, nullptr);
        QLineEdit* editor = typeIntoCell(table, 2, QStringLiteral("xyz"));
        ASSERT_NE(editor, nullptr);
        // The box as a window of its own, shown and activated, then closed.
        forms::ScopedMsgBoxAnswer answers([&](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons)
                                              -> std::optional<forms::MsgBox::Result> {
            QDialog box(&window);
            box.setModal(true);
            box.show();
            box.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            box.hide();
            if (windowManager) {
                window.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            }
            QCoreApplication::processEvents();
            return forms::MsgBox::Result::Ok;
        });
        pressAccessKey(Qt::Key_R);
        QTest::qWait(50);
        EXPECT_EQ(answers.messages().size(), 1);
        if (!windowManager && !window.isActiveWindow()) {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_NE(focus, window.tvTreeView());
        auto* still = qobject_cast<QLineEdit*>(focus);
        ASSERT_NE(still, nullptr) << focus->metaObject()->className();
        EXPECT_EQ(still->text(), QStringLiteral("xyz"));
        window.fCloseDocuments();
    }
}

} // namespace tvk::test
