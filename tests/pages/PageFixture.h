#pragma once
// A register page of TvkTermHw created by its ProgID on a station of the in-process simulated
// device, driven through its controls by objectName.
#include <functional>
#include <set>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <tuple>
#include <utility>
#include <vector>

#include "StationScan.h"
#include "TermViewFixture.h"
#include "platform/forms/DecimalSeparator.h"
#include "platform/forms/SpinButton.h"
#include "support/TypedKeys.h"

namespace tvk::test {

// The notation of the pages' numbers as the tests open them, in the German interface: the decimal
// comma, whatever the machine's number settings.
inline QLocale pageNumbers()
{
    return forms::interfaceLocale(7);
}

using Regs = std::vector<std::pair<int, uint16_t>>;
using Texts = std::vector<std::pair<const char*, const char*>>;

class PageTest : public TermViewTest {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(com::ComponentRegistry::instance().loadLibrary(QStringLiteral(TVK_TERMHW_LIBRARY), &error))
            << error.toStdString();
    }

    static Opening page(const char* cls, const char* name, int channel = 0)
    {
        Opening o;
        o.progId = QStringLiteral("TvkTermHw.") + QLatin1String(cls);
        o.deviceName = QLatin1String(name);
        o.channel = channel;
        return o;
    }
    // A terminal without factory values.
    static QString terminal(const char* type, int channels = 1, const char* firmware = "1A")
    {
        return QStringLiteral("<Terminal type=\"%1\" firmware=\"%2\" channels=\"%3\">"
                              "<Option name=\"defaults\" value=\"off\"/></Terminal>")
            .arg(QLatin1String(type), QLatin1String(firmware))
            .arg(channels);
    }

    // Types a text into a field and leaves it.
    void type(const QString& field, const QString& text)
    {
        auto* e = ctl<QLineEdit>(field);
        e->setText(text);
        emit e->editingFinished();
    }
    QString shown(const QString& field) const { return ctl<QLineEdit>(field)->text(); }
    bool enabled(const QString& name) const { return ctl(name)->isEnabled(); }
    void choose(const QString& combo, int entry)
    {
        auto* c = ctl<QComboBox>(combo);
        c->setCurrentIndex(entry);
        emit c->activated(entry);
    }
    // Sets the registers of a channel before the page opens.
    void pokeAll(int channel, std::initializer_list<std::pair<int, uint16_t>> regs, int position = 1)
    {
        for (const auto& [r, v] : regs)
            poke(position, channel, r, v);
    }
    // The registers written, in order, as (channel, register, value).
    std::vector<std::tuple<int, int, int>> writeSequence() const
    {
        std::vector<std::tuple<int, int, int>> out;
        for (const auto& c : writes())
            out.emplace_back(c.tableOrChannel, c.first, c.data.empty() ? -1 : c.data[0] & 0xFFFF);
        return out;
    }
    int writeCount() const { return static_cast<int>(writes().size()); }
};

// Scans a station file as the program scans it and opens every page of TvkTermHw from its tree
// entry in a document window: each shows its terminal read without a problem, takes a change of its
// first box (chkMode_1 where the page has one, else the first feature box that can be clicked), and
// writes it between the code-word writes, with R31 back at 0. writtenChannel names the channel whose
// registers a page writes. Returns the ProgIDs opened.
inline std::set<QString> openEveryPageAndWriteAChange(const QString& stationFile,
                                                      const std::function<int(const QString& progId, int channel)>& writtenChannel)
{
    std::set<QString> opened;
    const std::shared_ptr<sim::SimDeviceObj> dev = sim::SimDeviceObj::fromFile(stationFile);
    if (!dev) {
        ADD_FAILURE() << "cannot load " << stationFile.toStdString();
        return opened;
    }
    ScannedStation scanned(dev.get());
    EXPECT_TRUE(scanned.stationNode());
    for (const xml::Node& device : scanned.stationNode().selectNodes(QStringLiteral("Devices/Device"))) {
        for (const xml::Node& entry : device.selectNodes(QStringLiteral(".//View[starts-with(@ProgID,'TvkTermHw.config')]"))) {
            const QString progId = entry.attribute(QStringLiteral("ProgID"));
            const int position = device.attribute(QStringLiteral("Pos")).toInt();
            const int channel = entry.attribute(QStringLiteral("UserData")).toInt();
            SCOPED_TRACE(progId.toStdString() + " at " + std::to_string(position) + "/" + std::to_string(channel));
            const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
            QWidget* view = doc->oControl();
            if (!view) {
                ADD_FAILURE() << "no view";
                continue;
            }
            opened.insert(progId);
            EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblFirmwareValue"))->text().startsWith(QStringLiteral("Version ")));
            EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lblValuePos"))->text(), QString::number(position));
            EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("lblDeviceState"))->isHidden());

            const int written = writtenChannel(progId, channel);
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
            QCheckBox* box = view->findChild<QCheckBox*>(QStringLiteral("chkMode_1"));
            for (QCheckBox* b : view->findChildren<QCheckBox*>()) {
                if (!box && b->objectName().startsWith(QLatin1String("chkFeature")) && b->isEnabled() && !b->isHidden())
                    box = b;
            }
            if (!box) {
                ADD_FAILURE() << "no box to change";
                continue;
            }
            box->click();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            for (const auto& m : answers.messages())
                EXPECT_NE(m.icon, forms::MsgBox::Icon::Critical) << m.text.toStdString();
            EXPECT_NE(userRegisters(), before);
            for (int ch : {0, written}) {
                uint16_t codeWord = 1;
                EXPECT_TRUE(dev->station().peek(position, ch, family::kRegCodeWord, codeWord));
                EXPECT_EQ(codeWord, 0);
            }
        }
    }
    return opened;
}

} // namespace tvk::test
