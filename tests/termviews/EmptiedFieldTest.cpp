// An emptied field is no entry: Apply writes for it what the station holds as last read, not a
// value the field showed before an earlier Apply. Each view is opened from the tree of a shipped
// station, a number is typed and applied (the read-back shows the same text that was typed), then
// the field is emptied and applied again; what reached the station is checked in its request log.
#include <functional>
#include <QLineEdit>
#include <QToolButton>

#include "StationScan.h"
#include "TermViewFixture.h"
#include "support/TypedKeys.h"
#include "viewkit/TimedWait.h"

namespace tvk::test {

namespace {

// The number a write call holds for a field: the low and high words of a pair, or a byte of one.
struct FieldRegister {
    int reg;
    enum class Part { Word, Pair, LowByte, HighByte } part = Part::Word;

    std::optional<int64_t> in(const sim::SimDeviceObj::Call& call) const
    {
        const auto at = [&call](int r) -> std::optional<int64_t> {
            const int i = r - call.first;
            if (i < 0 || i >= static_cast<int>(call.data.size()))
                return std::nullopt;
            return call.data[static_cast<size_t>(i)] & 0xFFFF;
        };
        const auto low = at(reg);
        if (!low)
            return std::nullopt;
        switch (part) {
        case Part::Word: return low;
        case Part::LowByte: return *low & 0xFF;
        case Part::HighByte: return *low >> 8;
        case Part::Pair: {
            const auto high = at(reg + 1);
            return high ? std::optional<int64_t>(*low | (*high << 16)) : std::nullopt;
        }
        }
        return std::nullopt;
    }
};

struct EmptiedCase {
    const char* what;
    const char* file;
    int pos;
    const char* entry;     // the tree entry's UserData: the channel, or 100 for a coupler's settings
    const char* progId;
    const char* field;
    int tableOrChannel;    // of the write call
    FieldRegister target;
    const char* typed[2];  // typed before the first and before the second Apply
};

} // namespace

TEST_F(TermViewTest, AnEmptiedFieldAppliesWhatTheStationHoldsAfterOneAndAfterTwoApplies)
{
    using P = FieldRegister::Part;
    const EmptiedCase cases[] = {
        {"PWM period", "bench64.xml", 3, "0", "TvkTerm.clsQT2752", "editReg35", 0, {35}, {"2222", "3333"}},
        {"pulse train base frequency", "bench64.xml", 5, "0", "TvkTerm.clsQT2701", "editReg36And37", 0,
         {36, P::Pair}, {"300000", "123456"}},
        {"Raylink watchdog", "coupler-hv2550.xml", 0, "100", "TvkTerm.clsSpecificHV2550", "editTab100Reg9", 100, {9},
         {"250", "300"}},
        {"Ethernet coupler gateway octet", "ethernet-hv9853.xml", 0, "100", "TvkTerm.clsSpecificHV9550",
         "editIpAddr_27", 100, {18, P::HighByte}, {"254", "253"}},
        {"HV8550 watchdog", "coupler-hv8550.xml", 0, "100", "TvkTerm.clsSpecificHV8550", "editTab100Reg0", 100, {0},
         {"250", "260"}},
        {"Ethernet controller DNS octet", "ethernet-nj9550.xml", 0, "100", "TvkTerm.clsSpecificNJ9550", "editTab100_19",
         100, {9, P::HighByte}, {"77", "78"}},
    };
    ScopedWaitClock clock;
    for (const EmptiedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScannedStationFile station(QStringLiteral(TVK_SHARE_DIR "/stations/") + QLatin1String(c.file));
        const std::shared_ptr<sim::SimDeviceObj>& dev = station.dev();
        ASSERT_TRUE(dev);
        xml::Node device, entry;
        for (const xml::Node& d : station.devices()) {
            if (d.attribute(QStringLiteral("Pos")).toInt() == c.pos)
                device = d;
        }
        ASSERT_TRUE(device);
        entry = device.selectSingleNode(QStringLiteral(".//View[@ProgID='%1' and @UserData='%2']")
                                            .arg(QLatin1String(c.progId), QLatin1String(c.entry)));
        ASSERT_TRUE(entry);
        const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
        QWidget* view = doc->oControl();
        ASSERT_TRUE(view);
        auto* field = view->findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->isEnabled());
        auto* state = view->findChild<QLabel*>(QStringLiteral("lblDeviceState"));
        ASSERT_TRUE(state);
        const auto apply = [&] {
            // The reboot question of a coupler is answered No; the waits the view starts run out.
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
            for (int i = 0; i < 100; ++i) {
                clock.advance(500);
                QCoreApplication::processEvents();
            }
            for (const auto& m : answers.messages())
                EXPECT_EQ(m.icon, forms::MsgBox::Icon::Question) << m.text.toStdString();
        };
        // The value the last write of the window held for the field.
        const auto lastWritten = [&]() -> std::optional<int64_t> {
            const auto w = dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
            for (auto it = w.rbegin(); it != w.rend(); ++it) {
                if (it->tableOrChannel == c.tableOrChannel) {
                    if (const auto v = c.target.in(*it))
                        return v;
                }
            }
            return std::nullopt;
        };
        for (const char* typed : c.typed) {
            SCOPED_TRACE(typed);
            typeOver(field, QLatin1String(typed));
            apply();
            ASSERT_EQ(lastWritten(), QString::fromLatin1(typed).toLongLong()) << "the typed number is written";
            ASSERT_EQ(field->text(), QLatin1String(typed)) << "and read back";
            // Emptied, twice in a row: each Apply writes what the station holds, and the state line
            // names that value.
            for (int again = 0; again < 2; ++again) {
                dev->clearCalls();
                typeOver(field, QString());
                apply();
                EXPECT_EQ(lastWritten(), QString::fromLatin1(typed).toLongLong()) << "emptied, Apply " << again + 1;
                EXPECT_EQ(field->text(), QLatin1String(typed));
                EXPECT_TRUE(state->text().contains(QLatin1String(typed))) << state->text().toStdString();
            }
        }
    }
}

// Texts the program sets between two reads are no value read: a number a spin arrow wrote, and one
// typed that a write refused, shown again over the read-back. Emptied after either, the field
// stands for what the station holds.
TEST_F(TermViewTest, AnEmptiedFieldAfterASpinArrowOrARefusedWriteAppliesWhatTheStationHolds)
{
    const struct {
        const char* what;
        std::function<void(QWidget* view, QLineEdit* field, sim::SimDeviceObj& dev)> act;
    } cases[] = {
        {"a spin arrow",
         [](QWidget* view, QLineEdit*, sim::SimDeviceObj&) {
             view->findChild<QWidget*>(QStringLiteral("UpDownReg35"))
                 ->findChild<QToolButton*>(QStringLiteral("upButton"))
                 ->click();
         }},
        {"a typed number whose write was refused",
         [](QWidget* view, QLineEdit* field, sim::SimDeviceObj& dev) {
             typeOver(field, QStringLiteral("2222"));
             sim::SimDeviceObj::Failure f;
             f.method = QStringLiteral("VbRegSyncWriteReq");
             f.first = 32;
             dev.addFailure(f);
             forms::ScopedMsgBoxAnswer answers;
             view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
             ASSERT_EQ(answers.messages().size(), 1);
             ASSERT_EQ(field->text(), QStringLiteral("2222")) << "shown again over the read-back";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScannedStationFile station(QStringLiteral(TVK_SHARE_DIR "/stations/bench64.xml"));
        const std::shared_ptr<sim::SimDeviceObj>& dev = station.dev();
        ASSERT_TRUE(dev);
        const xml::Node device = station.devices().at(3);
        ASSERT_EQ(device.attribute(QStringLiteral("Pos")), QStringLiteral("3"));
        const xml::Node entry =
            device.selectSingleNode(QStringLiteral(".//View[@ProgID='TvkTerm.clsQT2752' and @UserData='0']"));
        ASSERT_TRUE(entry);
        const std::unique_ptr<app::frmDocument> doc = openTreeView(device, entry, dev);
        QWidget* view = doc->oControl();
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("editReg35"));
        ASSERT_TRUE(field);
        const QString held = field->text();
        c.act(view, field, *dev);
        ASSERT_NE(field->text(), held);
        dev->clearCalls();
        typeOver(field, QString());
        forms::ScopedMsgBoxAnswer answers;
        view->findChild<QAbstractButton*>(QStringLiteral("cmdApply"))->click();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.texts().join(u'|').toStdString();
        const auto w = dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
        const auto window = std::find_if(w.begin(), w.end(), [](const auto& call) { return call.first == 32; });
        ASSERT_NE(window, w.end());
        EXPECT_EQ(QString::number(FieldRegister{35}.in(*window).value_or(-1)), held);
        EXPECT_EQ(field->text(), held);
    }
}

} // namespace tvk::test
