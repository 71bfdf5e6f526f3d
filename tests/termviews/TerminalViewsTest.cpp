// The worked values of each terminal view, one table per view: what a register value shows, and
// what Apply writes after a given action (none: an Apply without a change).
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QTabWidget>
#include <QTest>

#include "TermViewFixture.h"
#include "platform/forms/SpinButton.h"
#include "platform/registry/RegAccess.h"
#include "support/TypedKeys.h"

namespace tvk::test {

namespace {

using Action = std::function<void(TermViewTest&)>;

// One case of a feature register: the value read, the boxes and option it shows, an action and the
// value Apply writes.
struct FeatureCase {
    // Goes to SCOPED_TRACE, so a failing expectation names its row of the table.
    const char* what;
    // Put into the register before the view is opened. The boxes and the option are then checked
    // against what the view read, not against what it wrote for the row before.
    uint16_t read;
    // The list is complete: an index that is missing here is expected clear, so a box that shows
    // the wrong bit fails the row even if the listed ones are right.
    std::vector<int> ticked;   // indexes of the ticked boxes of chkFeature (all others clear)
    // With nullptr the runner makes no check of the options at all.
    const char* option;        // the selected option, or nullptr
    // Object names, clicked in this order. A click toggles a check box, so naming a box that the
    // read value ticks clears its bit: 0x8000 with box 2 of the encoder view clicked gives 0x0000.
    std::vector<const char*> clicks;   // controls the user clicks before Apply
    // The whole 16-bit register as the station holds it after Apply. Bits that have no control
    // belong in it too, which is how a row shows that they went back as read.
    uint16_t written;
};

} // namespace

// Adds a table runner to the station and view helpers of TermViewTest. Views whose feature
// register maps to boxes and one option group can be described by rows alone; tests with a second
// register or other checks write their own loop.
class TerminalViews : public TermViewTest {
protected:
    // Runs a table of feature cases for one view on register reg of terminal 1, channel 0.
    void runFeatureCases(const QString& progId, const QString& terminal, int feature, int boxes,
                         const std::vector<FeatureCase>& cases)
    {
        // One station serves the whole table, so its registers carry over from row to row. That is
        // why the loop sets the register again before it opens the view.
        station(terminal);
        for (const FeatureCase& c : cases) {
            SCOPED_TRACE(c.what);
            poke(1, 0, feature, c.read);
            open({progId, 1, 0});
            // Here boxes is the number of chkFeature controls, so indexes 0 to boxes - 1 are
            // checked. A larger number would ask for a control the view does not have. The count
            // comparison turns the list of ticked indexes into the expected state of box k.
            for (int k = 0; k < boxes; ++k)
                EXPECT_EQ(ticked(QStringLiteral("chkFeature_%1").arg(k)), std::count(c.ticked.begin(), c.ticked.end(), k) == 1)
                    << "box " << k;
            if (c.option)
                EXPECT_TRUE(ticked(QLatin1String(c.option))) << c.option;
            for (const char* name : c.clicks)
                click(QLatin1String(name));
            m_dev->clearCalls();
            apply();
            // Reads the station's register, not the view's field, so the row proves what arrived
            // in the terminal. The value is printed in hex to compare with the table.
            EXPECT_EQ(reg(1, 0, feature), c.written) << std::hex << reg(1, 0, feature);
        }
    }
};

// --- PWM output -------------------------------------------------------------------------------

TEST_F(TerminalViews, PwmFeatureRegister)
{
    // The mode sits in bits 13 to 15, and the option index is not the mode number: 0x6005 has mode
    // 3 and shows optFeature_2, while optFeature_4 writes mode 7, so 0x6005 becomes 0xE005. Mode 2
    // (0x4000) has no option and must survive an Apply without a click. Bits 3 to 12 have no
    // control: 0x1FF8 with box 2 ticked becomes 0x1FFC.
    runFeatureCases(QStringLiteral("TvkTerm.clsQT2752"), QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\"/>"), 32, 3,
                    {
                        {"watchdog and scaling, Frq-Cnt-PWM", 0x6005, {0, 2}, "optFeature_2", {}, 0x6005},
                        {"a mode without option ticks none and stays", 0x4000, {}, nullptr, {}, 0x4000},
                        {"choosing the first option writes it", 0x4000, {}, nullptr, {"optFeature_0"}, 0x0000},
                        {"another mode", 0x6005, {0, 2}, "optFeature_2", {"optFeature_4"}, 0xE005},
                        {"bits without control go back as read", 0x1FF8, {}, "optFeature_0", {"chkFeature_2"}, 0x1FFC},
                    });
    // The scaling boxes show their bits but cannot be changed.
    EXPECT_FALSE(ctl("chkFeature_0")->isEnabled());
    EXPECT_FALSE(ctl("chkFeature_1")->isEnabled());
    EXPECT_TRUE(ctl("chkFeature_2")->isEnabled());
}

// Tab goes through a channel's settings as they are seen: the check box above, the fields of the
// frame, then Apply and Cancel at its right, and round again.
TEST_F(TerminalViews, TabFollowsTheSettingsAsTheyStand)
{
    station(QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\"/>"));
    QWidget* view = open({QStringLiteral("TvkTerm.clsQT2752"), 1, 0});
    view->activateWindow();
    // Without an active window QApplication::focusWidget() can be null, and the key clicks below
    // would have no target; hence an ASSERT and not an EXPECT.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QWidget* cancel = ctl("cmdCancel");
    // The walk starts on Cancel and ends when it comes back there, so it covers one full round of
    // the tab order wherever the first field lies.
    cancel->setFocus(Qt::TabFocusReason);
    QStringList walked;
    // The bound of 60 ends the test when the tab order runs in a circle that leaves Cancel out;
    // the ASSERT after the loop then fails and prints the way taken.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Checked before the name is added, so Cancel itself is not in the list and the last entry
        // is the control just before it.
        if (QApplication::focusWidget() == cancel)
            break;
        walked << QApplication::focusWidget()->objectName();
    }
    ASSERT_EQ(QApplication::focusWidget(), cancel) << walked.join(u',').toStdString();
    ASSERT_FALSE(walked.isEmpty());
    EXPECT_EQ(walked.last(), QStringLiteral("cmdApply")) << walked.join(u',').toStdString();
    EXPECT_EQ(walked.count(QStringLiteral("cmdApply")), 1) << walked.join(u',').toStdString();
    EXPECT_LT(walked.indexOf(QStringLiteral("chkAllChannels")), walked.indexOf(QStringLiteral("chkFeature_2")))
        << walked.join(u',').toStdString();
}

// R37 holds the duration in units of 8, so the field shows the register times 8 (5 gives 40) and
// Apply divides by 8 (32 gives 4). The largest entry is 65535 * 8 = 524280.
TEST_F(TerminalViews, PwmPulseDurationInStepsOfEight)
{
    // The values fill the registers from R32 on, so 1000 is R35, 16383 is R36 and 5 is R37.
    station(QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\">"
                           "<Channel><Values address=\"32\">0 0 0 1000 16383 5</Values></Channel></Terminal>"));
    open({QStringLiteral("TvkTerm.clsQT2752"), 1, 0});
    EXPECT_EQ(text("editReg37"), "40");
    // A number between two steps of 8 is refused naming both; the register keeps its value.
    const struct {
        const char* entry;
        // The register after Apply. The view is opened once for the whole table, so a value
        // written by one row stays for the next. The refused rows expect the 5 from the station
        // and therefore have to stand before the rows that are taken.
        uint16_t r37;
        // What the field holds after Apply: the typed text when it was refused, the register times
        // 8 when it was taken.
        const char* shown;
        const char* refused;   // the steps the refusal names; nullptr: taken
    } cases[] = {
        {"13", 5, "13", "8 oder 16"},
        {"20", 5, "20", "16 oder 24"},
        {"12,5", 5, "12,5", "8 oder 16"},
        {"16", 2, "16", nullptr},
        {"32", 4, "32", nullptr},
        {"524280", 65535, "524280", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        setText("editReg37", QLatin1String(c.entry));
        forms::ScopedMsgBoxAnswer answers;
        apply();
        // The steps are matched in German because the view was opened with the default language 7.
        // "12,5" lies between 8 and 16 just as "13" does and gets the same two steps.
        if (c.refused) {
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.contains(QLatin1String(c.refused))) << answers.messages()[0].text.toStdString();
        } else {
            EXPECT_TRUE(answers.messages().isEmpty());
        }
        EXPECT_EQ(reg(1, 0, 37), c.r37);
        EXPECT_EQ(text("editReg37"), c.shown);
    }
    // The spin buttons: R37 steps by 8.
    EXPECT_EQ(ctl<forms::SpinButton>("UpDownReg37")->increment(), 8);
    EXPECT_EQ(ctl<forms::SpinButton>("UpDownReg35")->maximum(), 65535);
}

// The limits are those of the register after scaling: R35 and R36 take 0 to 65535, while R37 takes
// up to 524280. The entry 524288 is 65536 * 8, the first step that would no longer fit into 16
// bits.
TEST_F(TerminalViews, PwmNumbersBeyondTheRegisterAreRefused)
{
    station(QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\">"
                           "<Channel><Values address=\"32\">0 0 0 1000 16383 5</Values></Channel></Terminal>"));
    const struct {
        const char* field;
        const char* entry;
        // The register behind the refused field; kept is the value it had from the station and
        // must still have after Apply.
        int reg;
        uint16_t kept;
        const char* message;
    } cases[] = {
        {"editReg35", "70000", 35, 1000,
         "Periodendauer PWM-Modus [µs]: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"editReg36", "-1", 36, 16383,
         "Duty Cycle (32767=100%): \"-1\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"editReg37", "524288", 37, 5,
         "Impulsdauer Schrittmotor-Mode [µs]: \"524288\" liegt nicht zwischen 0 und 524280. Es wurde nichts geschrieben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new view for each row, so that a refused text of the row before does not stop this
        // Apply as well.
        open({QStringLiteral("TvkTerm.clsQT2752"), 1, 0});
        setText(c.field, QLatin1String(c.entry));
        // A second, valid entry in another field: 300 goes to editReg36 when editReg35 is the
        // refused one, otherwise to editReg35. It shows that a refusal holds back the whole Apply
        // and not just the wrong field.
        setText(QStringLiteral("editReg35") == QLatin1String(c.field) ? "editReg36" : "editReg35", "300");
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages().front().text.toStdString(), c.message);
        EXPECT_EQ(answers.messages().front().title, "Falsche Eingabe");
        EXPECT_EQ(reg(1, 0, c.reg), c.kept);
        // Nothing was written, not even the other entry; the refused field keeps what was typed.
        EXPECT_NE(reg(1, 0, QStringLiteral("editReg35") == QLatin1String(c.field) ? 36 : 35), 300);
        EXPECT_EQ(text(QLatin1String(c.field)).toStdString(), c.entry);
        // Restores the two registers the second entry can reach, so that a row that failed does
        // not change what the next one starts from.
        poke(1, 0, 35, 1000);
        poke(1, 0, 36, 16383);
    }
}

// The device name chooses the time unit and the frequency ranges. QT2752-0000 counts in µs;
// QT2752-0010 counts in 0.25 µs, and its ranges are four times as high: 250Hz - 20kHz becomes 1kHz
// - 80kHz. The name "Unknown" gets the captions of the 0.25 µs variant. The terminal in the
// station is the same for all rows.
TEST_F(TerminalViews, PwmCaptionsFollowTheVariantAndLanguage)
{
    station(QStringLiteral("<Terminal type=\"2752\" firmware=\"1A\"/>"));
    const struct {
        const char* device;
        int language;
        const char* period;
        const char* duty;
        const char* pulse;
        const char* option0;
        const char* option4;
    } cases[] = {
        {"QT2752-0000", 7, "Periodendauer PWM-Modus [µs]", "Duty Cycle (32767=100%)", "Impulsdauer Schrittmotor-Mode [µs]",
         "PWMH-Modus (250Hz - 20kHz)", "Cnt-Cnt-PWM-Modus (250Hz - 8kHz)"},
        {"QT2752-0010", 9, "Period for PWM mode [0.25µs]", "Duty Cycle (32767=100%)",
         "Pulse duration for Frq-Cnt-PWM [0.25µs]", "PWMH-mode (1kHz - 80kHz)", "Cnt-Cnt-PWM-mode (1kHz - 32kHz)"},
        {"Unknown", 7, "Periodendauer PWM-Modus [0.25µs]", "Duty Cycle (32767=100%)",
         "Impulsdauer Schrittmotor-Mode [0.25µs]", "PWMH-Modus (1kHz - 80kHz)", "Cnt-Cnt-PWM-Modus (1kHz - 32kHz)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Filled by position in the order of Opening: ProgID, position, channel, language, device
        // name. A field added in the middle of that struct would shift these values.
        Opening o{QStringLiteral("TvkTerm.clsQT2752"), 1, 0, c.language, QLatin1String(c.device)};
        open(o);
        EXPECT_EQ(text("LabelReg35"), QString::fromUtf8(c.period));
        EXPECT_EQ(text("LabelReg36"), QString::fromUtf8(c.duty));
        EXPECT_EQ(text("LabelReg37"), QString::fromUtf8(c.pulse));
        EXPECT_EQ(text("optFeature_0"), QString::fromUtf8(c.option0));
        EXPECT_EQ(text("optFeature_4"), QString::fromUtf8(c.option4));
    }
    // These look at the view of the last row, which was opened in German; a row added at the end
    // in another language would break them.
    EXPECT_EQ(ctl<QGroupBox>("Frame_3")->title(), "Registerwerte");
    EXPECT_EQ(text("chkFeature_2"), "Watchdog aktiv");
}

// --- Incremental encoder ----------------------------------------------------------------------

TEST_F(TerminalViews, EncoderFeatureRegister)
{
    // The boxes are bits 1, 4 and 15, and the evaluation is bits 10 and 11: 0x0400 is
    // optFeature_1, 0x0800 optFeature_2, and both bits together have no option. So 0x0C01 with
    // optFeature_2 chosen becomes 0x0801: the old evaluation is replaced, and bit 0, which has no
    // control, stays.
    runFeatureCases(QStringLiteral("TvkTerm.clsQT5851"), QStringLiteral("<Terminal type=\"5851\" firmware=\"1A\"/>"), 32, 3,
                    {
                        {"all boxes, 1-fold", 0x8412, {0, 1, 2}, "optFeature_1", {}, 0x8412},
                        {"an evaluation without option ticks none and stays", 0x0C01, {}, nullptr, {}, 0x0C01},
                        {"choosing 2-fold replaces it", 0x0C01, {}, nullptr, {"optFeature_2"}, 0x0801},
                        {"bits without control survive", 0x1001, {}, "optFeature_0", {"chkFeature_1"}, 0x1011},
                        {"unticking clears the bit", 0x8000, {2}, "optFeature_0", {"chkFeature_2"}, 0x0000},
                    });
    // The runner opens its views in German, so the English captions need a view of their own.
    open({QStringLiteral("TvkTerm.clsQT5851"), 1, 0, 9});
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Operating mode");
    EXPECT_EQ(ctl<QGroupBox>("Frame_2")->title(), "Evaluation");
    EXPECT_EQ(text("optFeature_2"), "2-fold");
    EXPECT_EQ(text("chkFeature_0"), "Counter inhibit with low-level at Gate-input");
}

// --- Pulse train output -----------------------------------------------------------------------

class PulseTrainView : public TerminalViews {
protected:
    // This view takes its language from the thread and not from LanguageId, so each test has to
    // start from a known one, here 7 for German.
    void SetUp() override { LanguageHelper().SetThreadLanguage(7, 1); }
    void TearDown() override
    {
        TerminalViews::TearDown();
        // A test may leave the thread on English. Setting it back here keeps that from reaching
        // the captions of tests that run later in the same thread.
        LanguageHelper().SetThreadLanguage(7, 1);
    }
    const QString kView = QStringLiteral("TvkTerm.clsQT2701");
};

TEST_F(PulseTrainView, FeatureRegisterAndOutputPattern)
{
    // Box 2 is inverted: it is ticked while bit 2 is clear, which is why most rows list it and
    // 0x0404 does not. Boxes 9 and 10 show bits 15 and 9. Bit 10 chooses between optFeature_0 and
    // optFeature_1, so choosing the first turns 0x0404 into 0x0004. Bits 13 and 14 are the
    // operating mode: 0x2000 is mode 1, 0x4000 mode 2, and mode 3 (0x6000) has no option.
    runFeatureCases(kView, QStringLiteral("<Terminal type=\"2701\" firmware=\"1C\"/>"), 32, 11,
                    {
                        {"fresh: watchdog shown ticked (bit 2 clear)", 0x0000, {2}, "optOpMode_0", {}, 0x0000},
                        {"bit 15 in box 9, bit 9 in box 10", 0x8200, {2, 9, 10}, "optFeature_0", {}, 0x8200},
                        {"bit 10 selects set counter", 0x0404, {}, "optFeature_1", {"optFeature_0"}, 0x0004},
                        {"pulse direction", 0x2000, {2}, "optOpMode_1", {"optOpMode_2"}, 0x4000},
                        {"mode 3 ticks no mode and stays", 0x6000, {2}, nullptr, {}, 0x6000},
                        {"choosing frequency modulation writes mode 0", 0x6000, {2}, nullptr, {"optOpMode_0"}, 0x0000},
                        {"bits 11 and 12 go back as read", 0x1804, {}, "optOpMode_0", {"chkFeature_0"}, 0x1805},
                    });
}

TEST_F(PulseTrainView, BaseFrequencySpansTwoRegisters)
{
    // Thirteen values for R32 to R44. R33 = 7 and R35 = 9 are there to be found unchanged after
    // Apply, and R40 = 1 is the value a refused entry must leave alone.
    station(QStringLiteral("<Terminal type=\"2701\" firmware=\"1C\" channels=\"2\">"
                           "<Channel><Values address=\"32\">0 7 1000 9 0 0 0 0 1 2 3 4 5</Values></Channel></Terminal>"));
    open({kView, 1, 1});
    EXPECT_EQ(text("editReg36And37"), "0");
    setText("editReg36And37", "100000");
    setText("editReg38And39", "4294967295");
    m_dev->clearCalls();
    apply();
    // The low word goes to the lower register: 100000 = 1 * 65536 + 34464, so R36 gets 34464 and
    // R37 gets 1. The largest entry, 4294967295, fills both words of the second pair.
    EXPECT_EQ(reg(1, 1, 36), 34464);
    EXPECT_EQ(reg(1, 1, 37), 1);
    EXPECT_EQ(reg(1, 1, 38), 0xFFFF);
    EXPECT_EQ(reg(1, 1, 39), 0xFFFF);
    EXPECT_EQ(text("editReg36And37"), "100000");
    EXPECT_EQ(text("editReg38And39"), "4294967295");
    // R33 and R35 went back as read; only the view's channel was written.
    EXPECT_EQ(reg(1, 1, 33), 7);
    EXPECT_EQ(reg(1, 1, 35), 9);
    for (const auto& w : writes())
        EXPECT_EQ(w.tableOrChannel, 1);
    // R32 to R44 go out as one block of 13 values, so both halves of a 32-bit number travel in the
    // same write.
    EXPECT_EQ(lastWindowWrite(32).size(), 13u);
    // Hidden although the terminal has two channels, unlike in the PWM output view.
    EXPECT_TRUE(ctl("chkAllChannels")->isHidden());

    // Collects the messages of both Apply calls below. After the first, only editReg36And37 is
    // corrected, so the second is still refused because of 65536 in editReg40.
    forms::ScopedMsgBoxAnswer answers;
    setText("editReg36And37", "-5");
    setText("editReg40", "65536");
    apply();
    setText("editReg36And37", "5");
    apply();
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(answers.messages()[1].text.endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
    // The corrected 5 was not written either: R36 still holds the low word of 100000, since one
    // refused field is enough to stop the whole Apply.
    EXPECT_EQ(reg(1, 1, 36), 34464);
    EXPECT_EQ(reg(1, 1, 40), 1);
}

TEST_F(PulseTrainView, LanguageIsTheThreadLanguageAndTypeIsTheNameAttribute)
{
    station(QStringLiteral("<Terminal type=\"2701\" firmware=\"1C\"/>"));
    // The thread and the Params text disagree on purpose, here 9 against 7 and below the other way
    // round. The captions follow the thread in both cases.
    LanguageHelper().SetThreadLanguage(9, 1);
    open({kView, 1, 0, 7});
    EXPECT_EQ(text("cmdApply"), "&Apply");
    EXPECT_EQ(text("LabelReg36And37"), "Fundamental frequency 1");
    EXPECT_EQ(text("LabelReg42"), "Frequency factor [Digit x 10mHz] ");
    EXPECT_EQ(text("chkFeature_9"), "Negativ logic");
    EXPECT_EQ(text("optOpMode_2"), "Incremental decoder");
    EXPECT_EQ(ctl<QGroupBox>("Frame_3")->title(), "Output pattern");
    // The bare Name of the device node, without the description in brackets that the PWM output
    // view adds, as in "QT2752-0000     (Klemme)".
    EXPECT_EQ(text("lblValueType"), "QT2701-0000");

    LanguageHelper().SetThreadLanguage(7, 1);
    Opening o{kView, 1, 0, 9};
    // The PWM output view throws on such a text. This one opens, as it does not need the language
    // from there.
    o.params = QStringLiteral("<Params><CompanyId>0</CompanyId><UserData>0</UserData></Params>");   // no LanguageId
    open(o);
    EXPECT_EQ(text("cmdApply"), QString::fromUtf8("&Übernehmen"));
    EXPECT_EQ(text("LabelReg36And37"), "Grund-Frequenz 1");
    EXPECT_EQ(text("lblFirmwareValue"), "Version 1 C");
}

TEST_F(PulseTrainView, FocusingAFieldSelectsItsText)
{
    station(QStringLiteral("<Terminal type=\"2701\" firmware=\"1C\"><Channel><Register address=\"40\" value=\"1234\"/></Channel></Terminal>"));
    open({kView, 1, 0});
    auto* field = ctl<QLineEdit>("editReg40");
    // Clears a selection that opening the view may have made, so the one found below can only come
    // from the focus event.
    field->deselect();
    // QLineEdit selects its text by itself when the focus comes by Tab, but not when it comes by
    // mouse. With the mouse reason the selection has to be the view's doing. Sending the event
    // directly also makes the test independent of an active window.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &focus);
    EXPECT_EQ(field->selectedText(), "1234");
}

// --- Analog output ----------------------------------------------------------------------------

TEST_F(TerminalViews, AnalogOutputTypesHideTheFeatureTheyLack)
{
    station(QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\"/>"));
    const struct {
        // Only the name in the device node changes; the terminal in the station stays a 4552. So
        // the name decides which box is hidden, and it is compared with case: "qt4582-0000" hides
        // nothing.
        const char* device;
        // Index of the hidden chkFeature box; -1 matches no index, so all six are expected to
        // show. Box 4 stands for bit 5 (0x0020) and box 3 for bit 3 (0x0008), and the rows set
        // just these bits to see that hiding does not clear them.
        int hidden;
        uint16_t read;
    } cases[] = {
        {"QT4582-0000", 4, 0x0020}, {"QT4502-0000", 4, 0x0021}, {"QT4592-0002", 4, 0x0020},
        {"QT4882-0000", 3, 0x0008}, {"QT4892-0000", 3, 0x0009}, {"QT4552-0000", -1, 0x0028},
        {"qt4582-0000", -1, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        poke(1, 0, 32, c.read);
        open({QStringLiteral("TvkTerm.clsQT4552"), 1, 0, 7, QLatin1String(c.device)});
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(ctl(QStringLiteral("chkFeature_%1").arg(k))->isHidden(), k == c.hidden) << k;
        apply();
        EXPECT_EQ(reg(1, 0, 32), c.read);   // the hidden box's bit went back as read
    }
}

TEST_F(TerminalViews, AnalogOutputFeatureRegister)
{
    // Boxes 0 to 3 are bits 0 to 3, box 4 is bit 5 and box 5 is bit 8. 0xFED0 is exactly the bits
    // without a box, so ticking box 0 must add bit 0 and change nothing else: 0xFED1.
    runFeatureCases(QStringLiteral("TvkTerm.clsQT4552"), QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\"/>"), 32, 6,
                    {
                        {"all bits", 0xFFFF, {0, 1, 2, 3, 4, 5}, nullptr, {}, 0xFFFF},
                        {"box 4 is bit 5, box 5 bit 8", 0x0120, {4, 5}, nullptr, {"chkFeature_4"}, 0x0100},
                        {"bits without box survive", 0xFED0, {}, nullptr, {"chkFeature_0"}, 0xFED1},
                    });
}

// Box 0 enables the frame with the fields of R33 and R34, box 5 the field of R35. The two work
// independently and at once on the click, without an Apply.
TEST_F(TerminalViews, AnalogOutputUserFieldsFollowTheirBoxes)
{
    station(QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\"/>"));
    // Both governing bits are clear, so every field starts disabled and each click below is a
    // change from off to on or back.
    poke(1, 0, 32, 0x0000);
    open({QStringLiteral("TvkTerm.clsQT4552"), 1, 0});
    for (const char* name : {"Frame_2", "lblReg33", "txtReg33", "lblReg34", "txtReg34", "txtReg35", "lblReg35"})
        EXPECT_FALSE(ctl(QLatin1String(name))->isEnabled()) << name;
    click("chkFeature_0");
    for (const char* name : {"Frame_2", "lblReg33", "txtReg33", "lblReg34", "txtReg34"})
        EXPECT_TRUE(ctl(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(ctl("txtReg35")->isEnabled());
    click("chkFeature_5");
    EXPECT_TRUE(ctl("txtReg35")->isEnabled());
    EXPECT_TRUE(ctl("lblReg35")->isEnabled());
    click("chkFeature_0");
    EXPECT_FALSE(ctl("txtReg33")->isEnabled());
}

TEST_F(TerminalViews, AnalogOutputRangeMessages)
{
    // 0x0101 ticks boxes 0 and 5, so the fields of R33, R34 and R35 are all enabled from the
    // start.
    station(QStringLiteral("<Terminal type=\"4552\" firmware=\"2A\">"
                           "<Channel><Values address=\"32\">0x0101 100 0x4000 200</Values></Channel></Terminal>"));
    const struct {
        int language;
        const char* title;
        // The messages in the order in which the Apply calls show them. R35 comes before R33,
        // because the view checks it first and reports one field per Apply.
        std::vector<const char*> messages;
    } cases[] = {
        {7, "Falsche Eingabe",
         {"Wert: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben.",
          "Analogausgang Offset: \"-1\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."}},
        {9, "Wrong input",
         {"Value: \"70000\" is not between 0 and 65535. Nothing was written.",
          "Analog Output Offset: \"-1\" is not between 0 and 65535. Nothing was written."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The row before has written 65535 to R34, and the first check below needs the old value.
        // R33 and R35 are put back at the end of the loop for the same reason.
        poke(1, 0, 34, 0x4000);
        open({QStringLiteral("TvkTerm.clsQT4552"), 1, 0, c.language});
        setText("txtReg35", "70000");
        setText("txtReg33", "-1");
        setText("txtReg34", "65535");
        forms::ScopedMsgBoxAnswer answers;
        // Each refused entry ends its Apply with nothing written; corrected, the next is found.
        apply();
        EXPECT_EQ(reg(1, 0, 34), 0x4000);
        setText("txtReg35", "201");
        apply();
        // The entry 201 is valid by now, but R33 was still refused in the same Apply, so R35 keeps
        // the 200 from the station.
        EXPECT_EQ(reg(1, 0, 35), 200);
        setText("txtReg33", "101");
        apply();
        // Three Apply calls, two messages: the third finds all entries valid and writes them
        // together.
        ASSERT_EQ(answers.messages().size(), static_cast<qsizetype>(c.messages.size()));
        for (size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(answers.messages()[static_cast<qsizetype>(i)].text.toStdString(), c.messages[i]);
            EXPECT_EQ(answers.messages()[static_cast<qsizetype>(i)].title, QLatin1String(c.title));
        }
        EXPECT_EQ(reg(1, 0, 35), 201);
        EXPECT_EQ(reg(1, 0, 33), 101);
        EXPECT_EQ(reg(1, 0, 34), 65535);
        EXPECT_EQ(text("txtReg35"), "201");
        poke(1, 0, 33, 100);
        poke(1, 0, 35, 200);
    }
    // The gain message, and a text that is no number stops Apply before anything is written.
    open({QStringLiteral("TvkTerm.clsQT4552"), 1, 0});
    setText("txtReg34", "70000");
    {
        // The block ends this answer object before a second one is made for the next Apply, so
        // each holds the message of its own call.
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages().front().text.toStdString(),
                  "Analogausgang Gain: \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben.");
    }
    // The gain field still holds the refused 70000. That the message is about the offset shows
    // that R33 is checked before R34.
    setText("txtReg33", "zehn");
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages().front().text.startsWith("Analogausgang Offset:"));
    EXPECT_TRUE(writes().empty());
}

// --- SSI encoder ------------------------------------------------------------------------------

TEST_F(TerminalViews, SsiFeatureRegisterAndBaudRate)
{
    station(QStringLiteral("<Terminal type=\"5551\" firmware=\"1D\"/>"));
    const struct {
        const char* what;
        uint16_t r32, r33;
        std::vector<int> ticked;
        // The option of the baud rate. Unlike in the runner above, nullptr is checked: none of the
        // seven options may be ticked.
        const char* shown;
        std::vector<const char*> clicks;
        // Expected after Apply. The baud rate code is the low byte of R33 and is the option index
        // plus 1: 0x1203 shows optBaud_2, and choosing optBaud_0 gives 0x1201 with the high byte
        // kept. Codes 0 and 8 have no option and go back unchanged.
        uint16_t w32, w33;
    } cases[] = {
        {"125 kHz, then 1 MHz chosen", 0x0000, 0x1203, {}, "optBaud_2", {"optBaud_0"}, 0x0000, 0x1201},
        {"code 0 ticks no rate and stays", 0x0000, 0x0000, {}, nullptr, {}, 0x0000, 0x0000},
        {"code 8 stays, high byte kept", 0x0000, 0x3408, {}, nullptr, {}, 0x0000, 0x3408},
        {"choosing 71 kHz writes code 6", 0x0000, 0x0008, {}, nullptr, {"optBaud_5"}, 0x0000, 0x0006},
        {"bits 5 to 15 keep their value", 0xFFE0, 0x0001, {}, "optBaud_0", {"chkFeature_2"}, 0xFFE4, 0x0001},
        {"all five bits", 0x001F, 0x0007, {0, 1, 2, 3, 4}, "optBaud_6", {"chkFeature_0"}, 0x001E, 0x0007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both registers are set for every row, since Apply writes them together and the row
        // before has left its own values there.
        poke(1, 0, 32, c.r32);
        poke(1, 0, 33, c.r33);
        open({QStringLiteral("TvkTerm.clsQT5551"), 1, 0});
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(ticked(QStringLiteral("chkFeature_%1").arg(k)), std::count(c.ticked.begin(), c.ticked.end(), k) == 1);
        if (c.shown)
            EXPECT_TRUE(ticked(QLatin1String(c.shown)));
        else
            for (int k = 0; k < 7; ++k)
                EXPECT_FALSE(ticked(QStringLiteral("optBaud_%1").arg(k))) << "a code without option ticks none";
        for (const char* name : c.clicks)
            click(QLatin1String(name));
        apply();
        EXPECT_EQ(reg(1, 0, 32), c.w32);
        EXPECT_EQ(reg(1, 0, 33), c.w33);
    }
    // The rate in this caption is written with the decimal separator of the view's language, a
    // comma here and a point in the English view of the next test.
    EXPECT_EQ(text("optBaud_6"), "62,5 KHz");
}

TEST_F(TerminalViews, SsiDataLength)
{
    station(QStringLiteral("<Terminal type=\"5551\" firmware=\"1D\"><Channel><Register address=\"34\" value=\"25\"/></Channel></Terminal>"));
    open({QStringLiteral("TvkTerm.clsQT5551"), 1, 0, 9});
    EXPECT_EQ(text("editReg34"), "25");
    EXPECT_EQ(text("LabelReg34"), "Data length (0-32 Bits)");
    EXPECT_EQ(text("optBaud_6"), "62.5 KHz");
    // The spin button ends at the data length's 32 bits, but the field is checked against the
    // register: 40 is taken, and 65536 is the first number refused.
    EXPECT_EQ(ctl<forms::SpinButton>("UpDown1")->maximum(), 32);
    EXPECT_TRUE(ctl<QLineEdit>("editReg34")->alignment() & Qt::AlignRight);
    setText("editReg34", "40");   // beyond the spin button's range, within the register's
    apply();
    EXPECT_EQ(reg(1, 0, 34), 40);
    setText("editReg34", "65536");
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(reg(1, 0, 34), 40);
}

// --- Incremental encoder with frequency window ------------------------------------------------

TEST_F(TerminalViews, FrequencyWindowFollowsFrequencyMeasurement)
{
    // Boxes 0, 1 and 2 are bits 0, 8 and 15. 0x7EFE has all the other bits set, so ticking box 2
    // must give 0xFEFE.
    runFeatureCases(QStringLiteral("TvkTerm.clsQT5881"), QStringLiteral("<Terminal type=\"5881\" firmware=\"1A\"/>"), 32, 3,
                    {
                        {"bits 0, 8 and 15", 0x8101, {0, 1, 2}, nullptr, {}, 0x8101},
                        {"bits without box survive", 0x7EFE, {}, nullptr, {"chkFeature_2"}, 0xFEFE},
                    });
    poke(1, 0, 32, 0x0000);
    open({QStringLiteral("TvkTerm.clsQT5881"), 1, 0});
    for (const char* name : {"LabelReg33", "editReg33", "UpDown1"})
        EXPECT_FALSE(ctl(QLatin1String(name))->isEnabled()) << name;
    click("chkFeature_0");
    // Box 0 alone does not enable the window; box 1 does, and it disables it again when it is
    // cleared.
    EXPECT_FALSE(ctl("editReg33")->isEnabled());
    click("chkFeature_1");
    for (const char* name : {"LabelReg33", "editReg33", "UpDown1"})
        EXPECT_TRUE(ctl(QLatin1String(name))->isEnabled()) << name;
    click("chkFeature_1");
    EXPECT_FALSE(ctl("editReg33")->isEnabled());
    // A disabled window still goes to the terminal.
    setText("editReg33", "25");
    apply();
    EXPECT_EQ(reg(1, 0, 33), 25);
    // Box 0 was clicked once and stays set. Box 1 was clicked twice and is clear again, so only
    // bit 0 is written.
    EXPECT_EQ(reg(1, 0, 32), 0x0001);

    // A window outside 0..65535 is refused with one message and nothing is written, the feature
    // register neither; the field keeps what was typed.
    struct Case {
        const char* entry;
        // Number of messages. It also decides the rest of the row: 0 means taken, so the feature
        // register changes as well and the field shows the stored number.
        int messages;
        int stored;
    };
    for (const Case& c : {Case{"65536", 1, 25}, Case{"-1", 1, 25}, Case{"65535", 0, 65535}, Case{"0", 0, 0}}) {
        SCOPED_TRACE(c.entry);
        // A row that is taken leaves 0x8000 in R32 and its own number in R33. Both are reset so
        // that each row starts with box 2 clear and a window of 25.
        poke(1, 0, 32, 0x0000);
        poke(1, 0, 33, 25);
        open({QStringLiteral("TvkTerm.clsQT5881"), 1, 0});
        // A change next to the window. Its bit reaches the register as 0x8000 when the entry is
        // taken and stays out when it is refused.
        click("chkFeature_2");
        setText("editReg33", c.entry);
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_EQ(int(answers.messages().size()), c.messages);
        EXPECT_EQ(reg(1, 0, 33), c.stored);
        EXPECT_EQ(reg(1, 0, 32), c.messages ? 0x0000 : 0x8000);
        EXPECT_EQ(text("editReg33").toStdString(), c.messages ? c.entry : std::to_string(c.stored));
    }
}

// --- Entries typed key by key -------------------------------------------------------------------

// What a field of the terminal views takes, typed key by key in either language: a register that
// holds the number typed takes a whole number and refuses a fraction; a scaled one rounds to its
// resolution; the interface language's decimal separator is taken beside the user's number
// settings; an emptied field shows its value again and the state line says that it stays; every refusal names the
// field, the text and the range, and Apply then writes nothing.
TEST_F(TerminalViews, AnEntryIsTakenAsTypedOrRefusedWithWhatWasTyped)
{
    const struct {
        const char* what;
        const char* terminal;
        const char* progId;
        int language;
        const char* field;
        const char* typed;
        int reg;
        // Every row starts with 25 in its register, so 25 here means that the value stayed,
        // because the entry was refused or the field was emptied.
        uint16_t written;      // the register after Apply
        // The full text, because the reason matters: in German "12,5" is a number but not a whole
        // one, while "12.5" is no number at all, and the messages differ.
        const char* message;   // nullptr: no message
    } cases[] = {
        {"SSI data length, a point in German is no decimal point", "<Terminal type=\"5551\" firmware=\"1D\"/>",
         "TvkTerm.clsQT5551", 7, "editReg34", "12.5", 34, 25,
         "Datenlänge (0-32 Bit): \"12.5\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        {"SSI data length, a fraction in German notation", "<Terminal type=\"5551\" firmware=\"1D\"/>", "TvkTerm.clsQT5551", 7,
         "editReg34", "12,5", 34, 25,
         "Datenlänge (0-32 Bit): \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        {"SSI data length, whole", "<Terminal type=\"5551\" firmware=\"1D\"/>", "TvkTerm.clsQT5551", 7, "editReg34", "13", 34,
         13, nullptr},
        {"SSI data length, emptied", "<Terminal type=\"5551\" firmware=\"1D\"/>", "TvkTerm.clsQT5551", 9, "editReg34", "", 34,
         25, nullptr},
        {"frequency window, a fraction", "<Terminal type=\"5881\" firmware=\"1A\"/>", "TvkTerm.clsQT5881", 9, "editReg33",
         "12.5", 33, 25,
         "Frequency window [ms]: \"12.5\" is not a whole number; enter a whole number between 0 and 65535. Nothing was written."},
        {"frequency window, a fraction beyond", "<Terminal type=\"5881\" firmware=\"1A\"/>", "TvkTerm.clsQT5881", 9,
         "editReg33", "65535.5", 33, 25,
         "Frequency window [ms]: \"65535.5\" is not a whole number and not between 0 and 65535. Nothing was written."},
        {"frequency window, no number", "<Terminal type=\"5881\" firmware=\"1A\"/>", "TvkTerm.clsQT5881", 7, "editReg33",
         "1x", 33, 25,
         "Frequenzfenster [ms]: \"1x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. Es wurde nichts "
         "geschrieben."},
        {"frequency window, emptied", "<Terminal type=\"5881\" firmware=\"1A\"/>", "TvkTerm.clsQT5881", 7, "editReg33", "", 33,
         25, nullptr},
        {"PWM pulse in steps of 8, German notation", "<Terminal type=\"2752\" firmware=\"1A\"/>", "TvkTerm.clsQT2752", 7,
         "editReg37", "24,0", 37, 3, nullptr},
        {"PWM pulse in steps of 8, between two of them", "<Terminal type=\"2752\" firmware=\"1A\"/>", "TvkTerm.clsQT2752", 7,
         "editReg37", "20,5", 37, 25,
         "Impulsdauer Schrittmotor-Mode [µs]: \"20,5\" liegt zwischen zwei Schritten des Feldes: 16 oder 24. "
         "Es wurde nichts geschrieben."},
        {"PWM pulse in steps of 8, a point in German", "<Terminal type=\"2752\" firmware=\"1A\"/>", "TvkTerm.clsQT2752", 7,
         "editReg37", "20.5", 37, 25,
         "Impulsdauer Schrittmotor-Mode [µs]: \"20.5\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 524280. "
         "Es wurde nichts geschrieben."},
        {"PWM pulse in steps of 8, a comma in English", "<Terminal type=\"2752\" firmware=\"1A\"/>", "TvkTerm.clsQT2752", 9,
         "editReg37", "20,5", 37, 25,
         "Pulse duration for Frq-Cnt-PWM [µs]: \"20,5\" is not a number; enter a number between 0 and 524280. "
         "Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station(QString::fromUtf8(c.terminal));
        // Has to come before the view is opened, since the view shows what it reads then. In R37
        // the 25 stands for 200 in the field.
        poke(1, 0, c.reg, 25);
        open({QString::fromLatin1(c.progId), 1, 0, c.language});
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        typeOver(field, QString::fromUtf8(c.typed));
        // The field takes every key, even those of a text that will be refused; the judgement
        // comes with Apply.
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_EQ(reg(1, 0, c.reg), c.written);
        if (!c.message) {
            EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().value(0).text.toStdString();
            // An emptied field does not stop Apply: the block is written with the value that
            // stayed, so a write is expected in that case too.
            EXPECT_FALSE(writes().empty()) << "Apply writes";
            // R37 is shown times 8: "24,0" is stored as 3 and comes back as 24. An emptied field
            // shows its 25 again.
            EXPECT_EQ(field->text(), QString::number(c.reg == 37 ? c.written * 8 : c.written));
            if (!*c.typed) {
                // The state line says which value stayed.
                const QString stays = c.language == 9 ? QStringLiteral(": nothing typed; %1 stays")
                                                      : QStringLiteral(": kein Wert eingegeben; es bleibt %1");
                EXPECT_TRUE(text("lblDeviceState").contains(stays.arg(field->text()))) << text("lblDeviceState").toStdString();
                // isVisibleTo asks whether the label would show inside the view, whether or not
                // the view itself is on the screen.
                EXPECT_TRUE(ctl("lblDeviceState")->isVisibleTo(m_view.get()));
            }
            continue;
        }
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.messages().front().text.toStdString(), c.message);
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << "the field keeps what was typed";
    }
}

// --- Up/down counter --------------------------------------------------------------------------

TEST_F(TerminalViews, CounterTracks)
{
    // Four tracks of eight registers each, beginning at R32, R40, R48 and R56: a feature word,
    // three numbers and four values that differ in every track, so a register written to the wrong
    // place is noticed.
    station(QStringLiteral("<Terminal type=\"5801\" firmware=\"1A\" channels=\"2\"><Channel><Values address=\"32\">"
                           "0x1080 10 20 30 0x1111 0x1112 0x1113 0x1114 "
                           "0x0000 11 21 31 0x2221 0x2222 0x2223 0x2224 "
                           "0x0000 12 22 32 0x3331 0x3332 0x3333 0x3334 "
                           "0x0004 13 23 33 1 2 3 4</Values></Channel></Terminal>"));
    open({QStringLiteral("TvkTerm.clsQT5801"), 1, 0});
    EXPECT_TRUE(ctl("chkAllChannels")->isHidden());
    // 0x1080 has bits 7 and 12 set, but just one box is ticked.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ticked(QStringLiteral("chkFeature_%1").arg(k)), k == 7) << k;   // bit 7 has no box, bit 12 is box 7
    // Boxes are numbered eight to a track, so box 26 is 3 * 8 + 2: bit 2 of the 0x0004 in R56.
    EXPECT_TRUE(ticked("chkFeature_26"));   // track 4, bit 2
    // Boxes 7, 15, 23 and 31, the last of each track, show their bit but cannot be changed by the
    // user.
    for (int t = 0; t < 4; ++t)
        EXPECT_FALSE(ctl(QStringLiteral("chkFeature_%1").arg(8 * t + 7))->isEnabled());
    EXPECT_EQ(text("editReg42"), "21");
    EXPECT_EQ(text("editReg59"), "33");
    EXPECT_EQ(text("reg57Label"), QString::fromUtf8("Impulsdauer Ti [µs]"));

    click("chkFeature_8");   // track 2, box 0
    // R51 is the third number of track 3 (48 + 3). Together with the box of track 2 this changes
    // two tracks, and one Apply must write both.
    setText("editReg51", "700");
    m_dev->clearCalls();
    apply();
    EXPECT_EQ(reg(1, 0, 40), 0x0001);
    EXPECT_EQ(reg(1, 0, 32), 0x1080);   // bits 7 and 12 went back unchanged
    EXPECT_EQ(reg(1, 0, 51), 700);
    // The last four registers of a track have no control. R44 and R55 lie in the two tracks that
    // were changed and must still hold what the station gave them.
    EXPECT_EQ(reg(1, 0, 44), 0x2221);
    EXPECT_EQ(reg(1, 0, 55), 0x3334);
    // One block R32..R59 of the view's channel; R60..R63 are never read or written.
    for (const auto& w : writes()) {
        EXPECT_EQ(w.tableOrChannel, 0);
        // Besides the block itself (59 - 32 + 1 = 28 registers) only R31 is written, the code word
        // that opens and closes the bracket.
        EXPECT_TRUE(w.first == 31 || (w.first == 32 && w.count == 28));
    }
    // The log was cleared before Apply, so what is checked here is the read-back and not the reads
    // of the opening.
    for (const auto& r : reads())
        EXPECT_TRUE(r.first == 32 && r.count == 28);

    forms::ScopedMsgBoxAnswer answers;
    setText("editReg43", "70000");
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    // The track is named in front of the caption, because the same captions stand on all four
    // tabs.
    EXPECT_TRUE(answers.messages().front().text.startsWith(QString::fromUtf8("Kanal 2, Periodendauer Td [µs]")));
    EXPECT_EQ(reg(1, 0, 43), 31);
}

// Every refused field of the counter's four tracks is named at once, each on its line with its
// track, and nothing is written.
TEST_F(TerminalViews, CounterNamesEveryRefusedFieldAtOnce)
{
    station(QStringLiteral("<Terminal type=\"5801\" firmware=\"1A\"/>"));
    open({QStringLiteral("TvkTerm.clsQT5801"), 1, 0});
    // One field in each of three tracks, refused for three different reasons: R41 out of range,
    // R51 no number, R59 a fraction.
    for (const auto& [field, typed] : {std::pair{"editReg41", "70000"}, std::pair{"editReg51", "x"}, std::pair{"editReg59", "2,5"}})
        test::typeOver(ctl<QLineEdit>(QLatin1String(field)), QLatin1String(typed));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    const QStringList lines = answers.messages().front().text.split(u'\n');
    // One line for each of the three fields and a closing line. The analog output view, in
    // contrast, stops at its first refused field.
    ASSERT_EQ(lines.size(), 4) << answers.messages().front().text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Kanal 2, ")) && lines[0].contains(QStringLiteral("\"70000\" liegt nicht zwischen 0 und 65535")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Kanal 3, ")) && lines[1].contains(QStringLiteral("\"x\" ist keine Zahl")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Kanal 4, ")) && lines[2].contains(QStringLiteral("\"2,5\" ist keine ganze Zahl")))
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("Es wurde nichts geschrieben."));
    EXPECT_TRUE(writes().empty());
}

TEST_F(TerminalViews, CounterCaptionsInEnglish)
{
    station(QStringLiteral("<Terminal type=\"5801\" firmware=\"1A\"/>"));
    open({QStringLiteral("TvkTerm.clsQT5801"), 1, 0, 9});
    auto* tabs = ctl<QTabWidget>("SSTab1");
    // An ASSERT, since the tab texts below are only meaningful when all four tabs are there.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Channel 1");
    EXPECT_EQ(tabs->tabText(3), "Channel 4");
    // The operating mode frames of the four tracks; their numbers are not consecutive, as Frame_2
    // is not one of them.
    for (const char* frame : {"Frame_1", "Frame_3", "Frame_4", "Frame_5"})
        EXPECT_EQ(ctl<QGroupBox>(QLatin1String(frame))->title(), "Operating mode");
    EXPECT_EQ(text("chkFeature_12"), "Watchdog timer active");
    EXPECT_EQ(text("chkFeature_31"), "Line operation");
    EXPECT_EQ(text("reg41Label"), QString::fromUtf8("Pulse duration Ti [µs]"));
    EXPECT_EQ(text("reg59Label"), "Period Td [µs]");

    open({QStringLiteral("TvkTerm.clsQT5801"), 1, 0, 7});
    // Looked up again, since tabs points into the view that was opened first and not into this
    // one.
    EXPECT_EQ(ctl<QTabWidget>("SSTab1")->tabText(1), "Kanal 2");
    EXPECT_EQ(ctl<QGroupBox>("Frame_4")->title(), "Betriebsart");
}

} // namespace tvk::test
