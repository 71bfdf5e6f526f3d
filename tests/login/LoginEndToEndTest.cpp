// A whole login against the simulated station program over the serial channel: start-up, scan,
// tree with its keys and texts, diagnostics, "test2b.xml", and the logout.
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "LoginSupport.h"
#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/modStartup.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/modTreeView.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/registry/RegAccess.h"
#include "support/DemoStation.h"
#include "support/FullDisk.h"
#include "support/SimProcess.h"

using namespace tvk;
using namespace tvk::app;

namespace {

TEST(LoginEndToEnd, SerialLoginScansBuildsTheTreeAndSaves)
{
    test::LoginEnvironment env;
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    const std::unique_ptr<test::FakeMainWindow> owner = test::startOnSerialPort2(env, sim.linkPath());
    test::FakeMainWindow* window = owner.get();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(globals().gobjDevCom);
    ASSERT_NE(dynamic_cast<devcom::SerialDeviceObj*>(globals().gobjDevCom.get()), nullptr);

    // The online menu's login: the channel set up again, then the project online.
    const int32_t firstKey = modTreeView::keyCounter() + 1;
    modStartup::fInitDeviceChannel();
    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online()) << window->txtLogBox->toPlainText().toStdString();

    // Report box: "Online" and the diagnostic verdict; the demo coupler holds the online-monitoring
    // feature word, so nothing is said about monitoring.
    const QStringList lines = test::boxLines(window->txtLogBox);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Online", "Check diagnostic data ...", "Check diagnostic data is OK",
                                            "Check diagnostic data finished"}));
    EXPECT_FALSE(lines.contains(OnlineHandler::monitoringUnsupportedText(false)));

    // The tree: one top node per device, keys counting on from the last one given out.
    QTreeWidget* tree = window->tvTreeView;
    const xml::Node station = globals().gobjStationNode;
    ASSERT_TRUE(station);
    const auto devices = station.selectNodes(QStringLiteral("Devices/Device"));
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(devices.size()));
    ASSERT_GE(devices.size(), 10u);
    EXPECT_EQ(modTreeView::nodeKey(tree->topLevelItem(0)), QStringLiteral("Key%1").arg(firstKey));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QString text = tree->topLevelItem(i)->text(0);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Pos %1: ").arg(i))) << text.toStdString();
        const ViewPtr record = modTreeView::viewOf(tree->topLevelItem(i));
        ASSERT_TRUE(record) << i;
        EXPECT_EQ(record->IXmlData, devices[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(gcolViews().count(), modTreeView::keyCounter() - firstKey + 1) << "one record per node";
    auto children = [](const QTreeWidgetItem* item) {
        QStringList texts;
        for (int k = 0; k < item->childCount(); ++k)
            texts << item->child(k)->text(0);
        return texts;
    };
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    EXPECT_EQ(top, test::demoStationTree());
    QTreeWidgetItem* coupler = tree->topLevelItem(0);
    EXPECT_EQ(children(coupler), (QStringList{"Save station-settings in file...", "Restore station-settings from file...",
                                              "Reports", "Settings", "Tables"}));
    // Folders hold their entries; the coupler's own record has no view, a table entry has one.
    QTreeWidgetItem* tables = coupler->child(4);
    ASSERT_GE(tables->childCount(), 1);
    const ViewPtr folder = modTreeView::viewOf(tables);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->progId().isEmpty());
    const ViewPtr table = modTreeView::viewOf(tables->child(0));
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->progId().isEmpty());
    EXPECT_EQ(table->IXmlData, devices[0]);
    EXPECT_EQ(children(tree->topLevelItem(4)), (QStringList{"Channel 1", "Channel 2"}));
    EXPECT_EQ(children(tree->topLevelItem(3)).size(), 8);

    // The status bar followed the scan position by position and was emptied after it.
    const QStringList& steps = window->statusSteps;
    ASSERT_GE(steps.size(), 9);
    const int count = static_cast<int>(steps.size()) - 1;
    for (int p = 1; p <= count; ++p)
        EXPECT_EQ(steps[p - 1], QStringLiteral("Scan: position %1 of %2").arg(p).arg(count));
    EXPECT_EQ(steps.last(), QString());

    // "test2b.xml" holds the station as scanned.
    xml::Document saved;
    ASSERT_TRUE(saved.load(env.dataFolder() + QStringLiteral("/test2b.xml")));
    EXPECT_FALSE(QFile::exists(env.programFolder() + QStringLiteral("/test2b.xml"))) << "nothing beside the program";
    EXPECT_EQ(saved.selectNodes(QStringLiteral("/Station/Devices/Device")).size(), devices.size());

    // Logout: tree empty, port closed.
    clsProject::instance().setOnline(false);
    EXPECT_FALSE(clsProject::instance().Online());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(test::boxLines(window->txtLogBox), QStringList{"Offline"});
    auto* serial = dynamic_cast<devcom::SerialDeviceObj*>(globals().gobjDevCom.get());
    ASSERT_NE(serial, nullptr);
    EXPECT_FALSE(serial->isOpen());

    // A coupler without the feature word: the report box says that monitoring is off.
    ASSERT_TRUE(sim.command(QStringLiteral("poke 0 0 244 0")).startsWith(QLatin1String("ok")));
    clsProject::instance().setOnline(true);
    ASSERT_TRUE(clsProject::instance().Online());
    const QStringList again = test::boxLines(window->txtLogBox);
    EXPECT_TRUE(again.contains(OnlineHandler::monitoringUnsupportedText(false))) << again.join(u'|').toStdString();
    EXPECT_TRUE(again.contains(OnlineHandler::monitoringDeactivatedText(false)));
    clsProject::instance().setOnline(false);

    // A station that does not answer: the report box names the port and its device path.
    ASSERT_TRUE(sim.command(QStringLiteral("fault noanswer")).startsWith(QLatin1String("ok")));
    window->txtLogBox->clear();
    clsProject::instance().setOnline(true);
    EXPECT_FALSE(clsProject::instance().Online());
    const QStringList failed = test::boxLines(window->txtLogBox);
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.last(), QStringLiteral("Login: no answer from COM2 (%1). Offline.").arg(sim.linkPath()))
        << window->txtLogBox->toPlainText().toStdString();
    qunsetenv("TARVIK_SERIAL_DEVICE_2");
}

// A second copy of the program logs in on the port the first one holds: the report box says at once
// that the port is in use, with no test read and no time-out; once the port is free the login works.
TEST(LoginEndToEnd, APortHeldByAnotherProgramIsReportedInUseAtOnce)
{
    test::LoginEnvironment env;
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    const std::unique_ptr<test::FakeMainWindow> owner =
        test::startOnSerialPort2(env, sim.linkPath(), {{QStringLiteral("Timeout"), QStringLiteral("1000")}});
    test::FakeMainWindow* window = owner.get();
    ASSERT_NE(window, nullptr);

    auto first = std::make_unique<devcom::SerialDeviceObj>();   // the first copy, logged in
    first->params().setPort(2);
    ASSERT_NE(first->PortOpen(), 0) << first->lastOpenError().toStdString();

    const struct {
        int language;
        QString line;
    } cases[] = {
        {9, QStringLiteral("Login: COM2 (%1) is in use by another program (such as a second copy of this one). "
                           "Close that program or choose another port. Offline.")
                .arg(sim.linkPath())},
        {7, QStringLiteral("Login: COM2 (%1) wird von einem anderen Programm benutzt (etwa einer zweiten Kopie "
                           "dieses Programms). Beenden Sie das andere Programm oder wählen Sie eine andere "
                           "Schnittstelle. Offline.")
                .arg(sim.linkPath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        modStartup::fInitDeviceChannel();
        window->txtLogBox->clear();
        QElapsedTimer timer;
        timer.start();
        clsProject::instance().setOnline(true);
        EXPECT_LT(timer.elapsed(), 1000) << "no time-out is waited for";
        EXPECT_FALSE(clsProject::instance().Online());
        EXPECT_EQ(test::boxLines(window->txtLogBox), QStringList{c.line});
    }
    LanguageHelper().SetThreadLanguage(9, 1);

    first.reset();   // the first copy ends
    modStartup::fInitDeviceChannel();
    window->txtLogBox->clear();
    clsProject::instance().setOnline(true);
    EXPECT_TRUE(clsProject::instance().Online()) << window->txtLogBox->toPlainText().toStdString();
    clsProject::instance().setOnline(false);
    qunsetenv("TARVIK_SERIAL_DEVICE_2");
}

// The data folder full at login: the station copy, the firmware report and the device descriptions
// built for the cache cannot be written. The login goes on with the station it read and says once,
// in one line, which files were not written and why; nothing is left half written.
TEST(LoginEndToEnd, AFullDataFolderIsToldOnceNamingEveryFileNotWritten)
{
    test::LoginEnvironment env;
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    const std::unique_ptr<test::FakeMainWindow> owner = test::startOnSerialPort2(env, sim.linkPath());
    test::FakeMainWindow* window = owner.get();
    ASSERT_NE(window, nullptr);
    modStartup::fInitDeviceChannel();
    // The firmware report is two bytes, which even a full disk takes: its place is held by a folder.
    ASSERT_TRUE(QDir(env.dataFolder()).mkpath(QStringLiteral("Report/TrvkFP.txt")));
    {
        test::ScopedFileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        clsProject::instance().setOnline(true);
    }
    ASSERT_TRUE(clsProject::instance().Online()) << window->txtLogBox->toPlainText().toStdString();
    EXPECT_GT(window->tvTreeView->topLevelItemCount(), 1) << "the login goes on with what it read";

    QStringList told;
    for (const QString& line : test::boxLines(window->txtLogBox))
        if (line.contains(QStringLiteral("could not be written")) || line.contains(QStringLiteral("test2")))
            told << line;
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    const QString& line = told.front();
    EXPECT_TRUE(line.startsWith(QStringLiteral("These files in the data folder %1 could not be written: ").arg(env.dataFolder())))
        << line.toStdString();
    // The files of one reason together: the cache's descriptions, the station copies; the report's
    // own reason.
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral(
        R"(: Cache/Devices/HV3880-0000\.xml, (Cache/Devices/[^ ,]+\.xml, )+test2\.xml, test2b\.xml \(File too large\); )"
        R"(Report/TrvkFP\.txt \(Is a directory\)\.$)"))))
        << line.toStdString();
    EXPECT_FALSE(QFile::exists(env.dataFolder() + QStringLiteral("/test2.xml")));
    EXPECT_FALSE(QFile::exists(env.dataFolder() + QStringLiteral("/test2b.xml")));
    for (const QString& name : QDir(env.dataFolder()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << "no temporary file left: " << name.toStdString();
    clsProject::instance().setOnline(false);
    qunsetenv("TARVIK_SERIAL_DEVICE_2");
}

} // namespace
