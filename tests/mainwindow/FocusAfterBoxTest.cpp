// Back from a box or a dialog opened from a view, the focus is in the control that had it, never the
// tree: each case opens its box from its real view in the main window with the focus on a known
// control, the box is closed by its key (Esc or Enter) and the focus is looked at. With a window
// manager the main window is activated again when the box goes; headless (offscreen) there is no
// window manager, nobody activates it, and the test does it only where the main window is left
// inactive, as the user's next click would. A dialog or tool window of its own hands the keyboard back
// itself: there the test activates nothing and types a key into the window that has the keyboard.
// Against the demo station scanned through the in-process device object.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "app/core/Globals.h"
#include "app/shell/frmMain.h"
#include "app/station/clsView.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "support/TypedKeys.h"

namespace tvk::test {
namespace {

class FocusAfterBox : public DemoStationWindow {
protected:
    void SetUp() override
    {
        for (const char* library : {TVK_PLCVARS_LIBRARY, TVK_OFFLINE_LIBRARY}) {
            QString error;
            ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QString::fromUtf8(library), &error))
                << error.toStdString();
        }
        DemoStationWindow::SetUp();
    }
    void beforeLogin() override { window.mnuLanguageItem_Click(1); }

    // Opens the view of the tree entry with this program id; its widget found by objectName.
    QWidget* openFromTree(const QString& progId, const QString& widgetName)
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->progId() != progId)
                continue;
            window.tvTreeView()->setCurrentItem(view->TreeNode);
            window.tvTreeView_DblClick();
            for (QMdiSubWindow* sub : window.documentWindows())
                if (QWidget* w = sub->findChild<QWidget*>(widgetName))
                    return w;
        }
        ADD_FAILURE() << "no view " << progId.toStdString();
        return nullptr;
    }

    // The next modal widget to show is closed by `key`; with a window manager the main window is
    // activated again as it goes. Counts the boxes closed.
    void closeNextBoxBy(Qt::Key key, bool windowManager)
    {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, tries, key, windowManager] {
            // A box, or a dialog of its own that is not modal and has the keyboard.
            QPointer<QWidget> box = QApplication::activeModalWidget();
            if (!box && QApplication::activeWindow() != &window)
                box = QApplication::activeWindow();
            if (box && box->isVisible()) {
                timer->stop();
                timer->deleteLater();
                ++m_closed;
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.data(), key);
                if (box && box->isVisible())   // a key the focused control kept: the box's own Esc
                    QTest::keyClick(box, Qt::Key_Escape);
                if (box && box->isVisible())   // a window without Esc: its close button
                    box->close();
                if (windowManager) {   // it activates the window the box was opened over
                    QWidget* over = box && box->parentWidget() ? box->parentWidget()->window() : nullptr;
                    (over && over->isVisible() ? over : &window)->activateWindow();
                }
            } else if (++*tries > 500) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }

    // The report box, with the focus.
    QWidget* focusReportBox()
    {
        auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("txtLogBox"));
        if (report)
            report->setFocus(Qt::TabFocusReason);
        return report;
    }

    int m_closed = 0;
    int m_opened = 0;
};

// A message box as a window of its own, shown modal and closed as the user closes it.
forms::MsgBox::Hook realBoxes(QWidget* parent)
{
    return [parent](const QString& text, const QString& title, forms::MsgBox::Icon,
                    forms::MsgBox::Buttons) -> std::optional<forms::MsgBox::Result> {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.exec();
        return forms::MsgBox::Result::No;
    };
}

} // namespace

TEST_F(FocusAfterBox, TheFocusComesBackToTheControlThatHadIt)
{
    struct Case {
        const char* name;
        Qt::Key closeKey;
        // Opens the view, puts the focus on a control and returns it.
        std::function<QWidget*()> open;
        // Opens the box from that control as the user does.
        std::function<void(QWidget* control)> act;
        // The control the box was opened from when the action moved the focus there first (a
        // button pressed by its access key); empty: the control the case put the focus on.
        const char* openedFrom = "";
        // A window of its own (not one of the main window's boxes): the program itself hands the
        // keyboard back when it closes, with or without a window manager, and a key typed then
        // reaches the control (the report box, whose caret Down moves).
        bool ownWindow = false;
    };
    const std::vector<Case> cases = {
        {"the reboot question", Qt::Key_Escape,
         [this]() -> QWidget* {
             QWidget* view = openFromTree(QStringLiteral("CommonSetting"), QStringLiteral("frmCommonSetting"));
             auto* hold = view ? view->findChild<QLineEdit*>(QStringLiteral("fpWaitValue_0")) : nullptr;
             if (!hold)
                 return nullptr;
             hold->setFocus(Qt::TabFocusReason);
             typeOver(hold, QString::number(61 + m_opened++));   // a change each time: the question comes
             return hold;
         },
         [](QWidget*) { pressAccessKey(Qt::Key_O); }, "cmdApply"},
        {"Save EXP", Qt::Key_Escape,
         [this]() -> QWidget* {
             window.mnuOnlineItem_Click(17);
             QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
             auto* tabs = sub ? sub->findChild<QTabWidget*>(QStringLiteral("SSTab1")) : nullptr;
             if (!tabs)
                 return nullptr;
             tabs->setCurrentIndex(2);
             auto* exp = sub->findChild<QAbstractButton*>(QStringLiteral("cmdEXP"));
             if (exp)
                 exp->setFocus(Qt::TabFocusReason);
             return exp;
         },
         [](QWidget* control) { QTest::keyClick(control, Qt::Key_Space); }},
        {"the device-access channel's dialog", Qt::Key_Escape, [this] { return focusReportBox(); },
         [this](QWidget*) { window.mnuDevChannelItem_Click(1); }, "", true},
        {"the serial channel's dialog", Qt::Key_Escape, [this] { return focusReportBox(); },
         [this](QWidget*) { window.mnuDevChannelItem_Click(0); }, "", true},
        {"the terminal Script-Init's file choice, then the window", Qt::Key_Escape,
         [this] { return focusReportBox(); },
         [this](QWidget*) {
             window.mnuOnlineTerminalItem_Click(0);   // the file choice is cancelled by Esc
             QWidget* tool = window.terminalScriptWindow();
             ASSERT_NE(tool, nullptr);
             QCoreApplication::processEvents();
             EXPECT_EQ(QApplication::activeWindow(), tool) << "the file choice hands the keyboard to its window";
             tool->close();
         },
         "", true},
    };

    for (const bool windowManager : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (windowManager ? ", with a window manager" : ", without a window manager"));
            QWidget* control = c.open();
            ASSERT_NE(control, nullptr) << "the view or its control is missing";
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), control);
            QWidget* openedFrom = control;
            if (*c.openedFrom) {
                openedFrom = control->window()->findChild<QWidget*>(QString::fromLatin1(c.openedFrom));
                ASSERT_NE(openedFrom, nullptr);
            }
            m_closed = 0;
            forms::ScopedMsgBoxAnswer answers(realBoxes(&window));
            closeNextBoxBy(c.closeKey, windowManager);
            c.act(control);
            QTest::qWait(50);
            EXPECT_EQ(m_closed, 1) << "no box opened";
            QCoreApplication::processEvents();
            if (c.ownWindow)
                EXPECT_TRUE(window.isActiveWindow()) << "the keyboard reaches no window";
            else if (!window.isActiveWindow()) {
                window.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            }
            QCoreApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus, openedFrom) << (focus ? focus->metaObject()->className() : "none") << " "
                                      << (focus ? focus->objectName().toStdString() : std::string());
            if (c.ownWindow) {
                // Typed as the window system delivers it: to the window that has the keyboard.
                auto* report = static_cast<QPlainTextEdit*>(control);
                report->appendPlainText(QStringLiteral("a line\nanother line"));
                report->moveCursor(QTextCursor::Start);
                const int line = report->textCursor().blockNumber();
                if (QWindow* keyboard = QGuiApplication::focusWindow())
                    QTest::keyClick(keyboard, Qt::Key_Down);
                QCoreApplication::processEvents();
                EXPECT_EQ(report->textCursor().blockNumber(), line + 1) << "the key reached the report box";
            }
            window.fCloseDocuments();
        }
    }
}

} // namespace tvk::test
