// A station of the measurement terminals, scanned as the program scans it: every page of its tree
// opens in a document window from its tree entry, shows its terminal's values, and writes a change
// that the station keeps, with R31 back at 0.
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
            const int channel = entry.attribute(QStringLiteral("UserData")).toInt();
            SCOPED_TRACE(progId.toStdString() + " at " + std::to_string(position) + "/" + std::to_string(channel));
            const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
            QWidget* view = doc->oControl();
            ASSERT_NE(view, nullptr);
            opened.insert(progId);
            EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text().startsWith(QStringLiteral("Version ")));
            EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QString::number(position));
            EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblDeviceState"))->isHidden());

            // The scope pages write R32 of both channels from channel 0; the load cell and the
            // encoder work on channel 0 whatever their channel.
            const bool scope = progId.contains(QLatin1String("QT391"));
            const int written = scope || progId.endsWith(QLatin1String("3976")) || progId.endsWith(QLatin1String("5871")) ? 0 : channel;
            auto registers = [&] {
                std::vector<uint16_t> out;
                for (int r = 32; r < 64; ++r) {
                    uint16_t v = 0;
                    dev->station().peek(position, written, r, v);
                    out.push_back(v);
                }
                return out;
            };
            const std::vector<uint16_t> before = registers();
            QCheckBox* box = view->findChild<QCheckBox*>(QStringLiteral("chkMode_1"));
            for (QCheckBox* b : view->findChildren<QCheckBox*>()) {
                if (!box && b->objectName().startsWith(QLatin1String("chkFeature")) && b->isEnabled() && !b->isHidden())
                    box = b;
            }
            ASSERT_NE(box, nullptr);
            box->click();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            EXPECT_TRUE(answers.messages().empty());
            EXPECT_NE(registers(), before);
            for (int ch : {0, written}) {
                uint16_t codeWord = 1;
                EXPECT_TRUE(dev->station().peek(position, ch, family::kRegCodeWord, codeWord));
                EXPECT_EQ(codeWord, 0);
            }
        }
    }
    EXPECT_EQ(opened, (std::set<QString>{"TvkTermHw.configQT3912", "TvkTermHw.configQT3911", "TvkTermHw.configQT3976",
                                         "TvkTermHw.configQT5871", "TvkTermHw.configQT3832", "TvkTermHw.configQT32x4",
                                         "TvkTermHw.configQT32x8", "TvkTermHw.configQT3253"}));
}

} // namespace
} // namespace tvk::test
