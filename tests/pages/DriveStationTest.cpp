// The shipped station of drive, output and power terminals, scanned as the program scans it: every
// page of its tree opens in a document window from its tree entry, shows its terminal, and writes a
// change that the station keeps.
#include <QCheckBox>

#include "PageFixture.h"
#include "StationScan.h"

namespace tvk::test {
namespace {

using DriveStation = PageTest;

TEST_F(DriveStation, EveryPageOfTheStationOpensFromItsTreeEntryAndWritesAChange)
{
    const std::shared_ptr<sim::SimDeviceObj> dev =
        sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/drives.xml"));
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

            // The user registers of the channel the page writes (the motor starter: channel 0).
            const int written = progId.endsWith(QLatin1String("8551")) ? 0 : channel;
            auto userRegisters = [&] {
                std::vector<uint16_t> out;
                for (int r = 32; r < 64; ++r) {
                    uint16_t v = 0;
                    dev->station().peek(position, written, r, v);
                    out.push_back(v);
                }
                return out;
            };
            const std::vector<uint16_t> before = userRegisters();
            QCheckBox* box = nullptr;
            for (QCheckBox* b : view->findChildren<QCheckBox*>()) {
                if (b->objectName().startsWith(QLatin1String("chkFeature")) && b->isEnabled() && !b->isHidden()) {
                    box = b;
                    break;
                }
            }
            ASSERT_NE(box, nullptr);
            box->click();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            for (const auto& m : answers.messages())
                EXPECT_NE(m.icon, forms::MsgBox::Icon::Critical) << m.text.toStdString();
            EXPECT_NE(userRegisters(), before);
            uint16_t codeWord = 1;
            EXPECT_TRUE(dev->station().peek(position, written, family::kRegCodeWord, codeWord));
            EXPECT_EQ(codeWord, 0);
        }
    }
    EXPECT_EQ(opened, (std::set<QString>{"TvkTermHw.configQT2371", "TvkTermHw.configQT8551", "TvkTermHw.configQT42x4",
                                         "TvkTermHw.configQT42x8", "TvkTermHw.configQT2792", "TvkTermHw.configQT2772",
                                         "TvkTermHw.configQT2795"}));
}

} // namespace
} // namespace tvk::test
