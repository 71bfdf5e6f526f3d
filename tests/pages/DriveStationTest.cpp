// The shipped station of drive, output and power terminals, scanned as the program scans it: every
// page of its tree opens in a document window from its tree entry, shows its terminal, and writes a
// change that the station keeps.
#include "PageFixture.h"

namespace tvk::test {
namespace {

using DriveStation = PageTest;

TEST_F(DriveStation, EveryPageOfTheStationOpensFromItsTreeEntryAndWritesAChange)
{
    // The motor starter writes channel 0.
    const std::set<QString> opened = openEveryPageAndWriteAChange(
        QStringLiteral(TVK_SHARE_DIR "/stations/drives.xml"), [](const QString& progId, int channel) {
            return progId.endsWith(QLatin1String("8551")) ? 0 : channel;
        });
    EXPECT_EQ(opened, (std::set<QString>{"TvkTermHw.configQT2371", "TvkTermHw.configQT8551", "TvkTermHw.configQT42x4",
                                         "TvkTermHw.configQT42x8", "TvkTermHw.configQT2792", "TvkTermHw.configQT2772",
                                         "TvkTermHw.configQT2795"}));
}

} // namespace
} // namespace tvk::test
