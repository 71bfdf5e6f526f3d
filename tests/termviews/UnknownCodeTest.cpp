// A code the station holds that a view's list or option group has no entry for is shown as that
// code, never as another choice: the list shows the code itself, a group ticks no option, and the
// state line says that the view does not know it and writes it back as read. Apply writes it back
// exactly as read; an entry the user picks is written instead. Each view is opened from the tree of
// a shipped station; what reached the station is checked in its request log.
#include <functional>
#include <QComboBox>
#include <QRadioButton>

#include "StationScan.h"
#include "TermViewFixture.h"

namespace tvk::test {

namespace {

struct UnknownCase {
    const char* what;
    const char* file;
    const char* device;     // the beginning of the device's name in the scan
    const char* progId;
    int tableOrChannel;     // of the register (table 100 for a coupler, else the channel)
    int reg;
    uint16_t held;          // what the station holds there
    const char* control;    // the list, or the first option of the group
    const char* shown;      // what the list shows; nullptr: a group, no option ticked
    const char* code;       // the code the state line names
    const char* pick;       // an entry or option the user then chooses
    uint16_t picked;        // the register written then
};

// The value of register reg in the last write that holds it.
std::optional<uint16_t> lastWritten(const sim::SimDeviceObj& dev, int tableOrChannel, int reg)
{
    const auto writes = dev.callsOf(QStringLiteral("VbRegSyncWriteReq"));
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
        const int i = reg - it->first;
        if (it->tableOrChannel == tableOrChannel && i >= 0 && i < static_cast<int>(it->data.size()))
            return static_cast<uint16_t>(it->data[static_cast<size_t>(i)] & 0xFFFF);
    }
    return std::nullopt;
}

} // namespace

TEST_F(TermViewTest, ACodeWithoutAnEntryIsShownAsItselfSaidAndWrittenBackAsRead)
{
    const UnknownCase cases[] = {
        {"CANopen bit rate", "coupler-hv5850.xml", "HV5850", "TvkTerm.clsSpecificHV5850", 100, 34, 31, "comboHV5x50_0",
         "Code 15", "Code 15", "comboHV5x50_0:2", 0x0012},
        {"serial data format", "coupler-hv7950.xml", "HV7950", "TvkTerm.clsSpecificHV7950", 100, 2, 5, "comboHV7950_0",
         "Code 5", "Code 5", nullptr, 0},
        {"encoder evaluation", "bench64.xml", "QT5851", "TvkTerm.clsQT5851", 0, 32, 0x0C01, "optFeature_0", nullptr,
         "Code 0x0C00", "optFeature_2", 0x0801},
        {"high-resolution filter", "analog.xml", "QT3002", "TvkTerm.clsQT3002", 0, 37, 0x000C, "cmbFilter", "Code 12",
         "Code 12", nullptr, 0},
    };
    for (const UnknownCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScannedStationFile station(QStringLiteral(TVK_SHARE_DIR "/stations/") + QLatin1String(c.file));
        const std::shared_ptr<sim::SimDeviceObj>& dev = station.dev();
        ASSERT_TRUE(dev);
        xml::Node device;
        for (const xml::Node& d : station.devices()) {
            if (!device && d.attribute(QStringLiteral("Name")).startsWith(QLatin1String(c.device)))
                device = d;
        }
        ASSERT_TRUE(device);
        const int position = device.attribute(QStringLiteral("Pos")).toInt();
        ASSERT_TRUE(dev->station().poke(position, c.tableOrChannel, c.reg, c.held));
        const xml::Node entry = device.selectSingleNode(QStringLiteral(".//View[@ProgID='%1']").arg(QLatin1String(c.progId)));
        ASSERT_TRUE(entry);
        const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
        QWidget* view = doc->oControl();
        ASSERT_TRUE(view);
        const auto state = [view] { return view->findChild<QLabel*>(QStringLiteral("lblDeviceState"))->text(); };

        if (c.shown) {
            auto* list = view->findChild<QComboBox*>(QLatin1String(c.control));
            ASSERT_TRUE(list);
            EXPECT_EQ(list->currentText(), QLatin1String(c.shown));
        } else {
            auto* first = view->findChild<QRadioButton*>(QLatin1String(c.control));
            ASSERT_TRUE(first);
            for (QRadioButton* o : first->parentWidget()->findChildren<QRadioButton*>())
                EXPECT_FALSE(o->isChecked()) << o->objectName().toStdString();
        }
        EXPECT_TRUE(state().contains(QLatin1String(c.code))) << state().toStdString();
        EXPECT_TRUE(state().contains(QStringLiteral("zurückgeschrieben"))) << state().toStdString();

        // Written back exactly as read.
        const auto apply = [&] {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            for (const auto& m : answers.messages())
                EXPECT_EQ(m.icon, forms::MsgBox::Icon::Question) << m.text.toStdString();
        };
        dev->clearCalls();
        apply();
        EXPECT_EQ(lastWritten(*dev, c.tableOrChannel, c.reg), c.held);
        EXPECT_TRUE(state().contains(QLatin1String(c.code))) << "read back, the code is still told";
        if (!c.pick)
            continue;
        // Another entry chosen is written, and the code is no longer told.
        const QString pick = QLatin1String(c.pick);
        if (pick.contains(u':')) {
            auto* list = view->findChild<QComboBox*>(pick.section(u':', 0, 0));
            const int index = pick.section(u':', 1).toInt();
            list->setCurrentIndex(index);
            emit list->activated(index);
        } else {
            view->findChild<QAbstractButton*>(pick)->click();
        }
        dev->clearCalls();
        apply();
        EXPECT_EQ(lastWritten(*dev, c.tableOrChannel, c.reg), c.picked);
        EXPECT_FALSE(state().contains(QLatin1String(c.code))) << state().toStdString();
    }
}

} // namespace tvk::test
