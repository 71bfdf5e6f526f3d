// The pages of the incremental encoder, the precision analog inputs and the four- and
// eight-channel analog inputs against the simulated station: the frame's header and process-image
// offset, where each page reads and writes, the signed variants, the edit fields, and an unchanged
// Apply that writes back exactly what was read.
#include <QComboBox>

#include "PageFixture.h"
#include "platform/devcom/DeviceFamilySettings.h"

namespace tvk::test {
namespace {

// Drives configuration pages against a simulated station and compares what the controls show with
// what the registers hold. A test builds the station, pokes raw register values, opens a page, and
// then reads the controls and the recorded device calls. After Apply it checks the write sequence
// and the registers again. The order matters: pokes follow the station they belong to and come
// before the opening that should show them, and the call log is cleared before an Apply whose
// writes are counted. Table-driven tests build a new station for each row, so a row does not
// inherit registers from the one before.
class MeasurePages : public PageTest {
protected:
    // Both ends are included, in ascending order, so 32 to 48 gives 17 values. It reads through
    // reg(), that is from the station and not from the page, so it shows what a write really left
    // there.
    std::vector<uint16_t> block(int position, int channel, int first, int last) const
    {
        std::vector<uint16_t> out;
        for (int r = first; r <= last; ++r)
            out.push_back(reg(position, channel, r));
        return out;
    }
    // The index is -1 when no entry is selected, which is how a code unknown to the list shows
    // itself.
    int selectedEntry(const char* list) const { return ctl<QComboBox>(QLatin1String(list))->currentIndex(); }
};

// --- The frame and the encoder ------------------------------------------------------------------

TEST_F(MeasurePages, TheOffsetSumsTheProcessImageBitsOfTheTerminalsBefore)
{
    // Channel 0 of each terminal before counts: 2 x 16 bits, 4 digital inputs (no registers, none),
    // 1 x 24 bits; the second channel's own layout word is not asked.
    station(QStringLiteral("<Terminal type=\"3254\" channels=\"2\" layout=\"16\"/>"
                           "<Terminal word=\"0x8401\"/>"
                           "<Terminal type=\"5871\" channels=\"1\" layout=\"24\"/>")
            + terminal("5871", 2));
    poke(1, 1, family::kRegLayout, 0x0108);   // what the page's channel index would have found
    Opening o = page("configQT5871", "QT5871-0000", 1);
    // Position 4 puts the page behind the three terminals built above, so all three enter the sum.
    o.position = 4;
    open(o);
    // 2 x 16 bits plus 0 for the digital inputs plus 1 x 24 bits makes 56 bits, which is 7 bytes.
    // The expected text goes through the page's own number locale.
    EXPECT_EQ(text(QStringLiteral("lblValueOffset")), pageNumbers().toString(7.0, 'f', QLocale::FloatingPointShortest)
                                                            + QStringLiteral(" Byte"));
    EXPECT_TRUE(ctl(QStringLiteral("lblValueOffset"))->isHidden());
    // The page's own terminal at position 4 is left out of the check, because its header reads the
    // layout word on the page's channel and not on channel 0.
    for (const auto& r : reads()) {
        if (r.first == family::kRegLayout && r.position < 4)
            EXPECT_EQ(r.tableOrChannel, 0);
    }

    // With no terminal before it the sum is empty and the label shows 0, not a blank.
    station(terminal("5871"));
    open(page("configQT5871", "QT5871-0000"));
    EXPECT_EQ(text(QStringLiteral("lblValueOffset")), QStringLiteral("0 Byte"));
}

TEST_F(MeasurePages, TheEncoderWorksOnChannelZeroWhateverItsChannel)
{
    station(terminal("5871", 2, "1C"));
    // 0x80A3 has bits 15, 7, 5, 1 and 0 set. Apply drops bits 1 and 0, which leaves the 0x80A0
    // expected below.
    poke(1, 0, 32, 0x80A3);   // counter mode, dual channel, gate level; bits 0, 1 without a box
    // R9 holds two ASCII characters: 0x32 is '2' and 0x44 is 'D'. The station was built with 1C,
    // so "Version 2 D" can only come from channel 1.
    poke(1, 1, 9, 0x3244);
    open(page("configQT5871", "QT5871-0000", 1));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("Version 2 D"));
    // The header reads R9 and R11 of the page's own channel.
    std::set<int> ownChannelReads;
    for (const auto& r : reads()) {
        if (r.position == 1 && r.tableOrChannel == 1)
            ownChannelReads.insert(r.first);
    }
    EXPECT_EQ(ownChannelReads, (std::set<int>{family::kRegFirmware, family::kRegLayout}));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_0")));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_1")));
    EXPECT_TRUE(ctl(QStringLiteral("chkFeature_1"))->isHidden());
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_2")));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_3")));
    EXPECT_FALSE(ticked(QStringLiteral("chkFeature_4")));

    m_dev->clearCalls();
    apply();
    // The page was opened on channel 1, yet the writes go to channel 0: the code word into R31,
    // the register, then 0 into R31 to close the bracket.
    EXPECT_EQ(writeSequence(), (std::vector<std::tuple<int, int, int>>{
                                   {0, 31, int(devcom::terminalCodeWord())}, {0, 32, 0x80A0}, {0, 31, 0}}))
        << "bits without a box are written as 0; the hidden box carries bit 7";

    for (int i : {0, 3})
        click(QStringLiteral("chkFeature_%1").arg(i));
    click(QStringLiteral("chkFeature_2"));
    apply();
    // 0x00C0 is bit 7, still carried by the hidden box, plus bit 6. Bits 15 and 5 went with the
    // boxes just cleared.
    EXPECT_EQ(reg(1, 0, 32), 0x00C0) << "every shown box off: bit 6 set (whole process image off)";
    EXPECT_EQ(reg(1, 1, 32), 0);
}

TEST_F(MeasurePages, WithoutAPositionOrOfflineNothingIsRead)
{
    station(terminal("5871"));
    Opening o = page("configQT5871", "QT5871-0000");
    o.withPos = false;
    open(o);
    EXPECT_EQ(text(QStringLiteral("lblValuePos")), QStringLiteral("ValuePos"));
    EXPECT_EQ(text(QStringLiteral("lblValueType")), QStringLiteral("ValueType"));
    // The same opening is used again, now with a position but offline. The channel can then be
    // shown without a device, while the firmware keeps its design caption because it would need a
    // read.
    o.withPos = true;
    o.online = false;
    open(o);
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("ValueFirmware"));
    apply();
    EXPECT_TRUE(m_dev->calls().empty());
}

// --- Precision analog input ---------------------------------------------------------------------

class PrecisionPage : public MeasurePages {
protected:
    // Builds a fresh two-channel station and fills R32 to R48 of channel 1 only. Channel 0 stays
    // unfilled, so a write to the wrong channel shows; a test that works on channel 0 must poke it
    // after this call.
    void precisionStation(const char* type = "3832")
    {
        station(terminal(type, 2));
        // Several registers hold their own number twice, such as 0x3838 in R38, so that two
        // swapped registers would not compare equal.
        const std::vector<std::pair<int, uint16_t>> regs = {
            {32, 0xF000}, {33, 0x8000}, {34, 0xFFFF}, {35, 0xFFFF}, {36, 2000}, {37, 0x0013}, {38, 0x3838},
            {39, 0x3939}, {40, 600},    {41, 0x4141}, {42, 0x4242}, {43, 0x4343}, {44, 3},    {45, 0x4545},
            {46, 0x4646}, {47, 7},      {48, 9}};
        for (const auto& [r, v] : regs)
            poke(1, 1, r, v);
    }
};

TEST_F(PrecisionPage, OpensOnItsChannelAndAnUnchangedApplyWritesBackWhatWasRead)
{
    precisionStation();
    // Taken before the page opens, so the later comparison covers the opening as well as the
    // Apply.
    const auto before = block(1, 1, 32, 48);
    open(page("configQT3832", "QT3832-0000", 1));
    for (const auto& r : reads())
        EXPECT_TRUE(r.tableOrChannel == 1 || r.first == family::kRegLayout) << r.first;
    // R32 = 0xF000: the inverted boxes 2, 5 and 6 checked, all others not.
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(ticked(QStringLiteral("chkFeature_%1").arg(i)), i == 2 || i == 5 || i == 6) << i;
    // R33 = 0x8000 is read as signed and gives -32768, while R34 = 0xFFFF in the next field is
    // unsigned and gives 65535.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_0")), QStringLiteral("-32768"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("65535"));
    // R40 counts tenths of a second, so 600 shows as 60.0 s. The next field is R44 times that
    // interval: 3 x 60.0 s = 180.0 s.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), pageNumbers().toString(60.0, 'f', 1) + QStringLiteral(" s"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_3")), pageNumbers().toString(180.0, 'f', 1) + QStringLiteral(" s"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_6")), QStringLiteral("65535"));
    // The constant sits in R37 above the low four bits: 0x0013 shifted right by 4 is 1.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_8")), QStringLiteral("1"));
    EXPECT_TRUE(ticked(QStringLiteral("chkFilter_0")));
    EXPECT_FALSE(ticked(QStringLiteral("chkFilter_1")));
    EXPECT_EQ(text(QStringLiteral("lblRegister_13")), QString::fromUtf8("Toleranz für Messwert-Stabilität"));

    m_dev->clearCalls();
    apply();
    // One code word, the 17 registers R32 to R48, and the 0 that closes the bracket.
    EXPECT_EQ(writeCount(), 1 + 17 + 1);
    for (const auto& [ch, r, v] : writeSequence())
        EXPECT_EQ(ch, 1);
    EXPECT_EQ(block(1, 1, 32, 48), before);
    EXPECT_EQ(reg(1, 0, 32), 0) << "the other channel is not touched";
}

TEST_F(PrecisionPage, FilterRegisterKeepsWhatNoControlShows)
{
    // R37 read, what the page shows, and what an Apply without a change writes.
    const std::tuple<uint16_t, const char*, bool, bool> cases[] = {
        {0x0013, "1", true, false}, {0x0020, "2", false, true}, {0x001C, "1", false, true}, {0xFFFF, "4095", true, false}};
    for (const auto& [r37, constant, fast, fir] : cases) {
        SCOPED_TRACE(r37);
        precisionStation();
        poke(1, 0, 37, r37);
        open(page("configQT3832", "QT3832-0000"));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_8")), QLatin1String(constant));
        EXPECT_EQ(ticked(QStringLiteral("chkFilter_0")), fast);
        EXPECT_EQ(ticked(QStringLiteral("chkFilter_1")), fir);
        apply();
        EXPECT_EQ(reg(1, 0, 37), r37);
    }
    precisionStation();
    poke(1, 0, 37, 0x001C);
    open(page("configQT3832", "QT3832-0000"));
    // A text outside 0 to 4095 is refused as typed, before any rounding; the register holds the
    // constant as typed, so a fraction is refused as well. The field keeps each as typed, and the
    // register its constant.
    QLocale typing = pageNumbers();
    // Without this, 4095.4 could be typed with a thousands separator, and the refusal would no
    // longer prove that the fraction is the cause.
    typing.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString entries[] = {
        QStringLiteral("5000"),   QStringLiteral("-1"),     QStringLiteral("x"),     typing.toString(-0.4),
        typing.toString(4095.4), typing.toString(4094.6), typing.toString(0.4), typing.toString(2.5),
    };
    for (const QString& typed : entries) {
        type(QStringLiteral("lblRegValue_8"), typed);
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_8")), typed);
        // Cleared for each entry, so a write is counted against the text that caused it.
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0) << typed.toStdString();
    }
    EXPECT_EQ(reg(1, 0, 37), 0x001C);
    type(QStringLiteral("lblRegValue_8"), QStringLiteral("4"));
    click(QStringLiteral("chkFilter_0"));
    apply();
    // From 0x001C to 0x004D the constant goes from 1 to 4 and bit 0 is set; bits 1 to 3 stay as
    // they were.
    EXPECT_EQ(reg(1, 0, 37), 0x004D) << "constant 4, fast mode on, FIR off, bits 2 and 3 as read";
}

TEST_F(PrecisionPage, ThresholdsAreSignedOnTwoTypesAndIntervalsAreTypedInSeconds)
{
    // The station is a 3832 in all three rows, so the sign follows the type name the page is
    // opened with. The last row's page stays open for the steps after the loop.
    const std::pair<const char*, const char*> cases[] = {{"QT3842-0000", "-1"}, {"QT3892-0000", "-1"}, {"QT3832-0000", "65535"}};
    for (const auto& [name, shows] : cases) {
        SCOPED_TRACE(name);
        precisionStation();
        poke(1, 0, 35, 0xFFFF);
        open(page("configQT3832", name));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_6")), QLatin1String(shows));
        auto* spin = ctl<forms::SpinButton>(QStringLiteral("UpDownReg_6"));
        EXPECT_EQ(spin->minimum(), shows[0] == '-' ? -32768 : 0);
    }
    type(QStringLiteral("lblRegValue_2"), pageNumbers().toString(1.5, 'f', 1));
    // The 4 is a count of intervals: the field shows 4 x 1.5 s = 6.0 s, but R44 receives the 4.
    // The interval is typed first because this display depends on it.
    type(QStringLiteral("lblRegValue_3"), QStringLiteral("4"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_3")), pageNumbers().toString(6.0, 'f', 1) + QStringLiteral(" s"));
    apply();
    EXPECT_EQ(reg(1, 0, 40), 15);
    EXPECT_EQ(reg(1, 0, 44), 4);
}

TEST_F(PrecisionPage, AllChannelsReceiveThePagesValues)
{
    precisionStation();
    open(page("configQT3832", "QT3832-0000", 1));
    click(QStringLiteral("chkFeature_11"));
    click(QStringLiteral("chkAllChannels"));
    apply();
    EXPECT_EQ(block(1, 0, 32, 48), block(1, 1, 32, 48));
    // Ticking box 11 adds bit 11 to 0xF000. Checking the value on channel 0 proves that the change
    // was copied, not just the values read.
    EXPECT_EQ(reg(1, 0, 32), 0xF800);
    EXPECT_EQ(reg(1, 0, 31), 0);
    EXPECT_EQ(reg(1, 1, 31), 0);
}

// --- Four- and eight-channel analog inputs ------------------------------------------------------

TEST_F(MeasurePages, MultiChannelInputsShowTheirFrequencyAndSignedModel)
{
    struct Case {
        const char* cls;
        const char* type;
        const char* name;
        bool isSigned;
        const char* frequency;   // the entry R37 = 0x0300 selects
    };
    // The sign depends on page class and name together: QT3254-0000 is signed on the first class
    // and unsigned on the second. The same R37 code also stands for 50 Hz on one and 25 Hz on the
    // other.
    const Case cases[] = {
        {"configQT32x4", "3254", "QT3254-0000", true, " 50 Hz"},
        {"configQT32x4", "3204", "QT3204-0000", false, " 50 Hz"},
        {"configQT32x8", "3258", "QT3258-0000", true, " 25 Hz"},
        {"configQT32x8", "3254", "QT3254-0000", false, " 25 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" on ") + c.cls);
        station(terminal(c.type, 4));
        pokeAll(2, {{32, 0xFFFF}, {33, 0xFFFF}, {34, 0x8000}, {35, 0x8000}, {36, 5}, {37, 0x0300}});
        open(page(c.cls, c.name, 2));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_0")), QStringLiteral("-1"));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("32768"));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), c.isSigned ? QStringLiteral("-32768") : QStringLiteral("32768"));
        EXPECT_EQ(ctl<forms::SpinButton>(QStringLiteral("UpDownReg_3"))->maximum(), c.isSigned ? 32767 : 65535);
        EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbFrequenz"))->currentText(), QLatin1String(c.frequency));
        for (int i = 0; i <= 8; ++i)
            EXPECT_TRUE(ticked(QStringLiteral("chkFeature_%1").arg(i)));
        m_dev->clearCalls();
        apply();
        EXPECT_EQ(writeCount(), 1 + 6 + 1);
        EXPECT_EQ(block(1, 2, 32, 37), (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0x8000, 0x8000, 5, 0x0300}))
            << "bits 5 to 7 and 12 to 15 go back as read";
        EXPECT_EQ(reg(1, 2, 31), 0);
    }
}

TEST_F(MeasurePages, AFrequencyCodeWithoutAnEntrySelectsNothingAndGoesBackAsRead)
{
    station(terminal("3254", 4));
    pokeAll(0, {{37, 0x0200}});
    open(page("configQT32x4", "QT3254-0000"));
    // The code is in the high byte and the entry is one below it: 0x0200 selects entry 1, and
    // entry 3 writes 0x0400 further down.
    EXPECT_EQ(selectedEntry("cmbFrequenz"), 1);
    // The terminal now holds a code the list does not know; Apply reads it back.
    poke(1, 0, 37, 0x0000);
    click(QStringLiteral("chkFeature_0"));
    apply();
    EXPECT_EQ(reg(1, 0, 37), 0x0200) << "the page wrote its own image";
    // Apply writes the page's image before it reads back, so this 0x0700 is overwritten and never
    // reaches the list.
    poke(1, 0, 37, 0x0700);
    apply();
    EXPECT_EQ(selectedEntry("cmbFrequenz"), 1) << "the image's code, written and read back";
    // A page opened on an unknown code keeps it.
    poke(1, 0, 37, 0x0700);
    open(page("configQT32x4", "QT3254-0000"));
    EXPECT_EQ(selectedEntry("cmbFrequenz"), -1);
    apply();
    EXPECT_EQ(reg(1, 0, 37), 0x0700);
    choose(QStringLiteral("cmbFrequenz"), 3);
    apply();
    EXPECT_EQ(reg(1, 0, 37), 0x0400);
}

TEST_F(MeasurePages, MultiChannelEnglishCaptions)
{
    station(terminal("3254", 4));
    LanguageHelper lang;
    lang.SetThreadLanguage(9, 1);
    open(page("configQT32x4", "QT3254-0000"));
    // Captions are taken while the page opens, so the language can go back to German at once; the
    // open page keeps its English texts.
    lang.SetThreadLanguage(7, 1);
    EXPECT_EQ(text(QStringLiteral("chkFeature_3")), QStringLiteral("Signed amount representation active"));
    EXPECT_EQ(text(QStringLiteral("chkFeature_6")), QStringLiteral("Threshold 1 active"));
    EXPECT_EQ(text(QStringLiteral("lblRegister_4")), QStringLiteral("IIR filter cut-off frequency"));
    EXPECT_EQ(text(QStringLiteral("chkAllChannels")), QStringLiteral("Take settings for all channels of this terminal"));
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbFrequenz"))->itemText(0), QStringLiteral("200 Hz"));
}

// --- Every page ------------------------------------------------------------------------------------

TEST_F(MeasurePages, AFailedWriteIsReportedAndR31EndsAtZero)
{
    struct Case {
        const char* cls;
        const char* type;
        int channels;
        int reg;   // the write that fails
    };
    const Case cases[] = {
        {"configQT3976", "3976", 1, 40}, {"configQT3976", "3976", 1, 32}, {"configQT5871", "5871", 1, 32},
        {"configQT3832", "3832", 2, 44}, {"configQT32x4", "3254", 4, 33}, {"configQT32x8", "3258", 8, 37},
        {"configQT3253", "3253", 3, 39}, {"configQT3253", "3253", 3, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " R" + std::to_string(c.reg));
        station(terminal(c.type, c.channels, "2B"));
        open(page(c.cls, (std::string("QT") + c.type + "-0000").c_str()));
        m_dev->clearCalls();
        // Set after the opening, and limited to one register of channel 0 at position 1, so the
        // code word before it and the close after it still succeed.
        m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, c.reg, 1, false, ComErrTimeout1});
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        // Must be an ASSERT, since the next line indexes the first message.
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("R%1").arg(c.reg)));
        EXPECT_EQ(std::get<1>(writeSequence().back()), 31);
        EXPECT_EQ(reg(1, 0, 31), 0);
    }
}

// Behind a code word the terminal did not take it takes no register: Apply writes none, closes the
// bracket and says the registers were not written.
TEST_F(MeasurePages, ACodeWordNotTakenWritesNoRegisterBehindIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"configQT3976", "3976"}, {"configQT5871", "5871"}, {"configQT3832", "3832"}, {"configQT32x4", "3254"},
        {"configQT32x8", "3258"}, {"configQT3253", "3253"}};
    for (const auto& [cls, type] : cases) {
        SCOPED_TRACE(cls);
        station(terminal(type, 3, "2B"));
        open(page(cls, (std::string("QT") + type + "-0000").c_str()));
        m_dev->clearCalls();
        // The -1 stands for any channel. The error is a refusal by the terminal, not a timeout.
        m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, -1, 31, 1, false, ComErrRegResponse});
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        // Refused attempts are part of the sequence too, so it holds the code word and the closing
        // 0, both to R31.
        for (const auto& [channel, reg, value] : writeSequence())
            EXPECT_EQ(reg, 31) << "R" << reg << " of channel " << channel + 1 << " was written behind the refused code word";
        EXPECT_EQ(std::get<2>(writeSequence().back()), 0) << "the bracket is closed";
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("nicht geschrieben")))
            << answers.messages()[0].text.toStdString();
    }
}

TEST_F(MeasurePages, AFailedReadIsShownAndApplyWritesNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"configQT3976", "3976"}, {"configQT5871", "5871"}, {"configQT3832", "3832"}, {"configQT32x4", "3254"}, {"configQT3253", "3253"}};
    for (const auto& [cls, type] : cases) {
        SCOPED_TRACE(cls);
        station(terminal(type, 3));
        // Has to be in place before the page opens, because the opening does the read that should
        // fail.
        m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 1, 0, 32, 1, false, ComErrTimeout1});
        open(page(cls, (std::string("QT") + type + "-0000").c_str()));
        EXPECT_FALSE(ctl(QStringLiteral("lblDeviceState"))->isHidden());
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        EXPECT_EQ(answers.messages().size(), 1u);
    }
}

} // namespace
} // namespace tvk::test
