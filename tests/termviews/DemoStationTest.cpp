// The terminal views as the program opens them: the demo station scanned through the in-process
// device object, each terminal view entry of its tree hosted by a document window with its Params
// text; every view shows the terminal's registers and writes a change that the station keeps.
#include <map>
#include <set>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include "TermViewFixture.h"
#include "app/station/frmDocument.h"
#include "app/station/modDevice.h"
#include "support/shell/ShippedCatalogues.h"

namespace tvk::test {

TEST_F(TermViewTest, EveryViewOfTheDemoStationOpensFromItsTreeEntryAndWrites)
{
    QTemporaryDir dir;
    ShippedCatalogues shipped(QStringLiteral(TVK_SHARE_DIR), dir.path());

    m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    xml::Node stationNode;
    station::ModDevice(shipped.ctx).fScanStation(m_dev.get(), stationNode);
    ASSERT_TRUE(stationNode);

    std::set<QString> opened;
    for (const xml::Node& device : stationNode.selectNodes(QStringLiteral("Devices/Device"))) {
        for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTerm.clsQT')]"))) {
            const QString progId = entry.attribute(QStringLiteral("ProgID"));
            const int position = device.attribute(QStringLiteral("Pos")).toInt();
            const int channel = entry.attribute(QStringLiteral("UserData")).toInt();
            SCOPED_TRACE(progId.toStdString() + " at " + std::to_string(position) + "/" + std::to_string(channel));

            Params params;
            params.UserData = entry.attribute(QStringLiteral("UserData"));
            auto* doc = new app::frmDocument;
            doc->setAttribute(Qt::WA_DeleteOnClose, false);
            std::unique_ptr<app::frmDocument> owner(doc);
            xml::Node node = device;
            DevComPtr dev = m_dev;
            doc->fKonstructor(node, dev, progId, params.fullText());
            ASSERT_EQ(doc->progId(), progId);
            QWidget* view = doc->oControl();
            ASSERT_NE(view, nullptr);
            opened.insert(progId);

            // The header shows the terminal.
            auto* firmware = view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"));
            ASSERT_NE(firmware, nullptr);
            EXPECT_TRUE(firmware->text().startsWith(QStringLiteral("Version "))) << firmware->text().toStdString();
            EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QString::number(position));

            // A change: the first box the user can tick.
            std::vector<uint16_t> before(28);
            for (int r = 0; r < 28; ++r)
                before[static_cast<size_t>(r)] = reg(position, channel, 32 + r);
            QCheckBox* box = nullptr;
            for (int k = 0; k < 32 && !box; ++k) {
                auto* b = view->findChild<QCheckBox*>(QStringLiteral("chkFeature_%1").arg(k));
                if (b && b->isEnabled() && !b->isHidden())
                    box = b;
            }
            ASSERT_NE(box, nullptr);
            box->click();
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            std::vector<uint16_t> after(28);
            for (int r = 0; r < 28; ++r)
                after[static_cast<size_t>(r)] = reg(position, channel, 32 + r);
            EXPECT_NE(after, before);
            EXPECT_EQ(reg(position, channel, family::kRegCodeWord), 0);
        }
    }
    EXPECT_EQ(opened, (std::set<QString>{"TvkTerm.clsQT2752", "TvkTerm.clsQT5851", "TvkTerm.clsQT2701",
                                         "TvkTerm.clsQT4552", "TvkTerm.clsQT5551", "TvkTerm.clsQT5881",
                                         "TvkTerm.clsQT5801"}));
}

} // namespace tvk::test
