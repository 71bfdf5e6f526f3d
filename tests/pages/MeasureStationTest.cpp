// The shipped station of the measurement terminals, scanned as the program scans it: every page of its tree
// opens in a document window from its tree entry, shows its terminal's values, and writes a change
// that the station keeps, with R31 back at 0.
#include "PageFixture.h"

namespace tvk::test {
namespace {

using MeasureStation = PageTest;

TEST_F(MeasureStation, EveryPageOfTheStationOpensFromItsTreeEntryAndWritesAChange)
{
    // The scope pages write R32 of both channels from channel 0; the load cell and the encoder work
    // on channel 0 whatever their channel.
    const std::set<QString> opened = openEveryPageAndWriteAChange(
        QStringLiteral(TVK_SHARE_DIR "/stations/measure.xml"), [](const QString& progId, int channel) {
            for (const char* type : {"3912", "3911", "3976", "5871"}) {
                if (progId.endsWith(QLatin1String(type)))
                    return 0;
            }
            return channel;
        });
    EXPECT_EQ(opened, (std::set<QString>{"TvkTermHw.configQT3912", "TvkTermHw.configQT3911", "TvkTermHw.configQT3976",
                                         "TvkTermHw.configQT5871", "TvkTermHw.configQT3832", "TvkTermHw.configQT32x4",
                                         "TvkTermHw.configQT32x8", "TvkTermHw.configQT3253"}));
}

} // namespace
} // namespace tvk::test
