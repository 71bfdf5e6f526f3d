// A station that stops answering in the middle of the scan, or whose answers arrive with bad CRCs:
// the report box says so, the program stays usable (log out, log in again, the whole station), and
// neither a description file built from lost requests nor a station document of the incomplete
// scan is left behind; the last complete "test2b.xml" stays as it was.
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
                            {QStringLiteral("Timeout"), QStringLiteral("100")},
                            {QStringLiteral("DeleteDevices"), QStringLiteral("0")}});
    ASSERT_NO_FATAL_FAILURE(session.start());
    const QString program = session.programFolder();
    const QString cache = program + QStringLiteral("/Cache/Devices");

    // 1. The first login, with no description cached yet: the station stops answering after the
    //    login's test read, the coupler and the first four terminals (20 requests).
    ASSERT_EQ(sim.command(QStringLiteral("fault %1 after 20").arg(QLatin1String(c.fault))).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    ASSERT_TRUE(session.online());
    const QStringList report = session.reportLines();
    ASSERT_EQ(incompleteLines(report).size(), 2) << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("Scan incomplete: "))) << report[1].toStdString();
    EXPECT_TRUE(report[1].contains(QStringLiteral("(the first at position 5: %1)").arg(QLatin1String(c.firstCode))))
        << report[1].toStdString();
    EXPECT_EQ(report[2], QStringLiteral("The tree shows what was read; \"test2b.xml\" was not replaced. Log out and in "
                                        "again to scan anew."));
    // What was read before the fault is in the tree.
    ASSERT_GE(session.tree()->topLevelItemCount(), 5);
    EXPECT_EQ(session.tree()->topLevelItem(4)->text(0), QStringLiteral("Pos 4: QT2752-0000  (2 channel intelligent)"));
    // No "test2b.xml" of the incomplete scan; its debug copy "test2.xml" is whole and holds what
    // the tree shows; only descriptions of devices read in full are cached.
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("/test2b.xml")));
    EXPECT_EQ(stationFileDevices(program + QStringLiteral("/test2.xml")).size(), session.tree()->topLevelItemCount());
    const auto cachedAfterFault = filesBelow(cache);
    QStringList cachedNames;
    for (const auto& [name, bytes] : cachedAfterFault)
        cachedNames << name;
    // (The bus end terminal's description needs no request.)
    EXPECT_EQ(cachedNames, (QStringList{"HV3880-0000.xml", "QT1xx4-0000.xml", "QT1xx8-0000.xml", "QT2752-0000.xml",
                                        "QT2xx4-0000.xml", "QT9580-0000.xml"}));

    // 2. The station answers again: log out and in, the whole station; the cached descriptions
    //    were complete (the tree from them is the station's) and are used as they are.
    ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(2));
    ASSERT_FALSE(session.online());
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
    EXPECT_EQ(stationFileDevices(program + QStringLiteral("/test2b.xml")).size(), 12);

    // 3. With every description cached, the station fails again in the middle of the scan: the
    //    complete "test2b.xml" and the cache stay as they were (the scan's own debug copy and
    //    firmware report are replaced whole).
    auto before = filesBelow(program);
    ASSERT_TRUE(session.clickOnlineItem(2));
    ASSERT_EQ(sim.command(QStringLiteral("fault %1 after 12").arg(QLatin1String(c.fault))).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(1));
    ASSERT_TRUE(session.online());
    EXPECT_EQ(incompleteLines(session.reportLines()).size(), 2) << session.reportLines().join(QLatin1Char('\n')).toStdString();
    auto after = filesBelow(program);
    EXPECT_EQ(after.size(), before.size()) << "no file left beside the program";
    EXPECT_EQ(stationFileDevices(program + QStringLiteral("/test2.xml")).size(), session.tree()->topLevelItemCount());
    for (const QString scanOutput : {QStringLiteral("test2.xml"), QStringLiteral("Report/TrvkFP.txt")}) {
        before.erase(scanOutput);
        after.erase(scanOutput);
    }
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        EXPECT_EQ(after.at(name), bytes) << name.toStdString();
    }

    // Still usable: logout closes the port.
    ASSERT_EQ(sim.command(QStringLiteral("fault none")).left(2), QStringLiteral("ok"));
    ASSERT_TRUE(session.clickOnlineItem(2));
    EXPECT_FALSE(session.online());
    EXPECT_EQ(session.tree()->topLevelItemCount(), 0);
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
}

INSTANTIATE_TEST_SUITE_P(Faults, ScanFault,
                         testing::Values(FaultCase{"noanswer", "ComErrTimeout1"}, FaultCase{"badcrc", "ComErrCRC"}),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.fault); });

} // namespace

} // namespace tvk::test
