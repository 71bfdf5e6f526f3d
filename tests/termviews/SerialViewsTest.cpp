// The serial interface views: worked register values per view and order number (what a value
// shows, what Apply writes after a given action, an unchanged Apply keeping every bit), what the
// order number hides, moves and disables, the timeout limits and the factory settings.
#include <array>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include "TermViewFixture.h"

namespace tvk::test {

namespace {

using Regs = std::array<uint16_t, 5>;   // R32..R36

// One worked example. The shown list names controls that must be ticked; others are not looked at.
// The clicks run in list order, and an empty list means that Apply follows an unchanged view.
struct SerialCase {
    const char* what;
    const char* progId;
    const char* order;                   // the display name
    Regs in;
    std::vector<const char*> shown;      // controls that are checked after reading
    std::vector<const char*> clicks;     // what the user clicks before Apply
    // All five registers are compared after Apply, so bits that no control covers must be repeated
    // here from the input.
    Regs out;
};

// The type is taken from the last four characters of the ProgID: "TvkTerm.clsQT6551" gives type
// 6551. Two channels are set up because the factory settings test opens the view on channel 1.
QString terminalOf(const QString& progId)
{
    return QStringLiteral("<Terminal type=\"%1\" firmware=\"12\" channels=\"2\"/>").arg(progId.right(4));
}

} // namespace

class SerialViews : public TermViewTest {
protected:
    // Plays each case on channel 0 of the terminal at position 1: preset R32 to R36, open the
    // view, check the ticks, click, apply and compare the registers. A message during Apply fails
    // the case, so inputs that provoke one need a test of their own.
    void run(const std::vector<SerialCase>& cases)
    {
        for (const SerialCase& c : cases) {
            SCOPED_TRACE(std::string(c.progId) + " " + c.order + ": " + c.what);
            const QString progId = QLatin1String(c.progId);
            // The terminal follows the view's ProgID, not the order number. A QT6521 order number
            // in the clsQT6551 view therefore still runs on a simulated 6551.
            station(terminalOf(progId));
            // The registers are set before the view opens, because the ticks are checked right
            // after opening, without a further read.
            for (int k = 0; k < 5; ++k)
                poke(1, 0, 32 + k, c.in[static_cast<size_t>(k)]);
            // Position 1, channel 0, language 7 (German; 9 is English), then the order number that
            // decides which controls the view offers.
            open({progId, 1, 0, 7, QLatin1String(c.order)});
            for (const char* name : c.shown)
                EXPECT_TRUE(ticked(QLatin1String(name))) << name;
            for (const char* name : c.clicks)
                click(QLatin1String(name));
            forms::ScopedMsgBoxAnswer answers;
            apply();
            EXPECT_TRUE(answers.messages().isEmpty());
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(reg(1, 0, 32 + k), c.out[static_cast<size_t>(k)]) << "R" << 32 + k;
            // The code word register must be back at 0 once Apply is done, otherwise the terminal
            // would be left unlocked for writing.
            EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
        }
    }
};

// Baud option n stands for code n + 1, so optBaud_5 writes 6. Under QT6551-0005 the code takes the
// low three bits: 0x0008 reads as code 0, and choosing 9600 keeps bit 3 and gives 0x000E. Under
// QT6551-0122 bit 3 belongs to the code: 0x0008 is 38400 baud, and 0x000B becomes 0x0006.
TEST_F(SerialViews, RS232ViewByOrderNumber)
{
    // Box numbers are not bit numbers in R34: chkFeature_5 is bit 6, chkFeature_6 bit 7,
    // chkFeature_7 bit 8 and chkFeature_8 bit 5. While bit 7 is set, R35 holds the length plus
    // one: 22 bytes are stored as 0x17, unticking the box lowers that to 0x16, and choosing 3
    // bytes writes 4. A length without an option shows as 3 bytes but is rewritten only by a
    // click, even on the option already ticked: 0x0100 then becomes 0x0103, with its high byte
    // kept.
    run({
        {"basic: a code without option ticks none and stays", "TvkTerm.clsQT6551", "QT6551-0005", {0x0008, 0x0016, 0, 0x0100, 0},
         {"opt6551Frame_10", "opt6551Frame_7"}, {}, {0x0008, 0x0016, 0, 0x0100, 0}},
        {"basic: choosing 9600 and 8N1 writes their codes", "TvkTerm.clsQT6551", "QT6551-0005",
         {0x0008, 0x0016, 0, 0x0100, 0}, {}, {"optBaud_5", "opt6551Frame_2", "opt6551Frame_7"},
         {0x000E, 0x0013, 0, 0x0103, 0}},
        {"basic: two stop bits and features", "TvkTerm.clsQT6551", "QT6551-0005", {0x0007, 0x0009, 0x0041, 0x0005, 0},
         {"optBaud_6", "opt6551Frame_0", "opt6551Frame_11", "opt6551Frame_9", "chkFeature_0", "chkFeature_5"},
         {"opt6551Frame_10", "chkFeature_4"}, {0x0007, 0x0001, 0x0051, 0x0005, 0}},
        {"extended: code 11 ticks no baud rate and is kept", "TvkTerm.clsQT6551", "QT6551-0122", {0x000B, 3, 0, 3, 0},
         {}, {}, {0x000B, 3, 0, 3, 0}},
        {"extended: code 11, 9600 chosen", "TvkTerm.clsQT6551", "QT6551-0122", {0x000B, 3, 0, 3, 0}, {},
         {"optBaud_5"}, {0x0006, 3, 0, 3, 0}},
        {"extended: 38400 baud", "TvkTerm.clsQT6551", "QT6551-0122", {0x0008, 3, 0, 3, 0}, {"optBaud_7"}, {},
         {0x0008, 3, 0, 3, 0}},
        {"extended: 22 bytes with the extended interface", "TvkTerm.clsQT6551", "QT6551-0122", {6, 3, 0x0080, 0x0017, 0},
         {"opt6551Frame_12", "chkFeature_6"}, {}, {6, 3, 0x0080, 0x0017, 0}},
        {"extended: interface switched off", "TvkTerm.clsQT6551", "QT6551-0122", {6, 3, 0x0080, 0x0017, 0}, {},
         {"chkFeature_6"}, {6, 3, 0, 0x0016, 0}},
        {"extended: a length without option stays", "TvkTerm.clsQT6551", "QT6551-0122", {6, 3, 0x0080, 0x0001, 0},
         {"opt6551Frame_7", "chkFeature_6"}, {}, {6, 3, 0x0080, 0x0001, 0}},
        {"extended: 3 bytes chosen with the interface", "TvkTerm.clsQT6551", "QT6551-0122", {6, 3, 0x0080, 0x0001, 0},
         {}, {"opt6551Frame_7"}, {6, 3, 0x0080, 0x0004, 0}},
        {"extended: transfer rate optimisation", "TvkTerm.clsQT6551", "QT6551-0122", {6, 3, 0x0100, 3, 0},
         {"chkFeature_7"}, {"chkFeature_7"}, {6, 3, 0, 3, 0}},
        {"a hidden 300 baud option stays selected", "TvkTerm.clsQT6551", "QT6551-0000", {1, 3, 0, 3, 0}, {"optBaud_0"},
         {}, {1, 3, 0, 3, 0}},
        {"RS422 box of the RS485 terminal sets bit 5", "TvkTerm.clsQT6551", "QT6521-0000", {6, 3, 0x0020, 3, 0},
         {"chkFeature_8"}, {"chkFeature_8"}, {6, 3, 0, 3, 0}},
        {"bits 5, 7, 8 of the hidden boxes stay", "TvkTerm.clsQT6551", "QT6591-0000", {6, 3, 0x01A0, 4, 0}, {},
         {"chkFeature_0"}, {6, 3, 0x01A1, 4, 0}},
    });
}

// The QT6581 and QT6501 views use the opt6551Frame names but map their boxes differently from each
// other. In clsQT6581 the FIFO box is chkFeature_5 on bit 6; in clsQT6501 it is chkFeature_6,
// where box and bit numbers agree, so seven ticked boxes read as 0x007F.
TEST_F(SerialViews, TtyAndRs485Views)
{
    // A click changes just its own bit: 0x0021 with chkFeature_1 becomes 0x0023, although bits 0
    // and 5 have no box in that view.
    run({
        {"code 0 ticks no baud rate, kept", "TvkTerm.clsQT6581", "QT6581-0000", {0, 0x0008, 0, 0x0100, 0},
         {"opt6551Frame_11", "opt6551Frame_7"}, {}, {0, 0x0008, 0, 0x0100, 0}},
        {"bits 0 and 5 without box stay", "TvkTerm.clsQT6581", "QT6581-0000", {6, 3, 0x0021, 3, 0}, {},
         {"chkFeature_1"}, {6, 3, 0x0023, 3, 0}},
        {"FIFO box is bit 6", "TvkTerm.clsQT6581", "QT6581-0000", {6, 3, 0x0040, 3, 0}, {"chkFeature_5"},
         {"chkFeature_5"}, {6, 3, 0, 3, 0}},
        {"all seven boxes", "TvkTerm.clsQT6501", "QT6501-0000", {6, 3, 0x007F, 3, 0},
         {"chkFeature_0", "chkFeature_1", "chkFeature_2", "chkFeature_3", "chkFeature_4", "chkFeature_5", "chkFeature_6"},
         {"chkFeature_0"}, {6, 3, 0x007E, 3, 0}},
        {"the FIFO box leaves the length alone", "TvkTerm.clsQT6501", "QT6501-0000", {6, 3, 0, 0x0100, 0}, {},
         {"chkFeature_6"}, {6, 3, 0x0040, 0x0100, 0}},
        {"3 bytes chosen", "TvkTerm.clsQT6501", "QT6501-0000", {6, 3, 0, 0x0100, 0}, {}, {"opt6551Frame_7"},
         {6, 3, 0, 0x0103, 0}},
    });
}

// In the QT6591 view the length option drives the interface bit, unlike the QT6551 view, where the
// user ticks the box. Choosing 22 bytes writes 23 to R35 and sets bit 7 of R34; choosing 3 bytes
// writes 3 and clears it. Until a length is chosen both registers stay as read, even when they
// contradict each other, such as bit 7 with length 22 or 3.
TEST_F(SerialViews, LengthCoupledWithTheExtendedInterface)
{
    // Only the low byte of R35 selects the option: 0x0206 reads as 6, shows as 3 bytes and is
    // written back whole. The R36 value also matters to the cases: QT6521-0100 has the timeout
    // field, so its 100 must lie within 6 to 1536 to pass without a message, whereas QT6521-0000
    // hides the field and may carry 77 or 2.
    run({
        {"22 read: shown as 3 bytes, kept", "TvkTerm.clsQT6591", "QT6591-0000", {6, 3, 0x0080, 22, 0},
         {"opt6591Frame_7", "chkFeature_6"}, {}, {6, 3, 0x0080, 22, 0}},
        {"22 read, 3 bytes chosen", "TvkTerm.clsQT6591", "QT6591-0000", {6, 3, 0x0080, 22, 0}, {},
         {"opt6591Frame_7"}, {6, 3, 0, 3, 0}},
        {"23: 22 bytes", "TvkTerm.clsQT6591", "QT6591-0000", {6, 3, 0x0080, 23, 0}, {"opt6591Frame_12", "chkFeature_6"},
         {}, {6, 3, 0x0080, 23, 0}},
        {"4 and 6 stay", "TvkTerm.clsQT6591", "QT6591-0000", {6, 3, 0, 0x0206, 0}, {"opt6591Frame_7"}, {"chkFeature_0"},
         {6, 3, 1, 0x0206, 0}},
        {"5 bytes", "TvkTerm.clsQT6591", "QT6591-0000", {6, 3, 0, 5, 0}, {"opt6591Frame_9"}, {}, {6, 3, 0, 5, 0}},
        {"the bit without 23 stays until a length is chosen", "TvkTerm.clsQT6591", "QT6591-0000",
         {6, 3, 0x0080, 3, 0}, {"opt6591Frame_7"}, {}, {6, 3, 0x0080, 3, 0}},
        {"22 bytes chosen sets the interface", "TvkTerm.clsQT6591", "QT6591-0000", {6, 3, 0, 3, 0}, {},
         {"opt6591Frame_12"}, {6, 3, 0x0080, 23, 0}},
        {"a hidden baud option stays", "TvkTerm.clsQT6591", "QT6591-0000", {0x0F02, 3, 0x0020, 3, 0}, {"optBaud_1"},
         {}, {0x0F02, 3, 0x0020, 3, 0}},
        {"the variant 0100 writes the user's choice", "TvkTerm.clsQT6591", "QT6521-0100", {6, 3, 0x0080, 22, 0}, {},
         {"optBaud_0", "chkFeature_2"}, {1, 3, 0x0084, 22, 0}},
        {"RS485: codes below 4800 stay", "TvkTerm.clsQT6521", "QT6521-0000", {2, 3, 0, 3, 77}, {}, {},
         {2, 3, 0, 3, 77}},
        {"RS485: 9600 chosen", "TvkTerm.clsQT6521", "QT6521-0000", {2, 3, 0, 3, 77}, {}, {"optBaud_5"},
         {6, 3, 0, 3, 77}},
        {"RS485: 115200, half duplex and RS422", "TvkTerm.clsQT6521", "QT6521-0000", {10, 3, 0x0021, 23, 2},
         {"optBaud_9", "chkFeature_0", "chkFeature_8", "opt6521Frame_12"}, {"chkFeature_8"}, {10, 3, 0x0001, 23, 2}},
        {"0100: hidden controls keep R33 to R35", "TvkTerm.clsQT6521", "QT6521-0100", {7, 0x0016, 0x0080, 22, 100},
         {}, {"optBaud_4"}, {5, 0x0016, 0x0080, 22, 100}},
    });
}

// The order number, not the ProgID, picks the layout: the clsQT6551 view shows chkFeature_8 for
// QT6521-0000 and hides it for QT6551-0122.
TEST_F(SerialViews, WhatTheOrderNumberShows)
{
    const struct {
        const char* progId;
        const char* order;
        std::vector<const char*> hidden;
        std::vector<const char*> visible;
        std::vector<const char*> disabled;
        // Where the lowest rates are hidden, the remaining options move up to close the gap, so
        // optBaud_4 takes the place of optBaud_0. A nullptr skips the position check.
        const char* movedToTopOfBaud;   // the option that stands where optBaud_0 stood
    } cases[] = {
        {"TvkTerm.clsQT6551", "QT6551-0122", {"optBaud_0", "optBaud_3", "chkFeature_8"},
         {"optBaud_9", "chkFeature_6", "chkFeature_7", "opt6551Frame_12"}, {}, "optBaud_4"},
        {"TvkTerm.clsQT6551", "QT6551-0000", {"optBaud_0", "optBaud_1", "optBaud_7", "chkFeature_6", "opt6551Frame_12"},
         {"optBaud_2", "optBaud_6", "chkFeature_5"}, {}, nullptr},
        {"TvkTerm.clsQT6551", "QT6521-0000", {"optBaud_7", "chkFeature_6"}, {"optBaud_0", "chkFeature_8"}, {}, nullptr},
        {"TvkTerm.clsQT6591", "QT6591-0000", {"optBaud_0", "optBaud_3", "chkFeature_8"},
         {"optBaud_9", "chkFeature_7", "opt6591Frame_12"}, {"chkFeature_6"}, "optBaud_4"},
        {"TvkTerm.clsQT6591", "QT6521-0100", {"optBaud_7", "optBaud_9", "chkFeature_6", "chkFeature_7", "opt6591Frame_12"},
         {"optBaud_0", "chkFeature_5"}, {}, nullptr},
        {"TvkTerm.clsQT6521", "QT6521-0000", {"QT6521_Frame_5"}, {"QT6521_Frame_0", "QT6521_Frame_1"}, {"chkFeature_6"},
         nullptr},
        {"TvkTerm.clsQT6521", "QT6521-0100", {"QT6521_Frame_0", "QT6521_Frame_1", "QT6521_Frame_3", "QT6521_Frame_4"},
         {"QT6521_Frame_2", "QT6521_Frame_5", "QT6521_Frame_6"}, {}, nullptr},
        {"TvkTerm.clsQT6521", "QT6521-9191", {"QT6521_Frame_5"}, {"chkFeature_5"},
         {"chkFeature_0", "chkFeature_4", "chkFeature_6", "chkFeature_7", "chkFeature_8"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.progId) + " " + c.order);
        station(terminalOf(QLatin1String(c.progId)));
        open({QLatin1String(c.progId), 1, 0, 7, QLatin1String(c.order)});
        // isHidden is asked rather than isVisible, because a control on a tab page that is not in
        // front is invisible without being hidden itself.
        for (const char* n : c.hidden)
            EXPECT_TRUE(ctl(QLatin1String(n))->isHidden()) << n;
        for (const char* n : c.visible)
            EXPECT_FALSE(ctl(QLatin1String(n))->isHidden()) << n;
        // In Qt a control is also disabled when its parent is, so a disabled frame satisfies this
        // check for the boxes inside it.
        for (const char* n : c.disabled)
            EXPECT_FALSE(ctl(QLatin1String(n))->isEnabled()) << n;
        if (c.movedToTopOfBaud)
            EXPECT_EQ(ctl(QLatin1String(c.movedToTopOfBaud))->y(), ctl("optBaud_0")->y());
        // The visible list says nothing about enabling, so the one box that stays usable among the
        // disabled ones is checked here.
        if (QLatin1String(c.order) == QLatin1String("QT6521-9191"))
            EXPECT_TRUE(ctl("chkFeature_5")->isEnabled());
    }
}

// A number outside the limits is replaced by the nearest limit, written and reported, not refused.
// Both limits are themselves valid: 6 and 1536 pass silently, while 5 becomes 6 and 1537 becomes
// 1536.
TEST_F(SerialViews, TimeoutOfTheVariant0100IsHeldBetween6And1536)
{
    station(terminalOf(QStringLiteral("TvkTerm.clsQT6521")));
    const struct {
        const char* entry;
        uint16_t written;
        const char* message;
    } cases[] = {
        {"5", 6, "Der Timeout-Wert wird auf 6 ms gesetzt, da der Wert zu klein ist."},
        {"-20", 6, "Der Timeout-Wert wird auf 6 ms gesetzt, da der Wert zu klein ist."},
        {"6", 6, nullptr},
        {"1536", 1536, nullptr},
        {"1537", 1536, "Der Timeout-Wert wird auf 1536 ms gesetzt, da der Wert zu gross ist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The previous round has written its own value to R36, so each round starts again from
        // 100.
        poke(1, 0, 36, 100);
        open({QStringLiteral("TvkTerm.clsQT6521"), 1, 0, 9, QStringLiteral("QT6521-0100")});
        EXPECT_EQ(text("txtTimeout"), "100");
        setText("txtTimeout", QLatin1String(c.entry));
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_EQ(reg(1, 0, 36), c.written);
        // The field must follow the correction, so that view and register agree after Apply.
        EXPECT_EQ(text("txtTimeout"), QString::number(c.written));
        if (c.message) {
            // ASSERT rather than EXPECT, since the lines below index the first message.
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_EQ(answers.messages()[0].text, QLatin1String(c.message));   // German in both languages
            EXPECT_EQ(answers.messages()[0].title, "QT6521: Timeout");
        } else {
            EXPECT_TRUE(answers.messages().isEmpty());
        }
    }
    // A text that is no number writes nothing.
    poke(1, 0, 36, 100);
    open({QStringLiteral("TvkTerm.clsQT6521"), 1, 0, 7, QStringLiteral("QT6521-0100")});
    setText("txtTimeout", QStringLiteral("12a"));
    // Drops the calls recorded so far, so that writes() reports those of this Apply alone.
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(reg(1, 0, 36), 100);

    // Other order numbers hide the timeout and keep R36, whatever it holds.
    poke(1, 0, 36, 2);
    // R36 holds 2, below the lower limit of 6. It would be raised to 6 if the hidden field still
    // took part in Apply, and the click gives Apply a change in another register.
    open({QStringLiteral("TvkTerm.clsQT6521"), 1, 0, 7, QStringLiteral("QT6521-0000")});
    click("chkFeature_1");
    apply();
    EXPECT_EQ(reg(1, 0, 36), 2);
}

// The reset acts on the terminal through channel 0 even when the view belongs to channel 1. The
// question therefore names both channels, counted from 1: "Kanal 1" is channel 0 and "Kanal 2" is
// the channel of the view.
TEST_F(SerialViews, FactorySettingsAskNameTheChannelAndGoToChannelZero)
{
    for (const char* progId : {"TvkTerm.clsQT6591", "TvkTerm.clsQT6521"}) {
        SCOPED_TRACE(progId);
        station(terminalOf(QLatin1String(progId)));
        for (int channel = 0; channel < 2; ++channel) {
            // Both channels start away from the factory values, so that code 6 and 3 bytes
            // afterwards can only come from the reset.
            poke(1, channel, 32, 0x0008);
            poke(1, channel, 35, 23);
        }
        open({QLatin1String(progId), 1, 1});
        m_dev->clearCalls();
        {
            // The block ends the No answer before the Yes answer is set up below.
            forms::ScopedMsgBoxAnswer no({forms::MsgBox::Result::No});
            click("cmdFactorySettings");
            ASSERT_EQ(no.messages().size(), 1);
            EXPECT_TRUE(no.messages()[0].text.contains(QStringLiteral("Kanal 1 der Klemme")));
            EXPECT_TRUE(no.messages()[0].text.contains(QStringLiteral("Diese Ansicht zeigt Kanal 2.")));
        }
        // After No not even the code word may have been written.
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(reg(1, 1, 32), 0x0008);

        forms::ScopedMsgBoxAnswer yes({forms::MsgBox::Result::Yes});
        click("cmdFactorySettings");
        const auto w = writes();
        ASSERT_EQ(w.size(), 4u);
        // The order is the point: the code word opens R31, R7 takes 0x7000 and then 0, and R31 is
        // closed with 0 last.
        const std::vector<std::pair<int, int32_t>> expected = {
            {31, family::kTerminalCodeWord}, {7, 0x7000}, {7, 0}, {31, 0}};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(w[k].tableOrChannel, 0);
            EXPECT_EQ(w[k].first, expected[k].first);
            EXPECT_EQ(w[k].data, std::vector<int32_t>{expected[k].second});
        }
        // The terminal is back at its factory values, and the view shows them for its channel.
        EXPECT_EQ(reg(1, 1, 32), 6);
        // The last read goes to channel 1 again: after a reset through channel 0 the view reloads
        // its own channel.
        EXPECT_EQ(reads().back().tableOrChannel, 1);
        EXPECT_TRUE(ticked("optBaud_5"));
        // The 3-byte option carries the name of its view, opt6591Frame_7 or opt6521Frame_7.
        EXPECT_TRUE(ticked(QString::fromLatin1(progId).contains(QLatin1String("6591")) ? QStringLiteral("opt6591Frame_7") : QStringLiteral("opt6521Frame_7")));
    }
    // Offline there is nothing to reset.
    open({QStringLiteral("TvkTerm.clsQT6591"), 1, 0, 7, QString(), false});
    EXPECT_FALSE(ctl("cmdFactorySettings")->isEnabled());
}

// Texts are pinned per view, because the same control name can carry different texts: with
// language 9, QT6521_Frame_6 reads "Action" in the QT6521 view and "Aktion" in the QT6591 view.
TEST_F(SerialViews, CaptionsInBothLanguages)
{
    station(terminalOf(QStringLiteral("TvkTerm.clsQT6521")));
    open({QStringLiteral("TvkTerm.clsQT6521"), 1, 0, 9});
    auto* tabs = ctl<QTabWidget>("SSTab1");
    EXPECT_EQ(tabs->tabText(0), "Common Settings");
    EXPECT_EQ(tabs->tabText(1), "RS485 Interface Parameters");
    EXPECT_EQ(ctl<QGroupBox>("QT6521_Frame_6")->title(), "Action");
    EXPECT_EQ(text("cmdFactorySettings"), "Set Factory Settings");
    EXPECT_EQ(text("opt6521Frame_12"), "22 data byte(s) mapped in bus coupler");
    EXPECT_EQ(text("lblTimeoutGrenze"), "(6 ms - 1536 ms)");

    station(terminalOf(QStringLiteral("TvkTerm.clsQT6591")));
    open({QStringLiteral("TvkTerm.clsQT6591"), 1, 0, 9});
    EXPECT_EQ(ctl<QGroupBox>("QT6521_Frame_6")->title(), "Aktion");
    EXPECT_EQ(ctl<QGroupBox>("QT6551_Frame_2")->title(), "Baud rate");

    station(terminalOf(QStringLiteral("TvkTerm.clsQT6581")));
    open({QStringLiteral("TvkTerm.clsQT6581"), 1, 0, 7});
    // The tab is called RS232 in German and TTY in English; each language is compared with its own
    // text.
    EXPECT_EQ(ctl<QTabWidget>("SSTab1")->tabText(1), "RS232-Schnittstellenparameter");
    EXPECT_EQ(text("opt6551Frame_5"), "1 Datenbyte im Prozeßabbild");
    open({QStringLiteral("TvkTerm.clsQT6581"), 1, 0, 9});
    EXPECT_EQ(ctl<QTabWidget>("SSTab1")->tabText(1), "TTY Interface Parameters");
}

} // namespace tvk::test
