// Back from a box or a dialog opened from a view, the focus is in the control that had it, never the
// tree: each case opens its box from its real view in the main window with the focus on a known
// control, the box is closed by its key (Esc or Enter) and the focus is looked at. With a window
// manager the main window is activated again when the box goes; headless (offscreen) there is no
// window manager, nobody activates it, and the test does it only where the main window is left
// inactive, as the user's next click would. A dialog or tool window of its own hands the keyboard back
// itself: there the test activates nothing and types a key into the window that has the keyboard.
// Against the demo station scanned through the in-process device object, with the component libraries
// loaded as the program loads them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "GraphicsWatch.h"
#include "app/core/Globals.h"
#include "app/shell/frmMain.h"
#include "app/shell/modStartup.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "interfaces/DeviceFamily.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"
#include "support/TypedKeys.h"

namespace tvk::test {
namespace {

class FocusAfterBox : public DemoStationWindow {
protected:
    void SetUp() override
    {
        com::ComponentRegistry::instance().loadLibraries(QStringLiteral(TVK_PLUGIN_DIR));
        // The station graphics draw from the shipped pictures in the program folder, the offline
        // editor offers the shipped catalogue's terminals.
        ASSERT_TRUE(copyTree(QStringLiteral(TVK_SHARE_DIR "/Resource/Graph"), env.programFolder() + QStringLiteral("/Resource/Graph")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_SHARE_DIR "/GxTerminals.xml"), env.programFolder() + QStringLiteral("/GxTerminals.xml")));
        // The device-access channel's dialog tests the demo station.
        app::modStartup::ChannelFactories factories;
        factories.nelm = [this] { return DevComPtr(m_dev); };
        app::modStartup::setChannelFactories(factories);
        DemoStationWindow::SetUp();
    }
    void TearDown() override
    {
        DemoStationWindow::TearDown();
        app::modStartup::setChannelFactories({});
    }

    static bool copyTree(const QString& from, const QString& to)
    {
        const QDir source(from);
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        bool copied = false;
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
                return false;
            copied = true;
        }
        return copied;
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

    // The document window whose view has a control of this name, and that control.
    template <class T = QWidget>
    T* inDocuments(const QString& name)
    {
        for (QMdiSubWindow* sub : window.documentWindows())
            if (auto* w = sub->findChild<T*>(name))
                return w;
        return nullptr;
    }

    // The tree entry of the view with this program id on the device named so.
    QTreeWidgetItem* treeEntry(const QString& progId, const QString& device)
    {
        for (const auto& view : app::gcolViews().items()) {
            for (QTreeWidgetItem* up = view->TreeNode; view->progId() == progId && up; up = up->parent())
                if (up->text(0).contains(device))
                    return view->TreeNode;
        }
        return nullptr;
    }

    // The next popup menu to show chooses the item of this object name the way the user does: the
    // submenus that lead to it opened in turn by the arrow key, the item by Enter.
    static void chooseInNextMenu(const QString& item, int tries = 0)
    {
        QTimer::singleShot(10, [item, tries] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* target = menu ? menu->findChild<QAction*>(item) : nullptr;
            if (!target) {
                if (tries < 300)
                    chooseInNextMenu(item, tries + 1);
                else
                    ADD_FAILURE() << "no menu with " << item.toStdString();
                return;
            }
            // The chain of menus from the one shown down to the item's own.
            QList<QMenu*> chain;
            for (QObject* o = target->parent(); o && o != menu; o = o->parent())
                if (auto* m = qobject_cast<QMenu*>(o))
                    chain.prepend(m);
            QMenu* open = menu;
            for (QMenu* sub : chain) {
                open->setActiveAction(sub->menuAction());
                if (!sub->isVisible())
                    QTest::keyClick(open, Qt::Key_Right);
                open = sub;
            }
            open->setActiveAction(target);
            QTest::keyClick(open, Qt::Key_Return);
        });
    }

    // The next modal widget to show is closed by `key`; with a window manager the window it was
    // opened over is activated again as it goes. Counts the boxes closed.
    // `name`, when given, is the object name of the box, taken once its `button` is enabled: the
    // windows the action opens before it are answered by the case itself.
    void closeNextBoxBy(Qt::Key key, bool windowManager, const QString& name = QString(), const QString& button = QString())
    {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        // The window the action starts from (the main window, or a dialog the case opened) is not
        // the box the action opens.
        const QPointer<QWidget> startedIn = QApplication::activeWindow();
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, tries, key, windowManager, startedIn, name, button] {
            // A box, or a dialog of its own that is not modal and has the keyboard.
            QPointer<QWidget> box = QApplication::activeModalWidget();
            if (!box && QApplication::activeWindow() != &window && QApplication::activeWindow() != startedIn)
                box = QApplication::activeWindow();
            QPointer<QAbstractButton> named =
                box && !button.isEmpty() ? box->findChild<QAbstractButton*>(button) : nullptr;
            const bool ready = name.isEmpty() || (box && box->objectName() == name && (button.isEmpty() || (named && named->isEnabled())));
            if (box && box->isVisible() && ready) {
                timer->stop();
                timer->deleteLater();
                ++m_closed;
                QPointer<QWidget> owner = box->parentWidget() ? box->parentWidget()->window() : &window;
                auto pressed = std::make_shared<bool>(false);
                if (named)
                    QObject::connect(named.data(), &QAbstractButton::clicked, [pressed] { *pressed = true; });
                QWidget* focus = QApplication::focusWidget();
                m_boxFocus = focus ? focus->objectName() : QString();
                if (focus) {
                    // The focus mark is drawn when the style is told of the focus and of its coming by key.
                    QStyleOption shown;
                    shown.initFrom(focus);
                    m_boxFocusMarked = shown.state.testFlag(QStyle::State_HasFocus)
                        && shown.state.testFlag(QStyle::State_KeyboardFocusChange);
                }
                QTest::keyClick(focus ? focus : box.data(), key);
                // A window that its flow hides once the button was pressed is still shown here.
                m_closedByKey = !box || !box->isVisible() || *pressed;
                if (!m_closedByKey)   // a key the focused control kept: the box's own Esc
                    QTest::keyClick(box, Qt::Key_Escape);
                if (box && box->isVisible() && named && !*pressed)   // a box Esc does not close: its button, not to hang
                    named->click();
                else if (box && box->isVisible() && !named && !*pressed)   // a window without Esc: its close button
                    box->close();
                if (windowManager)   // it activates the window the box was opened over
                    (owner && owner->isVisible() ? owner.data() : &window)->activateWindow();
            } else if (++*tries > 500) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }

    // Logs out and in again to the station scanned afresh, its coupler reporting this feature word.
    void relogin(uint16_t feature)
    {
        if (!m_featureWord)
            ASSERT_TRUE(m_dev->station().peek(0, 0, family::kCouplerRegFeature, m_featureWord));
        app::clsProject::instance().setOnline(false);
        ASSERT_TRUE(m_dev->station().poke(0, 0, family::kCouplerRegFeature, feature));
        m_station = StationScan(QStringLiteral(TVK_SHARE_DIR)).scan(m_dev.get());
        ASSERT_TRUE(m_station);
        login();
    }

    // The report box, with the focus.
    QWidget* focusReportBox()
    {
        auto* report = window.findChild<QPlainTextEdit*>(QStringLiteral("txtLogBox"));
        if (report)
            report->setFocus(Qt::TabFocusReason);
        return report;
    }

    // Answers the windows of a table-sync flow as the user does until `until` is gone: the file
    // dialog chooses `file`, the choice of devices and tables is taken by Enter as it stands, and
    // with `closeProgress` the progress window's Close is pressed once the flow has ended.
    static void answerStationFlow(const QString& file, bool closeProgress, QObject* until)
    {
        auto* timer = new QTimer(until);
        QObject::connect(timer, &QTimer::timeout, timer, [file, closeProgress] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !dialog->property("answered").toBool()) {
                dialog->setProperty("answered", true);
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (modal && modal->objectName() == QLatin1String("dlgSelection")) {
                if (auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("cmdOK")))
                    ok->click();
            } else if (closeProgress && modal && modal->objectName() == QLatin1String("frmProgress")) {
                auto* close = modal->findChild<QAbstractButton*>(QStringLiteral("cmdClose"));
                if (close && close->isEnabled())
                    close->click();
            }
        });
        timer->start(10);
    }

    int m_closed = 0;
    // Of the last box closed: the control that had its focus, whether that showed its focus mark,
    // and whether the key closed the box without the Esc that follows it otherwise.
    QString m_boxFocus;
    bool m_boxFocusMarked = false;
    bool m_closedByKey = false;
    int m_opened = 0;
    uint16_t m_featureWord = 0;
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
        // Closes what the case opened; empty: the document windows.
        std::function<void()> done = {};
        // A window of its own (not one of the main window's boxes): the program itself hands the
        // keyboard back when it closes, with or without a window manager, and a key typed then
        // reaches the control (the report box, whose caret Down moves).
        bool ownWindow = false;
        // The object name of the box the key closes, and of its button that has the focus once the
        // box is ready for the key; empty: the first box that comes.
        const char* box = "";
        const char* boxButton = "";
        // The object name of (the frame of) a view the action opens before its box (the menu closes the views
        // open and opens its own): the focus is back in that view.
        const char* viewOpened = "";
    };
    // The mapping report of the coupler, on the station as mapped, with the focus in its list.
    const auto mappingReport = [this]() -> QWidget* {
        window.fCalculateMapping();
        auto* list = qobject_cast<QWidget*>(openFromTree(QStringLiteral("HvReportSrv.RepGlobDevMappingView"),
                                                        QStringLiteral("MappingReportListView")));
        if (list)
            list->setFocus(Qt::TabFocusReason);
        return list;
    };
    // A restore of the station from a file the program saved, started from the menu with the focus
    // in the tree: the file and the choice of tables answered, the progress window's Close pressed by
    // the case's key once the restore has ended.
    const QString savedStation = env.dataFolder() + QStringLiteral("/station-settings.xml");
    const auto restoreFromTree = [this, savedStation]() -> QWidget* {
        if (!QFile::exists(savedStation)) {
            QObject flow;
            answerStationFlow(savedStation, true, &flow);
            window.mnuOnlineStationItem_Click(0);
            window.fCloseDocuments();
            QCoreApplication::processEvents();
            if (!QFile::exists(savedStation))
                return nullptr;
            window.activateWindow();
            if (!QTest::qWaitForWindowActive(&window))
                return nullptr;
        }
        window.tvTreeView()->setCurrentItem(window.tvTreeView()->topLevelItem(0));
        window.tvTreeView()->setFocus(Qt::TabFocusReason);
        return window.tvTreeView();
    };
    const auto restore = [this, savedStation](QWidget*) {
        QObject flow;
        answerStationFlow(savedStation, false, &flow);
        window.mnuOnlineStationItem_Click(1);
    };
    const std::vector<Case> cases = {
        // Opened from the tree by Enter on a channel's process data of a station the login did not
        // map (its coupler does not report online monitoring): the view says so and closes, and the
        // focus is in the tree again, on that entry.
        {"the missing mapping", Qt::Key_Return,
         [this]() -> QWidget* {
             relogin(0);
             QTreeWidgetItem* entry = treeEntry(QStringLiteral("HvChanSrv.IoChView"), QStringLiteral("QT4552"));
             if (!entry)
                 return nullptr;
             window.tvTreeView()->setCurrentItem(entry);
             window.tvTreeView()->setFocus(Qt::TabFocusReason);
             return window.tvTreeView();
         },
         [](QWidget* control) { QTest::keyClick(control, Qt::Key_Return); }, "",
         [this] {
             window.fCloseDocuments();
             relogin(m_featureWord);
         }},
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
        {"Mapping Export", Qt::Key_Escape, mappingReport, [](QWidget*) { pressAccessKey(Qt::Key_X); }, "cmdExport"},
        {"Print to PDF", Qt::Key_Escape, mappingReport, [](QWidget*) { pressAccessKey(Qt::Key_R); }, "cmdPrint"},
        {"the graph's Export", Qt::Key_Escape,
         [this]() -> QWidget* {
             // The graphics the login opened (the window hosts them as its control).
             QWidget* graph = nullptr;
             for (QMdiSubWindow* sub : window.documentWindows())
                 if (sub->property(app::frmMain::kTagProperty).toString() == QLatin1String(app::frmMain::kStationGraphTag))
                     graph = sub->findChild<QWidget*>(QStringLiteral("oControl"));
             if (graph)
                 graph->setFocus(Qt::TabFocusReason);
             return graph;
         },
         [](QWidget* control) {
             chooseInNextMenu(QStringLiteral("mnuExport"));
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(4, 4), control->mapToGlobal(QPoint(4, 4)));
             QCoreApplication::sendEvent(control, &menu);
         },
         "", [] {}},
        {"Append Terminal", Qt::Key_Escape,
         [this]() -> QWidget* {
             window.mnuProjectItem_Click(19);
             auto* list = inDocuments<QTreeWidget>(QStringLiteral("HvOfflineList"));
             if (!list || list->topLevelItemCount() == 0)
                 return nullptr;
             list->setCurrentItem(list->topLevelItem(0));   // the coupler's row: terminals are appended
             list->setFocus(Qt::TabFocusReason);
             return list;
         },
         [](QWidget* control) {
             chooseInNextMenu(QStringLiteral("mnuTerm_QT1082"));
             QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(4, 4), control->mapToGlobal(QPoint(4, 4)));
             QCoreApplication::sendEvent(static_cast<QTreeWidget*>(control)->viewport(), &menu);
         }},
        // The test of the device-access channel's dialog tells its outcome in a box over the dialog.
        {"the channel test", Qt::Key_Return,
         [this]() -> QWidget* {
             window.mnuDevChannelItem_Click(1);
             QWidget* dialog = nullptr;
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (top->objectName() == QLatin1String("frmParamHvDcNelmGX3") && top->isVisible())
                     dialog = top;
             if (!dialog)
                 return nullptr;
             QApplication::setActiveWindow(dialog);
             if (!QTest::qWaitForWindowActive(dialog))
                 return nullptr;
             // The station's net id in the first field, which has the focus.
             auto* netId = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             if (!netId || netId->window() != dialog)
                 return nullptr;
             typeOver(netId, QStringLiteral("127.0.0.1.1.1"));
             return netId;
         },
         [](QWidget*) { pressAccessKey(Qt::Key_T); }, "cmdTest",
         [] {
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (top->objectName() == QLatin1String("frmParamHvDcNelmGX3") && top->isVisible())
                     if (auto* cancel = top->findChild<QAbstractButton*>(QStringLiteral("cmdCancel")))
                         cancel->click();
         }},
        {"table-sync's Close by Enter", Qt::Key_Return, restoreFromTree, restore, "", {}, false, "frmProgress", "cmdClose", "CTableSyncSplitter"},
        {"table-sync's Close by Space", Qt::Key_Space, restoreFromTree, restore, "", {}, false, "frmProgress", "cmdClose", "CTableSyncSplitter"},
        {"the device-access channel's dialog", Qt::Key_Escape, [this] { return focusReportBox(); },
         [this](QWidget*) { window.mnuDevChannelItem_Click(1); }, "", {}, true},
        {"the serial channel's dialog", Qt::Key_Escape, [this] { return focusReportBox(); },
         [this](QWidget*) { window.mnuDevChannelItem_Click(0); }, "", {}, true},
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
         "", {}, true},
    };

    for (const Case& c : cases) {
        for (const bool windowManager : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (windowManager ? ", with a window manager" : ", without a window manager"));
            QWidget* control = c.open();
            ASSERT_NE(control, nullptr) << "the view or its control is missing";
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), control);
            QPointer<QWidget> openedFrom = control;
            if (*c.openedFrom) {
                openedFrom = control->window()->findChild<QWidget*>(QString::fromLatin1(c.openedFrom));
                ASSERT_NE(openedFrom, nullptr);
            }
            m_closed = 0;
            forms::ScopedMsgBoxAnswer answers(realBoxes(&window));
            closeNextBoxBy(c.closeKey, windowManager, QString::fromLatin1(c.box), QString::fromLatin1(c.boxButton));
            c.act(control);
            // A window of its own (not modal) is closed by the next tick after it came up, which on a
            // slow run (a sanitizer) may be more than a few ticks away.
            const bool closedOne = QTest::qWaitFor([this] { return m_closed > 0; }, static_cast<int>(2000 * kTimeAllowance));
            QTest::qWait(50);
            EXPECT_EQ(m_closed, 1) << (closedOne ? "more than one box opened" : "no box opened");
            if (*c.box) {
                // A box named by the case is closed by its key alone, from its button with the focus mark.
                EXPECT_TRUE(m_closedByKey) << "the key did not close " << c.box;
                EXPECT_EQ(m_boxFocus, QString::fromLatin1(c.boxButton));
                EXPECT_TRUE(m_boxFocusMarked) << "no focus mark";
            }
            QCoreApplication::processEvents();
            ASSERT_TRUE(openedFrom) << "the control is gone";
            if (c.ownWindow) {
                EXPECT_TRUE(window.isActiveWindow()) << "the keyboard reaches no window";
            } else if (QWidget* home = openedFrom->window(); !home->isActiveWindow()) {
                home->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(home));
            }
            QCoreApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (*c.viewOpened) {
                // The view opened for the box keeps the focus: a control in it, never the tree.
                bool inView = false;
                for (QWidget* up = focus; up && !inView; up = up->parentWidget())
                    inView = up->objectName() == QLatin1String(c.viewOpened) && up->window() == &window;
                QString chain;
                for (QWidget* up = focus; up; up = up->parentWidget())
                    chain += QLatin1Char('/') + QString::fromLatin1(up->metaObject()->className()) + QLatin1Char(':') + up->objectName();
                EXPECT_TRUE(inView) << "the focus is not in the view opened: " << chain.toStdString();
            } else {
                EXPECT_EQ(focus, openedFrom.data()) << (focus ? focus->metaObject()->className() : "none") << " "
                                                    << (focus ? focus->objectName().toStdString() : std::string());
            }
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
            if (c.done)
                c.done();
            else
                window.fCloseDocuments();
            // Gone before the next case looks for its controls.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The table synchroniser's choice of devices cancelled: its view closes, the focus goes to the tree,
// as by every other way a view closes, and the station graphics are never activated meanwhile.
TEST_F(FocusAfterBox, CancellingTheTableSyncChoiceLeavesTheFocusInTheTree)
{
    // The menu sets up the channel anew: the serial channel (the default) leads to the station too.
    app::modStartup::ChannelFactories factories;
    factories.serial = [this] { return DevComPtr(m_dev); };
    factories.nelm = factories.serial;
    app::modStartup::setChannelFactories(factories);
    app::globals().gobjDevComSerial.reset();
    const QString file = env.dataFolder() + QStringLiteral("/cancelled-choice.xml");
    window.tvTreeView()->setCurrentItem(window.tvTreeView()->topLevelItem(0));
    window.tvTreeView()->setFocus(Qt::TabFocusReason);
    GraphicsWatch graphics(window);
    ASSERT_TRUE(graphics.found());
    bool cancelled = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !dialog->property("answered").toBool()) {
            dialog->setProperty("answered", true);
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (modal && modal->objectName() == QLatin1String("dlgSelection") && !cancelled) {
            cancelled = true;
            QTest::mouseClick(modal->findChild<QAbstractButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        }
    });
    answer.start(10);
    window.mnuOnlineStationItem_Click(0);
    answer.stop();
    ASSERT_TRUE(cancelled) << "the choice was shown";
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
        EXPECT_EQ(sub->property(app::frmMain::kTagProperty).toString(), QLatin1String(app::frmMain::kStationGraphTag))
            << "a view stays open";
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, window.tvTreeView()) << (focus ? focus->objectName().toStdString() : "no focus");
    EXPECT_EQ(graphics.activated, 0) << "the station graphics were activated";
    EXPECT_EQ(graphics.focused, 0) << "the station graphics had the focus";
}

} // namespace tvk::test
