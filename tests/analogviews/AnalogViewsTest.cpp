// The worked values of the counter, analog input and output, output watchdog and current-limit
// views, one table per view (nothing done: an Apply without a change).
#include <QMetaObject>
#include <QSignalSpy>

#include "AnalogViewFixture.h"
#include "platform/forms/SpinButton.h"

namespace tvk::test {

// --- Counter -------------------------------------------------------------------------------------

TEST_F(AnalogViews, CounterFeatureRegister)
{
    // Bits 8 to 10 of R32 hold the mode, bit 11 is chkFeature_1 and bit 1 is chkFeature_0. Options
    // 0 to 3 write modes 1, 2, 4 and 5, so the option index is not the mode. In the last case
    // 0x0102 gets mode 4 and bit 11, and the click on the ticked chkFeature_0 clears bit 1:
    // 0x0C00.
    run({QStringLiteral("TvkTerm.clsQT1751")}, terminal("1751"),
        {
            {"mode 5, counting down, alternative output", {{32, 0x0D02}}, {"optFeature_3", "chkFeature_0", "chkFeature_1"}, {}, {}, {}, {}, {{32, 0x0D02}}},
            {"mode 0 with unshown bits stays as read", {{32, 0xF0F5}}, {}, {"optFeature_0", "chkFeature_0", "chkFeature_1"}, {}, {}, {}, {{32, 0xF0F5}}},
            {"mode 3 stays", {{32, 0x0300}}, {}, {"optFeature_0"}, {}, {}, {}, {{32, 0x0300}}},
            {"choosing an option writes its mode", {{32, 0x0700}}, {}, {"optFeature_0"}, {}, {"optFeature_0"}, {}, {{32, 0x0100}}},
            {"two 16-bit counters", {{32, 0xF0F5}}, {}, {}, {}, {"optFeature_1"}, {}, {{32, 0xF2F5}}},
            {"gated at low, counting down", {{32, 0x0102}}, {}, {}, {}, {"optFeature_2", "chkFeature_1", "chkFeature_0"}, {}, {{32, 0x0C00}}},
        });
}

TEST_F(AnalogViews, CounterCaptionsAndCancelByName)
{
    station(terminal("1751"));
    // The last number selects the language, here English; the tables passed to run expect German
    // messages.
    open({QStringLiteral("TvkTerm.clsQT1751"), 1, 0, 9});
    EXPECT_EQ(ctl<QGroupBox>("Frame_2")->title(), "Counter Mode");
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Operating mode");
    EXPECT_EQ(text("optFeature_2"), "Gated counter (counter disabled at Low)");
    EXPECT_EQ(text("optFeature_3"), "Gated counter (counter disabled at Hi)");
    EXPECT_EQ(text("chkFeature_1"), "Counting down");
    // The spy must exist before the call, as it records only signals sent after its construction.
    QSignalSpy events(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    // invokeMethod finds the method by its name at run time and returns false when there is none,
    // so renaming cmdCancel_Click would compile and fail here.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_view.get(), "cmdCancel_Click"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.front().front().toString(), "ReqUnload");
}

// --- Analog input and output ---------------------------------------------------------------------

TEST_F(AnalogViews, AnalogInputOutputRegisters)
{
    const char* gainMessage = "Analogeingang Gain: \"65536\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben.";
    // chkFeature_n stands for bit n of R32, so clicking 9 and 3 on an empty register gives 0x0208.
    // The text fields hold R33 to R37. Field order is not register order: in the last case R33 and
    // R35 are both out of range and the message is about R35. That field is checked although R32
    // is 0 and its switch is off.
    run({QStringLiteral("TvkTerm.clsQT4264")}, terminal("4264"),
        {
            {"three groups on", {{32, 0x1101}, {33, 1}, {34, 2}, {35, 3}, {36, 4}, {37, 5}},
             {"chkFeature_0", "chkFeature_8", "chkFeature_12"}, {"chkFeature_1", "chkFeature_9"},
             {{"txtInputOffset", "1"}, {"txtInputGain", "2"}, {"txtReg35", "3"}, {"txtOutputOffset", "4"}, {"txtOutputGain", "5"}},
             {}, {}, {{32, 0x1101}, {33, 1}, {34, 2}, {35, 3}, {36, 4}, {37, 5}}},
            {"unshown bits stay", {{32, 0xE0F0}}, {}, {"chkFeature_0", "chkFeature_12"}, {}, {}, {}, {{32, 0xE0F0}}},
            {"switches and fields", {{32, 0}}, {}, {}, {}, {"chkFeature_9", "chkFeature_3"},
             {{"txtInputGain", "65535"}, {"txtOutputOffset", "17"}}, {{32, 0x0208}, {34, 65535}, {36, 17}}},
            // A refused entry ends Apply: the field taken before it is not written either.
            {"a number out of range writes nothing", {{34, 7}}, {}, {}, {}, {"chkFeature_0"},
             {{"txtInputGain", "65536"}, {"txtReg35", "9"}}, {{32, 0}, {34, 7}, {35, 0}}, {gainMessage}},
            {"the first refused field, in field order, ends Apply", {{33, 1}, {35, 3}, {37, 5}}, {}, {}, {}, {},
             {{"txtOutputGain", "-1"}, {"txtInputOffset", "70000"}, {"txtReg35", "65536"}}, {{33, 1}, {35, 3}, {37, 5}},
             {"Wert: \"65536\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."}},
        });
}

TEST_F(AnalogViews, AnalogInputOutputFieldsFollowTheirSwitches)
{
    station(terminal("4264"));
    poke(1, 0, 32, 0x0000);
    open({QStringLiteral("TvkTerm.clsQT4264"), 1, 0, 9});
    // With R32 at 0 the groups are disabled as a whole, label included. The next click enables the
    // input group at once, before any Apply, and leaves the output group as it was.
    for (const char* name : {"Frame_3", "txtInputGain", "Frame_4", "txtOutputOffset", "txtReg35", "lblWert"})
        EXPECT_FALSE(ctl(QLatin1String(name))->isEnabled()) << name;
    click("chkFeature_0");
    EXPECT_TRUE(ctl("Frame_3")->isEnabled());
    EXPECT_TRUE(ctl("txtInputGain")->isEnabled());
    EXPECT_FALSE(ctl("txtOutputOffset")->isEnabled());
    // English: the R35 message begins with the label's caption, the others with their names; each
    // refused entry ends Apply before anything is written.
    setText("txtReg35", "-5");
    // Two fields are wrong together, so the first Apply can name only R35; once that is corrected,
    // the second gets as far as the output gain.
    setText("txtOutputGain", "65536");
    // One recorder spans the three calls of apply, so its count is a running total: 2 after the
    // two refusals, and still 2 after the last call, which shows that it raised no message.
    forms::ScopedMsgBoxAnswer answers;
    apply();
    setText("txtReg35", "5");
    apply();
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[0].text.toStdString(), "Value: \"-5\" is not between 0 and 65535. Nothing was written.");
    EXPECT_EQ(answers.messages()[1].text.toStdString(),
              "Analog Output Gain: \"65536\" is not between 0 and 65535. Nothing was written.");
    EXPECT_EQ(answers.messages()[0].title, "Wrong input");
    // The ticked chkFeature_0 is still pending here. Switches are held back together with the
    // fields, and bit 0 reaches R32 only with the Apply that finds no wrong entry.
    EXPECT_EQ(reg(1, 0, 32), 0x0000);
    setText("txtOutputGain", "65535");
    apply();
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(text("chkFeature_12"), "User default value active");
    EXPECT_EQ(reg(1, 0, 32), 0x0001);
}

TEST_F(AnalogViews, AnalogInputOutputTextThatIsNoNumberWritesNothing)
{
    station(terminal("4264"));
    open({QStringLiteral("TvkTerm.clsQT4264")});
    // The switch gives Apply a valid change to write, so an unchanged R32 shows that the bad text
    // held it back.
    click("chkFeature_2");
    setText("txtInputOffset", "12a");
    // The log is emptied after opening and editing, so that writes() covers this Apply alone.
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    // Only the field's name is compared, which leaves the wording for unreadable text free to
    // change.
    EXPECT_TRUE(answers.messages()[0].text.contains("Analogeingang Offset:")) << answers.messages()[0].text.toStdString();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(reg(1, 0, 32), 0);
}

// --- Output watchdog and fall time ---------------------------------------------------------------

TEST_F(AnalogViews, WatchdogTimesInMicroseconds)
{
    // A time too large is said to be so in the view's words, and every refusal names the text and the range.
    const char* tooLarge = "Der Wert ist zu groß. Watchdog-Zeit: \"32767501\" liegt nicht zwischen 0 und 32767500. "
                           "Es wurde nichts geschrieben.";
    const char* fallTooLarge = "Der Wert ist zu groß. Minimale Ausschaltzeit: \"40000000\" liegt nicht zwischen 0 und "
                               "32767500. Es wurde nichts geschrieben.";
    // R35 and R36 count steps of 500 µs: 200 is shown as 100000, and 32767500 is written as 65535.
    // The view is stricter than watchdogSteps, which would round 750 to 2: here an entry between
    // two steps is refused and both neighbours are named. A fraction of zeros is harmless, so
    // "1500,0" writes 3. The decimal sign typed is the German comma. R35 is checked before R36,
    // yet a valid R35 is not written when R36 is refused.
    run({QStringLiteral("TvkTerm.clsQT2162")}, terminal("2162"),
        {
            {"shown times 500", {{32, 1}, {33, 2}, {34, 3}, {35, 200}, {36, 2}, {37, 4}}, {}, {},
             {{"editReg35", "100000"}, {"editReg36", "1000"}}, {}, {}, {{32, 1}, {33, 2}, {34, 3}, {35, 200}, {36, 2}, {37, 4}}},
            {"between two steps: refused naming them", {{35, 7}, {36, 8}}, {}, {}, {}, {}, {{"editReg35", "750"}},
             {{35, 7}, {36, 8}},
             {"Watchdog-Zeit: \"750\" liegt zwischen zwei Schritten des Feldes: 500 oder 1000. Es wurde nichts geschrieben."}},
            {"the largest", {}, {}, {}, {}, {}, {{"editReg35", "32767500"}, {"editReg36", "500"}}, {{35, 65535}, {36, 1}}},
            {"too large: the first ends Apply", {{35, 7}, {36, 8}}, {}, {}, {}, {},
             {{"editReg35", "32767501"}, {"editReg36", "40000000"}}, {{35, 7}, {36, 8}}, {tooLarge}},
            {"nothing written after a refused entry", {{35, 7}, {36, 8}}, {}, {}, {}, {},
             {{"editReg35", "1000"}, {"editReg36", "40000000"}}, {{35, 7}, {36, 8}}, {fallTooLarge}},
            {"below 0, which is not too large", {{35, 7}}, {}, {}, {}, {}, {{"editReg35", "-500"}}, {{35, 7}},
             {"Watchdog-Zeit: \"-500\" liegt nicht zwischen 0 und 32767500. Es wurde nichts geschrieben."}},
            {"a number with a fraction on a step", {}, {}, {}, {}, {},
             {{"editReg35", "1500,0"}, {"editReg36", "500,00"}}, {{35, 3}, {36, 1}}},
            {"a fraction between two steps", {{35, 7}}, {}, {}, {}, {}, {{"editReg35", "1250,4"}}, {{35, 7}},
             {"Watchdog-Zeit: \"1250,4\" liegt zwischen zwei Schritten des Feldes: 1000 oder 1500. Es wurde nichts "
              "geschrieben."}},
            {"a fraction beyond the largest", {{35, 7}}, {}, {}, {}, {}, {{"editReg35", "32767500,5"}}, {{35, 7}},
             {"Der Wert ist zu groß. Watchdog-Zeit: \"32767500,5\" liegt nicht zwischen 0 und 32767500. "
              "Es wurde nichts geschrieben."}},
        });
    // After a refused entry the field keeps what the user typed, for the user to correct.
    EXPECT_EQ(text("editReg35").toStdString(), "32767500,5");
    // isHidden asks whether the box itself was hidden, so the result does not depend on the window
    // being on screen.
    EXPECT_TRUE(ctl("chkAllChannels")->isHidden());
    EXPECT_NE(m_view->findChild<QWidget*>("Frame_1"), nullptr);
    // One click of the spin button moves by exactly one register step, so it cannot by itself lead
    // from a valid time to one between two steps. The maximum is 65535 * 500.
    EXPECT_EQ(ctl<forms::SpinButton>("UpDownReg35")->increment(), 500);
    EXPECT_EQ(ctl<forms::SpinButton>("UpDownReg36")->maximum(), 32767500);
}

TEST_F(AnalogViews, WatchdogVariantsMessagesAndLanguage)
{
    station(terminal("2162", 2, 100));
    open({QStringLiteral("TvkTerm.clsQT2162b"), 1, 0, 9});
    // This variant has no Frame_1 at all, unlike TvkTerm.clsQT2162, where it is found. Code shared
    // by both views must cope with a null result.
    EXPECT_EQ(m_view->findChild<QWidget*>("Frame_1"), nullptr);
    EXPECT_EQ(text("LabelReg35"), "Watchdog time");
    EXPECT_EQ(text("LabelReg36"), "Minimum fall time");
    // This label stays German although the view was opened in English.
    EXPECT_EQ(text("lblms_0"), QString::fromUtf8("µs   (Skalierung in 500µs)"));
    setText("editReg36", "99999999");
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    // In English this variant puts the German sentence before its English counterpart, but gives
    // the field name and range once, in English. The title carries both languages too.
    EXPECT_EQ(answers.messages()[0].text.toStdString(),
              "Der Wert ist zu groß. The value is too large. Minimum fall time: \"99999999\" is not between 0 and 32767500. "
              "Es wurde nichts geschrieben. Nothing was written.");
    EXPECT_EQ(answers.messages()[0].title, "Falsche Eingabe / Wrong Input");
    // Only the view's channel is written.
    for (const auto& w : writes())
        EXPECT_EQ(w.tableOrChannel, 0);

    // Opening the other view on the same station reads the registers anew, so the refused 99999999
    // in editReg36 is gone and cannot cause a second message.
    open({QStringLiteral("TvkTerm.clsQT2162"), 1, 0, 9});
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Operating mode");
    EXPECT_EQ(ctl<QGroupBox>("Frame_3")->title(), "Register values");
    setText("editReg35", "99999999");
    forms::ScopedMsgBoxAnswer german;
    apply();
    ASSERT_EQ(german.messages().size(), 1);
    // Here only the captions follow the language: the field is called "Watchdog time", while the
    // sentences around it and the title stay German. The two variants therefore need separate
    // expectations.
    EXPECT_EQ(german.messages()[0].text.toStdString(),
              "Der Wert ist zu groß. Watchdog time: \"99999999\" liegt nicht zwischen 0 und 32767500. Es wurde nichts geschrieben.");
    EXPECT_EQ(german.messages()[0].title, "Falsche Eingabe");
}

// --- Current limit -------------------------------------------------------------------------------

TEST_F(AnalogViews, CurrentLimitsAndReactionTimes)
{
    // R34 to R37 are current limits and R38 to R41 reaction times, shown as ten times the
    // register. The limits end at 1500, register 150, and the times at 2560, register 256. 1234
    // lies between steps 123 and 124, so the message offers 1230 or 1240. In the last case three
    // entries are out of range, but Apply stops at R34, and the valid 20 for R35 is not written
    // either.
    run({QStringLiteral("TvkTerm.clsQV2334"), 1, 0, 7, QStringLiteral("QV2334-0000")}, terminal("2334", 4),
        {
            {"shown times 10", {{34, 50}, {35, 51}, {36, 52}, {37, 53}, {38, 10}, {39, 11}, {40, 12}, {41, 256}}, {}, {},
             {{"editReg34", "500"}, {"editReg37", "530"}, {"editReg41", "2560"}}, {}, {},
             {{34, 50}, {35, 51}, {36, 52}, {37, 53}, {38, 10}, {39, 11}, {40, 12}, {41, 256}}},
            {"between two steps: refused naming them", {{34, 50}}, {}, {}, {}, {}, {{"editReg34", "1234"}}, {{34, 50}},
             {"Kanal 1 [mA]: \"1234\" liegt zwischen zwei Schritten des Feldes: 1230 oder 1240. Es wurde nichts "
              "geschrieben."}},
            {"on the steps", {}, {}, {}, {}, {}, {{"editReg34", "1230"}, {"editReg35", "1240"}, {"editReg36", "20"}, {"editReg38", "40"}},
             {{34, 123}, {35, 124}, {36, 2}, {38, 4}}},
            {"the largest", {}, {}, {}, {}, {}, {{"editReg34", "1500"}, {"editReg41", "2560"}}, {{34, 150}, {41, 256}}},
            {"a number with a fraction on a step", {}, {}, {}, {}, {},
             {{"editReg34", "30,0"}, {"editReg35", "10,00"}}, {{34, 3}, {35, 1}}},
            {"a fraction beyond the largest", {{34, 50}}, {}, {}, {}, {}, {{"editReg34", "1500,4"}}, {{34, 50}},
             {"Kanal 1 [mA]: \"1500,4\" liegt nicht zwischen 0 und 1500. Es wurde nichts geschrieben."}},
            {"beyond the ranges: the first ends Apply", {{34, 50}, {40, 12}}, {}, {}, {}, {},
             {{"editReg34", "5000"}, {"editReg40", "-10"}, {"editReg39", "2570"}, {"editReg35", "20"}},
             {{34, 50}, {35, 0}, {40, 12}, {39, 0}},
             {"Kanal 1 [mA]: \"5000\" liegt nicht zwischen 0 und 1500. Es wurde nichts geschrieben."}},
        });
    // The refused text is not replaced by the 500 that R34 still holds, so the user can correct
    // it.
    EXPECT_EQ(text("editReg34").toStdString(), "5000");
    EXPECT_TRUE(ctl("chkAllChannels")->isHidden());
    // The two groups have different upper limits, so a spin button must be given the maximum of
    // its own register.
    EXPECT_EQ(ctl<forms::SpinButton>("udReg34")->maximum(), 1500);
    EXPECT_EQ(ctl<forms::SpinButton>("udReg41")->maximum(), 2560);
    EXPECT_EQ(ctl<forms::SpinButton>("udReg41")->increment(), 10);
}

TEST_F(AnalogViews, CurrentDetectionThreshold)
{
    // run clears R32 to R63 before a case but not R5, so a case has to set R5 itself or it would
    // see what the previous one left. Code 21 leaves optMA_0 unticked, and clicking it then counts
    // as a choice and writes 0. In the last case code 3, which is 90 + 21 = 111 mA, is replaced by
    // the code of 83 mA, 65535.
    run({QStringLiteral("TvkTerm.clsQV23341001"), 1, 0, 7, QStringLiteral("QV2334-1001")}, terminal("2334", 2, 1001),
        {
            {"48 mA", {{5, 65530}, {6, 6}, {7, 7}}, {"optMA_26"}, {"optMA_0"}, {}, {}, {}, {{5, 65530}, {6, 6}, {7, 7}}},
            {"230 mA", {{5, 20}}, {"optMA_20"}, {}, {}, {}, {}, {{5, 20}}},
            {"a code outside the 27 stays", {{5, 21}}, {}, {"optMA_0"}, {}, {}, {}, {{5, 21}}},
            {"choosing 90 mA writes 0", {{5, 21}}, {}, {}, {}, {"optMA_0"}, {}, {{5, 0}}},
            {"83 mA", {{5, 3}}, {"optMA_3"}, {}, {}, {"optMA_21"}, {}, {{5, 65535}}},
        });
    EXPECT_EQ(text("optMA_26"), "48 mA");
    EXPECT_EQ(text("optMA_20"), "230 mA");
}

TEST_F(AnalogViews, CurrentDetectionForAllChannels)
{
    station(terminal("2334", 3, 1001));
    // R6 and R7 are set on channel 0 alone, with values unlike each other, so finding them on
    // another channel later proves that Apply copied them there.
    poke(1, 0, 6, 0x66);
    poke(1, 0, 7, 0x77);
    open({QStringLiteral("TvkTerm.clsQV23341001"), 1, 0, 9, QStringLiteral("QV2334-1001")});
    EXPECT_EQ(ctl<QGroupBox>("Frame_1")->title(), "Threshold for current detection");
    // Option 10 is code 10, or 160 mA. Ticking chkAllChannels afterwards must not lose this
    // choice.
    click("optMA_10");
    click("chkAllChannels");
    apply();
    // Apply carries the three registers to each channel: R5 from the chosen option, R6 and R7 as
    // read from the channel the view was opened on. Writing R5 alone would leave channels 1 and 2
    // without 0x66 and 0x77.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(reg(1, c, 5), 10) << c;
        EXPECT_EQ(reg(1, c, 6), 0x66) << c;
        EXPECT_EQ(reg(1, c, 7), 0x77) << c;
    }
}

} // namespace tvk::test
