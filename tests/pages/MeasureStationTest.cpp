// A station of the measurement terminals, scanned as the program scans it: every page of
// its tree opens in a document window from its tree entry, shows its terminal's values, and writes
// a change that the station keeps, with R31 back at 0.
#include <QCheckBox>

#include "PageFixture.h"
#include "StationScan.h"

namespace tvk::test {
namespace {

using MeasureStation = PageTest;

TEST_F(MeasureStation, EveryPageOfTheStationOpensFromItsTreeEntryAndWritesAChange)
{
    const std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/tests/pages/measure-station.xml"));
    ASSERT_TRUE(dev);
    ScannedStation scanned(dev.get());
    ASSERT_TRUE(scanned.stationNode());
    std::set<QString> opened;
    for (const xml::Node& device : scanned.stationNode().selectNodes(QStringLiteral("Devices/Device"))) {
        for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTermHw.config')]"))) {
            const QString progId = entry.attribute(QStringLiteral("ProgID"));
            const int position = device.attribute(QStringLiteral("Pos")).toInt();
            SCOPED_TRACE(progId.toStdString() + " at " + std::to_string(position));
            const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
            QWidget* view = doc->oControl();
            ASSERT_NE(view, nullptr);
            opened.insert(progId);
            EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text().startsWith(QStringLiteral("Version ")));
            EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblDeviceState"))->isHidden());
            EXPECT_NE(view->findChild<QLineEdit*>(QStringLiteral("lblRegValue_2"))->text(), QStringLiteral("0"));

            uint16_t before = 0;
            dev->station().peek(position, 0, 32, before);
            view->findChild<QCheckBox*>(QStringLiteral("chkMode_1"))->click();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            EXPECT_TRUE(answers.messages().empty());
            uint16_t after = 0, codeWord = 1;
            dev->station().peek(position, 0, 32, after);
            EXPECT_EQ(after, before ^ 0x0020);
            EXPECT_TRUE(dev->station().peek(position, 0, family::kRegCodeWord, codeWord));
            EXPECT_EQ(codeWord, 0);
        }
    }
    EXPECT_EQ(opened, (std::set<QString>{"TvkTermHw.configQT3912", "TvkTermHw.configQT3911"}));
}

} // namespace
} // namespace tvk::test
