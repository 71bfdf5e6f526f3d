// From the running program: Coupler > Script Init offers the shipped coupler scripts, runs the demo
// station's sample script over the serial line with every register verified, and leaves the
// coupler's write protection set when the reboot is declined.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/tools/RegisterTools.h"
#include "app/tools/scripts/ScriptDialogBase.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"

namespace tvk::test {

// Everything the program looks up, the serial device, the tool windows and the file dialog hook,
// is set up before the session starts, and the script then runs through the same menu entry and
// dialog a user would take.
TEST(ScriptInitSession, SampleCouplerScriptRunsVerifiedOnTheDemoStation)
{
    ProgramSession::loadComponentLibraries();
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    tools::registerToolWindows();
    QString offered;
    // Stands in for the file dialog: it records the folder offered and picks the sample script in
    // it, so no modal window blocks the test.
    const auto previous = tools::scripts::ScriptDialogBase::setFileDialogHook(
        [&offered](const QString&, const QString& folder, const QString&, const QStringList&) -> std::optional<QString> {
            offered = folder;
            return folder + QStringLiteral("/DemoHV3880.xml");
        });
    {
        // The inner block ends the session before the hook, the tool windows and the environment
        // variable are taken back below.
        ProgramSession session({{QStringLiteral("Device"), QStringLiteral("0")}, {QStringLiteral("Port"), QStringLiteral("1")}});
        ASSERT_NO_FATAL_FAILURE(session.start());
        // The answers are used in order: Ok for the login's question, No for the reboot asked
        // after the run.
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::No};
        ASSERT_TRUE(session.clickOnlineItem(1));
        ASSERT_TRUE(session.online());

        QAction* item = session.window()->findChild<QAction*>(QStringLiteral("mnuOnlineCouplerItem_2"));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        // The cast gives null both when no visible window has that name and when it is of another
        // class.
        auto* dialog = qobject_cast<tools::scripts::ScriptDialogBase*>(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("frmScriptInitCoupler") && w->isVisible())
                        return w;
                return static_cast<QWidget*>(nullptr);
            }());
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, 30000)) << "the script is read";
        EXPECT_EQ(offered, session.programFolder() + QStringLiteral("/Scripts/Coupler"));
        ASSERT_FALSE(dialog->scriptNode().isNull());

        // The spy is connected before the click, so it also holds the result argument read below.
        QSignalSpy finished(dialog, &tools::scripts::ScriptDialogBase::runFinished);
        dialog->cmdScriptStart_Click();
        ASSERT_TRUE(finished.wait(30000));
        EXPECT_TRUE(finished.first().first().toBool());
        const QString log = dialog->logText();
        EXPECT_EQ(log.count(QStringLiteral("Verify : OK")), 4) << log.toStdString();
        // The login's question was recorded earlier, so the reboot question is the last text.
        EXPECT_EQ(answers.texts().last(), "You have to reboot to activate new settings !\n\nReboot ?");
        // Section 1 is the second word of the reply, counted from 0.
        EXPECT_EQ(sim.command(QStringLiteral("status")).section(u' ', 1, 1), "protected=1");
        EXPECT_EQ(sim.peek(0, 100, 4), 100);
        dialog->close();
    }
    tools::scripts::ScriptDialogBase::setFileDialogHook(previous);
    tools::unregisterToolWindows();
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
}

} // namespace tvk::test
