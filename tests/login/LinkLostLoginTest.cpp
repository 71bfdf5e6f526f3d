// A station that stops answering in the middle of the login's scan: once the scan gave the link
// up, the login ends there, offline, without waiting out a time-out for each of the reads that
// follow the scan (diagnostics, feature word, type list, table 0, write protection) and without
// writing a file. The station answering again, the next login is whole.
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "LoginSupport.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/modStartup.h"
#include "app/station/LinkFailureRecorder.h"
#include "app/station/clsProject.h"
#include "platform/devcom/DeviceObjForwarder.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/WindowLateness.h"

using namespace tvk;
using namespace tvk::app;

namespace {

// Passes every call on and counts the register requests that timed out and the port closes.
class TimeoutCounter : public devcom::DeviceObjForwarder {
public:
    explicit TimeoutCounter(DevComPtr inner) : DeviceObjForwarder(inner.get()), m_owned(std::move(inner)) {}

    int timeouts = 0;
    int closes = 0;

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, int32_t* cells) override
    {
        return count(DeviceObjForwarder::VbRegSyncReadReq(p, t, f, c, cells));
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t c, const int32_t* cells) override
    {
        return count(DeviceObjForwarder::VbRegSyncWriteReq(p, t, f, c, cells));
    }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, uint16_t* words) override
    {
        return count(DeviceObjForwarder::RegSyncReadReq(p, t, f, c, words));
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t c, const uint16_t* words) override
    {
        return count(DeviceObjForwarder::RegSyncWriteReq(p, t, f, c, words));
    }
    int32_t PortClose() override
    {
        ++closes;
        return DeviceObjForwarder::PortClose();
    }

private:
    int32_t count(int32_t code)
    {
        if (code == ComErrTimeout1 || code == ComErrTimeout2)
            ++timeouts;
        return code;
    }
    DevComPtr m_owned;
};

// The time-out of a request to the station: short, as each request the station does not answer
// waits it out, and long enough for an answer from a loaded machine or a slow build.
const QString kTimeout = QString::number(static_cast<int>(250 * test::kTimeAllowance));

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(LinkLostLogin, EndsOfflineAtOnceWithNoFurtherTimeoutsAndNothingWritten)
{
    test::LoginEnvironment env;
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    const std::unique_ptr<test::FakeMainWindow> owner =
        test::startOnSerialPort2(env, sim.linkPath(), {{QStringLiteral("Timeout"), kTimeout}});
    test::FakeMainWindow* window = owner.get();
    ASSERT_NE(window, nullptr);
    modStartup::fInitDeviceChannel();
    ASSERT_TRUE(globals().gobjDevCom);
    auto counter = std::make_shared<TimeoutCounter>(globals().gobjDevCom);
    globals().gobjDevCom = counter;
    // The developer level adds the write-protection requests of login and logout.
    clsCommon::instance().setAccessLevel(1);
    const QStringList dataBefore = filesIn(env.dataFolder());
    const QStringList programBefore = filesIn(env.programFolder());

    // The station answers the login's test read, the coupler and the first four terminals, then
    // nothing more.
    ASSERT_EQ(sim.command(QStringLiteral("fault noanswer after 20")).left(2), QStringLiteral("ok"));
    clsProject::instance().setOnline(true);

    EXPECT_FALSE(clsProject::instance().Online());
    EXPECT_EQ(counter->timeouts, station::LinkFailures::kGiveUpAfter) << "only the scan's own time-outs";
    EXPECT_EQ(counter->closes, 1) << "the port is closed again";
    const QStringList lines = test::boxLines(window->txtLogBox);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Online"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Scan incomplete: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Scan incomplete: 3 requests to the station got no valid answer (the first "
                                                   "at position 5: ComErrTimeout1)."))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("further requests were not sent, as the station no longer answered.")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], OnlineHandler::linkLostText(false));
    EXPECT_EQ(window->statusText, QStringLiteral("Offline"));
    EXPECT_EQ(window->tvTreeView->topLevelItemCount(), 0);
    EXPECT_FALSE(globals().gobjStationNode);
    // Nothing written but the descriptions of the devices read in full.
    QStringList dataAfter = filesIn(env.dataFolder());
    dataAfter.removeAll(QStringLiteral("Cache"));
    EXPECT_EQ(dataAfter, dataBefore);
    EXPECT_EQ(filesIn(env.programFolder()), programBefore);

    // The station answers again: the next login is whole.
    ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
    counter->timeouts = 0;
    clsProject::instance().setOnline(true);
    EXPECT_TRUE(clsProject::instance().Online());
    EXPECT_EQ(counter->timeouts, 0);
    EXPECT_EQ(window->tvTreeView->topLevelItemCount(), 12);
    EXPECT_TRUE(QFile::exists(env.dataFolder() + QStringLiteral("/test2b.xml")));
    clsProject::instance().setOnline(false);
    EXPECT_FALSE(clsProject::instance().Online());
    qunsetenv("TARVIK_SERIAL_DEVICE_2");
}

// A station that answers the login's test read and then nothing: the coupler's feature registers
// R247 and R248 were never read, so the login says nothing of the station-settings feature (it
// used to report it as not supported, judged from the zeros of registers never read).
TEST(LinkLostLogin, SaysNothingOfAFeatureJudgedFromRegistersNeverRead)
{
    for (const int language : {9, 7}) {
        SCOPED_TRACE(language);
        test::LoginEnvironment env;
        test::SimProcess sim(QStringLiteral("demo.xml"));
        ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
        const std::unique_ptr<test::FakeMainWindow> owner =
            test::startOnSerialPort2(env, sim.linkPath(), {{QStringLiteral("Timeout"), kTimeout}});
        ASSERT_NE(owner, nullptr);
        LanguageHelper().SetThreadLanguage(language, 1);
        modStartup::fInitDeviceChannel();
        ASSERT_TRUE(globals().gobjDevCom);
        ASSERT_EQ(sim.command(QStringLiteral("fault noanswer after 1")).left(2), QStringLiteral("ok"));
        clsProject::instance().setOnline(true);

        EXPECT_FALSE(clsProject::instance().Online());
        const QStringList lines = test::boxLines(owner->txtLogBox);
        EXPECT_TRUE(lines.filter(QStringLiteral("Scan incomplete")).size() == 1
                    || lines.filter(QStringLiteral("Scan unvollständig")).size() == 1)
            << lines.join(QLatin1Char('\n')).toStdString();
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(QStringLiteral("station-settings"), Qt::CaseInsensitive)) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("Stations-Einstellungen"))) << line.toStdString();
        }
        qunsetenv("TARVIK_SERIAL_DEVICE_2");
    }
    LanguageHelper().SetThreadLanguage(9, 1);
}

// A login to a station that does not answer held the window for its four test reads in one piece,
// each waiting out the time-out (a time-out of 1000 ms held it 4 s). The reads wait beside the
// window: it answers all along, at a time-out of n as at 4n, and the login still tries four times,
// tells each and stays offline with the port closed again. The station answering again, the next
// login is whole.
TEST(SilentStationLogin, TheWindowAnswersWhileTheTestReadsWait)
{
    for (const int timeoutMs : {150, 600}) {
        SCOPED_TRACE(timeoutMs);
        test::LoginEnvironment env;
        test::SimProcess sim(QStringLiteral("demo.xml"));
        ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
        const std::unique_ptr<test::FakeMainWindow> owner =
            test::startOnSerialPort2(env, sim.linkPath(), {{QStringLiteral("Timeout"), QString::number(timeoutMs)}});
        ASSERT_NE(owner, nullptr);
        modStartup::fInitDeviceChannel();
        ASSERT_TRUE(globals().gobjDevCom);
        auto counter = std::make_shared<TimeoutCounter>(globals().gobjDevCom);
        globals().gobjDevCom = counter;
        ASSERT_EQ(sim.command(QStringLiteral("fault noanswer")).left(2), QStringLiteral("ok"));

        test::WindowLateness lateness;
        clsProject::instance().setOnline(true);
        const qint64 waited = lateness.elapsedMs();
        test::expectWindowAnswered(lateness, "through the login's test reads");

        EXPECT_FALSE(clsProject::instance().Online());
        EXPECT_EQ(counter->timeouts, clsProject::kTestReadTries);
        EXPECT_GE(waited, clsProject::kTestReadTries * timeoutMs * 9 / 10) << "each read waits out its time-out";
        EXPECT_EQ(counter->closes, 1) << "the port is closed again";
        // After the program's greeting.
        const QStringList lines = test::boxLines(owner->txtLogBox).mid(1);
        ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("0 Timeout"), QStringLiteral("1 Timeout"),
                                               QStringLiteral("2 Timeout"), QStringLiteral("3 Timeout")}));
        EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Login: no answer from COM2"))) << lines[4].toStdString();

        ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
        clsProject::instance().setOnline(true);
        EXPECT_TRUE(clsProject::instance().Online());
        clsProject::instance().setOnline(false);
        qunsetenv("TARVIK_SERIAL_DEVICE_2");
    }
}

} // namespace
