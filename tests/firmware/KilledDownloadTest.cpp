// A firmware download over a serial line at 9600 baud in a program that is killed (SIGKILL) at a
// moment of the run: the file of couplers left in their boot loader then says how far the run got,
// and that is what the next start of the program knows and asks about.
#include <gtest/gtest.h>

#include <csignal>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/devcom/SerialDeviceObj.h"
#include "platform/registry/RegAccess.h"
#include "services/firmware/loader/LeftCouplers.h"
#include "services/firmware/service/FirmwareService.h"
#include "support/SimProcess.h"

using namespace tvk;
using namespace tvk::firmware;

namespace {

constexpr char kCoupler[] = "serial COM1 multipoint 0";

struct KillPoint {
    const char* name;
    const char* fault;      // the simulated boot loader's fault, empty for none
    const char* killAt;     // the child's line at which it is killed ("sector" lines: a share of the bar)
    double share;           // for "sector": the share of the sectors sent
};

// What the child printed when it was killed: the last line and the sectors sent so far.
struct Killed {
    QByteArray lastLine;
    int sent = 0;
    int total = 0;
    bool ended = false;
};

Killed runAndKill(const test::SimProcess& sim, const QString& data, const KillPoint& point)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVIK_SERIAL_DEVICE_1"), sim.linkPath());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(TVK_FIRMWARE_DOWNLOAD_CHILD),
                {data, QStringLiteral(TVK_SOURCE_DIR "/resources/files/Firmware/demo-coupler.hex"),
                 QStringLiteral("9600")});
    Killed killed;
    if (!child.waitForStarted(10000))
        return killed;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (!child.canReadLine() && !child.waitForReadyRead(200)) {
            if (child.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            killed.lastLine = line;
            const QList<QByteArray> words = line.split(' ');
            if (words[0] == "sector" && words.size() == 3) {
                killed.sent = words[1].toInt();
                killed.total = words[2].toInt();
            }
            if (words[0] == "end")
                killed.ended = true;
            bool now = words[0] == point.killAt;
            if (now && words[0] == "sector")
                now = killed.sent >= static_cast<int>(point.share * killed.total + 0.5);
            if (now) {
                ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
                child.waitForFinished(5000);
                return killed;
            }
        }
    }
    child.kill();
    child.waitForFinished(5000);
    return killed;
}

} // namespace

// Each moment of the run leaves its own entry: before the boot loader answered the command that
// sends the coupler there, after the erase was asked for, at 30 % and 69 % of the sectors (the
// count of those confirmed, at most one behind the sector under way), at the very end (all of them
// confirmed). The next start knows the coupler as the file says, in both languages.
TEST(KilledDownload, TheNextStartKnowsHowFarTheKilledRunGot)
{
    const KillPoint points[] = {
        {"before the boot loader answered", "firmware-fault noanswer", "silence", 0},
        {"after the erase", "", "erase", 0},
        {"at 30 % of the sectors", "", "sector", 0.30},
        {"at 69 % of the sectors", "", "sector", 0.69},
        {"at the very end", "", "sector", 1.0},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.name);
        test::SimProcess sim(QStringLiteral("demo.xml"), {QStringLiteral("--baud"), QStringLiteral("9600")});
        ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
        if (*point.fault)
            ASSERT_TRUE(sim.command(QString::fromLatin1(point.fault)).startsWith(QLatin1String("ok")));
        QTemporaryDir data;
        const Killed killed = runAndKill(sim, data.path(), point);
        ASSERT_FALSE(killed.ended) << "the run ended before its moment: " << killed.lastLine.toStdString();
        ASSERT_EQ(killed.lastLine.split(' ')[0], QByteArray(point.killAt));

        QFile file(data.filePath(QStringLiteral("CouplersInBootLoader.txt")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::map<QString, LeftState> read;
        QString why;
        ASSERT_TRUE(parseLeftCouplers(file.readAll(), read, why)) << why.toStdString();
        ASSERT_EQ(read.count(QString::fromLatin1(kCoupler)), 1u);
        const LeftState left = read.at(QString::fromLatin1(kCoupler));
        const QByteArray at = point.killAt;
        if (at == "silence") {
            EXPECT_EQ(left.kind, LeftState::Kind::CommandSent);
        } else if (at == "erase") {
            EXPECT_TRUE(left.kind == LeftState::Kind::EraseAsked
                        || (left.kind == LeftState::Kind::Stopped && left.done == 0))
                << static_cast<int>(left.kind) << " " << left.done;
        } else {
            EXPECT_EQ(left.kind, LeftState::Kind::Stopped);
            EXPECT_EQ(static_cast<int>(left.total), killed.total);
            // The sector under way may have been confirmed before the kill, not one after it; the
            // count is written at most every 100 ms and never more than a tenth of the download
            // apart, so it stays behind the sectors sent by no more than a tenth of them.
            EXPECT_LE(static_cast<int>(left.done), killed.sent);
            EXPECT_GE(static_cast<int>(left.done), killed.sent - 1 - (killed.total + 9) / 10);
        }

        // The next start of the program, on the data folder the killed one left.
        qputenv("TARVIK_DATA_DIR", data.path().toLocal8Bit());
        leftCouplers::reload();
        devcom::SerialDeviceObj dev;
        dev.params().setPort(1);
        FirmwareService service;
        for (const int language : {7, 9}) {
            LanguageHelper().SetThreadLanguage(language, 1);
            EXPECT_EQ(service.LeftInBootLoader(&dev), left.text());
            EXPECT_FALSE(left.text().isEmpty());
        }
        LanguageHelper().SetThreadLanguage(7, 1);
        qunsetenv("TARVIK_DATA_DIR");
        leftCouplers::reload();
    }
}
