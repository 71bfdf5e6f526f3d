// The shipped station of the serial and special terminals, scanned as the program scans it: every
// terminal view of its tree opens from its entry, shows its terminal and writes a change that the
// station keeps.
#include "StationScan.h"
#include "TermViewFixture.h"

namespace tvk::test {

TEST_F(TermViewTest, EveryViewOfTheSerialStationOpensFromItsTreeEntryAndWrites)
{
    EXPECT_EQ(openEveryTerminalViewAndWrite(QStringLiteral(TVK_SHARE_DIR "/stations/serial.xml")),
              (std::set<QString>{"TvkTerm.clsQT6551", "TvkTerm.clsQT6581", "TvkTerm.clsQT6501", "TvkTerm.clsQT6591",
                                 "TvkTerm.clsQT6521", "TvkTerm.clsQT6571", "TvkTerm.clsQT6341", "TvkTerm.clsQT6654",
                                 "TvkTerm.clsQV6771", "TvkTerm.clsQT8180"}));
}

} // namespace tvk::test
