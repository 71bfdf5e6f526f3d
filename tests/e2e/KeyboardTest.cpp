// The keyboard alone: after a login with the station graphics open (the default), keys sent to the
// real main window leave the graphics for the tree, open a view from the tree, move into the view
// and on out of it, and switch between the document windows.
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

class Keyboard : public testing::Test {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_sim.ok()) << m_sim.error().toStdString();
        m_session = std::make_unique<ProgramSession>(serialChannelTo(m_sim));
        ASSERT_NO_FATAL_FAILURE(m_session->start());
        m_session->window()->resize(1280, 720);
        ASSERT_NO_FATAL_FAILURE(m_session->login());
        QCoreApplication::processEvents();
    }

    // A key as the user presses it: to the widget that has the keyboard focus in the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_session->window(), key, mods);
        QCoreApplication::processEvents();
    }

    // The document window that holds the focus, or null.
    static QMdiSubWindow* focusedDocument()
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                return sub;
        }
        return nullptr;
    }
    QMdiSubWindow* graphics() const
    {
        for (QMdiSubWindow* sub : m_session->window()->documentWindows()) {
            if (sub->property(app::frmMain::kTagProperty).toString() == QLatin1String(app::frmMain::kStationGraphTag))
                return sub;
        }
        return nullptr;
    }
    QWidget* tree() const { return m_session->tree(); }
    QWidget* report() const { return m_session->window()->txtLogBox(); }
    static QString focusText()
    {
        const QWidget* f = QApplication::focusWidget();
        return f ? QStringLiteral("%1 (%2)").arg(f->objectName(), QLatin1String(f->metaObject()->className()))
                 : QStringLiteral("nothing");
    }

    SimProcess m_sim{QStringLiteral("demo.xml")};
    std::unique_ptr<ProgramSession> m_session;
};

// Each key that leaves the graphics, from the graphics as the login leaves them.
TEST_F(Keyboard, TheKeysOfTheWindowPartsLeaveTheStationGraphics)
{
    ASSERT_TRUE(graphics()) << "the login opened the station graphics";
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* lands;   // "tree" or "report"
    } cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "report"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "tree"},
        {"F6", Qt::Key_F6, Qt::NoModifier, "report"},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, "tree"},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graphics()->widget()->setFocus();
        press(Qt::Key_F6, Qt::ControlModifier);   // the focus into the graphics, as Ctrl+F6 brings it
        ASSERT_EQ(focusedDocument(), graphics()) << focusText().toStdString();
        press(c.key, c.mods);
        EXPECT_EQ(QApplication::focusWidget(), QLatin1String(c.lands) == QLatin1String("tree") ? tree() : report())
            << focusText().toStdString();
    }
}

// A menu open over the graphics takes its own keys: Esc closes the menu, and the focus stays in
// the graphics (the graphics keep their outputs while the focus is theirs).
TEST_F(Keyboard, EscInAMenuOverTheGraphicsClosesOnlyTheMenu)
{
    ASSERT_TRUE(graphics()) << "the login opened the station graphics";
    graphics()->widget()->setFocus();
    press(Qt::Key_F6, Qt::ControlModifier);
    ASSERT_EQ(focusedDocument(), graphics()) << focusText().toStdString();
    QMenu menu(graphics()->widget());
    menu.addAction(QStringLiteral("Print"));
    menu.popup(graphics()->widget()->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    QTest::keyClick(&menu, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(focusedDocument(), graphics()) << focusText().toStdString();
}

// The keyboard alone opens a view with the graphics on, moves into it and out again, and switches
// between the view and the graphics.
TEST_F(Keyboard, TheKeyboardAloneOpensAViewAndMovesBetweenTheParts)
{
    // The graphics have the focus after the login; Shift+Tab reaches the tree.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), tree()) << focusText().toStdString();
    // The tree's entry of the first terminal view, made current as the arrow keys make it, and
    // Enter opens its view.
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(m_session->tree()); *it && !node; ++it) {
        const app::ViewPtr record = app::modTreeView::viewOf(*it);
        if (record && record->progId().startsWith(QLatin1String("TvkTerm.clsQT")))
            node = *it;
    }
    ASSERT_TRUE(node);
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_session->tree()->setCurrentItem(node);
    press(Qt::Key_Return);
    const auto views = m_session->viewDocuments();
    ASSERT_EQ(views.size(), 1);
    QMdiSubWindow* view = qobject_cast<QMdiSubWindow*>(views[0]->parentWidget());
    ASSERT_TRUE(view);
    // Enter moves the focus into the view it opened; Shift+F6 goes back to the tree.
    ASSERT_EQ(focusedDocument(), view) << focusText().toStdString();
    press(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), tree()) << focusText().toStdString();

    // Tab goes from the tree into the view in front, not into the graphics behind it.
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedDocument(), view) << focusText().toStdString();
    EXPECT_EQ(m_session->window()->mdiArea()->activeSubWindow(), view) << "the view stays in front";
    // Tab runs through the view's controls and on to the report box, then round to the tree.
    int steps = 0;
    while (focusedDocument() == view && steps < 200) {
        press(Qt::Key_Tab);
        ++steps;
    }
    EXPECT_GT(steps, 1) << "the view has controls to tab through";
    EXPECT_EQ(QApplication::focusWidget(), report()) << focusText().toStdString();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tree()) << focusText().toStdString();

    // Ctrl+Tab and Ctrl+F6 switch the document windows; Ctrl+Shift+Tab goes back.
    press(Qt::Key_Tab, Qt::ControlModifier);
    QMdiSubWindow* first = focusedDocument();
    ASSERT_TRUE(first) << focusText().toStdString();
    press(Qt::Key_F6, Qt::ControlModifier);
    QMdiSubWindow* second = focusedDocument();
    ASSERT_TRUE(second) << focusText().toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == view && second == graphics()) || (first == graphics() && second == view));
    EXPECT_EQ(m_session->window()->mdiArea()->activeSubWindow(), second);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(focusedDocument(), first) << focusText().toStdString();
}

} // namespace

} // namespace tvk::test
