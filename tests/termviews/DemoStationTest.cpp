// The terminal views as the program opens them: the demo station scanned through the in-process
// device object, each terminal view entry of its tree hosted by a document window with its Params
// text; every view shows the terminal's registers and writes a change that the station keeps.
#include "StationScan.h"
#include "TermViewFixture.h"

namespace tvk::test {

TEST_F(TermViewTest, EveryViewOfTheDemoStationOpensFromItsTreeEntryAndWrites)
{
    EXPECT_EQ(openEveryTerminalViewAndWrite(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml")),
              (std::set<QString>{"TvkTerm.clsQT2752", "TvkTerm.clsQT5851", "TvkTerm.clsQT2701", "TvkTerm.clsQT4552",
                                 "TvkTerm.clsQT5551", "TvkTerm.clsQT5881", "TvkTerm.clsQT5801"}));
}

} // namespace tvk::test
