// The program's start with its main window, and its end through Exit, headless.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/core/SettingsReport.h"
#include "app/core/clsCommon.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmMain.h"
#include "app/shell/modStartup.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "support/FullDisk.h"
#include "support/Growth.h"

TEST(Startup, ProgramShowsTheMainWindowAndExitEndsItCleanly)
{
    tvk::test::MainWindowEnvironment env;
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));

    // The settings the start changes are written together: each hive once at most (a hive of 2 MB
    // was written about 21 times).
    const quint64 writes = tvk::RegAccess::hiveWrites();
    QWidget* created = tvk::app::modStartup::Main([] { return new tvk::app::frmMain; });
    EXPECT_LE(tvk::RegAccess::hiveWrites() - writes, 2u);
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
    // What the end of the loop left queued (the last window's close ends the application's loop
    // through events of its own) is handled here, on this program's window, not on the next one's.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(env.userValue(QStringLiteral("MainWidth")), QString::number(window->width() * 15));

    delete created;
    tvk::app::modStartup::fEndProgram();
    EXPECT_EQ(tvk::app::globals().gtxtLogBox, nullptr);
}

// The registry's files cannot be written (a full disk): switching the language keeps every value of
// the files byte for byte, and the program says once, in the report box and in the language chosen,
// that its settings cannot be saved.
TEST(Startup, SettingsThatCannotBeSavedAreToldOnceInTheReportBox)
{
    tvk::test::MainWindowEnvironment env;
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("Comment"), QString(300, QLatin1Char('c')));
    env.setMachineValue(QStringLiteral("Comment"), QString(300, QLatin1Char('c')));
    QWidget* created = tvk::app::modStartup::Main([] { return new tvk::app::frmMain; });
    QPointer<tvk::app::frmMain> window = qobject_cast<tvk::app::frmMain*>(created);
    ASSERT_TRUE(window);
    auto read = [](uint32_t hive) {
        QFile f(tvk::RegAccess::hiveFile(hive));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    tvk::RegAccess::flush();   // what the start wrote beside the window is in the files
    const QByteArray user = read(tvk::HKEY_CURRENT_USER);
    const QByteArray machine = read(tvk::HKEY_LOCAL_MACHINE);
    ASSERT_GT(user.size(), 256);
    ASSERT_GT(machine.size(), 256);
    // Away from the language in use, back and away again: the first switch cannot be stored.
    const int language = tvk::app::clsCommon::instance().LanguageType();
    const int other = language == 0 ? 1 : 0;
    {
        tvk::test::ScopedFileSizeLimit full(256);   // room for the lock file, none for a hive
        ASSERT_TRUE(full.active());
        window->mnuLanguageItem_Click(other);
        window->mnuLanguageItem_Click(language);
        window->mnuLanguageItem_Click(other);
        tvk::RegAccess::flush();   // written beside the window while the disk is full
    }
    QCoreApplication::processEvents();   // a failure of the writer is told on the window's thread
    EXPECT_EQ(read(tvk::HKEY_CURRENT_USER), user);
    EXPECT_EQ(read(tvk::HKEY_LOCAL_MACHINE), machine);
    const QString report = window->txtLogBox()->toPlainText();
    const QString told = tvk::app::settingsReport::text(other == 1 ? 9 : 7, QStringLiteral("cannot write the registry file "));
    const QString otherLanguage = tvk::app::settingsReport::text(other == 1 ? 7 : 9, QString());
    EXPECT_EQ(report.count(told), 1) << report.toStdString();
    EXPECT_FALSE(report.contains(otherLanguage)) << "told once, in the language chosen";
    EXPECT_TRUE(report.contains(QStringLiteral(".reg.ini: File too large"))) << report.toStdString();

    delete created;
    tvk::app::modStartup::fEndProgram();
}

// The settings kept at exit cannot be stored (a full disk): before the window closes a box says so,
// with the system's reason and the settings not kept; the hive keeps the old value.
TEST(Startup, SettingsThatCannotBeKeptAtExitAreToldBeforeTheWindowCloses)
{
    tvk::test::MainWindowEnvironment env;
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("Comment"), QString(300, QLatin1Char('c')));
    QWidget* created = tvk::app::modStartup::Main([] { return new tvk::app::frmMain; });
    QPointer<tvk::app::frmMain> window = qobject_cast<tvk::app::frmMain*>(created);
    ASSERT_TRUE(window);
    ASSERT_EQ(env.userValue(QStringLiteral("EnableGraphic")), QStringLiteral("1"));
    tvk::RegAccess::flush();   // what the start wrote beside the window is in the files
    window->setOptionChecked(2, false);   // Options > Enable graphical display unticked
    tvk::forms::ScopedMsgBoxAnswer answers;
    {
        tvk::test::ScopedFileSizeLimit full(256);
        ASSERT_TRUE(full.active());
        window->close();
    }
    EXPECT_EQ(env.userValue(QStringLiteral("EnableGraphic")), QStringLiteral("1")) << "the hive keeps the old value";
    ASSERT_EQ(answers.messages().size(), 1u);
    const QString told = answers.messages()[0].text;
    EXPECT_TRUE(told.startsWith(tvk::app::settingsReport::text(tvk::LanguageHelper::current(), QStringLiteral("cannot write the registry file "))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("EnableGraphic"))) << told.toStdString();
    delete created;
    tvk::app::modStartup::fEndProgram();
}

// The report line in both languages.
TEST(Startup, TheSettingsReportSpeaksTheProgramsLanguage)
{
    EXPECT_EQ(tvk::app::settingsReport::text(9, QStringLiteral("why")), QStringLiteral("The settings cannot be saved: why"));
    EXPECT_EQ(tvk::app::settingsReport::text(7, QStringLiteral("why")),
              QStringLiteral("Die Einstellungen k\u00f6nnen nicht gespeichert werden: why"));
}

// A click of the tree-view button stores its setting beside the window: the window's thread spends
// on a click the same at a hive of 430 KB and of 1.7 MB (near the hive's bound), and the file holds
// the setting once written.
TEST(Startup, TheTreeViewButtonStoresItsSettingBesideTheWindow)
{
    tvk::test::MainWindowEnvironment env;
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    QWidget* created = tvk::app::modStartup::Main([] { return new tvk::app::frmMain; });
    QPointer<tvk::app::frmMain> window = qobject_cast<tvk::app::frmMain*>(created);
    ASSERT_TRUE(window);
    QAction* button = nullptr;
    for (QAction* a : window->findChildren<QAction*>())
        if (a->property("Key").toString() == QLatin1String("Baumansicht"))
            button = a;
    ASSERT_TRUE(button);
    const tvk::test::Growth g = tvk::test::measureGrowth(
        450,
        [](int n) {
            tvk::RegAccess reg;
            {
                tvk::RegAccess::Batch batch;
                for (int i = 0; i < n; ++i)
                    reg.WriteRegString(tvk::HKEY_CURRENT_USER, QStringLiteral("Software\\Filler"),
                                       QStringLiteral("v%1").arg(i), QString(950, u'x'));
            }
            tvk::RegAccess::flush();
            return n;
        },
        [&button](int) {
            for (int i = 0; i < 10; ++i)
                button->trigger();
        });
    EXPECT_LT(g.msAt4N - g.msAtN, 40 * tvk::test::kTimeAllowance)
        << "ten clicks: " << g.msAtN << " ms at a hive of 430 KB, " << g.msAt4N << " ms at 1.7 MB";
    tvk::RegAccess::flush();
    QFile hive(tvk::RegAccess::hiveFile(tvk::HKEY_CURRENT_USER));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    EXPECT_TRUE(hive.readAll().contains("TreeView=sz:"));
    delete created;
    tvk::app::modStartup::fEndProgram();
}
