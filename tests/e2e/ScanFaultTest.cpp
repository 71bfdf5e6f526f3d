// A station that stops answering in the middle of the scan, or whose answers arrive with bad CRCs or
// name another register: the report box says so, the program stays usable (log in again, the whole
// station), and neither a description file built from lost requests nor a station document of the
// incomplete scan is left behind; the last complete "test2b.xml" stays as it was. A scan that lost
// the link ends the login offline.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

struct FaultCase {
    const char* fault;       // the simulated station's fault
    const char* firstCode;   // what the report box names
    const char* timeoutMs;   // the channel's time-out: long where the station answers (badly), so that an
                             // answer the busy machine delays is not taken for none
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.fault;
}

// Every file below a folder, relative to it, with its bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[QDir(folder).relativeFilePath(path)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

class ScanFault : public testing::TestWithParam<FaultCase> {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }
};

// The lines of the report box that tell of the incomplete scan.
QStringList incompleteLines(const QStringList& report)
{
    return report.filter(QStringLiteral("Scan incomplete")) + report.filter(QStringLiteral("test2b.xml"));
}

TEST_P(ScanFault, IsReportedLeavesNoPartialFilesAndTheProgramStaysUsable)
{
    const FaultCase c = GetParam();
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    ProgramSession session({{QStringLiteral("Device"), QStringLiteral("0")},
                            {QStringLiteral("Port"), QStringLiteral("1")},
                            {QStringLiteral("Timeout"), QLatin1String(c.timeoutMs)},
                            {QStringLiteral("DeleteDevices"), QStringLiteral("0")}});
    ASSERT_NO_FATAL_FAILURE(session.start());
    const QString data = session.dataFolder();
    const QString cache = data + QStringLiteral("/Cache/Devices");
    const auto shipped = filesBelow(session.programFolder());

    // 1. The first login, with no description cached yet: the station stops answering after the
    //    login's test read, the coupler and the first four terminals (20 requests). The scan gives
    //    the link up and the login ends there, offline, with nothing written but the descriptions
    //    of the devices read in full.
    ASSERT_EQ(sim.command(QStringLiteral("fault %1 after 20").arg(QLatin1String(c.fault))).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    EXPECT_FALSE(session.online());
    QStringList report = session.reportLines();
    ASSERT_EQ(report.size(), 3) << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("Scan incomplete: "))) << report[1].toStdString();
    EXPECT_TRUE(report[1].contains(QStringLiteral("(the first at position 5: %1)").arg(QLatin1String(c.firstCode))))
        << report[1].toStdString();
    EXPECT_EQ(report[2], QStringLiteral("The station no longer answers: \"test2b.xml\" was not replaced. Offline."));
    EXPECT_EQ(session.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/test2b.xml")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/test2.xml")));
    const auto cachedAfterFault = filesBelow(cache);
    QStringList cachedNames;
    for (const auto& [name, bytes] : cachedAfterFault)
        cachedNames << name;
    // (The bus end terminal's description needs no request.)
    EXPECT_EQ(cachedNames, (QStringList{"HV3880-0000.xml", "QT1xx4-0000.xml", "QT1xx8-0000.xml", "QT2752-0000.xml",
                                        "QT2xx4-0000.xml", "QT9580-0000.xml"}));

    // 2. The station answers again: the next login is whole; the cached descriptions were complete
    //    (the tree from them is the station's) and are used as they are.
    ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    ASSERT_TRUE(session.online());
    EXPECT_TRUE(incompleteLines(session.reportLines()).isEmpty());
    EXPECT_EQ(session.topTexts().size(), 12);
    EXPECT_EQ(session.topTexts().last(), QStringLiteral("Pos 11: QT9580-0000  (End terminal)"));
    EXPECT_EQ(ProgramSession::childTexts(session.tree()->topLevelItem(4)), (QStringList{"Channel 1", "Channel 2"}));
    EXPECT_EQ(ProgramSession::childTexts(session.tree()->topLevelItem(3)).size(), 8);
    const auto cachedAfterRecovery = filesBelow(cache);
    for (const auto& [name, bytes] : cachedAfterFault)
        EXPECT_EQ(cachedAfterRecovery.at(name), bytes) << name.toStdString();
    EXPECT_EQ(cachedAfterRecovery.size(), 12u);
    EXPECT_EQ(stationFileDevices(data + QStringLiteral("/test2b.xml")).size(), 12);

    // 3. With every description cached (the login checks the coupler's against its table directory,
    //    one request more), two requests in the middle of the scan are lost and the
    //    station answers again: the scan is reported incomplete, the tree shows what was read, and
    //    the complete "test2b.xml" and the cache stay as they were (the scan's own debug copy and
    //    firmware report are replaced whole).
    auto before = filesBelow(data);
    ASSERT_TRUE(session.clickOnlineItem(2));
    ASSERT_EQ(sim.command(QStringLiteral("fault %1 2 after 13").arg(QLatin1String(c.fault))).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    ASSERT_TRUE(session.online());
    report = session.reportLines();
    ASSERT_EQ(incompleteLines(report).size(), 2) << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("Scan incomplete: 2 requests "))) << report[1].toStdString();
    EXPECT_TRUE(report[1].endsWith(QStringLiteral(": %1).").arg(QLatin1String(c.firstCode)))) << report[1].toStdString();
    EXPECT_EQ(report[2], QStringLiteral("The tree shows what was read; \"test2b.xml\" was not replaced. Log out and in "
                                        "again to scan anew."));
    EXPECT_EQ(session.tree()->topLevelItemCount(), 12);
    auto after = filesBelow(data);
    EXPECT_EQ(after.size(), before.size()) << "no file left behind";
    EXPECT_EQ(stationFileDevices(data + QStringLiteral("/test2.xml")).size(), session.tree()->topLevelItemCount());
    for (const QString scanOutput : {QStringLiteral("test2.xml"), QStringLiteral("Report/TrvkFP.txt")}) {
        before.erase(scanOutput);
        after.erase(scanOutput);
    }
    for (const auto& [name, bytes] : before) {
        // The native modules' logs (the mapping after the login) go on growing.
        if (name.startsWith(QLatin1String("Report/")) && name.endsWith(QLatin1String(".log")))
            continue;
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        EXPECT_EQ(after.at(name), bytes) << name.toStdString();
    }

    // 4. The station stops for good in the middle of that scan: offline, and not one file changed.
    ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(2));
    before = filesBelow(data);
    ASSERT_EQ(sim.command(QStringLiteral("fault %1 after 12").arg(QLatin1String(c.fault))).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    EXPECT_FALSE(session.online());
    EXPECT_EQ(session.reportLines().size(), 3) << session.reportLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filesBelow(data), before);

    // Still usable, and nothing was ever written beside the program.
    ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    EXPECT_TRUE(session.online());
    ASSERT_TRUE(session.clickOnlineItem(2));
    EXPECT_FALSE(session.online());
    EXPECT_EQ(session.tree()->topLevelItemCount(), 0);
    EXPECT_EQ(filesBelow(session.programFolder()), shipped);
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
}

INSTANTIATE_TEST_SUITE_P(Faults, ScanFault,
                         testing::Values(FaultCase{"noanswer", "ComErrTimeout1", "100"},
                                         FaultCase{"badcrc", "ComErrCRC", "1000"},
                                         FaultCase{"mismatch", "ComErrOtherAnswer", "1000"}),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.fault); });

} // namespace

} // namespace tvk::test
