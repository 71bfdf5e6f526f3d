// The program itself (bin/Tarvik), started as a user starts it, headless, with a registry, data and
// program folder of its own: it starts and ends cleanly, and its scripted demo session logs in to
// the simulated station, opens a terminal view, saves a picture of the window and ends.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs the program with the session's folders and the given environment; waits at most 20 s.
ProgramRun runProgram(ProgramSession& session, const QStringList& environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TARVIK_REGISTRY_ROOT"), session.environment().registryFolder());
    env.insert(QStringLiteral("TARVIK_DATA_DIR"), session.environment().dataFolder());
    env.insert(QStringLiteral("TARVIK_RESOURCE_DIR"), session.programFolder());
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TVK_PROGRAM), {});
    ProgramRun run;
    if (!process.waitForStarted(5000))
        return run;
    run.finished = process.waitForFinished(60000);   // a bound for a program that hangs
    if (!run.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

TEST(ProgramProcess, StartsAndEndsCleanly)
{
    ProgramSession session;   // registry and folders only; the program runs in its own process
    const ProgramRun run = runProgram(session, {QStringLiteral("TARVIK_QUIT_AFTER_MS=200")});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The window was loaded and unloaded: its placement is stored at the end.
    bool stored = false;
    session.environment().userValue(QStringLiteral("MainWidth"), &stored);
    EXPECT_TRUE(stored);
}

TEST(ProgramProcess, DemoSessionLogsInOpensAViewAndSavesThePicture)
{
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("requests.log"));
    SimProcess sim(QStringLiteral("demo.xml"), {QStringLiteral("--log"), log});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session({{QStringLiteral("Device"), QStringLiteral("0")},
                            {QStringLiteral("Port"), QStringLiteral("1")},
                            {QStringLiteral("MainWidth"), QStringLiteral("12000")},
                            {QStringLiteral("MainHeight"), QStringLiteral("9000")}});
    const QString picture = logDir.filePath(QStringLiteral("window.png"));
    const ProgramRun run = runProgram(session, {QStringLiteral("TARVIK_SERIAL_DEVICE_1=") + sim.linkPath(),
                                         QStringLiteral("TARVIK_DEMO_SCREENSHOT=") + picture});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();

    const QImage image(picture);
    ASSERT_FALSE(image.isNull()) << run.output.toStdString();
    EXPECT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(stationFileDevices(session.dataFolder() + QStringLiteral("/test2b.xml")).size(), 12);
    EXPECT_FALSE(QFile::exists(session.programFolder() + QStringLiteral("/test2b.xml"))) << "nothing beside the program";
    // The view read its terminal's registers from the station.
    QFile requests(log);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    EXPECT_TRUE(requests.readAll().contains("read pos 4 channel 0 R32"));
}

TEST(ProgramProcess, DemoSessionWithoutAStationFailsWithAReason)
{
    ProgramSession session({{QStringLiteral("Device"), QStringLiteral("0")},
                            {QStringLiteral("Port"), QStringLiteral("1")},
                            {QStringLiteral("Timeout"), QStringLiteral("50")}});
    const QString picture = session.environment().dataFolder() + QStringLiteral("/window.png");
    const ProgramRun run = runProgram(session, {QStringLiteral("TARVIK_SERIAL_DEVICE_1=") + session.environment().dataFolder()
                                             + QStringLiteral("/no-such-device"),
                                         QStringLiteral("TARVIK_DEMO_SCREENSHOT=") + picture});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.output.contains(QStringLiteral("the login failed"))) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(picture));
}

} // namespace

} // namespace tvk::test
