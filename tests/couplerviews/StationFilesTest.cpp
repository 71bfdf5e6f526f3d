// Every shipped coupler station scanned as the program scans it: the coupler's fieldbus settings
// entry opens its view in a document window, the view shows table 100 as the station holds it,
// and a change written through Apply is kept by the station.
#include <QLineEdit>

#include "CouplerViewFixture.h"
#include "app/station/frmDocument.h"
#include "support/StationScan.h"

namespace tvk::test {

// Takes each listed station file through the whole path from simulated device to written register.
// The device is loaded and scanned, the view entry with user data 100 is looked up in the
// coupler's node, and a document window is built from that entry. The test then compares the shown
// value with the register, changes it, clicks Apply and reads the register back. The scan has to
// come first, because the node and the parameters given to the window come from its result.
TEST_F(CouplerViewTest, EveryCouplerStationOpensItsViewAndKeepsAChange)
{
    struct Station {
        const char* file;
        const char* progId;
        const char* field;   // a number field of the view
        int reg;             // the register it shows
    };
    // A row without a field takes the combo box path below, and its register number 0 is not used.
    const Station stations[] = {
        {"coupler-hv2550.xml", "TvkTerm.clsSpecificHV2550", "editTab100Reg9", 9},
        {"coupler-hv3550.xml", "TvkTerm.clsSpecificHV3550", "editTab100Reg1", 1},
        {"coupler-hv3580.xml", "TvkTerm.clsSpecificHV3580", "editReg_1", 1},
        {"coupler-hv4550.xml", "TvkTerm.clsSpecificHV4550", "editTab100Reg2", 2},
        {"coupler-hv5550.xml", "TvkTerm.clsSpecificHV5550", "editTab100Reg2", 2},
        {"coupler-hv5850.xml", "TvkTerm.clsSpecificHV5850", nullptr, 0},
        {"coupler-hv5880.xml", "TvkTerm.clsSpecificHV5880", nullptr, 0},
        {"coupler-hv5050.xml", "TvkTerm.clsSpecificHV5050", "editTab100Reg5", 5},
        {"coupler-hv8550.xml", "TvkTerm.clsSpecificHV8550", "editTab100Reg0", 0},
        {"coupler-rg505.xml", "TvkTerm.clsSpecificRG505", "editTab100Reg5", 5},
        {"coupler-hv7950.xml", "TvkTerm.clsSpecificHV7950", "editTab100Reg0", 0},
        {"coupler-hv7970.xml", "TvkTerm.clsSpecificHV7970", "editTab100Reg4", 4},
    };
    for (const Station& s : stations) {
        SCOPED_TRACE(s.file);
        StationScan scan(QStringLiteral(TVK_SHARE_DIR));
        // Each pass loads its own device, so a value written for one station does not reach the
        // next.
        m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/") + QLatin1String(s.file));
        const xml::Node stationNode = scan.scan(m_dev.get());
        ASSERT_TRUE(stationNode);
        const xml::Node coupler = stationNode.selectSingleNode(QStringLiteral("Devices/Device[@Pos='0']"));
        ASSERT_TRUE(coupler);
        const xml::Node entry = coupler.selectSingleNode(QStringLiteral(".//View[@UserData='100']"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry.attribute(QStringLiteral("ProgID")), QLatin1String(s.progId));
        // The description lists table 100 with the station's length.
        const xml::Node table = coupler.selectSingleNode(QStringLiteral("Tables/Table[@Number='100']"));
        ASSERT_TRUE(table);
        EXPECT_EQ(table.attribute(QStringLiteral("Length")).toInt(), m_dev->station().table(100)->length());

        Params params;
        params.UserData = entry.attribute(QStringLiteral("UserData"));
        auto* doc = new app::frmDocument;
        // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed
        // twice.
        doc->setAttribute(Qt::WA_DeleteOnClose, false);
        std::unique_ptr<app::frmDocument> owner(doc);
        xml::Node node = coupler;
        DevComPtr dev = m_dev;
        doc->fKonstructor(node, dev, QString::fromLatin1(s.progId), params.fullText());
        ASSERT_EQ(doc->progId(), QLatin1String(s.progId));
        QWidget* view = doc->oControl();
        ASSERT_NE(view, nullptr);
        // The window is never shown here, so isVisible() would be false in any case; isVisibleTo
        // tells whether the label itself is hidden.
        EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("lblDeviceState"))->isVisibleTo(view));

        if (s.field) {
            auto* field = view->findChild<QLineEdit*>(QLatin1String(s.field));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QString::number(reg(s.reg)));
            // One more than the station holds, so that Apply has a real change to write.
            field->setText(QString::number(reg(s.reg) + 1));
        } else {
            // The CANopen views: the (1,1) rate picked as the user does.
            auto* combo = view->findChild<QComboBox*>(QStringLiteral("comboHV5x50_3"));
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(8);
            // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
            // signal is sent by hand.
            emit combo->activated(8);
        }
        // The combo box's register depends on the view: 37 for the HV5850, 3 for the HV5880.
        const int reg3 = s.field ? s.reg : (QLatin1String(s.progId).endsWith(QLatin1String("5850")) ? 37 : 3);
        const uint16_t before = reg(reg3);
        // Must exist before the click, so that a message box raised by Apply is answered instead
        // of waiting for a user.
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
        // The combo box may change only the low four bits: 0x1234 would become 0x1238, with the
        // upper twelve bits kept.
        EXPECT_EQ(reg(reg3), s.field ? before + 1 : ((before & 0xFFF0) | 8));
        EXPECT_TRUE(m_dev->station().writeProtected());
    }
}

} // namespace tvk::test
