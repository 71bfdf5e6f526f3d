// The program against the simulated station program, as a user drives it: log in through the
// online menu, read the tree, open a terminal channel's view with a double click, change a value
// and apply it, log out. Once over the serial line, once over the device-access protocol.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/core/Globals.h"
#include "app/station/frmDocument.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "platform/xml/Xml.h"
#include "support/DemoStation.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

// The demo station as the tree shows it in English.
const QStringList& kDemoDevices = demoStationTree();

// The devices of the demo station as a station document names them.
QStringList demoStationFile()
{
    QStringList devices;
    for (const QString& text : kDemoDevices)
        devices << text.section(QStringLiteral("  ("), 0, 0);
    return devices;
}

// The request log of the simulated station, from a line on.
QStringList logLines(const QString& path, int from = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(from);
}

class Session : public testing::Test {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }

    QTemporaryDir m_logDir;
    QString logPath() const { return m_logDir.filePath(QStringLiteral("requests.log")); }
};

// The tree after a login: every device with its text, the coupler's entries, a terminal's channel
// folders and a channel's entries.
void expectDemoTree(const ProgramSession& session)
{
    EXPECT_EQ(session.topTexts(), kDemoDevices);
    QTreeWidget* tree = session.tree();
    ASSERT_EQ(tree->topLevelItemCount(), kDemoDevices.size());
    EXPECT_EQ(ProgramSession::childTexts(tree->topLevelItem(0)),
              (QStringList{"Save station-settings in file...", "Restore station-settings from file...", "Reports",
                           "Settings", "Tables"}));
    EXPECT_EQ(ProgramSession::childTexts(tree->topLevelItem(4)), (QStringList{"Channel 1", "Channel 2"}));
    EXPECT_EQ(ProgramSession::childTexts(tree->topLevelItem(4)->child(0)),
              (QStringList{"Register", "Settings", "Process Data"}));
    EXPECT_EQ(ProgramSession::childTexts(tree->topLevelItem(3)).size(), 8);
    EXPECT_EQ(tree->topLevelItem(11)->childCount(), 0);
}

TEST_F(Session, SerialLoginViewApplyAndLogout)
{
    SimProcess sim(QStringLiteral("demo.xml"), {QStringLiteral("--log"), logPath()});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(serialChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(session.start());

    // Login: the question about the old description files comes once and is confirmed.
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        ASSERT_TRUE(session.clickOnlineItem(1));
        EXPECT_EQ(answers.texts(), QStringList{"Create new XML device files. Delete really old XML device files?"});
    }
    ASSERT_TRUE(session.online()) << session.reportLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(session.window()->menuItem(QStringLiteral("mnuOnlineItem"), 1)->isEnabled());
    EXPECT_TRUE(session.window()->menuItem(QStringLiteral("mnuOnlineItem"), 2)->isEnabled());
    EXPECT_EQ(session.reportLines().mid(0, 4),
              (QStringList{"Online", "Check diagnostic data ...", "Check diagnostic data is OK",
                           "Check diagnostic data finished"}));
    expectDemoTree(session);

    // "test2b.xml" beside the program holds the station; the demo coupler answers the online-monitoring
    // word, so the login mapped the process image into it: each digital input bit of position 1.
    EXPECT_EQ(stationFileDevices(session.dataFolder() + QStringLiteral("/test2b.xml")), demoStationFile());
    {
        xml::Document saved;
        ASSERT_TRUE(saved.load(session.dataFolder() + QStringLiteral("/test2b.xml")));
        EXPECT_TRUE(saved.selectSingleNode(QStringLiteral("/Station/Devices/ProcessDataGlobal")));
        const auto inputs = saved.selectNodes(QStringLiteral("/Station/Devices/Device[@Pos='1']/ProcessData/Channel/Variable"));
        ASSERT_EQ(inputs.size(), 4u);
        EXPECT_EQ(inputs[0].attribute(QStringLiteral("Name")), QStringLiteral("Input"));
        EXPECT_EQ(inputs[0].attribute(QStringLiteral("Type")), QStringLiteral("BIT"));
    }

    // A terminal channel's view: QT2752, channel 1, its settings.
    QTreeWidgetItem* settings = session.viewNode(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("0"), 4);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->text(0), QStringLiteral("Settings"));
    EXPECT_EQ(settings->parent()->text(0), QStringLiteral("Channel 1"));
    session.doubleClick(settings);
    const auto docs = session.viewDocuments();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0]->progId(), QStringLiteral("TvkTerm.clsQT2752"));
    QWidget* view = docs[0]->oControl();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QStringLiteral("4"));
    auto* period = view->findChild<QLineEdit*>(QStringLiteral("editReg35"));
    ASSERT_TRUE(period);
    EXPECT_EQ(period->text(), QString::number(sim.peek(4, 0, 35)));

    // A changed value and Apply reach the station's register, inside the code-word bracket.
    const int before = sim.peek(4, 0, 35);
    ASSERT_NE(before, 1500);
    const int logFrom = static_cast<int>(logLines(logPath()).size());
    period->selectAll();
    QTest::keyClicks(period, QStringLiteral("1500"));
    view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
    EXPECT_EQ(sim.peek(4, 0, 35), 1500);
    EXPECT_EQ(sim.peek(4, 0, family::kRegCodeWord), 0) << "the guarded registers are closed again";
    QStringList writes = logLines(logPath(), logFrom).filter(QStringLiteral("serial: write pos 4 channel 0 "));
    ASSERT_GE(writes.size(), 3) << logLines(logPath(), logFrom).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(writes.first().contains(QStringLiteral(" R31 count 1 -> ComErrNo"))) << writes.first().toStdString();
    EXPECT_TRUE(writes.last().contains(QStringLiteral(" R31 count 1 -> ComErrNo"))) << writes.last().toStdString();
    for (const QString& line : writes.mid(1, writes.size() - 2))
        EXPECT_FALSE(line.contains(QStringLiteral(" R31 "))) << line.toStdString();

    // Logout: tree empty, views closed, the port closed.
    auto* serial = dynamic_cast<devcom::SerialDeviceObj*>(app::globals().gobjDevCom.get());
    ASSERT_TRUE(serial);
    EXPECT_TRUE(serial->isOpen());
    ASSERT_TRUE(session.clickOnlineItem(2));
    EXPECT_FALSE(session.online());
    EXPECT_EQ(session.tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(session.viewDocuments().isEmpty());
    EXPECT_FALSE(serial->isOpen());
    EXPECT_EQ(session.reportLines(), QStringList{"Offline"});
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
}

TEST_F(Session, DeviceAccessLoginOverLoopbackTcp)
{
    SimProcess sim(QStringLiteral("demo.xml"), {QStringLiteral("--log"), logPath()});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(nelmChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(session.start());

    ASSERT_TRUE(session.clickOnlineItem(1));
    ASSERT_TRUE(session.online()) << session.reportLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(dynamic_cast<devcom::NelmDeviceObj*>(app::globals().gobjDevCom.get()));
    expectDemoTree(session);
    EXPECT_EQ(stationFileDevices(session.dataFolder() + QStringLiteral("/test2b.xml")), demoStationFile());
    const QStringList requests = logLines(logPath());
    EXPECT_FALSE(requests.filter(QStringLiteral(" tcp: ")).isEmpty());
    EXPECT_TRUE(requests.filter(QStringLiteral(" serial: ")).isEmpty()) << "every request came over TCP";

    // A view opens over this channel as well.
    session.doubleClick(session.viewNode(QStringLiteral("TvkTerm.clsQT4552"), QStringLiteral("1"), 7));
    ASSERT_EQ(session.viewDocuments().size(), 1);
    EXPECT_EQ(session.viewDocuments()[0]->progId(), QStringLiteral("TvkTerm.clsQT4552"));

    ASSERT_TRUE(session.clickOnlineItem(2));
    EXPECT_FALSE(session.online());
    EXPECT_EQ(session.tree()->topLevelItemCount(), 0);
    qunsetenv("TARVIK_NELM_TCP_PORT");
}

// A coupler this program left in its boot loader answers no request: the login that meets it silent
// names the file that holds it, what is known of it and what to do.
TEST_F(Session, ALoginToACouplerTheFileHoldsInItsBootLoaderNamesTheFile)
{
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ASSERT_TRUE(sim.command(QStringLiteral("fault noanswer")).startsWith(QLatin1String("ok")));
    ProgramSession session(serialChannelTo(sim) << qMakePair(QStringLiteral("Timeout"), QStringLiteral("100")));
    ASSERT_NO_FATAL_FAILURE(session.start());
    const QString path = session.dataFolder() + QStringLiteral("/CouplersInBootLoader.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("TarvikCouplersInBootLoader 1\nserial%20COM1%20multipoint%200\tstopped\t27\t40\n");
    }
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        ASSERT_TRUE(session.clickOnlineItem(1));
    }
    EXPECT_FALSE(session.online());
    const QStringList lines = session.reportLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("Login: no answer from COM1")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.last(),
              QDir::toNativeSeparators(path)
                  + QStringLiteral(" records the coupler on this line as one that may still wait in its boot loader (the "
                                   "last download stopped after 27 of 40 sectors, so the flash holds an incomplete "
                                   "image); there it answers no other request: switch the coupler off and on and then "
                                   "download a firmware (an update; should it not answer, a load in boot-strap mode) "
                                   "before it works again."));
}

} // namespace

} // namespace tvk::test
