// Start-up: splash, main window, greeting, report sink, and the logout when the main window closes.
#include <functional>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "LoginSupport.h"
#include "support/Growth.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/ProgramVersion.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "app/shell/modStartup.h"
#include "app/station/RefList.h"
#include "app/station/clsProject.h"
#include "sim/lib/SimDeviceObj.h"
#include "viewkit/ReportLine.h"

using namespace tvk;
using namespace tvk::app;

namespace {

// Runs modStartup::Main with a window factory and checks what start-up leaves behind: the shown
// window, the lines in its log box, its OnlineHandler and the loaded reference list. The fixture's
// runMain passes a factory that stores the fake window and samples the splash while start-up is
// still under way, so tests read those fields afterwards. Settings, files and channel factories
// are read by start-up and must be in place before Main runs. The logout tests then go online
// through the clsProject singleton and close the window. The last test covers the splash window by
// itself.
class Startup : public testing::Test {
protected:
    // The reference list is global to the process, so entries from an earlier test would otherwise
    // add to the count checked after loading RefList.xml.
    void SetUp() override { station::RefList::global().clear(); }
    void TearDown() override
    {
        // A test that deletes the window itself must also set the pointer to null, or it is
        // deleted twice here. Deleting null does nothing, which covers tests that never call
        // runMain.
        delete window;
        // The logout tests install lambdas that refer to a local list of the test body. Emptying
        // the factories keeps a later test from calling them after that list is gone.
        modStartup::setChannelFactories({});
        station::RefList::global().clear();
    }

    // Main calls the factory in the middle of start-up. The factory stores the window first, so
    // the hook and code queued by it can already rely on the field, then looks for the splash and
    // runs the hook.
    QWidget* runMain()
    {
        modStartup::Main([this]() -> QWidget* {
            window = new test::FakeMainWindow();
            // Sampled inside the factory because the splash is already gone when Main returns. The
            // null check comes first since a splash that is off may have no widget at all.
            splashVisibleDuringLoad = splashWindow() != nullptr && splashWindow()->isVisible();
            // An empty std::function tests false; calling it without this check would throw
            // std::bad_function_call.
            if (whenTheWindowIsMade)
                whenTheWindowIsMade();
            return window;
        });
        return window;
    }

    // Finds the splash by object name among the top-level widgets, as Main hands out no pointer to
    // it. The name must match the one frmSplash sets, which the Splash test pins down. Null means
    // that no such widget exists.
    static QWidget* splashWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmSplash"))
                return w;
        }
        return nullptr;
    }

    // Declared first and so destroyed last; TearDown has already deleted the window by then, so
    // the window never outlives its settings.
    test::LoginEnvironment env;
    test::FakeMainWindow* window = nullptr;
    bool splashVisibleDuringLoad = false;
    std::function<void()> whenTheWindowIsMade;
};

TEST_F(Startup, GreetsAfterTheSplashWait)
{
    // The value is a decimal number of seconds: 0.3 stands for the 300 ms that the timer below
    // must reach at least.
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0.3"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(runMain(), window);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_TRUE(splashVisibleDuringLoad);
    EXPECT_EQ(splashWindow(), nullptr) << "the splash window is gone after the wait";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(modStartup::gfrmMain(), window);
    EXPECT_EQ(globals().gtxtLogBox, window->txtLogBox);
    // Comparing the complete list also proves that start-up wrote nothing else to the box.
    EXPECT_EQ(test::boxLines(window->txtLogBox), QStringList{"Welcome to Tarvik !"});
    // Exactly one handler: none would leave a close without logout, two would react to the same
    // close twice.
    EXPECT_EQ(window->findChildren<OnlineHandler*>().size(), 1);
}

TEST_F(Startup, WhatALoginReportsDuringTheSplashWaitIsKept)
{
    // A wait that outlasts making the main window, also on a loaded machine or in a slow build: what
    // is reported after the wait is no longer reported during it.
    env.setUserValue(QStringLiteral("Splash"), QString::number(2 * test::kTimeAllowance));
    // A login in the first moments reports while the splash window still waits.
    whenTheWindowIsMade = [] {
        // A zero timer does not fire inside the factory but at the next turn of the event loop.
        // That turn comes during the splash wait, so both lines must land in the box before the
        // greeting, which is the order checked below.
        QTimer::singleShot(0, [] {
            modLogger::writeLog(QStringLiteral("Online\r\n"));
            reportLine(QStringLiteral("a view failed"));
        });
    };
    runMain();
    EXPECT_EQ(test::boxLines(window->txtLogBox), (QStringList{"Online", "a view failed", "Welcome to Tarvik !"}));
}

TEST_F(Startup, SplashValues)
{
    struct Case {
        const char* value;   // nullptr: missing
        // Upper limit in milliseconds, multiplied by kTimeAllowance before the comparison. With a
        // factor of 1 the limit is 1500 ms, half the default wait, so falling back to the default
        // for "x" or "-2" would be noticed.
        int belowMs;
    } cases[] = {{"0", 1500}, {"x", 1500}, {"-2", 1500}};
    {
        // The first main window of the test program loads its fonts and styles: that is not the wait.
        test::LoginEnvironment local;
        local.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
        runMain();
        // runMain overwrites the pointer, so the window has to be deleted before the next round;
        // the null keeps TearDown from deleting it again.
        delete window;
        window = nullptr;
    }
    for (const Case& c : cases) {
        test::LoginEnvironment local;
        local.setUserValue(QStringLiteral("Splash"), QString::fromLatin1(c.value));
        // Zero, text that is no number and a negative number all come out as no wait.
        EXPECT_EQ(modStartup::splashWaitMs(), 0) << c.value;
        QElapsedTimer timer;
        timer.start();
        runMain();
        // Well below the default wait of 3 s (the room under a sanitizer is for its slower start-up).
        EXPECT_LT(timer.elapsed(), c.belowMs * test::kTimeAllowance) << c.value;
        EXPECT_FALSE(splashVisibleDuringLoad) << c.value << ": a splash that is off is not painted";
        // The stored entry must survive start-up even when its value is unusable; userValue
        // reports through the second argument whether the key is there.
        bool exists = false;
        local.userValue(QStringLiteral("Splash"), &exists);
        EXPECT_TRUE(exists);
        delete window;
        window = nullptr;
    }
}

TEST_F(Startup, DeveloperModeLine)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    // This access level adds the developer line, and it has to come after the greeting.
    env.setUserValue(QStringLiteral("AccessLevel"), QStringLiteral("ACX_INHOUSE"));
    runMain();
    EXPECT_EQ(test::boxLines(window->txtLogBox), (QStringList{"Welcome to Tarvik !", "Developer mode!"}));
}

TEST_F(Startup, ReportLinesReachTheReportBox)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    runMain();
    // reportLine is a free function that is given no window, so the line can reach the box only
    // through the sink that start-up has connected.
    reportLine(QStringLiteral("a view failed"));
    EXPECT_EQ(test::boxLines(window->txtLogBox).last(), QStringLiteral("a view failed"));
}

TEST_F(Startup, LoadsTheNameReferenceListFromTheResourceFolder)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    QFile file(env.programFolder() + QStringLiteral("/RefList.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Devices><Device><NameCompID1>QT3052-0000</NameCompID1><NameCompID2>AI 2</NameCompID2>"
               "<NameCompID3>x</NameCompID3></Device></Devices>");
    // QFile buffers its writes; closing brings the text to disk before start-up reads the file.
    file.close();
    runMain();
    EXPECT_EQ(station::RefList::global().count(), 1);
}

TEST_F(Startup, ClosingTheMainWindowWhileOnlineLogsOutFirst)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("AccessLevel"), QStringLiteral("ACX_INHOUSE"));
    // The test keeps its own share of the device, so it can still ask whether the device is open
    // after the program has let go of it.
    std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
    QStringList serviceLog;
    // The first factory hands out the simulated device, the second stays empty, and the third
    // makes a service that records its requests in serviceLog. That list is captured by reference
    // and so has to live as long as the service is used.
    modStartup::setChannelFactories({[dev] { return DevComPtr(dev); }, {},
                                     [&serviceLog] { return std::make_shared<test::RecordingService>(serviceLog); }});
    runMain();
    // Both scan hooks are replaced by empty ones, so going online here does not depend on a scan.
    window->findChild<OnlineHandler*>()->setScanHooks({[](xml::Node&) {}, [] {}});

    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());
    EXPECT_EQ(serviceLog, QStringList{"WriteProtectionReq(0)"});
    // Emptied so that the first entry found after closing is one made by the logout.
    serviceLog.clear();

    window->close();
    EXPECT_FALSE(clsProject::instance().Online());
    ASSERT_FALSE(serviceLog.isEmpty());
    EXPECT_EQ(serviceLog.first(), QStringLiteral("WriteProtectionReq(-1)"));
    EXPECT_FALSE(dev->isOpen());
    // The box holds just this line: the greeting and the developer line from start-up are no
    // longer there after the logout.
    EXPECT_EQ(test::boxLines(window->txtLogBox), QStringList{"Offline"});
}

TEST_F(Startup, TheProgramsMainWindowLogsOutWhenClosedOnline)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("AccessLevel"), QStringLiteral("ACX_INHOUSE"));
    // QFile::copy fails when the target exists or the source is missing, so the assertion stops
    // the test before the window loads without its resources.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_SOURCE_DIR "/resources/files/TerminalResource.xml"),
                            env.programFolder() + QStringLiteral("/TerminalResource.xml")));
    std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
    QStringList serviceLog;
    modStartup::setChannelFactories({[dev] { return DevComPtr(dev); }, {},
                                     [&serviceLog] { return std::make_shared<test::RecordingService>(serviceLog); }});
    frmMain* main = nullptr;
    // Main is called directly, not through runMain, because the real window is wanted. The
    // fixture's pointer stays null and TearDown has no window to delete.
    modStartup::Main([&main]() -> QWidget* {
        main = new frmMain();
        main->MDIForm_Load();
        return main;
    });
    // Takes ownership before the first assertion, so a test that ends early still destroys the
    // window.
    std::unique_ptr<frmMain> owner(main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->findChildren<OnlineHandler*>().size(), 1) << "start-up adds no second handler";
    const QStringList greeting = test::boxLines(main->txtLogBox());
    // Loading the real window may write lines of its own, so only the last two are compared. With
    // 5 lines mid(3) yields the fourth and fifth; the check ensures that the start index is not
    // negative.
    ASSERT_GE(greeting.size(), 2);
    EXPECT_EQ(greeting.mid(greeting.size() - 2), (QStringList{"Welcome to Tarvik !", "Developer mode!"}));

    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());
    EXPECT_GT(main->tvTreeView()->topLevelItemCount(), 1);
    EXPECT_TRUE(serviceLog.contains(QStringLiteral("WriteProtectionReq(0)")));
    serviceLog.clear();

    main->close();
    EXPECT_FALSE(clsProject::instance().Online());
    ASSERT_FALSE(serviceLog.isEmpty());
    EXPECT_EQ(serviceLog.first(), QStringLiteral("WriteProtectionReq(-1)"));
    EXPECT_FALSE(dev->isOpen());
}

TEST_F(Startup, ClosingWhileOfflineChangesNothing)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    runMain();
    window->close();
    // No "Offline" line appears and the greeting stays, unlike a close while online.
    EXPECT_EQ(test::boxLines(window->txtLogBox), QStringList{"Welcome to Tarvik !"});
}

TEST_F(Startup, EndOfProgramStoresTheLanguageAndLetsGo)
{
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    runMain();
    clsCommon::instance().setLanguageType(1);
    // The stored value is set to differ from the one in memory. Finding "1 " afterwards proves
    // that fEndProgram wrote it; the trailing blank is part of the stored text.
    env.setUserValue(QStringLiteral("Language"), QStringLiteral("0"));
    delete window;
    window = nullptr;
    modStartup::fEndProgram();
    EXPECT_EQ(env.userValue(QStringLiteral("Language")), QStringLiteral("1 "));
    EXPECT_FALSE(globals().gobjDevCom);
    // Asks exists() and not instance(), so the check does not itself go through the accessor.
    EXPECT_FALSE(clsCommon::exists());
}

TEST(Splash, VersionCaptionAndPicture)
{
    // The field between minor and revision is left at its default and shows as the 0 in 2.1.0.7.
    version::ComponentVersion v;
    v.major = 2;
    v.minor = 1;
    v.revision = 7;
    EXPECT_EQ(versionCaption(v), QStringLiteral("Version:    2.1.0.7"));

    test::LoginEnvironment env;
    const QString folder = env.programFolder() + QStringLiteral("/res");
    clsCommon::instance().setPathFolderResCommon(folder);
    {
        // The inner scope ends the splash's life before the next check: the wait cursor is set
        // while the object exists and must be taken back by its destructor.
        frmSplash splash;
        EXPECT_FALSE(splash.hasPicture());
        EXPECT_TRUE(splash.lblVersion()->text().startsWith(QStringLiteral("Version:    ")));
        EXPECT_EQ(splash.lblVersion()->text(), versionCaption(programVersion()));   // as the about box shows it
        EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Graph")));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The folder has to exist first, as QImage::save creates none. The picture goes to the path
    // that frmSplash itself computes, and a new splash is needed to pick it up.
    ASSERT_TRUE(image.save(frmSplash::picturePath(folder), "BMP"));
    frmSplash splash;
    EXPECT_TRUE(splash.hasPicture());
}

} // namespace
