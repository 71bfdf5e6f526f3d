// The shipped station of counter, analog, watchdog, current-limit and temperature terminals,
// scanned through the in-process device object: every view of its tree opens in a document
// window with its Params text, shows the terminal's registers and writes a change that the
// station keeps.
#include <set>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "StationScan.h"
#include "TermViewFixture.h"

namespace tvk::test {

namespace {

// A change the user can make in the view: the first feature box that can be clicked, else another
// threshold, else a time or limit field.
bool change(QWidget* view)
{
    for (int k = 0; k < 64; ++k) {
        auto* b = view->findChild<QCheckBox*>(QStringLiteral("chkFeature_%1").arg(k));
        if (b && b->isEnabled() && !b->isHidden()) {
            b->click();
            return true;
        }
    }
    if (auto* option = view->findChild<QRadioButton*>(QStringLiteral("optMA_5"))) {
        option->click();
        return true;
    }
    for (const char* name : {"editReg35", "editReg34"}) {
        if (auto* field = view->findChild<QLineEdit*>(QLatin1String(name))) {
            field->setText(QStringLiteral("1230"));
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(TermViewTest, EveryViewOfTheAnalogStationOpensFromItsTreeEntryAndWrites)
{
    m_dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/analog.xml"));
    ASSERT_TRUE(m_dev);
    ScannedStation scanned(m_dev.get());
    const xml::Node& stationNode = scanned.stationNode();
    ASSERT_TRUE(stationNode);

    // The user registers a view may show: R5..R7 and R32..R63.
    auto userRegisters = [this](int position, int channel) {
        std::vector<uint16_t> out;
        for (int r = 5; r < 64; ++r) {
            if (r <= 7 || r >= 32)
                out.push_back(reg(position, channel, r));
        }
        return out;
    };
    std::set<QString> opened;
    for (const xml::Node& device : stationNode.selectNodes(QStringLiteral("Devices/Device"))) {
        for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTerm.clsQ')]"))) {
            const QString progId = entry.attribute(QStringLiteral("ProgID"));
            const int position = device.attribute(QStringLiteral("Pos")).toInt();
            const int channel = entry.attribute(QStringLiteral("UserData")).toInt();
            SCOPED_TRACE(progId.toStdString() + " at " + std::to_string(position) + "/" + std::to_string(channel));

            const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, m_dev);
            ASSERT_EQ(doc->progId(), progId);
            QWidget* view = doc->oControl();
            ASSERT_NE(view, nullptr);
            opened.insert(progId);

            auto* firmware = view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"));
            ASSERT_NE(firmware, nullptr);
            EXPECT_TRUE(firmware->text().startsWith(QStringLiteral("Version "))) << firmware->text().toStdString();
            EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QString::number(position));
            auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
            ASSERT_NE(state, nullptr);
            EXPECT_TRUE(state->isHidden()) << state->text().toStdString();

            const std::vector<uint16_t> before = userRegisters(position, channel);
            ASSERT_TRUE(change(view));
            forms::ScopedMsgBoxAnswer answers;
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            EXPECT_TRUE(answers.messages().isEmpty());
            EXPECT_NE(userRegisters(position, channel), before);
            EXPECT_EQ(reg(position, channel, family::kRegCodeWord), 0);
        }
    }
    EXPECT_EQ(opened, (std::set<QString>{"TvkTerm.clsQT1751", "TvkTerm.clsQT4264", "TvkTerm.clsQT2162",
                                         "TvkTerm.clsQT2162b", "TvkTerm.clsQV2334", "TvkTerm.clsQV23341001",
                                         "TvkTerm.clsQT3552", "TvkTerm.clsQT3582", "TvkTerm.clsQT3524",
                                         "TvkTerm.clsQT3514", "TvkTerm.clsQT3852", "TvkTerm.clsQT3952",
                                         "TvkTerm.clsQT3971", "TvkTerm.clsQT3141", "TvkTerm.clsQT3052",
                                         "TvkTerm.clsQT30529191", "TvkTerm.clsQT3008", "TvkTerm.clsQT3002",
                                         "TvkTerm.clsQT30580010"}));
}

} // namespace tvk::test
