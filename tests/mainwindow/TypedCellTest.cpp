// A register table's cell being typed when its window closes, when an action wants it, and the
// focus after a box: closing (Ctrl+F4, the close button, F12, the program's end) writes nothing that
// was not transferred; Refresh and Exit take the cell, and one its table refuses stays in its editor
// and stops them; back from a box, the focus is where it was, with or without a window manager.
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
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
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
#include "support/TypedKeys.h"

using tvk::app::frmMain;
using R = tvk::tools::RegisterTableRules;

namespace tvk::test {
namespace {

class TypedCell : public DemoStationWindow {
protected:
    void beforeLogin() override { window.mnuLanguageItem_Click(1); }

    // Opens the first register table of a terminal channel from the tree, as Enter on its entry does.
    tools::frmTable* openChannelTable()
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->progId() != QLatin1String("TableView"))
                continue;
            window.tvTreeView()->setCurrentItem(view->TreeNode);
            window.tvTreeView_DblClick();
            QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
            auto* table = sub ? sub->findChild<tools::frmTable*>() : nullptr;
            if (table && table->position() >= 1)
                return table;
            window.fCloseDocuments();
        }
        ADD_FAILURE() << "no channel register table";
        return nullptr;
    }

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

// Refresh and Exit, by access key or click, take the cell first: refused, the text stays in its
// editor with the focus, the table is not read again and the window stays.
TEST_F(TypedCell, ARefusedCellStopsRefreshAndExit)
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
        {"Alt+E", [](tools::frmTable*) { pressAccessKey(Qt::Key_E); }},
        {"Exit clicked", [](tools::frmTable* t) {
             QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
             QTest::qWait(50);
         }},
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
