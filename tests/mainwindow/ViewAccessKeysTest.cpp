// The keys of the main window with a view open: a letter the view's button shares with the menu
// bar ("&OK" and "&Options" in English) presses the view's button when the key is pressed inside the
// view, with the entry still being typed taken first, while outside the view the menu bar keeps its
// letter; Tab and F6 reach every part, and each part shows that it has the focus. Against the demo
// station scanned through the in-process device object.
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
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

class ViewAccessKeys : public testing::Test {
protected:
    void SetUp() override
    {
        tools::registerToolWindows();
        window.MDIForm_Load();
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
        ASSERT_TRUE(m_dev);
        StationScan scan(QStringLiteral(TVK_SHARE_DIR));
        const xml::Node station = scan.scan(m_dev.get());
        ASSERT_TRUE(station);
        app::globals().gobjDevCom = m_dev;
        app::OnlineHandler::ScanHooks hooks;
        hooks.scanStation = [station](xml::Node& target) { target = station; };
        hooks.deleteDeviceFiles = [] {};
        window.onlineHandler()->setScanHooks(hooks);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Cancel};
        app::clsProject::instance().setOnline(true);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        window.fCloseDocuments();
        app::globals().gobjDevCom.reset();
        tools::unregisterToolWindows();
    }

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

    uint16_t reg(int table, int r)
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(0, table, r, v));
        return v;
    }

    MainWindowEnvironment env;
    frmMain window;
    std::shared_ptr<sim::SimDeviceObj> m_dev;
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

} // namespace tvk::test
