// Back from a box that a device page shows (a read the station stopped, a change or a query that
// failed), the keyboard focus is in the control that had it before the action: never the first
// group or another control that the read's greying moved it to. The boxes are real modal windows
// over the page, closed by Esc; without a window manager nobody activates the page again, so the
// test does it, as the user's next click would.
#include <functional>
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "DaliPages.h"
#include "views/dali/subviews/Groups.h"
#include "views/dali/subviews/LightControl.h"
#include "views/dali/subviews/Scenes.h"
#include "views/dali/subviews/Variables.h"

namespace tvk::test {

namespace {

// Each box shown as a modal window over its parent and closed by Esc once it has the keyboard.
forms::MsgBox::Hook realBoxes(int& shown)
{
    return [&shown](const QString& text, const QString& title, forms::MsgBox::Icon,
                    forms::MsgBox::Buttons) -> std::optional<forms::MsgBox::Result> {
        ++shown;
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setEscapeButton(QMessageBox::Ok);
        QTimer::singleShot(20, &box, [&box] {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == &box ? focus : static_cast<QWidget*>(&box), Qt::Key_Escape);
        });
        box.exec();
        return forms::MsgBox::Result::Ok;
    };
}

} // namespace

class DaliPageFocus : public DaliPages {};

TEST_F(DaliPageFocus, BackFromABoxTheFocusIsWhereItWas)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<DaliSubView>()> open;
        const char* control;          // the control with the focus, pressed by Space (a list: Space ticks its row)
        std::function<void()> fail;   // makes the action end in a box
    };
    const auto stationSilent = [this] { m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1}); };
    const std::vector<Case> cases = {
        {"Groups: Refresh, the station silent", [this] { return host<configGroups>(5); }, "btnRefreshList", stationSilent},
        {"Groups: a row ticked, the change not sent", [this] { return host<configGroups>(5); }, "lstViewGroups",
         [this] { m_fail = {{cmd::AddToGroup, 3}}; }},
        {"Scenes: Refresh, the station silent", [this] { return host<configScenes>(5); }, "btnRefreshList", stationSilent},
        {"Scenes: Save, the DTR not sent", [this] { return host<configScenes>(5); }, "btnSaveToDevice",
         [this] { m_fail = {{cmd::Dtr, 255}}; }},
        {"Variables: Refresh, the station silent", [this] { return host<configVariables>(5); }, "btnRefreshList", stationSilent},
        {"Light control: a query not sent", [this] { return host<configLightControl>(5); }, "btnSendQuery",
         [this] { m_fail = {{cmd::QueryBallast, 0}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(QStringLiteral("5:1"));
        line().byShortAddress(5)->scenes[0] = 255;
        std::unique_ptr<DaliSubView> page = c.open();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        auto* control = ctl<QWidget>(page.get(), c.control);
        if (auto* list = qobject_cast<QListWidget*>(control))
            list->setCurrentRow(3);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);

        int shown = 0;
        {
            forms::ScopedMsgBoxAnswer boxes(realBoxes(shown));
            c.fail();
            QTest::keyClick(control, Qt::Key_Space);
            m_sim->clearFailures();
            m_fail.clear();
        }
        ASSERT_EQ(shown, 1) << "no box";
        QCoreApplication::processEvents();
        if (!page->isActiveWindow()) {
            page->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        }
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, control) << (focus ? focus->objectName().toStdString() : std::string("none"));
    }
}

} // namespace tvk::test
