// The worked values of the analog input, thermocouple, bridge, measuring and resistance-thermometer
// views, one table per view (nothing done: an Apply without a change).
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "AnalogViewFixture.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "views/term/analog/AnalogRules.h"

namespace tvk::test {

// --- Offline ---------------------------------------------------------------------------------------

TEST_F(AnalogViews, OfflineViewsShowTheZeroImageAndWriteNothing)
{
    // One 3052 terminal serves all ten cases although the progIds name other types: the views are
    // opened offline, so they show zeros whatever the station holds.
    station(terminal("3052"));
    const struct {
        const char* progId;
        std::vector<const char*> ticked;
    } cases[] = {
        {"TvkTerm.clsQT1751", {}},   // code 0 has no option: none is ticked
        {"TvkTerm.clsQV23341001", {"optMA_0"}},
        {"TvkTerm.clsQT3952", {"optThermoTyp_0"}},
        {"TvkTerm.clsQT3971", {"Reg38Option_0"}},
        {"TvkTerm.clsQT3141", {"Reg32Option_0", "Reg33Option_0"}},
        {"TvkTerm.clsQT3052", {"optThermoTyp_0"}},
        {"TvkTerm.clsQT30529191", {}},
        {"TvkTerm.clsQT3008", {"optThermoTyp_0"}},
        {"TvkTerm.clsQT3002", {"chkFeature_5", "optThermoTyp_0"}},
        {"TvkTerm.clsQT30580010", {"optThermoTyp_0", "optElement_0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        Opening o{QLatin1String(c.progId)};
        o.online = false;
        open(o);
        // Drops whatever was recorded while the view opened, so the empty call list checked below
        // speaks for Apply alone.
        m_dev->clearCalls();
        for (const char* name : c.ticked)
            EXPECT_TRUE(ticked(QLatin1String(name))) << name;
        // Without a device there are no other channels to write to, so the box for all channels
        // must stay disabled.
        EXPECT_FALSE(ctl("chkAllChannels")->isEnabled());
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_TRUE(answers.messages().isEmpty());
        EXPECT_TRUE(m_dev->calls().empty());
        for (const char* name : c.ticked)
            EXPECT_TRUE(ticked(QLatin1String(name))) << name;
    }
    // The view of the last case, QT30580010, is still open here. R42 counts in steps of 10 ohms
    // and is shown as its value followed by a zero, so register value 0 reads "00" and 100 would
    // read "1000". The user-defined rows are disabled because element code 0 is not 255.
    EXPECT_EQ(text("txtR42"), "00");
    EXPECT_FALSE(ctl("frameUserDefined")->isEnabled());
}

// A failed read of the register window: Apply names the registers not read and writes nothing.
TEST_F(AnalogViews, AfterAFailedReadApplyWritesNothing)
{
    // Each case gives the first register of the window its view reads and the text that names the
    // whole window. The two 2334 views differ here: suffix 1001 starts at R5, the plain one at
    // R34.
    const struct {
        const char* progId;
        const char* type;
        int suffix;
        int first;
        const char* window;
    } cases[] = {{"TvkTerm.clsQT3002", "3002", 0, 32, "R32..R63"},
                 {"TvkTerm.clsQV23341001", "2334", 1001, 5, "R5..R7"},
                 {"TvkTerm.clsQV2334", "2334", 0, 34, "R34..R41"},
                 {"TvkTerm.clsQT3952", "3952", 0, 32, "R32"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        station(terminal(c.type, 2, c.suffix));
        // The failure is tied to the first register of the window only, yet the state label and
        // the message must name the full range, for example R32..R63 when the read at 32 fails.
        m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, c.first, 1, false, ComErrTimeout1});
        open({QLatin1String(c.progId)});
        EXPECT_TRUE(text("lblDeviceState").contains(QLatin1String(c.window))) << text("lblDeviceState").toStdString();
        // The calls made while opening are dropped, so the check on writes sees only what Apply
        // did.
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages().front().text.contains(QLatin1String(c.window)));
        EXPECT_TRUE(writes().empty());
    }
}

// --- Analog inputs with feature register ---------------------------------------------------------

TEST_F(AnalogViews, FeatureRegisterLimitsAndFilter)
{
    // A row holds, in this order: its name, the registers set beforehand, the boxes expected
    // ticked, those expected clear, the texts expected, the controls clicked, the texts entered,
    // the registers expected after Apply and the messages. The limits are unsigned: 0xFF9C reads
    // 65436, not -100. In the refused row both limits are out of range, but only the first is
    // reported, and the click on box 6 does not reach R32 either.
    run({QStringLiteral("TvkTerm.clsQT3552")}, terminal("3552"),
        {
            {"all bits", {{32, 0xFFFF}, {37, 0x0300}},
             {"chkFeature_0", "chkFeature_1", "chkFeature_2", "chkFeature_3", "chkFeature_4", "chkFeature_5", "chkFeature_6",
              "chkFeature_7", "chkFeature_8"},
             {}, {}, {"chkFeature_0"}, {}, {{32, 0xFFFE}, {37, 0x0300}}},
            {"limits unsigned", {{35, 0xFF9C}, {36, 2}}, {}, {"chkFeature_6"}, {{"editReg35", "65436"}, {"editReg36", "2"}}, {},
             {{"editReg35", "65535"}}, {{35, 65535}, {36, 2}}},
            {"a limit out of range writes nothing", {{35, 7}, {36, 8}}, {}, {}, {}, {"chkFeature_6"},
             {{"editReg35", "65536"}, {"editReg36", "-1"}}, {{32, 0}, {35, 7}, {36, 8}},
             {"Grenzwert 1: \"65536\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."}},
            {"a filter code without entry stays", {{32, 0x0800}, {37, 384}}, {"chkFeature_8"}, {}, {}, {}, {}, {{37, 384}}},
        });
}

// Bit 11 of R32 (0x0800) is box 8, which enables the filter list. R37 takes the chosen entry only
// while that bit is set; otherwise the value read goes back unchanged.
TEST_F(AnalogViews, FilterListFollowsItsBox)
{
    // A code without an entry is shown as an entry of its own after the ten filters.
    constexpr int kUnknown = 10;
    station(terminal("3582"));
    // The position in the list is not simply the upper byte of R37. 0x0300, 0x0500 and 0x0700 are
    // entries 3, 5 and 7, but 0x1000 is entry 8 and 0x2000 entry 9, so 0x0800 has no entry. The
    // fourth case reads 1792 (0x0700), shows entry 7, and choosing entry 9 writes 8192 (0x2000).
    const struct {
        uint16_t r32;
        uint16_t r37;
        int shown;
        int chosen;   // -1: none
        uint16_t written;
    } cases[] = {
        {0x0800, 0x0300, 3, -1, 0x0300},
        {0x0800, 0x1000, 8, -1, 0x1000},
        {0x0800, 0x0800, kUnknown, -1, 0x0800},
        {0x0800, 1792, 7, 9, 8192},
        {0x0800, 0x3000, kUnknown, 0, 0},
        {0x0000, 0x0300, 3, 9, 0x0300},   // box 8 clear: R37 as read
        {0x0800, 0x0500, 5, -2, 0x0500},  // a typed text that names no entry: R37 as read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r37);
        poke(1, 0, 32, c.r32);
        poke(1, 0, 37, c.r37);
        open({QStringLiteral("TvkTerm.clsQT3582")});
        EXPECT_EQ(ctl<QComboBox>("Reg37Combo")->currentIndex(), c.shown);
        // The list is enabled by bit 11 alone; an unlisted code in R37 does not disable it.
        EXPECT_EQ(ctl("Reg37Combo")->isEnabled(), c.r32 == 0x0800);
        if (c.chosen >= 0)
            choose(QStringLiteral("Reg37Combo"), c.chosen);
        if (c.chosen == -2)
            ctl<QComboBox>("Reg37Combo")->setEditText(QStringLiteral("IIR 3 Hz"));
        apply();
        EXPECT_EQ(reg(1, 0, 37), c.written);
        // After Apply the list must follow the register again, not the user's last action: with
        // box 8 clear it returns from entry 9 to 3, and the typed text gives way to entry 5. Of
        // the values in the written column only 0x0800 is unlisted, hence the comparison with it;
        // a new case that keeps another unlisted code needs this condition extended.
        EXPECT_EQ(ctl<QComboBox>("Reg37Combo")->currentIndex(), c.written == 0x0800 ? kUnknown : term::rules::inputFilterEntryOf(c.written));
    }
}

TEST_F(AnalogViews, ReadOnlyBreakBoxAndLimitEnabling)
{
    // The four views cover the four combinations of break box and filter list, so a control that
    // turns up in the wrong view is noticed.
    const struct {
        const char* progId;
        const char* type;
        bool hasBreak;
        bool hasFilter;
    } views[] = {{"TvkTerm.clsQT3552", "3552", false, true},
                 {"TvkTerm.clsQT3582", "3582", true, true},
                 {"TvkTerm.clsQT3524", "3524", true, false},
                 {"TvkTerm.clsQT3514", "3514", false, false}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.progId);
        station(terminal(v.type));
        // 0x1200 sets bit 12, shown by the break box, and bit 9, shown by box 6 for limit 1.
        poke(1, 0, 32, 0x1200);
        open({QLatin1String(v.progId)});
        // findChild also returns hidden widgets, so a null result proves that the view does not
        // create the control at all.
        EXPECT_EQ(m_view->findChild<QCheckBox*>("chkFeature_9") != nullptr, v.hasBreak);
        EXPECT_EQ(m_view->findChild<QComboBox*>("Reg37Combo") != nullptr, v.hasFilter);
        EXPECT_EQ(m_view->findChild<QCheckBox*>("chkFeature_8") != nullptr, v.hasFilter);
        if (v.hasBreak) {
            // The box shows bit 12 but cannot be changed by the user. Apply still has to carry the
            // bit along, which is why 0x1201 and not 0x0201 is expected below.
            EXPECT_TRUE(ticked("chkFeature_9"));
            EXPECT_FALSE(ctl("chkFeature_9")->isEnabled());
        }
        // Box 6 ticked: limit 1 enabled; box 7 clear: limit 2 disabled, yet still written.
        EXPECT_TRUE(ctl("editReg35")->isEnabled());
        EXPECT_FALSE(ctl("editReg36")->isEnabled());
        EXPECT_FALSE(ctl("UpDownReg36")->isEnabled());
        // The text is set although the field is disabled, to show that Apply takes limit 2 from
        // the field whether its box is ticked or not.
        setText("editReg36", "4321");
        click("chkFeature_0");
        apply();
        EXPECT_EQ(reg(1, 0, 32), 0x1201);
        EXPECT_EQ(reg(1, 0, 36), 4321);
    }
}

TEST_F(AnalogViews, BreakBitIsTheTerminalsOwn)
{
    // The simulated terminal keeps bit 12 whatever the master writes.
    station(QStringLiteral("<Terminal type=\"3582\" firmware=\"2A\" channels=\"2\"/>"));
    // No register was set by the test: bit 12 and bit 1 come from the simulated terminal itself.
    EXPECT_EQ(reg(1, 0, 32), 0x1002);
    const int32_t code = devcom::terminalCodeWord();
    const int32_t zero = 0;
    const int32_t r32 = 0x0001;
    // R32 is written between two writes to the code word register: first the code, at the end zero
    // again.
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(1, 0, family::kRegCodeWord, 1, &code), ComErrNo);
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(1, 0, 32, 1, &r32), ComErrNo);
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(1, 0, family::kRegCodeWord, 1, &zero), ComErrNo);
    // Writing 0x0001 sets bit 0 and clears bit 1, while bit 12 survives although the written value
    // lacks it: 0x1002 becomes 0x1001.
    EXPECT_EQ(reg(1, 0, 32), 0x1001);
}

TEST_F(AnalogViews, FeatureViewNamesAndLanguage)
{
    station(terminal("3552"));
    poke(1, 0, 32, 0x0800);
    // The type name given at opening, not the progId or the terminal in the station, decides which
    // controls are visible. The number before it is the language: 7 gives the German texts, 9 the
    // English ones.
    open({QStringLiteral("TvkTerm.clsQT3552"), 1, 0, 7, QStringLiteral("QT3514-0000")});
    // Box 8 is hidden for this type name, but bit 11 still counts: the filter list stays enabled.
    EXPECT_TRUE(ctl("chkFeature_8")->isHidden());
    EXPECT_TRUE(ctl("Reg37Combo")->isEnabled());
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Betriebsparameter");

    station(terminal("3582"));
    open({QStringLiteral("TvkTerm.clsQT3582"), 1, 0, 9});
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Operating mode");
    // This caption keeps its German word under language 9, unlike the captions checked next to it.
    EXPECT_EQ(text("chkFeature_9"), "Break 1 aktiv");
    EXPECT_EQ(text("chkFeature_8"), "Filter 1 active");
    EXPECT_EQ(text("chkFeature_6"), "Limit 1 active");
    EXPECT_EQ(text("LabelReg37"), "Filter Constant");
    EXPECT_EQ(ctl<QComboBox>("Reg37Combo")->itemText(3), "IIR-filter 1.order (~50Hz)");
}

TEST_F(AnalogViews, AnalogInputWithLimits)
{
    // Box numbers are not bit numbers and differ between views. Bit 9 switches limit 1 in both,
    // but here it is box 4, where the QT3552 view has box 6. Clicking it turns 0xFFFF into 0xFDFF
    // and leaves the other bits alone.
    run({QStringLiteral("TvkTerm.clsQT3852")}, terminal("3852"),
        {
            {"bit 9 only", {{32, 0xFFFF}, {33, 3}, {34, 4}, {35, 5}, {36, 6}}, {"chkFeature_4", "chkFeature_5"}, {}, {}, {"chkFeature_4"}, {},
             {{32, 0xFDFF}, {33, 3}, {34, 4}, {35, 5}, {36, 6}}},
            {"limit refused", {{35, 5}}, {}, {}, {}, {"chkFeature_4"}, {{"editReg35", "70000"}}, {{32, 0}, {35, 5}},
             {"Grenzwert 1: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."}},
        });
    // The refused Apply left box 4 as the user ticked it: limit 1 enabled; any box re-evaluates both limits.
    EXPECT_TRUE(ctl("editReg35")->isEnabled());
    click("chkFeature_4");
    EXPECT_FALSE(ctl("editReg35")->isEnabled());
    click("chkFeature_5");
    EXPECT_TRUE(ctl("editReg36")->isEnabled());
    click("chkFeature_0");
    EXPECT_TRUE(ctl("editReg36")->isEnabled());
}

// --- Thermocouple, bridge, measuring terminal ----------------------------------------------------

TEST_F(AnalogViews, ThermocoupleElement)
{
    // The element code is the top four bits of R32, and the option number is not the code: option
    // 12 writes 15, so 0x0A80 becomes 0xFA80. A code without an option ticks none and is kept
    // until the user chooses. In the last row box 8 clears bit 10 and box 6 sets bit 6, so 0x0E80
    // becomes 0x0AC0 with bits 7, 9 and 11 intact.
    run({QStringLiteral("TvkTerm.clsQT3952")}, terminal("3952"),
        {
            {"type K", {{32, 0x1105}}, {"chkFeature_0", "chkFeature_2", "chkFeature_7", "optThermoTyp_1"}, {"chkFeature_1", "chkFeature_8"}, {}, {}, {}, {{32, 0x1105}}},
            {"code 0xA stays", {{32, 0xA001}}, {"chkFeature_0"}, {"optThermoTyp_0"}, {}, {}, {}, {{32, 0xA001}}},
            {"code 0xC, Typ L chosen", {{32, 0xC000}}, {}, {"optThermoTyp_0"}, {}, {"optThermoTyp_0"}, {}, {{32, 0x0000}}},
            {"4 µV output", {{32, 0x0A80}}, {}, {}, {}, {"optThermoTyp_12"}, {}, {{32, 0xFA80}}},
            {"bits 7, 9, 11 stay", {{32, 0x0E80}}, {"optThermoTyp_0", "chkFeature_8"}, {}, {}, {"chkFeature_8", "chkFeature_6"}, {}, {{32, 0x0AC0}}},
        });
}

TEST_F(AnalogViews, ThermocoupleEnglish)
{
    station(terminal("3952"));
    open({QStringLiteral("TvkTerm.clsQT3952"), 1, 0, 9});
    EXPECT_EQ(text("optThermoTyp_10"), QString::fromUtf8("Output µV (1µV)"));
    EXPECT_EQ(text("optThermoTyp_9"), "Typ S");
    EXPECT_EQ(text("chkFeature_8"), "No check of the lower measurement range limit");
    EXPECT_EQ(ctl<QGroupBox>("Frame_2")->title(), "Element");
}

TEST_F(AnalogViews, BridgeInput)
{
    // Box 5 stands for the top four bits of R32 as a whole: codes 1 and 15 both tick it, ticking
    // writes 15 and clearing writes 0. Left alone, it must not turn code 1 into 15. For the gain
    // in R38, choosing 64x changes 0x0305 to 0x0318, so the upper byte stays.
    run({QStringLiteral("TvkTerm.clsQT3971")}, terminal("3971"),
        {
            {"voltage output code 1 stays", {{32, 0x1000}}, {"chkFeature_5", "Reg38Option_0"}, {}, {}, {}, {}, {{32, 0x1000}}},
            {"voltage output switched on", {{32, 0x0020}}, {"chkFeature_4"}, {"chkFeature_5"}, {}, {"chkFeature_5"}, {}, {{32, 0xF020}}},
            {"voltage output switched off", {{32, 0x3000}}, {}, {}, {}, {"chkFeature_5"}, {}, {{32, 0x0000}}},
            {"gain code 5 stays", {{38, 0x0305}, {33, 1}, {37, 5}}, {}, {"Reg38Option_4"}, {}, {}, {}, {{38, 0x0305}, {33, 1}, {37, 5}}},
            {"64x", {{38, 0x0305}}, {}, {}, {}, {"Reg38Option_6"}, {}, {{38, 0x0318}}},
            {"untouched bits", {{32, 0x0FD0}}, {}, {}, {}, {"chkFeature_1"}, {}, {{32, 0x0FD2}}},
        });
}

TEST_F(AnalogViews, MeasuringTerminal)
{
    // In the last row option 3 sets bit 14 and the click on box 1 clears bit 7, so 0x9984 becomes
    // 0xD904 with bit 15 kept. In R33 option 4 turns 0x0100 into 0x0110; the upper byte is not
    // part of the choice.
    run({QStringLiteral("TvkTerm.clsQT3141")}, terminal("3141", 1),
        {
            {"right aligned", {{32, 0x1000}}, {"Reg32Option_1", "Reg33Option_0"}, {}, {}, {}, {}, {{32, 0x1000}}},
            {"no listed code stays", {{32, 0x3000}, {33, 0x0103}}, {}, {"Reg32Option_2", "Reg33Option_0"}, {}, {}, {}, {{32, 0x3000}, {33, 0x0103}}},
            {"choices", {{32, 0x9984}, {33, 0x0100}}, {"chkFeature_0", "chkFeature_1", "chkFeature_2", "chkFeature_3"}, {}, {}, {"Reg32Option_3", "Reg33Option_4", "chkFeature_1"},
             {}, {{32, 0xD904}, {33, 0x0110}}},
        });
    open({QStringLiteral("TvkTerm.clsQT3141"), 1, 0, 9});
    EXPECT_EQ(text("Reg33Option_0"), "Abgeschaltet");
    EXPECT_EQ(text("chkFeature_2"), "Enable User Calibration");
    EXPECT_EQ(ctl<QGroupBox>("Frame_3")->title(), "Zero Compensation Interval");
}

// --- Resistance thermometers ---------------------------------------------------------------------

TEST_F(AnalogViews, ResistanceThermometerElements)
{
    // The element code is again the top four bits, with a gap between option and code: option 7 is
    // code 14, option 8 is code 15 and option 9 is code 7. Bit 10 is the two-wire box, so 0x2401
    // shows element 2, two-wire and box 0. Box 6 is bit 8, which takes 0x0A60 to 0x0B60.
    run({QStringLiteral("TvkTerm.clsQT3052"), 1, 0, 7, QStringLiteral("QT3052-0000")}, terminal("3052"),
        {
            {"PT1000 with two-wire", {{32, 0x2401}}, {"optThermoTyp_2", "chkFeature_0", "chkFeature_7"}, {}, {}, {}, {}, {{32, 0x2401}}},
            {"resistance output 10..5000", {{32, 0xE000}}, {"optThermoTyp_7"}, {}, {}, {}, {}, {{32, 0xE000}}},
            {"codes 8 to 13 stay", {{32, 0xB000}}, {}, {"optThermoTyp_8"}, {}, {}, {}, {{32, 0xB000}}},
            {"choosing 10..1200 writes 15", {{32, 0xB000}}, {}, {}, {}, {"optThermoTyp_8"}, {}, {{32, 0xF000}}},
            {"code 7 of a hidden option stays", {{32, 0x7000}}, {"optThermoTyp_9"}, {}, {}, {}, {}, {{32, 0x7000}}},
            {"unshown bits", {{32, 0x0A60}}, {"optThermoTyp_0"}, {"chkFeature_7"}, {}, {"chkFeature_6"}, {}, {{32, 0x0B60}}},
        });
    EXPECT_FALSE(ctl("chkFeature_7")->isHidden());
    // Option 9 is hidden for this type name but exists, and it must be ticked for code 7;
    // otherwise that code would look like one without an option.
    EXPECT_TRUE(ctl("optThermoTyp_9")->isHidden());
    EXPECT_EQ(text("optThermoTyp_7"), "Ausgabe Ohm 10,0 - 5000,0");
}

TEST_F(AnalogViews, ResistanceThermometerTypes)
{
    // The terminal stays a 3054 throughout; only the type name passed to the view changes, and
    // with it the visible controls and the captions.
    station(terminal("3054"));
    const struct {
        const char* type;
        int language;
        bool twoWire;
        bool landis;
        const char* output;
    } cases[] = {
        {"QT3052-0000", 9, true, false, "Output Ohm 10,0-5000,0"},
        {"QT3054-0029", 7, false, true, "Ausgabe Ohm 10,0 - 5000,0"},
        {"QT3052-0027", 9, true, false, "Output Ohm 10,0 - 10000,0"},
        {"QT3052-0027", 7, true, false, "Ausgabe Ohm 10,0 - 10000,0"},
        {"QT3051-0029", 9, true, true, "Output Ohm 10,0-5000,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Bit 10 is set for every type, so the two-wire box has something to show even where it is
        // hidden.
        poke(1, 0, 32, 0x0400);
        open({QStringLiteral("TvkTerm.clsQT3052"), 1, 0, c.language, QLatin1String(c.type)});
        EXPECT_EQ(!ctl("chkFeature_7")->isHidden(), c.twoWire);
        EXPECT_EQ(!ctl("optThermoTyp_9")->isHidden(), c.landis);
        EXPECT_EQ(text("optThermoTyp_7"), QLatin1String(c.output));
        // A hidden two-wire box still shows its bit and writes it back.
        EXPECT_TRUE(ticked("chkFeature_7"));
        apply();
        EXPECT_EQ(reg(1, 0, 32), 0x0400);
    }
    open({QStringLiteral("TvkTerm.clsQT3052"), 1, 0, 9, QStringLiteral("QT3054-0029")});
    // The caption is compared as stored. Qt takes a single ampersand as the mark of a shortcut
    // key, so a visible one has to be doubled.
    EXPECT_EQ(text("optThermoTyp_9"), "NI1000 Landis&&Staefa-characteristic");
    EXPECT_EQ(text("chkFeature_7"), "Two-wire-connection");
}

TEST_F(AnalogViews, ResistanceThermometerVariant9191)
{
    // This variant maps its options differently from the plain QT3052 view: option 6 is code 7 and
    // option 7 is code 15, where the plain view has 14. Code 0 has no option here, so 0x0003 ticks
    // no element and comes back unchanged.
    run({QStringLiteral("TvkTerm.clsQT30529191"), 1, 0, 9, QStringLiteral("QT3052-9191")}, terminal("3052", 2, 9191),
        {
            {"code 0 shows no element and stays", {{32, 0x0003}}, {"chkFeature_0", "chkFeature_1"}, {"optThermoTyp_2"}, {}, {}, {}, {{32, 0x0003}}},
            {"choosing PT1000 writes 2", {{32, 0x0003}}, {}, {}, {}, {"optThermoTyp_2"}, {}, {{32, 0x2003}}},
            {"NI1000Tk5000 is code 7", {{32, 0x7000}}, {"optThermoTyp_6"}, {}, {}, {"optThermoTyp_7"}, {}, {{32, 0xF000}}},
        });
    EXPECT_EQ(text("optThermoTyp_7"), "Output Ohm 910,0 - 1330,0");
    // The option for code 0 is not created at all, rather than created and hidden.
    EXPECT_EQ(m_view->findChild<QRadioButton*>("optThermoTyp_0"), nullptr);
}

TEST_F(AnalogViews, ResistanceThermometerEightChannels)
{
    // Bit 11 is box 8, channel off, and is independent of the element code above it: 0x2800 shows
    // both. In the last row option 1 sets code 1 and box 1 sets bit 1, so 0x07FC becomes 0x17FE.
    run({QStringLiteral("TvkTerm.clsQT3008")}, terminal("3008", 8),
        {
            {"code 5 stays", {{32, 0x5000}}, {}, {"optThermoTyp_0"}, {}, {}, {}, {{32, 0x5000}}},
            {"channel off keeps the element", {{32, 0x2800}}, {"chkFeature_8", "optThermoTyp_2"}, {}, {}, {}, {}, {{32, 0x2800}}},
            {"unshown bits", {{32, 0x07FC}}, {}, {}, {}, {"optThermoTyp_1", "chkFeature_1"}, {}, {{32, 0x17FE}}},
        });
    open({QStringLiteral("TvkTerm.clsQT3008"), 1, 0, 9});
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Operation Mode");
    EXPECT_EQ(text("chkFeature_8"), "Channel disabled");
    // With all channels every channel gets this channel's R32.
    poke(1, 0, 32, 0x1FFC);
    open({QStringLiteral("TvkTerm.clsQT3008")});
    click("chkAllChannels");
    apply();
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(reg(1, c, 32), 0x1FFC) << c;
}

TEST_F(AnalogViews, HighResolutionThermometer)
{
    // Boxes 5 and 15 share bit 5 of R32: clear means 1/10, set means 1/100. Clicking either one
    // switches to the other state, even the one already ticked. The element code is in the upper
    // byte and here equals the option number: 0x16CA is option 22, and option 38 turns 0x00CA into
    // 0x26CA. R40 and R63 lie inside the window R32..R63 this view reads and must come through
    // Apply unchanged.
    run({QStringLiteral("TvkTerm.clsQT3002")}, terminal("3002"),
        {
            {"1/100 °C", {{32, 0x0020}}, {"chkFeature_15", "optThermoTyp_0"}, {"chkFeature_5"}, {}, {}, {}, {{32, 0x0020}}},
            {"clicking the checked 1/10 moves to 1/100", {{32, 0x0000}}, {"chkFeature_5"}, {"chkFeature_15"}, {}, {"chkFeature_5"}, {}, {{32, 0x0020}}},
            {"clicking the clear 1/100", {{32, 0x0000}}, {}, {}, {}, {"chkFeature_15"}, {}, {{32, 0x0020}}},
            {"back to 1/10", {{32, 0x0020}}, {}, {}, {}, {"chkFeature_15"}, {}, {{32, 0x0000}}},
            {"code 10 stays", {{32, 0x0A00}}, {}, {"optThermoTyp_0"}, {}, {}, {}, {{32, 0x0A00}}},
            {"code 39 stays", {{32, 0x2700}}, {}, {"optThermoTyp_0"}, {}, {}, {}, {{32, 0x2700}}},
            {"KTY81210", {{32, 0x16CA}}, {"optThermoTyp_22"}, {}, {}, {}, {}, {{32, 0x16CA}}},
            {"KTSIEMENS1K_7", {{32, 0x00CA}}, {}, {}, {}, {"optThermoTyp_38"}, {}, {{32, 0x26CA}}},
            {"registers beyond", {{40, 0x1234}, {63, 0x4321}}, {}, {}, {}, {}, {}, {{40, 0x1234}, {63, 0x4321}}},
        });
}

TEST_F(AnalogViews, HighResolutionFilter)
{
    station(terminal("3002"));
    // The filter code is the low four bits of R37, and the list is not in code order: entry 0
    // writes 10, entry 2 writes 0 and entry 11 writes 9. The bits above are kept, so 0x0012
    // becomes 0x001A and 0x00FF becomes 0x00F0. Codes without a name, 12 and 15, are shown by
    // number; -1 means no choice is made and the value stays.
    const struct {
        uint16_t r37;
        const char* shown;
        int chosen;
        uint16_t written;
    } cases[] = {{0x0012, "100 Hz", 0, 0x001A}, {0x0012, "100 Hz", -1, 0x0012}, {0x000C, "Code 12", -1, 0x000C},
                 {0x00FF, "Code 15", 2, 0x00F0}, {0x000B, "10 Hz", 11, 0x0009}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r37);
        poke(1, 0, 37, c.r37);
        open({QStringLiteral("TvkTerm.clsQT3002"), 1, 0, 9});
        EXPECT_EQ(ctl<QComboBox>("cmbFilter")->currentText(), QLatin1String(c.shown));
        if (c.chosen >= 0)
            choose(QStringLiteral("cmbFilter"), c.chosen);
        apply();
        EXPECT_EQ(reg(1, 0, 37), c.written);
    }
    EXPECT_EQ(text("chkFeature_15"), QString::fromUtf8("Resolution with 1/100 °C"));
    EXPECT_EQ(ctl<QGroupBox>("Frame_3")->title(), "Filter Settings");
}

TEST_F(AnalogViews, NtcElementAndUserDefinedRows)
{
    const Regs user = {{39, 255}, {41, 3960}, {42, 100}, {43, 25}, {44, 65496}, {45, 130}};
    // Appends registers to a copy of the user-defined set. A register given twice is set twice,
    // and the later value counts: R44 ends as 65483, shown as -53, instead of 65496.
    auto with = [&user](Regs more) {
        Regs all = user;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // R44 is signed, so 65496 reads -40; R42 holds tens of ohms, so "1020" is stored as 102 and
    // "1015" is refused rather than rounded. When R42 is refused, the valid new R41 is not written
    // and the wrong R43 is not reported. In the last row R41 holds 0, below its minimum of 500,
    // and still passes, because the rows are disabled until the device reports element 255.
    run({QStringLiteral("TvkTerm.clsQT30580010"), 1, 0, 7, QStringLiteral("QT3058-0010")}, terminal("3058", 8, 10),
        {
            {"NTC10K_3054, rows disabled", {{39, 57}, {41, 0}}, {"optElement_57"}, {"optElement_255"}, {}, {}, {}, {{39, 57}, {41, 0}}},
            {"an element without option stays", {{39, 63}}, {}, {"optElement_0"}, {}, {}, {}, {{39, 63}}},
            {"scaling, channel off, type 2", {{32, 0x2803}}, {"chkFeature_0", "chkFeature_1", "chkFeature_8", "optThermoTyp_2"}, {}, {}, {}, {}, {{32, 0x2803}}},
            {"type code 5 stays", {{32, 0x57FC}}, {}, {"optThermoTyp_0"}, {}, {}, {}, {{32, 0x57FC}}},
            {"user-defined rows shown", user, {"optElement_255"}, {},
             {{"txtR41", "3960"}, {"txtR42", "1000"}, {"txtR43", "25"}, {"txtR44", "-40"}, {"txtR45", "130"}}, {}, {}, user},
            {"entries taken", user, {}, {}, {}, {}, {{"txtR42", "1020"}, {"txtR44", "0"}, {"txtR41", "500"}}, {{41, 500}, {42, 102}, {44, 0}}},
            {"a resistance between two steps of 10 ohms", user, {}, {}, {}, {}, {{"txtR42", "1015"}}, {{42, 100}},
             {"R42: \"1015\" liegt zwischen zwei Schritten des Feldes: 1010 oder 1020. Es wurde nichts geschrieben."}},
            {"the first refused entry ends Apply", with({{44, 65483}}), {}, {}, {{"txtR44", "-53"}}, {},
             {{"txtR41", "500"}, {"txtR42", "500"}, {"txtR43", "51"}}, {{41, 3960}, {42, 100}, {43, 25}, {44, 65483}},
             {"R42: \"500\" liegt nicht zwischen 1000 und 20000. Es wurde nichts geschrieben."}},
            {"choosing the user-defined element", {{39, 55}, {41, 0}}, {}, {}, {}, {"optElement_255"}, {}, {{39, 255}, {41, 0}}},
        });
    // After the device reports 255, the rows are enabled.
    EXPECT_TRUE(ctl("frameUserDefined")->isEnabled());
    EXPECT_TRUE(ctl("txtR41")->isEnabled());
}

TEST_F(AnalogViews, NtcRowsInEnglish)
{
    station(terminal("3058", 8, 10));
    // Set before opening, because the rows can only be edited once the device reports element 255.
    poke(1, 0, 39, 255);
    poke(1, 0, 43, 25);
    open({QStringLiteral("TvkTerm.clsQT30580010"), 1, 0, 9, QStringLiteral("QT3058-0010")});
    EXPECT_EQ(text("lblR41e"), QString::fromUtf8("β (b parameter)"));
    EXPECT_EQ(text("optElement_255"), "User Defined = 255");
    EXPECT_EQ(text("optElement_55"), "NTC10K");
    // R41 and R43 are both wrong from the start. The first Apply reports only R41; once that is
    // corrected, the second gets as far as R43.
    setText("txtR41", "20001");
    setText("txtR42", "1000");
    setText("txtR43", "60");
    setText("txtR44", "-5");
    setText("txtR45", "100");
    // Stays in place for all three calls of Apply, so the number of messages adds up across them.
    forms::ScopedMsgBoxAnswer answers;
    apply();
    // The upper bound itself is accepted: 20000 passes where 20001 did not.
    setText("txtR41", "20000");
    apply();
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[0].text.toStdString(), "R41: \"20001\" is not between 500 and 20000. Nothing was written.");
    EXPECT_EQ(answers.messages()[1].text.toStdString(), "R43: \"60\" is not between 0 °C and 50 °C. Nothing was written.");
    EXPECT_EQ(answers.messages()[0].title, "Wrong input");
    // R43 still has its old value and R44 is still 0, although "-5" was a valid entry: one refusal
    // holds back all the rows.
    EXPECT_EQ(reg(1, 0, 43), 25);
    EXPECT_EQ(reg(1, 0, 44), 0);
    setText("txtR43", "50");
    apply();
    // Still two messages: the third Apply raised none, so 50 °C as the upper bound is valid.
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(reg(1, 0, 43), 50);
    // -5 is stored as a 16-bit two's complement: 65536 - 5 = 65531.
    EXPECT_EQ(reg(1, 0, 44), 65531);
}

} // namespace tvk::test
