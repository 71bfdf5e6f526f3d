// The shipped station of counter, analog, watchdog, current-limit and temperature terminals,
// scanned through the in-process device object: every view of its tree opens in a document
// window with its Params text, shows the terminal's registers and writes a change that the
// station keeps.
#include "StationScan.h"
#include "TermViewFixture.h"

namespace tvk::test {

TEST_F(TermViewTest, EveryViewOfTheAnalogStationOpensFromItsTreeEntryAndWrites)
{
    EXPECT_EQ(openEveryTerminalViewAndWrite(QStringLiteral(TVK_SHARE_DIR "/stations/analog.xml")),
              (std::set<QString>{"TvkTerm.clsQT1751", "TvkTerm.clsQT4264", "TvkTerm.clsQT2162", "TvkTerm.clsQT2162b",
                                 "TvkTerm.clsQV2334", "TvkTerm.clsQV23341001", "TvkTerm.clsQT3552", "TvkTerm.clsQT3582",
                                 "TvkTerm.clsQT3524", "TvkTerm.clsQT3514", "TvkTerm.clsQT3852", "TvkTerm.clsQT3952",
                                 "TvkTerm.clsQT3971", "TvkTerm.clsQT3141", "TvkTerm.clsQT3052", "TvkTerm.clsQT30529191",
                                 "TvkTerm.clsQT3008", "TvkTerm.clsQT3002", "TvkTerm.clsQT30580010"}));
}

} // namespace tvk::test
