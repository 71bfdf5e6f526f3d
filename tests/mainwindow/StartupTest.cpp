// The program's start with its main window, and its end through Exit, headless.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmMain.h"
#include "app/shell/modStartup.h"

TEST(Startup, ProgramShowsTheMainWindowAndExitEndsItCleanly)
{
    tvk::test::MainWindowEnvironment env;
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));

    QWidget* created = tvk::app::modStartup::Main([] { return new tvk::app::frmMain; });
    QPointer<tvk::app::frmMain> window = qobject_cast<tvk::app::frmMain*>(created);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isLoaded());
    EXPECT_EQ(window->findChildren<tvk::app::OnlineHandler*>().size(), 1) << "one handler serves the online event";
    EXPECT_EQ(tvk::app::globals().gtxtLogBox, window->txtLogBox());
    EXPECT_TRUE(window->txtLogBox()->toPlainText().contains(QStringLiteral("Welcome to Tarvik !")));

    // Exit from the running program: the event loop ends because the last window closed.
    QTimer::singleShot(0, window, [window] { window->fEnd(); });
    QTimer safety;
    safety.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&safety, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    safety.start(5000);
    QApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(env.userValue(QStringLiteral("MainWidth")), QString::number(window->width() * 15));

    delete created;
    tvk::app::modStartup::fEndProgram();
    EXPECT_EQ(tvk::app::globals().gtxtLogBox, nullptr);
}
