// Worked values of every coupler view against the simulated station: registers in, what the
// controls show, what the user does, and the registers the coupler holds after Apply. A case
// without action is an Apply without change, which keeps every register as the coupler had it,
// also the bits the view does not show and codes that no control offers; the exceptions are the
// registers a view builds anew from what it shows (the Raylink interrupts, the CAN guarding of
// node class 0).
#include <functional>
#include <map>
#include <QCheckBox>
#include <QLocale>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "CouplerViewFixture.h"
#include "support/TypedKeys.h"

namespace tvk::test {

namespace {

// One row of a view's table. run() pokes the registers, opens the view, compares the controls,
// lets the user act, applies and reads the registers back. Only as many registers as the row lists
// in "in" are compared afterwards, so a key of "out" at or beyond that length would go unchecked.
struct Worked {
    const char* what;
    std::vector<uint16_t> in;                               // R0, R1, ...
    // Keyed by objectName and compared before the action runs, so these are the values as read
    // from the coupler.
    std::map<QString, QString> shown;                       // control: text, or "on"/"off" for boxes and options
    // Gets the fixture itself, so an action can also hold expectations on controls while the view
    // is open and not yet applied. In some rows it only checks and changes nothing.
    std::function<void(CouplerViewTest&)> act;              // empty: no change
    std::map<int, uint16_t> out;                            // registers that change; the others stay
};

// Type and attributes describe the simulated coupler; ProgID and device name go to the view's
// opening. The two sides can differ: the PROFIBUS test opens the same station type 3550 once as
// HV3850-0000 and once as HV3550-0000, and the view behaves differently.
struct ViewUnderTest {
    QString progId;
    QString device;
    int type;
    QString attributes;
};

// Turns the tables of worked values into station, view and Apply. The default locale is fixed to C
// for the run, yet the German views are expected to show "2,25", so the decimal comma cannot come
// from the default locale.
class CouplerViewsTest : public CouplerViewTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::C)); }
    void TearDown() override
    {
        // The base tears down while the C locale still holds. The default locale is shared by the
        // whole process, so it is put back afterwards for the tests that follow.
        CouplerViewTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // Brings a control into the notation of Worked::shown. Check boxes and radio buttons are both
    // checkable QAbstractButtons and give their state instead of their caption; a button that is
    // not checkable, a field or a list gives its text.
    QString shownOf(const QString& name) const
    {
        QWidget* w = ctl(name);
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
            return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        return text(name);
    }

    // Each row gets a new station and a newly opened view, so no row depends on what an earlier
    // one wrote. A failing ASSERT in here leaves only this function: the remaining rows of the
    // table are skipped, while the calling test goes on with its next run().
    void run(const ViewUnderTest& v, const std::vector<Worked>& cases)
    {
        for (const Worked& c : cases) {
            SCOPED_TRACE(c.what);
            station(v.type, v.attributes);
            pokeAll(c.in);
            CouplerOpening o;
            o.progId = v.progId;
            o.deviceName = v.device;
            open(o);
            for (const auto& [name, expected] : c.shown)
                EXPECT_EQ(shownOf(name), expected) << name.toStdString();
            // Comes after the comparison of the shown values, which an action would otherwise
            // falsify.
            if (c.act)
                c.act(*this);
            // Has to exist before apply(), which brings up the reboot question. The answer is No,
            // so no row waits for a coupler to restart.
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            ASSERT_EQ(answers.messages().size(), 1) << answers.texts().join(" | ").toStdString();
            // A register without an entry in "out" must hold what was poked. This is how the rows
            // prove that hidden bits and codes without an entry survive an Apply: they list
            // nothing for them.
            for (size_t r = 0; r < c.in.size(); ++r) {
                const auto changed = c.out.find(static_cast<int>(r));
                const uint16_t expected = changed != c.out.end() ? changed->second : c.in[r];
                EXPECT_EQ(reg(static_cast<int>(r)), expected) << "R" << r;
            }
        }
    }
};

// click() toggles a check box but only selects a radio button, and on a disabled button it does
// nothing. An action that needs an option enabled first must therefore click in that order.
void tick(CouplerViewTest& t, const char* name)
{
    t.ctl<QAbstractButton>(QString::fromLatin1(name))->click();
}

} // namespace

// Field numbers are not register numbers throughout: editReg_9 shows R14 (40), while R9 holds
// 0x1111 and has no field in this table. The watchdog factor is the square of R7 over 100: 15
// shows as 2,25 and 255 as 650,25.
TEST_F(CouplerViewsTest, Profibus3580)
{
    const std::vector<uint16_t> in{0xFE03, 11, 128, 100, 32, 24, 240, 15, 3, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 40, 0x6666};
    run({"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}},
        {
            {"unchanged", in,
             {{"editReg_0", "3"}, {"chkReg0Bit8", "off"}, {"editReg_1", "11"}, {"editReg_3", "100"},
              {"editReg_7", "2,25"}, {"editReg_8", "3"}, {"editReg_9", "40"}},
             {}, {}},
            {"changed", in, {},
             [](CouplerViewTest& t) {
                 // R0 holds two controls. The box sets bit 8 and the field replaces the low byte,
                 // so 0xFE03 becomes 0xFF02 with bits 9 to 15 kept. The factor 1 goes back as 10,
                 // the root of 1 × 100.
                 tick(t, "chkReg0Bit8");
                 t.setText("editReg_0", "2");
                 t.setText("editReg_7", "1");
                 t.setText("editReg_9", "300");   // beyond the spin maximum, within the register
             },
             {{0, 0xFF02}, {7, 10}, {14, 300}}},
            {"R7 255", {0, 0, 0, 0, 0, 0, 0, 255}, {{"editReg_7", "650,25"}}, {}, {}},
        });
}

// The mode sits in the two lowest bits of R0, and option n stands for mode n. A mode of 3 matches
// no option, so none is on, and an Apply without a choice leaves the 3 in place. Picking an option
// replaces those two bits alone: 0xFFF3 becomes 0xFFF2, and 0x0004 becomes 0x0005.
TEST_F(CouplerViewsTest, Profibus3550)
{
    run({"TvkTerm.clsSpecificHV3550", "HV3850-0000", 3550, {}},
        {
            {"mode bits 3 are kept", {0xFFF3, 11, 64},
             {{"OptTab100Reg0_0", "off"}, {"OptTab100Reg0_1", "off"}, {"OptTab100Reg0_2", "off"}, {"editTab100Reg1", "11"},
              {"editTab100Reg2", "64"}},
             {}, {}},
            {"only FMS", {0xFFF3, 11, 64}, {},
             [](CouplerViewTest& t) {
                 tick(t, "OptTab100Reg0_2");
                 // The field of R2 is disabled by this choice, but its value is not cleared: R2 is
                 // not listed as changed and must still hold 64.
                 EXPECT_FALSE(t.ctl("editTab100Reg2")->isEnabled());
             },
             {{0, 0xFFF2}}},
            {"only DP", {0x0004, 20, 16}, {}, [](CouplerViewTest& t) { tick(t, "OptTab100Reg0_1"); }, {{0, 0x0005}}},
        });
    // The HV3550 itself knows only the combined mode; its mode is shown (and kept) all the same.
    run({"TvkTerm.clsSpecificHV3550", "HV3550-0000", 3550, {}},
        {{"HV3550", {0x0002, 11, 64},
          {{"OptTab100Reg0_2", "on"}},
          [](CouplerViewTest& t) {
              // All that distinguishes this opening from the one above is the device name. The
              // options are locked, and R0 must still come back as 2.
              EXPECT_FALSE(t.ctl("OptTab100Reg0_1")->isEnabled());
              EXPECT_FALSE(t.ctl("OptTab100Reg0_2")->isEnabled());
              EXPECT_FALSE(t.ctl("editTab100Reg2")->isEnabled());
          },
          {}}});
}

// The four boxes stand for bits 0, 1, 2 and 15 of R0, and the diagnostic box for bit 0 of R1. In
// 0x8FFD bit 1 is the one of these that is clear. Clearing bit 15 and setting bit 1 gives 0x0FFF,
// with bits 3 to 14 untouched; R1 goes from 0x0102 to 0x0103.
TEST_F(CouplerViewsTest, Interbus)
{
    run({"TvkTerm.clsSpecificHV4550", "HV4580-0000", 4580, {}},
        {
            {"unchanged", {0x8FFD, 0x0102, 250},
             {{"chkHV4x50Spez_0", "on"}, {"chkHV4x50Spez_1", "off"}, {"chkHV4x50Spez_2", "on"},
              {"chkHV4x50Spez_3", "on"}, {"chkHV4x50DeviceDiag", "off"}, {"editTab100Reg2", "250"}},
             [](CouplerViewTest& t) { EXPECT_TRUE(t.ctl("editTab100Reg2")->isVisibleTo(t.ctl("Frame_0"))); },
             {}},
            {"changed", {0x8FFD, 0x0102, 250}, {},
             [](CouplerViewTest& t) {
                 tick(t, "chkHV4x50Spez_3");
                 tick(t, "chkHV4x50Spez_1");
                 tick(t, "chkHV4x50DeviceDiag");
                 t.setText("editTab100Reg2", "1000");
             },
             {{0, 0x0FFF}, {1, 0x0103}, {2, 1000}}},
        });
    // The field of R2 is hidden for this device, and the 77 in the register has to survive Apply
    // although the user cannot see it. isVisibleTo() asks relative to the frame, so the answer
    // does not depend on whether the frame itself is on screen.
    run({"TvkTerm.clsSpecificHV4550", "HV4550-0000", 4550, {}},
        {{"no watchdog on the HV4550", {0x0007, 0x0001, 77}, {},
          [](CouplerViewTest& t) { EXPECT_FALSE(t.ctl("editTab100Reg2")->isVisibleTo(t.ctl("Frame_0"))); }, {}}});
}

// Baud rate and node class share their registers with bits that no control shows. Entry 7 of the
// rate list turns 0xFFFB into 0xFFFF, and class 0 turns 0xFFF5 into 0xFFF4, so the upper bits
// stay. R4 to R12 hold patterns to reveal a stray write.
TEST_F(CouplerViewsTest, Can)
{
    const std::vector<uint16_t> in{0xFFFB, 0xFFF5, 500, 300, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                   0x8888, 0x9999, 10, 20, 30, 40};
    run({"TvkTerm.clsSpecificHV5550", "HV5550-0000", 5550, {}},
        {
            {"node class 1 is kept", in,
             {{"comboHV5x50_0", "125"}, {"comboHV5x50_1", "Code 1"}, {"editTab100Reg2", "500"}, {"editTab100Reg16", "40"}},
             {}, {}},
            {"node class 0 clears guarding", in, {},
             [](CouplerViewTest& t) {
                 // Choosing class 0 acts on the guarding fields at once: they show 0 and are
                 // locked before Apply, and R2 and R3 are then written as 0. Class 1 has no entry
                 // of its own here and is shown as "Code 1" until another is picked.
                 t.pickEntry("comboHV5x50_1", 0);
                 EXPECT_EQ(t.text("editTab100Reg2"), "0");
                 EXPECT_FALSE(t.ctl("editTab100Reg3")->isEnabled());
                 t.pickEntry("comboHV5x50_0", 7);
                 t.setText("editTab100Reg14", "25");
             },
             {{0, 0xFFFF}, {1, 0xFFF4}, {2, 0}, {3, 0}, {14, 25}}},
            // Node class 0 has no guarding, also when it was read, not chosen: guard time and
            // life-time factor are shown as read and go back as 0.
            {"node class 0 as read clears guarding", {0x0002, 0x0000, 100, 3},
             {{"comboHV5x50_1", "0"}, {"editTab100Reg2", "100"}, {"editTab100Reg3", "3"}},
             [](CouplerViewTest& t) { EXPECT_FALSE(t.ctl("editTab100Reg2")->isEnabled()); }, {{2, 0}, {3, 0}}},
        });
}

// The rate lists show the code in the low four bits: 0xAB0C has 12 there and appears as "Code 12".
// Bit 0 of R5 is the box for auto detection; 0xFFFE has it clear. A code without an entry goes
// back with its upper bits intact.
TEST_F(CouplerViewsTest, CanOpenBox)
{
    const ViewUnderTest v{"TvkTerm.clsSpecificHV5880", "RG2951-B518-0000", 2951,
                          QStringLiteral("class=\"0x0002\" order=\"2951-518-0\"")};
    // With the box on, the first list shows "Auto detection" whatever rate R0 holds, and an Apply
    // without change must leave that rate (2) alone. Picking the auto detection entry by hand
    // instead writes 0 to R0 and does not set the box's bit.
    run(v, {
               {"codes without entry are kept", {0xAB0C, 0x0009, 0x0003, 0x000F, 0x1234, 0xFFFE},
                {{"comboHV5x50_0", "Code 12"}, {"comboHV5x50_1", "Code 9"}, {"comboHV5x50_2", "250"},
                 {"comboHV5x50_3", "Code 15"}, {"checkReg5", "off"}},
                {}, {}},
               {"auto detection keeps the (0,0) rate", {0x0002, 2, 3, 5, 0, 0x0001},
                {{"comboHV5x50_0", "Auto detection"}, {"checkReg5", "on"}}, {}, {}},
               {"auto detection picked without the box", {0x0002, 2, 3, 5, 0, 0}, {},
                [](CouplerViewTest& t) { t.pickEntry("comboHV5x50_0", 9); }, {{0, 0}}},
               {"box ticked, then a rate picked", {0x0002, 2, 3, 5, 0, 0}, {},
                [](CouplerViewTest& t) {
                    // Ticking the box moves the list to "Auto detection". The rate picked
                    // afterwards is written to R0, and the box remains on, so R5 becomes 1 as
                    // well.
                    tick(t, "checkReg5");
                    EXPECT_EQ(t.text("comboHV5x50_0"), "Auto detection");
                    t.pickEntry("comboHV5x50_0", 4);
                    t.pickEntry("comboHV5x50_3", 8);
                },
                {{0, 4}, {3, 8}, {5, 1}}},
           });
}

// Four lists cover R34 to R37, one register each, at the end of a window of 38.
TEST_F(CouplerViewsTest, CanOpen5850)
{
    std::vector<uint16_t> in(38);
    // Each of these registers gets its own value, so one that is overwritten or shifted shows up
    // by its number in the comparison.
    for (int r = 0; r < 34; ++r)
        in[static_cast<size_t>(r)] = static_cast<uint16_t>(0x1000 + r);
    in[34] = 0x00FA;   // code 10: no entry
    in[35] = 0x1234;   // code 4
    in[36] = 0x0003;
    in[37] = 0x0005;
    // Picking entry 1 replaces only the low four bits: 0x1234 becomes 0x1231.
    run({"TvkTerm.clsSpecificHV5850", "HV5850-0000", 5850, {}},
        {
            {"unchanged", in,
             {{"comboHV5x50_0", "Code 10"}, {"comboHV5x50_1", "125"}, {"comboHV5x50_2", "250"}, {"comboHV5x50_3", "100"}},
             // The nine rates and the code without an entry.
             [](CouplerViewTest& t) { EXPECT_EQ(t.ctl<QComboBox>("comboHV5x50_0")->count(), 10); }, {}},
            {"changed", in, {}, [](CouplerViewTest& t) { t.pickEntry("comboHV5x50_1", 1); }, {{35, 0x1231}}},
        });
}

// Bit 15 switches the interrupt on, bits 9 to 11 are the bit number and bits 0 to 8 the byte.
// 0x8C0C is on with bit 6 of byte 12, shown as 12,6. In 0xF1FF bits 12 to 14 are set too; the byte
// is 511 and the bit 0, so it is rebuilt as 0x81FF.
TEST_F(CouplerViewsTest, Raylink)
{
    // The interrupt registers are built anew from box and field: an interrupt that is off goes back
    // as 0, one that is on without bits 12 to 14.
    const std::vector<uint16_t> in{0x8C0C, 0x7A05, 0xF1FF, 0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 250};
    run({"TvkTerm.clsSpecificHV2550", "HV2550-0000", 2550, {}},
        {
            {"unchanged", in,
             {{"chkEnableInterupts_0", "on"}, {"editTab100Reg_0", "12,6"}, {"chkEnableInterupts_1", "off"},
              {"editTab100Reg_1", "5,5"}, {"editTab100Reg_2", "511"}, {"checkTab100Reg9", "on"},
              {"editTab100Reg9", "250"}},
             [](CouplerViewTest& t) {
                 // 0x7A05 has bit 15 clear: its 5,5 is still shown, but the field is locked, and
                 // Apply turns the register into 0.
                 EXPECT_FALSE(t.ctl("editTab100Reg_1")->isEnabled());
                 EXPECT_TRUE(t.ctl("editTab100Reg_0")->isEnabled());
                 // The caption writes byte and bit as the German field does.
                 EXPECT_EQ(t.text("chkEnableInterupts_0"), QStringLiteral("Aktivieren IIO-Interrupt 1 [Byte,Bit]"));
             },
             {{1, 0x0000}, {2, 0x81FF}}},
            {"changed", in, {},
             [](CouplerViewTest& t) {
                 // 3,7 is built as 0x8000 + 7 × 0x200 + 3 = 0x8E03. An interrupt switched on over
                 // an empty register gives 0x8000, and the watchdog box switched off writes 0 to
                 // R9 in place of 250.
                 t.setText("editTab100Reg_0", "3,7");
                 tick(t, "chkEnableInterupts_2");   // switched off
                 tick(t, "chkEnableInterupts_3");   // switched on at 0.0
                 tick(t, "checkTab100Reg9");        // watchdog off
             },
             {{0, 0x8E03}, {1, 0x0000}, {2, 0x0000}, {3, 0x8000}, {9, 0}}},
            // The bit is the last digit of byte.bit × 10: 12.30 is bit 3 of byte 12.
            {"a trailing zero", in, {}, [](CouplerViewTest& t) { t.setText("editTab100Reg_0", "12,30"); },
             {{0, 0x860C}, {1, 0x0000}, {2, 0x81FF}}},
        });
}

// The options form separate groups for R0, R1 and R4, so a click in one does not clear another.
// 0x105 and 0x50A match no option and stay until one is picked; the pick then replaces the whole
// code, as when R4 goes from 0x50A to 0x404.
TEST_F(CouplerViewsTest, DeviceNet)
{
    const std::vector<uint16_t> in{0x604, 0x105, 0x1111, 0x2222, 0x50A, 10};
    run({"TvkTerm.clsSpecificHV5050", "HV5050-0000", 5050, {}},
        {
            {"unknown codes are kept", in,
             {{"Option1_1", "on"}, {"Option1_8", "off"}, {"Option1_3", "off"}, {"editTab100Reg5", "10"}}, {}, {}},
            {"changed", in, {},
             [](CouplerViewTest& t) {
                 // Three clicks, three registers: option 0 writes 0x504 to R0, option 7 writes
                 // 0x304 to R1 and option 5 writes 0x404 to R4.
                 tick(t, "Option1_0");
                 tick(t, "Option1_7");
                 tick(t, "Option1_5");
                 t.setText("editTab100Reg5", "20");
             },
             {{0, 0x504}, {1, 0x304}, {4, 0x404}, {5, 20}}},
        });
}

// A profile is written across R0 to R4, with one code for the even registers and another for the
// odd ones. R5 is an ordinary number field, and R6 to R9 must not be touched.
TEST_F(CouplerViewsTest, FieldbusBox)
{
    const std::vector<uint16_t> in{0x1234, 1, 2, 3, 4, 7, 0x6666, 0x7777, 0x8888, 0x9999};
    const ViewUnderTest rg2950{"TvkTerm.clsSpecificRG505", "RG2950-B520-0000", 2950,
                               QStringLiteral("class=\"0x0002\" order=\"2950-520-0\"")};
    // The code 0x1234 belongs to no profile, and the list still stands on its first entry. Showing
    // that entry must not write it: the codes change only once the user picks. In the last row R0
    // alone leads to the vendor profile, since R1 to R4 hold no profile codes.
    run(rg2950, {
                    {"unknown profile code is kept", in,
                     {{"ProfileCombo", "4 x IN;  4 x OUT;  4 x Status IN;  4 x Status OUT  [Default Profile]"},
                      {"editTab100Reg5", "7"}},
                     {}, {}},
                    {"vendor profile picked", in, {}, [](CouplerViewTest& t) { t.pickEntry("ProfileCombo", 1); },
                     {{0, 0x6604}, {1, 0x7004}, {2, 0x6604}, {3, 0x7004}, {4, 0x6604}}},
                    {"default profile picked", {0x6604, 1, 2, 3, 4, 0}, {{"ProfileCombo", "4 x IN;  4 x OUT;  1 x Status Byte  [Vendor Profile]"}},
                     [](CouplerViewTest& t) { t.pickEntry("ProfileCombo", 0); },
                     {{0, 0x3F04}, {1, 0x2104}, {2, 0x3F04}, {3, 0x2104}, {4, 0x3F04}}},
                });
    // This box has no code for the odd registers, so picking the vendor profile writes R0, R2 and
    // R4 and leaves 1 and 3 in R1 and R3.
    run({"TvkTerm.clsSpecificRG505", "RG1550-B520-0000", 1550, QStringLiteral("class=\"0x0002\" order=\"1550-520-0\"")},
        {{"vendor profile of an input box", {0x1804, 1, 2, 3, 4, 0}, {},
          [](CouplerViewTest& t) { t.pickEntry("ProfileCombo", 1); }, {{0, 0x6604}, {2, 0x6604}, {4, 0x6604}}}});
    // The station is still a 2950, but no profile is known for this device name. The list is
    // empty, R0 to R4 are kept, and R5 can be set all the same.
    run({"TvkTerm.clsSpecificRG505", "RG9999-B520-0000", 2950, QStringLiteral("class=\"0x0002\" order=\"2950-520-0\"")},
        {{"another box type", {0x1234, 1, 2, 3, 4, 0}, {},
          [](CouplerViewTest& t) {
              EXPECT_EQ(t.ctl<QComboBox>("ProfileCombo")->count(), 0);
              t.setText("editTab100Reg5", "9");
          },
          {{5, 9}}}});
}

// Bit 0 of R1 is the mode and bit 15 of R3 the fixed-rate box; the rest of R3 is the baud code.
// 0x8009 therefore reads as box on with code 9, and picking entry 8 gives 0x8008 with the box's
// bit kept.
TEST_F(CouplerViewsTest, Serial7950)
{
    const std::vector<uint16_t> in{500, 0x00F3, 5, 0x8009, 7, 3};
    run({"TvkTerm.clsSpecificHV7950", "HV7950-0000", 7950, {}},
        {
            {"unknown codes are kept", in,
             {{"editTab100Reg0", "500"}, {"optModus_1", "on"}, {"comboHV7950_0", "Code 5"},
              {"chkFix", "on"}, {"comboHV7950_1", "Code 9"}},
             [](CouplerViewTest& t) {
                 // Baud code 9 has no entry: the list shows the code itself, after its rates.
                 auto* baud = t.ctl<QComboBox>("comboHV7950_1");
                 EXPECT_EQ(baud->currentIndex(), baud->count() - 1);
                 // The mode decides which of R4 and R5 can be edited. The locked field's register
                 // is not cleared: R4 still has to hold 7 after Apply.
                 EXPECT_FALSE(t.ctl("editTab100Reg4")->isEnabled());
                 EXPECT_TRUE(t.ctl("editTab100Reg5")->isEnabled());
             },
             {}},
            {"changed", in, {},
             [](CouplerViewTest& t) {
                 // Only this switch of mode enables the field of R4, so the expectation has to
                 // follow the click. Entry 2 of the formats writes 0x000B, which is 3 + 8.
                 tick(t, "optModus_0");
                 EXPECT_TRUE(t.ctl("editTab100Reg4")->isEnabled());
                 t.pickEntry("comboHV7950_1", 8);
                 t.pickEntry("comboHV7950_0", 2);
             },
             {{1, 0x00F2}, {2, 0x000B}, {3, 0x8008}}},
        });
    // Every code of the table selects its entry and goes back unchanged.
    const auto codes = std::vector<uint16_t>{3, 0x1003, 0x000B, 0x100B, 1, 7, 0x1007, 9, 15, 0x100F};
    // The position in this list is the expected entry index. The index is compared instead of the
    // text, and "out" is empty, so each code must also come back bit for bit, including those with
    // bit 12 set such as 0x1003.
    for (size_t e = 0; e < codes.size(); ++e) {
        run({"TvkTerm.clsSpecificHV7950", "HV7950-0000", 7950, {}},
            {{"format", {0, 0, codes[e], 2, 0, 0}, {}, [e](CouplerViewTest& t) {
                  EXPECT_EQ(t.ctl<QComboBox>("comboHV7950_0")->currentIndex(), static_cast<int>(e));
              },
              {}}});
    }
}

// Seven data bits are a matter of ASCII mode, and RTU locks the two options. A format read from
// the coupler is treated differently from one the user picked: code 3 found under RTU is shown and
// kept, while the same choice made in ASCII is taken back to 1 on a change to RTU.
TEST_F(CouplerViewsTest, Serial7970)
{
    run({"TvkTerm.clsSpecificHV7970", "HV7970-0000", 7970, {}},
        {
            {"7 data bits under RTU are kept", {0, 0x0000, 3, 2, 5, 1},
             {{"optModus_0", "on"}, {"optDataBit_0", "on"}, {"comboHV7970_1", "9600"}},
             [](CouplerViewTest& t) { EXPECT_FALSE(t.ctl("optDataBit_0")->isEnabled()); }, {}},
            {"7 data bits picked in ASCII", {0, 0x0000, 1, 2, 5, 1}, {},
             [](CouplerViewTest& t) {
                 // ASCII has to come first: under RTU the data bit options are disabled and the
                 // second click would do nothing.
                 tick(t, "optModus_1");
                 EXPECT_TRUE(t.ctl("optDataBit_1")->isEnabled());
                 tick(t, "optDataBit_1");
             },
             {{1, 1}, {2, 0x1003}}},
            {"picked in ASCII, then RTU", {0, 0x0001, 1, 2, 5, 1}, {},
             [](CouplerViewTest& t) {
                 // The order is the point of this row. The format is chosen while it is allowed,
                 // and the mode then makes it invalid, so R2 ends at its old value of 1.
                 tick(t, "optDataBit_0");
                 tick(t, "optModus_0");
             },
             {{1, 0}, {2, 1}}},
        });
}

// One refused entry per row, over several view families. The limits differ by field: 300 is too
// much for the low byte of R0, 3,9 is refused since a bit number ends at 7, and 2,5 is not rounded
// in a field that holds a whole number.
TEST_F(CouplerViewsTest, EntriesThatCannotBeTakenAreRefusedByName)
{
    struct Refusal {
        ViewUnderTest view;
        const char* field;
        const char* text;
        const char* caption;
    };
    const Refusal cases[] = {
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_0", "abc", "MSAC_C2-Verbindungen"},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_0", "300", "MSAC_C2-Verbindungen"},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_7", "-1", "Baudratenüberwachungsfaktor [s]"},
        {{"TvkTerm.clsSpecificHV2550", "HV2550-0000", 2550, {}}, "editTab100Reg_0", "3,9", "Aktivieren IIO-Interrupt 1 [Byte,Bit]"},
        {{"TvkTerm.clsSpecificHV2550", "HV2550-0000", 2550, {}}, "editTab100Reg_0", "600,2", "Aktivieren IIO-Interrupt 1 [Byte,Bit]"},
        {{"TvkTerm.clsSpecificHV5550", "HV5550-0000", 5550, {}}, "editTab100Reg13", "2,5", "Timer 1 Modus Cycle [ms]"},
        {{"TvkTerm.clsSpecificHV7950", "HV7950-0000", 7950, {}}, "editTab100Reg0", "x", "Watchdog"},
        {{"TvkTerm.clsSpecificHV5050", "HV5050-0000", 5050, {}}, "editTab100Reg5", "99999", "Production inhibit time"},
        {{"TvkTerm.clsSpecificRG505", "RG2950-B520-0000", 2950, QStringLiteral("class=\"0x0002\" order=\"2950-520-0\"")},
         "ProfileComboText", "8 x IN", "Geräteprofil"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        station(c.view.type, c.view.attributes);
        // Bit 15 in R0 switches the first Raylink interrupt on; without it the field that the two
        // Raylink rows type into would be locked.
        pokeAll({0x8001, 1, 2, 3, 4, 5});
        CouplerOpening o;
        o.progId = c.view.progId;
        o.deviceName = c.view.device;
        open(o);
        const std::vector<uint16_t> before = regs(6);
        setText(QString::fromLatin1(c.field), QString::fromUtf8(c.text));
        // Opening the view has already read the table. The log is emptied so that the check below
        // sees only what Apply does.
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        // The message must begin with the caption of the field concerned. The captions hold
        // umlauts, so they are decoded as UTF-8; as Latin-1 they would not match.
        EXPECT_TRUE(answers.messages()[0].text.startsWith(QString::fromUtf8(c.caption)))
            << answers.messages()[0].text.toStdString();
        EXPECT_EQ(answers.messages()[0].icon, forms::MsgBox::Icon::None);
        // No call at all, so the write protection is not lifted either: the entries are checked
        // before the device is touched.
        EXPECT_TRUE(m_dev->calls().empty());
        EXPECT_EQ(regs(6), before);
    }
}

// The arrows of every spin box of the HV3580 step to values Apply takes: the watchdog factor's field,
// which shows seconds, steps from one register value to the next (1 s, then 1,21 s), also from
// seconds typed between two steps.
TEST_F(CouplerViewsTest, Profibus3580SpinArrowsStepToValuesApplyTakes)
{
    // R7 is 10, shown as 1 s, so three steps have room both ways. R0 starts at 1, where three
    // steps down would pass 0 if nothing held the field in its range.
    const std::vector<uint16_t> in{0x0001, 20, 128, 100, 32, 24, 100, 10, 3, 0, 0, 0, 0, 0, 40, 0};
    for (int i = 0; i < 10; ++i) {
        for (const char* arrow : {"upButton", "downButton"}) {
            SCOPED_TRACE(std::to_string(i) + " " + arrow);
            // Each arrow starts from a new station and view; otherwise the steps down would begin
            // where the steps up ended.
            station(3580);
            pokeAll(in);
            CouplerOpening o;
            o.progId = QStringLiteral("TvkTerm.clsSpecificHV3580");
            o.deviceName = QStringLiteral("HV3580-0000");
            open(o);
            auto* spin = ctl<QWidget>(QStringLiteral("RegUpDown_%1").arg(i));
            auto* button = spin->findChild<QAbstractButton*>(QLatin1String(arrow));
            ASSERT_TRUE(button);
            const QString before = text(QStringLiteral("editReg_%1").arg(i));
            for (int k = 0; k < 3; ++k)
                button->click();
            const QString after = text(QStringLiteral("editReg_%1").arg(i));
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            // Exactly this one text means that Apply refused nothing: a refusal would stand here
            // in place of the question.
            EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")})
                << before.toStdString() << " -> " << after.toStdString();
            // Three steps move the register from 10 to 13 or to 7, and the field shows the squares
            // over 100: 1,69 and 0,49.
            if (i == 7) {
                EXPECT_EQ(after, QLatin1String(*arrow == 'u' ? "1,69" : "0,49"));
                EXPECT_EQ(reg(7), *arrow == 'u' ? 13 : 7);
            }
        }
    }
    // Seconds typed between two steps: the arrow goes on from the nearest (5 s lies nearest 22).
    station(3580);
    pokeAll(in);
    CouplerOpening o;
    o.progId = QStringLiteral("TvkTerm.clsSpecificHV3580");
    o.deviceName = QStringLiteral("HV3580-0000");
    open(o);
    // The root of 5 × 100 is 22.36, so 22 is the nearest register value and one step up gives 23,
    // shown as 5,29.
    typeOver(ctl<QLineEdit>(QStringLiteral("editReg_7")), QStringLiteral("5"));
    ctl<QWidget>(QStringLiteral("RegUpDown_7"))->findChild<QAbstractButton*>(QStringLiteral("upButton"))->click();
    EXPECT_EQ(text(QStringLiteral("editReg_7")), QStringLiteral("5,29"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(answers.texts().size(), 1);
    EXPECT_EQ(reg(7), 23);
}

// A number typed key by key into a coupler view: a register that holds the number typed takes a
// whole number, and a fraction is refused by name, text and range with nothing written; an emptied
// field shows its value again and Apply goes on, writing that value unchanged, with the state line
// saying which value stayed. The watchdog factor in seconds is refused by its range in seconds.
TEST_F(CouplerViewsTest, AFieldTakesAWholeNumberAsTypedAndAnEmptiedOneShowsItsValueAgain)
{
    // The registers are poked with their own numbers from R1 on, so the emptied field of R13 must
    // write 13. In the refused rows "reg" and "written" are not looked at; all sixteen registers
    // are compared instead. The entry 42948363 would still round to 65535 as a register, so it is
    // the range in seconds that refuses it.
    const struct {
        ViewUnderTest view;
        const char* field;
        const char* typed;
        int reg;               // taken: this register of table 100 holds written after Apply
        uint16_t written;
        const char* message;   // nullptr: taken; else nothing is written
    } cases[] = {
        {{"TvkTerm.clsSpecificHV5050", "HV5050-0000", 5050, {}}, "editTab100Reg5", "12,5", 5, 5,
         "Production inhibit time: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_0", "12,5", 0, 0,
         "MSAC_C2-Verbindungen: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 255. "
         "Es wurde nichts geschrieben."},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_0", "255,5", 0, 0,
         "MSAC_C2-Verbindungen: \"255,5\" ist keine ganze Zahl und liegt nicht zwischen 0 und 255. Es wurde nichts "
         "geschrieben."},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_7", "abc", 7, 7,
         "Baudratenüberwachungsfaktor [s]: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 42948362,25. "
         "Es wurde nichts geschrieben."},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_7", "42948363", 7, 7,
         "Baudratenüberwachungsfaktor [s]: \"42948363\" liegt nicht zwischen 0 und 42948362,25. Es wurde nichts "
         "geschrieben."},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_7", "42948362,25", 7, 65535, nullptr},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "editReg_7", "", 7, 7, nullptr},
        {{"TvkTerm.clsSpecificHV5050", "HV5050-0000", 5050, {}}, "editTab100Reg5", "12", 5, 12, nullptr},
        {{"TvkTerm.clsSpecificHV5050", "HV5050-0000", 5050, {}}, "editTab100Reg5", "", 5, 5, nullptr},
        {{"TvkTerm.clsSpecificHV5550", "HV5550-0000", 5550, {}}, "editTab100Reg13", "", 13, 13, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        station(c.view.type, c.view.attributes);
        std::vector<uint16_t> in{0x8001};
        for (uint16_t r = 1; r < 16; ++r)
            in.push_back(r);
        pokeAll(in);
        CouplerOpening o;
        o.progId = c.view.progId;
        o.deviceName = c.view.device;
        open(o);
        // Taken before typing: an emptied field has to return to exactly this text, for the
        // watchdog factor 0,49 and not the register's 7.
        const QString shown = text(QLatin1String(c.field));
        const std::vector<uint16_t> before = regs(16);
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        typeOver(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        QStringList told = answers.texts();
        // A successful Apply asks this question, a refused one does not. With it removed, the list
        // holds only complaints and can be judged the same way in both branches.
        told.removeAll(QStringLiteral("Reboot um Einstellungen zu übernehmen ?"));
        if (!c.message) {
            EXPECT_TRUE(told.isEmpty()) << told.value(0).toStdString();
            // Needed for the emptied fields: their register is the same before and after, so only
            // the call log shows that Apply went through.
            EXPECT_FALSE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
            EXPECT_EQ(reg(c.reg), c.written);
            if (!*c.typed) {
                EXPECT_EQ(field->text(), shown) << "an emptied field shows its value again";
                // ... and the state line says which value stayed.
                EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral(": kein Wert eingegeben; es bleibt %1").arg(shown)))
                    << text(QStringLiteral("lblDeviceState")).toStdString();
            }
            continue;
        }
        // A refused entry gives one message, compared in full, with no question behind it. An
        // entry wrong in two ways, such as 255,5, is told both reasons in that message.
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.front(), QString::fromUtf8(c.message));
        EXPECT_TRUE(m_dev->calls().empty());
        EXPECT_EQ(regs(16), before);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << "the field keeps what was typed";
    }
}

// The PROFIBUS coupler's watchdog factor at its largest shows whole in its field.
TEST_F(CouplerViewsTest, TheLargestWatchdogFactorShowsWhole)
{
    station(3580);
    std::vector<uint16_t> in(16, 0);
    in[7] = 65535;
    pokeAll(in);
    CouplerOpening o;
    o.progId = QStringLiteral("TvkTerm.clsSpecificHV3580");
    o.deviceName = QStringLiteral("HV3580-0000");
    open(o);
    auto* field = ctl<QLineEdit>(QStringLiteral("editReg_7"));
    EXPECT_EQ(field->text(), QStringLiteral("42948362,25"));
    QStyleOptionFrame option;
    option.initFrom(field);
    // The room inside the frame as the current style lays it out, which is less than the width of
    // the field. The text must fit with 4 pixels to spare.
    const QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()) + 4, room.width()) << "the field shows it whole";
}

// Every field refused on Apply is named at once, each on its line, and nothing is written.
TEST_F(CouplerViewsTest, EveryRefusedFieldIsNamedAtOnce)
{
    // The entries of a row stand in the order in which the message is expected to name them,
    // because line i is compared with entry i. They are wrong in different ways: no number, a
    // fraction, a negative number, too large for a byte, and 65536, one above what a register
    // holds.
    const struct {
        ViewUnderTest view;
        std::vector<std::pair<const char*, const char*>> typed;   // field, text
    } cases[] = {
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, {{"editReg_0", "300"}, {"editReg_1", "x"}, {"editReg_2", "2,5"}}},
        {{"TvkTerm.clsSpecificHV5550", "HV5550-0000", 5550, {}}, {{"editTab100Reg2", "70000"}, {"editTab100Reg13", "-1"}}},
        {{"TvkTerm.clsSpecificHV8550", "HV8550-0000", 8550, {}}, {{"editTab100Reg0", "abc"}, {"editTab100Reg2", "65536"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view.progId.toStdString());
        station(c.view.type, c.view.attributes);
        CouplerOpening o;
        o.progId = c.view.progId;
        o.deviceName = c.view.device;
        open(o);
        const std::vector<uint16_t> before = regs(16);
        // Inside this loop "text" is the string to type and hides the fixture's function of the
        // same name.
        for (const auto& [field, text] : c.typed)
            typeOver(ctl<QLineEdit>(QLatin1String(field)), QLatin1String(text));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join(QLatin1Char('|')).toStdString();
        const QStringList lines = answers.texts().front().split(u'\n');
        // One line for each refused field and a closing line: three bad entries make four lines.
        // The message must come as a single box, which the check before this one ensures.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.typed.size()) + 1) << answers.texts().front().toStdString();
        for (size_t i = 0; i < c.typed.size(); ++i)
            EXPECT_TRUE(lines[static_cast<qsizetype>(i)].contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.typed[i].second))))
                << lines[static_cast<qsizetype>(i)].toStdString();
        EXPECT_EQ(lines.last(), QStringLiteral("Es wurde nichts geschrieben."));
        EXPECT_TRUE(m_dev->calls().empty());
        EXPECT_EQ(regs(16), before);
    }
}

// The helper run() leaves the language at its default of 7, so the English texts are checked here,
// with one or two controls for each family listed. No registers are poked, as the captions do not
// depend on them.
TEST_F(CouplerViewsTest, EnglishCaptionsOfTheFamilies)
{
    struct Caption {
        ViewUnderTest view;
        const char* control;
        const char* english;
    };
    const Caption cases[] = {
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "LabelReg14", "Max. parameter data length [Byte]"},
        {{"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, {}}, "LabelReg1", "Min. TSDR [tBit]"},
        {{"TvkTerm.clsSpecificHV3550", "HV3850-0000", 3550, {}}, "OptTab100Reg0_2", "Only FMS mode"},
        {{"TvkTerm.clsSpecificHV4550", "HV4580-0000", 4580, {}}, "Frame_2", "Device diagnostic"},
        {{"TvkTerm.clsSpecificHV5550", "HV5550-0000", 5550, {}}, "lblHV5x50_5", "Timer 2 Modus Cycle [ms]"},
        {{"TvkTerm.clsSpecificHV5850", "HV5850-0000", 5850, {}}, "lblHV5850_3", "Baudrate DIP 7,8 (1,1)"},
        {{"TvkTerm.clsSpecificHV2550", "HV2550-0000", 2550, {}}, "Frame1", "Operation mode"},
        {{"TvkTerm.clsSpecificHV5050", "HV5050-0000", 5050, {}}, "lblHV5050_0", "Change of State: Inhibit Time [ms]"},
        {{"TvkTerm.clsSpecificHV7970", "HV7970-0000", 7970, {}}, "Frame_1", "Operating mode"},
    };
    for (const Caption& c : cases) {
        SCOPED_TRACE(c.control);
        station(c.view.type, c.view.attributes);
        CouplerOpening o;
        o.progId = c.view.progId;
        o.deviceName = c.view.device;
        o.languageId = 9;
        open(o);
        EXPECT_EQ(text(QString::fromLatin1(c.control)), QString::fromUtf8(c.english));
        EXPECT_EQ(text("cmdApply"), "&Apply");
    }
}

} // namespace tvk::test
