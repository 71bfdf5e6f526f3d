// The timeout, baud-rate and safety-connection views: worked register values, the limits of the
// timeout fields, and the safety terminal's own code word and firmware lock.
#include <QCheckBox>

#include "TermViewFixture.h"
#include "platform/forms/SpinButton.h"

namespace tvk::test {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SpecialViews : public TermViewTest {};

namespace {
const QString kTimeout = QStringLiteral("TvkTerm.clsQT6571");
const QString kBaud = QStringLiteral("TvkTerm.clsQT6341");
const QString kSafety = QStringLiteral("TvkTerm.clsQT6654");
} // namespace

// R34 and R35 count steps of 10 ms, while the fields show milliseconds: 100 appears as 1000, and
// the largest register value 65535 gives the maximum of 655350. Bits 0 and 1 of R32 enable the two
// time fields.
TEST_F(SpecialViews, TimeoutFlagsAndTimesInMilliseconds)
{
    // The values fill R32 to R35. 0x0105 sets bits 0, 2 and 8; bit 8 has no box and must survive
    // Apply.
    station(QStringLiteral("<Terminal type=\"6571\" firmware=\"1A\" channels=\"2\">"
                           "<Channel><Values address=\"32\">0x0105 0x1234 100 0</Values></Channel></Terminal>"));
    open({kTimeout, 1, 0});
    EXPECT_TRUE(ticked("chkFeature_0"));
    EXPECT_FALSE(ticked("chkFeature_1"));
    EXPECT_TRUE(ticked("chkFeature_2"));
    EXPECT_TRUE(ctl("editReg34")->isEnabled());
    EXPECT_FALSE(ctl("editReg35")->isEnabled());
    EXPECT_FALSE(ctl("lblTRSTimeout")->isEnabled());
    EXPECT_EQ(text("editReg34"), "1000");
    EXPECT_EQ(text("editReg35"), "0");
    EXPECT_TRUE(ctl("chkAllChannels")->isHidden());
    EXPECT_EQ(ctl<forms::SpinButton>("UpDown1")->increment(), 10);
    EXPECT_EQ(ctl<forms::SpinButton>("UpDown2")->maximum(), 655350);

    // Ticking a timeout box enables its group at once, without the device.
    m_dev->clearCalls();
    click("chkFeature_1");
    EXPECT_TRUE(ctl("editReg35")->isEnabled());
    EXPECT_TRUE(ctl("UpDown2")->isEnabled());
    EXPECT_TRUE(m_dev->calls().empty());

    // A time between two steps of 10 ms is refused naming both; the register keeps its value.
    const struct {
        const char* entry;
        uint16_t r34;
        const char* shown;
        const char* refused;   // nullptr: taken
    } cases[] = {{"25", 100, "25", "20 oder 30"},
                 {"20", 2, "20", nullptr},
                 {"15", 2, "15", "10 oder 20"},
                 {"655350", 65535, "655350", nullptr},
                 {"0", 0, "0", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        setText("editReg34", QLatin1String(c.entry));
        forms::ScopedMsgBoxAnswer answers;
        apply();
        if (c.refused) {
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.contains(QLatin1String(c.refused))) << answers.messages()[0].text.toStdString();
        } else {
            EXPECT_TRUE(answers.messages().isEmpty());
        }
        EXPECT_EQ(reg(1, 0, 34), c.r34);
        // A refused entry stays in the field for the user to correct.
        EXPECT_EQ(text("editReg34"), c.shown);
    }
    // Bits without box and R33 go back as read; only the view's channel is written.
    EXPECT_EQ(reg(1, 0, 32), 0x0107);
    EXPECT_EQ(reg(1, 0, 33), 0x1234);
    // Channel 0 ended at 0 in the last round, so 100 here shows that channel 1 was left out.
    EXPECT_EQ(reg(1, 1, 34), 100);
}

// Unlike the QT6521 timeout, a value out of range is not pulled to the limit: Apply refuses as a
// whole and writes nothing.
TEST_F(SpecialViews, TimeoutsBeyondTheRegisterAreRefused)
{
    station(QStringLiteral("<Terminal type=\"6571\" firmware=\"1A\">"
                           "<Channel><Values address=\"32\">0x0003 0 100 50</Values></Channel></Terminal>"));
    // 655351 also lies between two steps, yet the message names the range, so the range takes
    // precedence over the step.
    for (const char* entry : {"655351", "700000", "-10"}) {
        SCOPED_TRACE(entry);
        // Opened anew each round, since a second click on chkFeature_3 in the same view would
        // untick it again.
        open({kTimeout, 1, 0});
        setText("editReg35", QLatin1String(entry));
        // A valid change next to the refused one. If Apply wrote the registers one by one, bit 3
        // would turn up in R32.
        click("chkFeature_3");
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("0 und 655350")));
        EXPECT_TRUE(answers.messages()[0].text.endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
        EXPECT_EQ(reg(1, 0, 35), 50);        // kept
        EXPECT_EQ(reg(1, 0, 32), 0x0003);    // and nothing else written either
        EXPECT_EQ(text("editReg35"), QLatin1String(entry));
    }
    open({kTimeout, 1, 0});
    setText("editReg34", QStringLiteral("zehn"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(writes().empty());
}

// The code is the low four bits of R32, and option n stands for code n + 1: 0x00F3 ticks
// optBaud_2, and choosing optBaud_0 gives 0x00F1 with the upper bits kept.
TEST_F(SpecialViews, BaudRateCodes)
{
    station(QStringLiteral("<Terminal type=\"6341\" firmware=\"1A\" channels=\"2\"/>"));
    const struct {
        uint16_t read;
        const char* shown;
        const char* click;
        uint16_t written;
    } cases[] = {
        {0x0010, nullptr, nullptr, 0x0010},     // code 0: no rate ticked, kept
        {0x0010, nullptr, "optBaud_5", 0x0016},
        {0x00F9, nullptr, nullptr, 0x00F9},     // code 9
        {0x00F3, "optBaud_2", "optBaud_0", 0x00F1},
        {0x0005, "optBaud_4", nullptr, 0x0005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        poke(1, 0, 32, c.read);
        open({kBaud, 1, 0});
        if (c.shown)
            EXPECT_TRUE(ticked(QLatin1String(c.shown)));
        if (c.click)
            click(QLatin1String(c.click));
        apply();
        EXPECT_EQ(reg(1, 0, 32), c.written);
    }
    // Every channel, each in its own bracket.
    open({kBaud, 1, 0});
    ctl<QCheckBox>("chkAllChannels")->setChecked(true);
    click("optBaud_1");
    m_dev->clearCalls();
    apply();
    // Two channels with three writes each: code word, R32, code word back to 0.
    EXPECT_EQ(writes().size(), 6u);
    EXPECT_EQ(reg(1, 1, 32), 0x0002);
}

// The choice is the value 0 or 1 in R20. Apply brackets it with kSafetyCodeWord, and does so even
// when the value is unchanged, as in the first row.
TEST_F(SpecialViews, SafetyConnectionsUnderTheirOwnCodeWord)
{
    station(QStringLiteral("<Terminal type=\"6654\" firmware=\"0x4230\" channels=\"2\"/>"));
    const struct {
        uint16_t read;
        const char* shown;
        const char* click;
        uint16_t written;
    } cases[] = {{1, "opt6654_1", nullptr, 1}, {0, "opt6654_0", "opt6654_1", 1}, {1, "opt6654_1", "opt6654_0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        poke(1, 0, 20, c.read);
        open({kSafety, 1, 0});
        // The firmware word is shown as two characters: 0x42 is "B" and 0x30 is "0".
        EXPECT_EQ(text("lblFirmwareValue"), "Version B 0");
        EXPECT_TRUE(ctl("opt6654_1")->isEnabled());
        EXPECT_TRUE(ticked(QLatin1String(c.shown)));
        if (c.click)
            click(QLatin1String(c.click));
        m_dev->clearCalls();
        apply();
        EXPECT_EQ(reg(1, 0, 20), c.written);
        const auto w = writes();
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(w[0].first, family::kRegCodeWord);
        EXPECT_EQ(w[0].data, std::vector<int32_t>{family::kSafetyCodeWord});
        // One register only, so the bracket covers nothing but R20.
        EXPECT_EQ((std::vector<int>{w[1].first, w[1].count}), (std::vector<int>{20, 1}));
        EXPECT_EQ(w[2].data, std::vector<int32_t>{0});
    }
    // Both channels: six calls, channel 0 first.
    open({kSafety, 1, 1});
    ctl<QCheckBox>("chkAllChannels")->setChecked(true);
    click("opt6654_1");
    m_dev->clearCalls();
    apply();
    const auto w = writes();
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[0].tableOrChannel, 0);
    // The fourth write opens the second bracket; channel 0 is closed before channel 1 begins.
    EXPECT_EQ(w[3].tableOrChannel, 1);
    EXPECT_EQ(reg(1, 0, 20), 1);
    EXPECT_EQ(reg(1, 1, 20), 1);
}

// 0x0101 is the last value below the limit, and "0" stands at the bottom of the range.
TEST_F(SpecialViews, BelowFirmware0102TheChoiceIsLockedAndNothingIsWritten)
{
    for (const char* firmware : {"0x0101", "0"}) {
        SCOPED_TRACE(firmware);
        station(QStringLiteral("<Terminal type=\"6654\" firmware=\"%1\"/>").arg(QLatin1String(firmware)));
        // R20 is set to 1, so the tick on opt6654_1 proves that a locked view still shows the
        // value read.
        poke(1, 0, 20, 1);
        open({kSafety, 1, 0});
        EXPECT_FALSE(ctl("QT6654_Frame_0")->isEnabled());
        EXPECT_FALSE(ctl("opt6654_0")->isEnabled());
        EXPECT_TRUE(ticked("opt6654_1"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_TRUE(writes().empty());
        // Apply stays clickable in the locked view and answers with one message instead of
        // writing.
        EXPECT_EQ(answers.messages().size(), 1);
    }
    // Offline the firmware is not known: locked, and 7 connections shown.
    open({kSafety, 1, 0, 7, QString(), false});
    EXPECT_FALSE(ctl("opt6654_1")->isEnabled());
    EXPECT_TRUE(ticked("opt6654_0"));
}

} // namespace tvk::test
