// A DALI level typed into the light page's box or the scene page's box and not yet sent, in the main
// window against the shipped DALI station: no way out of the view sends it to the lamp (the close
// button, Ctrl+F4, Esc, a click into the tree, a double click on another entry, F12, closing the main
// window), a refused text neither, and none of them shows a box; leaving the box for another control
// of the same page sends it. Against the station scanned through the in-process device object, with
// the component libraries loaded as the program loads them.
#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DemoStationWindow.h"
#include "support/TitleBar.h"
#include "app/station/clsView.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/registry/RegAccess.h"
#include "sim/lib/DaliMaster.h"

namespace tvk::test {
namespace {

constexpr int kShortAddress = 3;

class DaliLevelLeaving : public DemoStationWindow {
protected:
    void SetUp() override
    {
        com::ComponentRegistry::instance().loadLibraries(QStringLiteral(TVK_PLUGIN_DIR));
        DemoStationWindow::SetUp();
    }
    QString stationFile() const override { return QStringLiteral("dali.xml"); }
    void beforeLogin() override
    {
        window.mnuLanguageItem_Click(1);
        // The view's list of known devices holds the line's addressed ballast, as a scan leaves it.
        RegAccess reg;
        reg.CreateRegString(HKEY_CURRENT_USER,
                            QStringLiteral("Software\\Tarvik\\Views\\TvkTermQT6481\\Terminal_1\\Devices\\%1").arg(kShortAddress, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Short Address"), QString::number(kShortAddress));
    }

    sim::SimBallast& ballast() { return *sim::findDaliMaster(m_dev->station(), 1)->line.byShortAddress(kShortAddress); }

    QTreeWidgetItem* entryOf(const QString& progId)
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->progId() == progId && view->TreeNode)
                return view->TreeNode;
        }
        return nullptr;
    }

    // Opens the DALI view from the tree and brings up the page of device 3 (key "03Device" or
    // "03Scenes"); the page's level box, with the focus in it.
    QLineEdit* openPage(const char* key, const char* box)
    {
        QTreeWidgetItem* entry = entryOf(QStringLiteral("TvkTermQT6481.configQT6481"));
        EXPECT_NE(entry, nullptr) << "the tree offers the DALI view";
        if (!entry)
            return nullptr;
        window.tvTreeView()->setCurrentItem(entry);
        window.tvTreeView_DblClick();
        m_sub = window.mdiArea()->activeSubWindow();
        EXPECT_TRUE(m_sub);
        if (!m_sub)
            return nullptr;
        auto* devices = m_sub->findChild<QTreeWidget*>(QStringLiteral("treeDevices"));
        EXPECT_NE(devices, nullptr);
        if (!devices)
            return nullptr;
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(devices); *it && !node; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String(key))
                node = *it;
        }
        EXPECT_NE(node, nullptr) << key;
        if (!node)
            return nullptr;
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        devices->scrollToItem(node);
        QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, devices->visualItemRect(node).center());
        QLineEdit* level = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            level = m_sub ? m_sub->findChild<QLineEdit*>(QLatin1String(box)) : nullptr;
            return level && level->isVisible() && level->isEnabled();
        }, 5000)) << box << " is shown";
        if (!level)
            return nullptr;
        level->setFocus(Qt::MouseFocusReason);
        return level;
    }

    // Types text over the box key by key and leaves it as `leave` does; the lamp's level then.
    int typeAndLeave(QLineEdit* box, const QString& text, const std::function<void(QLineEdit*)>& leave)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
        leave(box);
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ballast().actualLevel;
    }

    // A tree entry of another device (a double click opens its view, closing this one).
    QTreeWidgetItem* anotherEntry()
    {
        for (const auto& view : app::gcolViews().items()) {
            if (view->TreeNode && view->progId() != QLatin1String("TvkTermQT6481.configQT6481") && !view->TreeNode->isHidden()
                && view->IXmlData.attribute(QStringLiteral("Pos")) != QLatin1String("1"))
                return view->TreeNode;
        }
        return nullptr;
    }

    void clickInTree(QTreeWidgetItem* item, bool twice)
    {
        QTreeWidget* tree = window.tvTreeView();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    QPointer<QMdiSubWindow> m_sub;
};

struct Page {
    const char* key;
    const char* box;
};
constexpr Page kPages[] = {{"03Device", "txtLightLevel"}, {"03Scenes", "txtValue"}};

} // namespace

// Within the page, leaving the box for another control (Tab) or Return sends the level it takes, a
// refused one is told once and sends nothing. Every way out of the view leaves the lamp as it was,
// for a level the box takes and for one it refuses, without a box; the view closes (a click into the
// tree only leaves it, the text standing). One test: the program's module logs keep the folder of
// the first window's environment, and the login maps the DALI master through them.
TEST_F(DaliLevelLeaving, ALevelTypedGoesToTheLampOnlyWithinItsPage)
{
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.box);
        QLineEdit* box = openPage(page.key, page.box);
        ASSERT_NE(box, nullptr);
        forms::ScopedMsgBoxAnswer answers;
        const int before = ballast().actualLevel;
        EXPECT_EQ(typeAndLeave(box, QStringLiteral("300"), [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Tab); }), before);
        EXPECT_EQ(answers.messages().size(), 1) << "the refusal is told";
        box->setFocus(Qt::MouseFocusReason);
        for (const auto& [level, key] : {std::pair{77, Qt::Key_Tab}, std::pair{88, Qt::Key_Return}}) {
            box->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(typeAndLeave(box, QString::number(level), [key](QLineEdit* b) { QTest::keyClick(b, key); }), level);
        }
        window.fCloseDocuments();
    }

    const struct {
        const char* name;
        std::function<void(QLineEdit*)> leave;
        bool closes;
    } ways[] = {
        {"the close button", [this](QLineEdit*) { clickTitleBar(m_sub, QStyle::SC_TitleBarCloseButton); }, true},
        {"Ctrl+F4", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_F4, Qt::ControlModifier); }, true},
        {"Esc", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Escape); }, true},
        {"a click into the tree", [this](QLineEdit*) { clickInTree(anotherEntry(), false); }, false},
        {"a double click on another entry", [this](QLineEdit*) { clickInTree(anotherEntry(), true); }, true},
    };
    for (const Page& page : kPages) {
        for (const auto& way : ways) {
            for (const char* text : {"66", "300"}) {
                SCOPED_TRACE(testing::Message() << page.box << ", " << way.name << ", \"" << text << "\"");
                QLineEdit* box = openPage(page.key, page.box);
                ASSERT_NE(box, nullptr);
                const int before = ballast().actualLevel;
                ASSERT_NE(before, 66);
                forms::ScopedMsgBoxAnswer answers;
                EXPECT_EQ(typeAndLeave(box, QString::fromLatin1(text), way.leave), before) << "the lamp took the level typed";
                EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().value(0).text.toStdString();
                if (way.closes) {
                    EXPECT_TRUE(!m_sub || !m_sub->isVisible()) << "the view stays";
                } else {
                    ASSERT_TRUE(m_sub && m_sub->isVisible());
                    EXPECT_EQ(box->text(), QString::fromLatin1(text)) << "the box keeps what was typed";
                }
                window.fCloseDocuments();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }

    const int before = ballast().actualLevel;
    {
        SCOPED_TRACE("F12");
        QLineEdit* box = openPage("03Device", "txtLightLevel");
        ASSERT_NE(box, nullptr);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::No};
        EXPECT_EQ(typeAndLeave(box, QStringLiteral("66"), [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_F12); }), before);
        EXPECT_FALSE(app::clsProject::instance().Online());
    }
    app::globals().gobjDevCom = m_dev;   // the logout let the device object go
    ASSERT_NO_FATAL_FAILURE(login());
    {
        SCOPED_TRACE("closing the main window");
        QLineEdit* box = openPage("03Device", "txtLightLevel");
        ASSERT_NE(box, nullptr);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::No};
        EXPECT_EQ(typeAndLeave(box, QStringLiteral("66"), [this](QLineEdit*) { window.close(); }), before);
    }
}

} // namespace tvk::test
