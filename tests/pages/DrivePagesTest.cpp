// The worked values of each page: what a register shows, what a typed text stores, what Apply
// writes (an unchanged Apply writes back what was read), and what each page does of its own.
#include <QComboBox>

#include "PageFixture.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/registry/RegAccess.h"

namespace tvk::test {
namespace {

// A page's worked case: registers read, what the page shows, what the user does, what Apply writes.
struct PageCase {
    const char* what;
    // Registers set before the page opens. Those of R32 to R63 not listed here are 0.
    Regs read;
    // Boxes that must be ticked right after opening, before any click of the case. For an inverted
    // box that means its bit is clear.
    std::vector<const char*> ticked = {};
    std::vector<const char*> clear = {};
    Texts shown = {};
    std::vector<const char*> clicks = {};
    Texts typed = {};
    // Compared after the last Apply. Registers left out of the list are not checked, so a case has
    // to name each one whose value matters.
    Regs written = {};
    // Controls that must be off right after opening. They are checked before the clicks, so they
    // describe the page as read and not as the user leaves it.
    std::vector<const char*> disabled = {};
    // Entries the page refuses: typed first, they end an Apply that writes nothing and names them.
    Texts refused = {};
};

// Runs the table-driven cases on top of the page fixture. The tests below either hand their cases
// to run() or drive a page step by step when order, messages or calls matter.
class Pages : public PageTest {
protected:
    // Sets up one station and opens the page anew for each case, in the order read, open, check,
    // click, refuse, type, apply. The page of the last case stays open, so a test can go on
    // working with it after the call.
    void run(const Opening& o, const QString& terminalXml, const std::vector<PageCase>& cases)
    {
        station(terminalXml);
        for (const PageCase& c : cases) {
            SCOPED_TRACE(c.what);
            // The previous case's Apply has left its values in the terminal, so the window is
            // zeroed before this case's registers go in.
            for (int r = 32; r < 64; ++r)
                poke(1, o.channel, r, 0);
            for (const auto& [r, v] : c.read)
                poke(1, o.channel, r, v);
            open(o);
            for (const char* name : c.ticked)
                EXPECT_TRUE(ticked(QLatin1String(name))) << name;
            for (const char* name : c.clear)
                EXPECT_FALSE(ticked(QLatin1String(name))) << name;
            for (const auto& [name, t] : c.shown)
                EXPECT_EQ(shown(QLatin1String(name)), QString::fromUtf8(t)) << name;
            for (const char* name : c.disabled)
                EXPECT_FALSE(enabled(QLatin1String(name))) << name;
            for (const char* name : c.clicks)
                click(QLatin1String(name));
            if (!c.refused.empty()) {
                // The texts are kept before the refused entries go in, to prove later that
                // emptying a field brings back exactly what it showed.
                const QStringList before = shownTexts(c.refused);
                QStringList typed;
                for (const auto& [name, t] : c.refused) {
                    type(QLatin1String(name), QString::fromUtf8(t));
                    typed << QString::fromUtf8(t);
                }
                EXPECT_EQ(shownTexts(c.refused), typed) << "a refused entry stays as typed";
                // Every Apply while they stand names them and writes nothing.
                for (int attempt = 0; attempt < 2; ++attempt) {
                    // The call record is emptied for each attempt, so the count of 0 covers this
                    // Apply alone. The second attempt shows that the first one did not clear the
                    // refusal.
                    m_dev->clearCalls();
                    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
                    apply();
                    EXPECT_EQ(writeCount(), 0);
                    EXPECT_EQ(answers.messages().size(), 1u);
                    for (const auto& m : answers.messages()) {
                        for (const auto& [name, t] : c.refused)
                            EXPECT_TRUE(m.text.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(t)))) << m.text.toStdString();
                        EXPECT_TRUE(m.text.endsWith(QStringLiteral("Es wurde nichts geschrieben."))) << m.text.toStdString();
                    }
                }
                // Emptied, each shows its value again.
                for (const auto& [name, t] : c.refused)
                    type(QLatin1String(name), QString());
                EXPECT_EQ(shownTexts(c.refused), before);
            }
            for (const auto& [name, t] : c.typed)
                type(QLatin1String(name), QString::fromUtf8(t));
            // A box that the page may show in the last Apply is answered with No. Its messages are
            // not checked here; only the registers decide.
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            for (const auto& [r, v] : c.written)
                EXPECT_EQ(reg(1, o.channel, r), v) << "R" << r << " = 0x" << std::hex << reg(1, o.channel, r);
        }
    }
    QStringList shownTexts(const Texts& fields) const
    {
        // The texts come in the order of the given fields, so the result can be compared with a
        // list collected by the same loop.
        QStringList out;
        for (const auto& [name, t] : fields)
            out << shown(QLatin1String(name));
        return out;
    }
    // Every register of the window as it was read.
    static Regs same(const Regs& read) { return read; }
};

TEST_F(Pages, AnalogOutputs)
{
    // All bits set tells signed from unsigned at a glance: 0xFFFF shows as -1 in a signed field
    // and as 65535 in an unsigned one. R32 comes back as 0x012F, which keeps bits 0 to 3, 5 and 8
    // and clears the rest.
    const Regs ffff = {{32, 0xFFFF}, {33, 0xFFFF}, {34, 0xFFFF}, {35, 0xFFFF}};
    run(page("configQT42x4", "QT4294-0000"), terminal("4294", 4),
        {
            {"signed type: R33 and R35 signed, R34 not; unchanged Apply clears the bits without a box", ffff,
             {"chkFeature_0", "chkFeature_2", "chkFeature_5"}, {},
             {{"lblRegValue_0", "-1"}, {"lblRegValue_1", "65535"}, {"lblRegValue_2", "-1"}}, {}, {},
             {{32, 0x012F}, {33, 0xFFFF}, {34, 0xFFFF}, {35, 0xFFFF}}},
            {"refused entries keep the values; -1 is taken for the signed type",
             {{33, 5}, {34, 6}, {35, 7}}, {}, {}, {}, {},
             {{"lblRegValue_2", "-1"}},
             {{33, 5}, {34, 6}, {35, 0xFFFF}}, {},
             {{"lblRegValue_0", "70000"}, {"lblRegValue_1", "-5"}}},
        });
    // The simulated terminal is the same as above and just the name given to the page differs, so
    // the sign of R35 follows the name. The refused -1 leaves 0xFFFF in place.
    run(page("configQT42x4", "QT4214-0000"), terminal("4294", 4),
        {
            {"unsigned type: R35 shown unsigned, -1 refused", {{35, 0xFFFF}}, {}, {}, {{"lblRegValue_2", "65535"}}, {},
             {}, {{35, 0xFFFF}}, {}, {{"lblRegValue_2", "-1"}}},
        });
    // 0x8000 is the lowest signed value, so -32768 shows that R35 is signed on this page too.
    run(page("configQT42x8", "QT4298-0000"), terminal("4298", 8),
        {
            {"the eight-channel page with its own prefix", {{35, 0x8000}}, {}, {}, {{"lblRegValue_2", "-32768"}}, {},
             {}, {{35, 0x8000}}},
        });
}

TEST_F(Pages, DcMotorOutputStage)
{
    // 0xE70F keeps bits 0 to 3, 8 to 10 and 13 to 15. Boxes 2, 13, 14 and 15 are inverted: they
    // show unticked for a set bit, and the unchanged Apply must set the bit again.
    Regs ffff = {{32, 0xFFFF}};
    // The factor in R34 counts in 1/4096, so 4096 shows as 1,0000 and 0,5 is stored as 2048. The
    // resistance in R40 counts in hundredths: 150 is 1,50 Ohm and 2,5 becomes 250. The number in a
    // control's name gives no fixed distance to its register: row 3 is R36, but row 5 is R40.
    run(page("configQT2792", "QT2792-0000"), terminal("2792", 2),
        {
            {"R32 = 0xFFFF: inverted boxes unchecked, their rows off; unchanged Apply writes 0xE70F", ffff,
             {"chkFeature_0", "chkFeature_1", "chkFeature_3", "chkFeature_8", "chkFeature_9", "chkFeature_10"},
             {"chkFeature_2", "chkFeature_13", "chkFeature_14", "chkFeature_15"}, {}, {}, {}, {{32, 0xE70F}},
             {"lblRegValue_3", "UpDownReg_5", "chkFeature_9", "chkFeature_13", "chkFeature_14"}},
            {"scaled rows and the registers without a control", Regs{{33, 0xFFFF}, {34, 4096}, {36, 1200}, {39, 7},
                                                                      {40, 150}, {47, 1}, {48, 2}, {49, 3}, {50, 4}},
             {}, {}, {{"lblRegValue_0", "-1"}, {"lblRegValue_1", "1,0000"}, {"lblRegValue_3", "1200 mA"},
                      {"lblRegValue_5", "1,50 Ohm"}},
             {}, {}, {{33, 0xFFFF}, {34, 4096}, {39, 7}, {40, 150}, {47, 1}, {48, 2}, {49, 3}, {50, 4}}},
            {"typed values: a half of 4096, 2,5 Ohm, Tn 0 becomes 1; the QT279 limit refuses 2000 mA",
             Regs{{32, 0x0101}, {45, 5}}, {}, {}, {},
             {}, {{"lblRegValue_1", "0,5"}, {"lblRegValue_5", "2,5"}, {"lblRegValue_10", "0"}},
             {{34, 2048}, {40, 250}, {45, 1}, {36, 0}, {43, 0}}, {},
             {{"lblRegValue_3", "2000"}, {"lblRegValue_8", "abc"}}},
            {"a value above the spin maximum goes back as read", Regs{{36, 3000}}, {}, {}, {{"lblRegValue_3", "3000 mA"}},
             {}, {}, {{36, 3000}}},
        });
}

TEST_F(Pages, DcMotorOutputStageOfAnotherTypeTakesTheHigherCurrent)
{
    // The current limit follows the name given to the page, as the simulated terminal is again a
    // 2792. The 2000 that QT2792 refuses in R36 is taken here, while the 6000 refused in the next
    // row leaves R37 at 0.
    run(page("configQT2792", "QT2702-0000"), terminal("2792", 2),
        {{"2000 taken, 6000 refused", {}, {}, {}, {}, {}, {{"lblRegValue_3", "2000"}}, {{36, 2000}, {37, 0}}, {},
          {{"lblRegValue_4", "6000"}}}});
}

TEST_F(Pages, ValveCurrentOutput)
{
    // In the first case bit 2 is clear and its inverted box ticked. The click unticks it and sets
    // the bit, and bits 1 and 7 of 0x0082 are dropped, which makes 0x0004. In the second, 1,5 *
    // 4096 gives 6144, and 12,2 in tenths gives 122.
    run(page("configQT2795", "QT2795-0000"), terminal("2795", 2),
        {
            {"watchdog clear is checked; bits 1 and 7 come back cleared; signed offset", {{32, 0x0082}, {33, 0xFFFF}},
             {"chkFeature_2"}, {}, {{"lblRegValue_0", "-1"}}, {"chkFeature_2"}, {}, {{32, 0x0004}, {33, 0xFFFF}}},
            {"scaled rows", {{34, 4096}, {44, 10000}, {47, 11}, {50, 44}}, {}, {},
             {{"lblRegValue_1", "1,0000"}, {"lblRegValue_11", "1000,0 %"}}, {},
             {{"lblRegValue_1", "1,5"}, {"lblRegValue_7", "12,2"}},
             {{34, 6144}, {40, 122}, {37, 0}, {36, 0}, {44, 10000}, {47, 11}, {50, 44}}, {},
             // A hundredth in a field of tenths is refused, not rounded.
             {{"lblRegValue_4", "600"}, {"lblRegValue_3", "1200"}, {"lblRegValue_7", "12,25"}}},
            {"dithering enables its rows", {{32, 0x0020}}, {"chkFeature_5"}, {}, {}, {}, {}, {{32, 0x0020}},
             {"lblRegValue_7", "lblRegValue_12"}},
        });
    // This goes on with the page of the last case, where bit 5 is set and the dithering box
    // ticked. Unticking it must switch its rows off at once, without an Apply.
    EXPECT_TRUE(enabled(QStringLiteral("lblRegValue_4")));
    click(QStringLiteral("chkFeature_5"));
    EXPECT_FALSE(enabled(QStringLiteral("lblRegValue_4")));
    EXPECT_FALSE(enabled(QStringLiteral("UpDownReg_6")));
}

TEST_F(Pages, Dimmer)
{
    // The factor in R34 counts in 1/256 on this page: 384 is 1,5 and 2 becomes 512. R36 counts in
    // 10 ms, so 50 shows as 500 ms. Percent fields take 32767 as 100 %: R37 = 1000 shows as 3 %,
    // and storing that 3 % anew would give about 983, so an untouched field must return the value
    // read.
    run(page("configQT2371", "QT2371-0000"), terminal("2371", 1, "2A"),
        {
            {"an unchanged Apply writes back what was read, percent fields and a list value beyond its list included",
             {{32, 0x00F4}, {33, 0xFFFF}, {34, 384}, {35, 3}, {36, 50}, {37, 1000}, {38, 16384}, {39, 7}, {40, 1}, {41, 1}},
             {}, {"chkFeature_0", "chkFeature_2", "chkFeature_3"},
             {{"lblRegValue_0", "-1"}, {"lblRegValue_1", "1,5000"}, {"lblRegValue_3", "500 ms"},
              {"lblRegValue_4", "3 %"}, {"lblRegValue_5", "50 %"}},
             {}, {}, {{32, 0x0004}, {33, 0xFFFF}, {34, 384}, {35, 3}, {36, 50}, {37, 1000}, {38, 16384}, {39, 7}, {40, 1}, {41, 1}},
             {"lblRegValue_0", "lblRegValue_1", "lblRegValue_3"}},
            {"typed values", {{32, 0x0001}}, {"chkFeature_2"}, {}, {}, {},
             {{"lblRegValue_1", "2"}, {"lblRegValue_3", "1000"}, {"lblRegValue_4", "100"}},
             {{34, 512}, {36, 100}, {37, 32767}}, {}, {{"lblRegValue_3", "100 ms"}}},
        });
    // isHidden() asks whether the control itself was hidden. It does not depend on the window
    // being on the screen, as isVisible() would.
    EXPECT_FALSE(ctl(QStringLiteral("cmbFrequency"))->isHidden());
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbLoadType"))->count(), 5);
}

TEST_F(Pages, DimmerRowsFollowFirmwareAndVariant)
{
    struct Case {
        const char* name;
        const char* firmware;
        bool frequency, absoluteRamp, ramp;
        int loadTypes;
    };
    // The firmware adds rows step by step: the frequency from 1C, the absolute ramp with 2A. The
    // variant is taken from the name, since the simulated terminal is a 2371 in each row. QT2361
    // has no ramp rows even with 2A, and a shorter load list.
    const Case cases[] = {
        {"QT2371-0000", "1B", false, false, true, 5},
        {"QT2371-0000", "1C", true, false, true, 5},
        {"QT2371-0000", "2A", true, true, true, 5},
        {"QT2361-0000", "2A", true, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.firmware);
        station(terminal("2371", 1, c.firmware));
        open(page("configQT2371", c.name));
        EXPECT_EQ(!ctl(QStringLiteral("cmbFrequency"))->isHidden(), c.frequency);
        EXPECT_EQ(!ctl(QStringLiteral("chkFeature_3"))->isHidden(), c.absoluteRamp);
        EXPECT_EQ(!ctl(QStringLiteral("cmbCurrentRamp"))->isHidden(), c.ramp);
        EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbLoadType"))->count(), c.loadTypes);
    }
    // Checked on the page of the last row, the QT2361.
    EXPECT_EQ(text(QStringLiteral("lblRegister_6")), QStringLiteral("Stell-Modus"));
}

TEST_F(Pages, ADimmerCodeBeyondItsListSelectsNothingAndGoesBackAsRead)
{
    struct Case {
        const char* name;
        const char* list;
        int reg;
        uint16_t code;
        int selected;   // -1: no entry shown
    };
    // A code is used as the index into its list: with three entries, code 2 selects the last and
    // code 3 selects nothing.
    const Case cases[] = {
        {"QT2361-0000", "cmbLoadType", 39, 3, -1},   // the variant's list has three entries
        {"QT2361-0000", "cmbLoadType", 39, 2, 2},
        {"QT2371-0000", "cmbLoadType", 39, 5, -1},
        {"QT2371-0000", "cmbCurrentRamp", 35, 8, -1},
        {"QT2371-0000", "cmbBypassBehavior", 40, 2, -1},
        {"QT2371-0000", "cmbFrequency", 41, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.list + " " + std::to_string(c.code));
        station(terminal("2371", 1, "2A"));
        poke(1, 0, c.reg, c.code);
        open(page("configQT2371", c.name));
        EXPECT_EQ(ctl<QComboBox>(QLatin1String(c.list))->currentIndex(), c.selected);
        // The register is set to 0 behind the open page. The code can then come back only through
        // the page's own write, not because Apply left the register alone.
        poke(1, 0, c.reg, 0);
        apply();
        EXPECT_EQ(reg(1, 0, c.reg), c.code) << "the unchanged code goes back";
    }
}

TEST_F(Pages, MotorStarterWritesItsRegistersThenResetsTheTerminalWhenAsked)
{
    station(terminal("8551", 3));
    pokeAll(0, {{32, 0x0004}, {33, 1234}, {35, 2305}, {37, 1234}, {52, 10}, {53, 100}});
    // The page is opened for channel index 2 and shows it as 3. Its registers still lie in channel
    // 0, which the loop below checks; the firmware register alone is read from the opened channel.
    open(page("configQT8551", "QT8551-0000", 2));
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("3"));
    for (const auto& c : reads())
        EXPECT_EQ(c.tableOrChannel, c.first == family::kRegFirmware ? 2 : 0) << c.first;
    // Bit 2 is set in R32 and the box is unticked, so this box is inverted.
    EXPECT_FALSE(ticked(QStringLiteral("chkFeature_2")));
    // R33 and R37 both hold 1234 hundredths of an ampere, but the first field shows just one
    // decimal. Typing 12,34 there still stores the hundredths.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_0")), QStringLiteral("12,3 A"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_4")), QStringLiteral("12,34 A"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), QStringLiteral("230,5 V"));

    // Box numbers are not bit numbers on this page: these ten clicks set bits 0, 1, 3, 5 and 8 to
    // 13. Ticking the inverted box 2 afterwards clears bit 2, which gives 0x3F2B.
    for (int k = 0; k <= 10; ++k) {
        if (k != 2)
            click(QStringLiteral("chkFeature_%1").arg(k));
    }
    click(QStringLiteral("chkFeature_2"));
    type(QStringLiteral("lblRegValue_0"), QStringLiteral("12,34"));
    type(QStringLiteral("lblRegValue_19"), QStringLiteral("12"));
    type(QStringLiteral("lblRegValue_20"), QStringLiteral("47"));
    // Both fields work in steps of ten and cut down to the step: 12 becomes 10, and 47 becomes 40
    // rather than 50.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_19")), QStringLiteral("10 sec"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_20")), QStringLiteral("40 msec"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    apply();

    const auto seq = writeSequence();
    // The 26 writes are the code word in R31, the 22 registers R32 to R53, then R31, R7 and R31
    // again for the reset. Index 1 is therefore R32, and indexes 23 and 24 are the user code word
    // and the reset command. The code word must come before the command.
    ASSERT_EQ(seq.size(), 26u);
    std::vector<int> regs;
    for (const auto& [ch, r, v] : seq) {
        EXPECT_EQ(ch, 0);
        regs.push_back(r);
    }
    std::vector<int> expected = {31};
    for (int r = 32; r <= 53; ++r)
        expected.push_back(r);
    expected.insert(expected.end(), {31, 7, 31});
    EXPECT_EQ(regs, expected);
    EXPECT_EQ(std::get<2>(seq[1]), 0x3F2B);
    EXPECT_EQ(std::get<2>(seq[23]), family::kTerminalUserCodeWord);
    EXPECT_EQ(std::get<2>(seq[24]), family::kTerminalSoftwareReset);
    EXPECT_EQ(reg(1, 0, 32), 0x3F2B);
    EXPECT_EQ(reg(1, 0, 33), 1234);
    EXPECT_EQ(reg(1, 0, 52), 10);
    EXPECT_EQ(reg(1, 0, 53), 40);
    // A terminal that takes the reset clears the command register, and this is how the page knows
    // that it worked.
    EXPECT_EQ(reg(1, 0, family::kRegCommand), 0);
    // Asked first, then told that the terminal took the reset; nothing read back but R7.
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[0].buttons, forms::MsgBox::Buttons::YesNoCancel);
    EXPECT_EQ(answers.messages()[1].icon, forms::MsgBox::Icon::Information);
    for (const auto& c : reads())
        EXPECT_EQ(c.first, family::kRegCommand);
}

TEST_F(Pages, MotorStarterReportsAResetTheTerminalDidNotTake)
{
    RegAccess regs;
    // With this code word from the settings the simulated terminal ignores the reset. The command
    // then stays in R7, and the page reports the failure with a critical box after the question.
    ASSERT_TRUE(regs.WriteRegString(HKEY_CURRENT_USER, devcom::commonKey(), QStringLiteral("TerminalUserCodeWord"),
                                    QStringLiteral("0x1111")));
    station(terminal("8551", 1));
    open(page("configQT8551", "QT8551-0000"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    apply();
    EXPECT_EQ(reg(1, 0, family::kRegCommand), family::kTerminalSoftwareReset);
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[1].icon, forms::MsgBox::Icon::Critical);
    EXPECT_TRUE(answers.messages()[1].text.contains(QStringLiteral("Software-Reset")));
}

// The reset command's answer is lost, or R7 cannot be read back: whether the terminal restarted is
// not known, and the message says so instead of "failed".
TEST_F(Pages, MotorStarterDoesNotCallAResetWithoutAnswerFailed)
{
    const struct {
        const char* name;
        sim::SimDeviceObj::Failure failure;
    } cases[] = {
        {"the command's answer is lost",
         [] {
             // The braces end before answerLost, so a lambda completes this failure before it goes
             // into the table.
             sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, family::kRegCommand, 1, false,
                                          ComErrTimeout1};
             f.answerLost = true;
             return f;
         }()},
        {"R7 is not read back",
         {QStringLiteral("VbRegSyncReadReq"), 1, 0, family::kRegCommand, 1, false, ComErrTimeout1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station(terminal("8551", 1));
        open(page("configQT8551", "QT8551-0000"));
        // The failure is added after the page has opened, so it meets the Apply and not the
        // opening.
        m_dev->addFailure(c.failure);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
        apply();
        // The first box is the question about the reset, the second tells the result.
        ASSERT_EQ(answers.messages().size(), 2);
        const QString told = answers.messages()[1].text;
        EXPECT_TRUE(told.contains(QStringLiteral("Ob die Klemme den Software-Reset ausgeführt hat, ist nicht bekannt")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("fehlgeschlagen"))) << told.toStdString();
    }
}

// A reset asked for that the Transfer never came to: the bracket's code word refused, or the
// terminal stopped answering at a register. No reset goes out, the box says it was not sent, and
// none says the terminal was restarted.
TEST_F(Pages, MotorStarterSaysAResetItNeverCameToWasNotSent)
{
    const struct {
        const char* name;
        sim::SimDeviceObj::Failure failure;
    } cases[] = {
        {"code word refused", {QStringLiteral("VbRegSyncWriteReq"), 1, 0, family::kRegCodeWord, 1, false, ComErrRegResponse}},
        {"R32 without answer", {QStringLiteral("VbRegSyncWriteReq"), 1, 0, family::kRegFeature, 1, false, ComErrTimeout1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station(terminal("8551", 1));
        open(page("configQT8551", "QT8551-0000"));
        m_dev->addFailure(c.failure);
        // The opening's calls are dropped, so each write looked at below belongs to this Apply.
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
        apply();
        for (const auto& w : writes())
            EXPECT_NE(w.first, family::kRegCommand) << "a reset was sent";
        ASSERT_EQ(answers.messages().size(), 2);
        const QString told = answers.messages()[1].text;
        EXPECT_TRUE(told.contains(QStringLiteral("Der Software-Reset wurde nicht gesendet."))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("neu gestartet"))) << told.toStdString();
    }
}

TEST_F(Pages, MotorStarterWithoutResetOrCancelled)
{
    station(terminal("8551", 1));
    open(page("configQT8551", "QT8551-0000"));
    click(QStringLiteral("chkFeature_0"));
    m_dev->clearCalls();
    {
        // Cancel stops Apply before the first write but keeps the edit: the click on box 0 is
        // still there and is written by the second Apply as 0x0001.
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Cancel};
        apply();
    }
    EXPECT_TRUE(writes().empty());
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
    }
    // Declining the reset saves two of the 26 writes: R31, R32 to R53 and a closing R31 remain.
    EXPECT_EQ(writeCount(), 24);
    EXPECT_EQ(reg(1, 0, 32), 0x0001);
    // An emptied field shows its value again; a refused one keeps what was typed.
    type(QStringLiteral("lblRegValue_1"), QString());
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("0"));
    // A number outside the field's range is refused and stays as typed, unlike the 12 that was cut
    // to its step above.
    type(QStringLiteral("lblRegValue_19"), QStringLiteral("70"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_19")), QStringLiteral("70"));
}

TEST_F(Pages, DcMotorWithEncoderOpensWithTheBusFirmwareAndKeepsWhatItDoesNotShow)
{
    station(QStringLiteral("<Terminal type=\"2772\" firmware=\"1D\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/>"
                           "<Option name=\"busFirmware\" value=\"2B\"/></Terminal>"));
    pokeAll(0, {{32, 0xFFFF}, {33, 0x0003}, {36, 24000}, {37, 1500}, {44, 275}});
    open(page("configQT2772", "QT2772-0000"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("Version 2 B  (YBus)"));
    // The opening must first write R1, read R9, write R1 back and then read R11. Names are cut to
    // 12 characters, which is enough to tell reads from writes.
    std::vector<std::pair<QString, int>> opening;
    for (const auto& c : m_dev->calls())
        opening.emplace_back(c.method.left(12), c.first);
    ASSERT_GE(opening.size(), 5u);
    EXPECT_EQ(opening[0], std::make_pair(QStringLiteral("VbRegSyncWri"), 1));
    EXPECT_EQ(opening[1], std::make_pair(QStringLiteral("VbRegSyncRea"), 9));
    EXPECT_EQ(opening[2], std::make_pair(QStringLiteral("VbRegSyncWri"), 1));
    EXPECT_EQ(opening[3], std::make_pair(QStringLiteral("VbRegSyncRea"), 11));
    // The selection made for the bus firmware must not stay behind, or later reads would go on
    // under it.
    EXPECT_EQ(reg(1, 0, family::kRegBusSelect), family::kBusFirmwareRestore);

    EXPECT_FALSE(ticked(QStringLiteral("chkFeature1_2")));
    EXPECT_FALSE(ticked(QStringLiteral("chkFeature1_12")));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature1_9")));
    // Mode 3 in the low bits of R33 is not in the list, so the first entry is shown.
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex(), 0);
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_36")), QStringLiteral("24,00 V"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_37")), QStringLiteral("1,500"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_44")), QStringLiteral("2,75 Ohm"));
    // The voltage is stored in thousandths but shown in hundredths. Typing the very text shown
    // must keep 24000.
    type(QStringLiteral("lblRegValue_36"), QStringLiteral("24,00 V"));
    m_dev->clearCalls();
    apply();
    // The bracket opens with the terminal user code word; an unknown mode stays as it was.
    EXPECT_EQ(writes().front().data[0], family::kTerminalUserCodeWord);
    EXPECT_EQ(reg(1, 0, 32), 0xFFFF);
    EXPECT_EQ(reg(1, 0, 33), 0x0003);
    EXPECT_EQ(reg(1, 0, 36), 24000);

    type(QStringLiteral("lblRegValue_36"), QStringLiteral("12,5"));
    choose(QStringLiteral("cmbOpMode"), 2);
    click(QStringLiteral("chkFeature2_4"));
    apply();
    EXPECT_EQ(reg(1, 0, 36), 12500);
    // The third mode puts 15 into the low four bits in place of the unknown 3, and the box adds
    // bit 4: 15 + 16 = 0x1F.
    EXPECT_EQ(reg(1, 0, 33), 0x001F);

    // The most the voltage takes is named at the thousandths it takes, and typed, it is written.
    type(QStringLiteral("lblRegValue_36"), QStringLiteral("65,535"));
    apply();
    EXPECT_EQ(reg(1, 0, 36), 65535);
}

// An emptied field shows its value again and the state line says which value stays (the Kp factor
// emptied stays 1.500); a refused text in a field that is then switched off (user scaling unticked)
// ends its refusal, the field shows its value, the state line names the text not taken, and Apply
// writes. Typed key by key, in German and English.
TEST_F(Pages, AnEmptiedFieldOrOneSwitchedOffWhileRefusedSaysWhichValueStays)
{
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        // The language is set before the page opens, since the decimal sign and the state line
        // depend on it: 7 is German with a comma, 9 English with a point.
        LanguageHelper().SetThreadLanguage(language, 1);
        station(QStringLiteral("<Terminal type=\"2772\" firmware=\"1D\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/>"
                               "</Terminal>"));
        pokeAll(0, {{37, 1500}});
        open(page("configQT2772", "QT2772-0000"));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_37")), QString()));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_37")), language == 9 ? QStringLiteral("1.500") : QStringLiteral("1,500"));
        const QString state = text(QStringLiteral("lblDeviceState"));
        EXPECT_TRUE(state.contains(language == 9 ? QStringLiteral("nothing typed; 1.500 stays")
                                                 : QStringLiteral("kein Wert eingegeben; es bleibt 1,500")))
            << state.toStdString();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
        }
        EXPECT_EQ(reg(1, 0, 37), 1500);

        station(terminal("2371", 1, "2A"));
        // 256 is the factor 1 on this page, so the last check shows whether the refused text
        // changed anything.
        poke(1, 0, 34, 256);
        open(page("configQT2371", "QT2371-0000"));
        // The scaling field takes entries only while its box is ticked, so the box is ticked first
        // if the page opened without it.
        if (!ticked(QStringLiteral("chkFeature_0")))
            click(QStringLiteral("chkFeature_0"));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("lblRegValue_1")), QStringLiteral("abc")));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("abc"));
        click(QStringLiteral("chkFeature_0"));
        EXPECT_FALSE(enabled(QStringLiteral("lblRegValue_1")));
        EXPECT_NE(shown(QStringLiteral("lblRegValue_1")), QStringLiteral("abc")) << "the field shows its value again";
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("\"abc\""))) << "the text not taken is named";
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        for (const auto& m : answers.messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("abc"))) << m.text.toStdString();
        EXPECT_GT(writeCount(), 0) << "Apply is no longer blocked";
        EXPECT_EQ(reg(1, 0, 34), 256);
    }
    // The language belongs to the thread and would carry over into later tests, so German is set
    // again.
    LanguageHelper().SetThreadLanguage(7, 1);
}

TEST_F(Pages, DcMotorWithEncoderModesAndEnables)
{
    station(QStringLiteral("<Terminal type=\"2772\" firmware=\"1D\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/></Terminal>"));
    pokeAll(0, {{33, 0x00C1}});
    open(page("configQT2772", "QT2772-0000"));
    // The low four bits of 0x00C1 are 1, which is the second entry of the full list. Bits 6 and 7
    // have no part in the mode and must survive the Apply.
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex(), 1);
    EXPECT_FALSE(ticked(QStringLiteral("chkFeature2_4")));
    EXPECT_FALSE(enabled(QStringLiteral("lblRegValue_47")));
    // The row's label stays on while its value is off; box 9 switches just the value. The same
    // click sets bit 9, which is the 0x0200 expected in R32.
    EXPECT_TRUE(enabled(QStringLiteral("lblRegister_47")));
    click(QStringLiteral("chkFeature1_9"));
    EXPECT_TRUE(enabled(QStringLiteral("lblRegValue_47")));
    apply();
    EXPECT_EQ(reg(1, 0, 33), 0x00C1);
    EXPECT_EQ(reg(1, 0, 32), 0x0200);
}

TEST_F(Pages, TheReducedDcMotorPageShowsEveryRowOfItsMotorData)
{
    station(QStringLiteral("<Terminal type=\"2772\" firmware=\"1D\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/></Terminal>"));
    pokeAll(0, {{33, 0x0001}, {32, 0x1000}, {37, 5}});
    // The page is opened under the name of the smaller terminal. Its list has two modes and lacks
    // the first entry of the full page, so mode 1 is now index 0 instead of 1.
    open(page("configQT2772", "QT2792-0000"));
    auto* modes = ctl<QComboBox>(QStringLiteral("cmbOpMode"));
    EXPECT_EQ(modes->count(), 2);
    EXPECT_EQ(modes->currentIndex(), 0);
    EXPECT_TRUE(ctl(QStringLiteral("Frame_2"))->isHidden());
    EXPECT_TRUE(ctl(QStringLiteral("Frame_4"))->isHidden());
    // The lowest rows lie inside the frames that hold them.
    QWidget* area = ctl(QStringLiteral("Frame2"));
    QWidget* motor = ctl(QStringLiteral("Frame_3"));
    QWidget* last = ctl(QStringLiteral("lblRegValue_47"));
    // geometry() is given in the parent's coordinates, so a control's bottom edge is compared with
    // the height of the frame around it. A row below that height would be cut off.
    EXPECT_LE(last->geometry().bottom(), motor->height());
    EXPECT_LE(motor->geometry().bottom(), area->height());
    // Frames 2 and 4 are hidden on this page, but an unchanged Apply must still return all three
    // registers as they were read.
    apply();
    EXPECT_EQ(reg(1, 0, 33), 0x0001);
    EXPECT_EQ(reg(1, 0, 32), 0x1000);
    EXPECT_EQ(reg(1, 0, 37), 5);
    choose(QStringLiteral("cmbOpMode"), 1);
    apply();
    // Index 1 stores mode 15. The mask limits the check to the mode bits.
    EXPECT_EQ(reg(1, 0, 33) & 0x000F, 15);
}

} // namespace
} // namespace tvk::test
