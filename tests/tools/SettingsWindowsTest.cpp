// The common settings and local user settings windows against the simulated demo station.
#include <functional>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "ToolFixture.h"
#include "support/TypedKeys.h"
#include "app/core/Globals.h"
#include "app/tools/frmCommonLocalUserSetting.h"
#include "app/tools/frmCommonSetting.h"
#include "app/tools/frmControllerSetting.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/NumericEdit.h"

using namespace tvk;
using namespace tvk::test;
using tvk::forms::MsgBox;
using tvk::forms::ScopedMsgBoxAnswer;

namespace {

// Opens the common settings window on a station whose table 0 holds known values. The tests change
// controls, press Apply and then look at the registers, the commands sent, the recorded waits and
// the mapping calls.
class CommonSettings : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        loadStation(QStringLiteral("demo.xml"));
        // R1 holds code 4, which no option stands for, and R3 holds reaction code 3 twice, so
        // every test starts with values that the controls cannot fully express. R11 has bit 4 set,
        // and only its bit 0 has a box.
        const std::pair<int, uint16_t> values[] = {{0, 0x00AA}, {1, 0x0005}, {2, 0x0002}, {3, 0x0F35},
                                                   {7, 12},     {8, 34},     {9, 500},    {11, 0x0010}};
        for (const auto& [r, v] : values)
            station().poke(0, 0, r, v);
    }

    // The window reads its registers while opening. Register values and read failures therefore
    // have to be set before this call, and write failures are best armed after it.
    tools::frmCommonSetting* openOnline() { return open<tools::frmCommonSetting>(couplerNode()); }
};

} // namespace

// Checks the way from register to control for each group, with expected states worked out from the
// values set in SetUp().
TEST_F(CommonSettings, ShowsTheStationsRegisters)
{
    openOnline();
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkSPSInterface"))->isChecked());
    // There is no radio button with index 2, which is the place of code 4. None of the three
    // others may be on, or Apply would replace the code.
    for (int i : {0, 1, 3})
        EXPECT_FALSE(control<QRadioButton>(QStringLiteral("radEvents"), i)->isChecked()) << "code 4 shows no option";
    EXPECT_FALSE(control<QRadioButton>(QStringLiteral("radEvents"), 3)->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkDiagnostics"))->isChecked());
    // Auto-reset is bit 0 of R2, and R2 is 0x0002.
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkAutoReset"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkActivateImage"), 0)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkWordAlignment"), 0)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkAutoconfiguration"), 0)->isChecked());
    // Code 3 has no button of its own, so both reaction groups show their first option. The stored
    // code is still kept on Apply, as the next test shows.
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("radStopCycle"), 0)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("radStopDataTransfer"), 0)->isChecked());
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("fpMasterSlave"))->text(), QStringLiteral("12"));
    // Wait value 0 belongs to R9 and wait value 1 to R10.
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("fpWaitValue"), 0)->text(), QStringLiteral("500"));
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkOldTermConfig"))->isChecked());
    // The DP/FMS coupler shows two process-image pages.
    auto* tabs = control<QTabWidget>(QStringLiteral("SSTab1"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("DP"));
    // The hidden page keeps its index, so the PLC page is still number 4 here. Tests that switch
    // pages count with the hidden ones included.
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("SPS Interface"));
}

// An Apply without an edit still writes the table once, but it must change no register and give no
// reason for a reboot.
TEST_F(CommonSettings, ApplyWithoutChangeWritesWhatWasReadAndAsksNothing)
{
    openOnline();
    ScopedMsgBoxAnswer answers;
    m_dev->clearCalls();
    click(QStringLiteral("cmdApply"));
    EXPECT_TRUE(answers.messages().isEmpty());
    // The second argument limits the count to table 0, so the protection commands, which go
    // elsewhere, are not counted.
    EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq"), 0), 1);
    // Codes without an option of their own survive.
    EXPECT_EQ(reg(0, 0, 1), 0x0005);
    EXPECT_EQ(reg(0, 0, 3), 0x0F35);
    EXPECT_EQ(reg(0, 0, 0), 0x00AA);
    // Lifted and set again around the write.
    EXPECT_EQ(commands(), (std::vector<int>{family::kCmdWriteProtection, family::kCmdWriteProtection}));
    EXPECT_TRUE(station().writeProtected());
    // A recorded wait would mean that a reboot was started without a question.
    EXPECT_TRUE(recordedWaits().empty());
}

// Follows the longest path of Apply: write the table, ask, send the reset, wait, then read the
// mapping again because an image register changed.
TEST_F(CommonSettings, ChangedProcessImageRebootsWaitsAndMaps)
{
    openOnline();
    control<QCheckBox>(QStringLiteral("chkAutoconfiguration"), 0)->setChecked(true);
    control<QRadioButton>(QStringLiteral("radOutputNoChange"), 0)->setChecked(true);
    // The answer has to be in place before the click, since the box is asked for while the click
    // is still being handled.
    ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    click(QStringLiteral("cmdApply"));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Reboot um Einstellungen zu übernehmen ?"));
    EXPECT_EQ(answers.messages()[0].buttons, MsgBox::Buttons::YesNo);
    EXPECT_EQ(answers.messages()[0].icon, MsgBox::Icon::Question);
    // The low byte goes from 0x35 to 0x37 through bit 1, the autoconfiguration box, and the high
    // byte from 0x0F to 0x0E through the chosen reaction.
    EXPECT_EQ(reg(0, 0, 3), 0x0E37);   // bits 8..9 now 2, the Y-bus code 3 kept
    // The reset has to be the last command: anything sent after it would meet a coupler that is
    // restarting.
    EXPECT_EQ(commands().back(), family::kCmdSoftwareReset);
    // The wait of 2000 ms is checked through the record of requested waits.
    EXPECT_EQ(recordedWaits(), std::vector<int>{2000});
    EXPECT_EQ(mappingCalls(), 1);
}

// Separates the two decisions. Any changed register leads to the reboot question, but only a
// changed image register leads to a new mapping.
TEST_F(CommonSettings, ChangeOutsideTheImagesRebootsWithoutMapping)
{
    openOnline();
    control<QLineEdit>(QStringLiteral("fpWaitValue"), 1)->setText(QStringLiteral("250"));
    control<QCheckBox>(QStringLiteral("chkOldTermConfig"))->setChecked(true);
    {
        // The block ends the first answer object before the second one is created, so that each
        // Apply meets its own answer.
        ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        click(QStringLiteral("cmdApply"));
        EXPECT_EQ(answers.messages().size(), 1);
    }
    // Answering No skips the reboot only. The table was already written before the question was
    // asked.
    EXPECT_EQ(reg(0, 0, 10), 250);
    EXPECT_EQ(reg(0, 0, 11), 0x0011);
    EXPECT_NE(commands().back(), family::kCmdSoftwareReset);
    EXPECT_TRUE(recordedWaits().empty());
    // Clearing the old terminal configuration clears its bit.
    control<QCheckBox>(QStringLiteral("chkOldTermConfig"))->setChecked(false);
    ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    click(QStringLiteral("cmdApply"));
    EXPECT_EQ(reg(0, 0, 11), 0x0010);
    // One wait in total: the first Apply added none.
    EXPECT_EQ(recordedWaits(), std::vector<int>{2000});
    EXPECT_EQ(mappingCalls(), 0);
}

// One bad entry must stop the whole table, not just its own register, and must do so before any
// command is sent.
TEST_F(CommonSettings, AnEntryThatDoesNotFitItsRegisterIsRefusedAndNothingIsWritten)
{
    // Index -1 stands for a field that has no index. Each message names the field, its register,
    // the text as typed and the range; an empty field, a fraction and a text that is no number
    // each have wording of their own.
    const struct {
        const char* field;
        int index;
        const char* text;
        int language;
        const char* message;
    } cases[] = {
        {"fpWaitValue", 0, "9999999", 7,
         "Wartezeit nach SYNC_0 (R9): \"9999999\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"fpMasterSlave", -1, "-1", 7, "Master-Slave (R7): \"-1\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {"fpSlaveMaster", -1, "70000", 9, "Slave-Master (R8): \"70000\" is not between 0 and 65535. Nothing was written."},
        {"fpWaitValue", 1, "", 9,
         "Hold time after SYNC_1 (R10): no value entered; enter a number between 0 and 65535. Nothing was written."},
        {"fpWaitValue", 0, "", 7,
         "Wartezeit nach SYNC_0 (R9): kein Wert eingegeben; erwartet wird eine Zahl zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        // Every character typed stays: the comma, the point or a letter never leaves another number.
        {"fpMasterSlave", -1, "12,5", 7,
         "Master-Slave (R7): \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        {"fpSlaveMaster", -1, "12.5", 9,
         "Slave-Master (R8): \"12.5\" is not a whole number; enter a whole number between 0 and 65535. Nothing was written."},
        {"fpWaitValue", 1, "1a2", 9,
         "Hold time after SYNC_1 (R10): \"1a2\" is not a number; enter a number between 0 and 65535. Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << c.index << " \"" << c.text << '"');
        // The language is set before the window opens, so that captions and messages are built in
        // it.
        LanguageHelper().SetThreadLanguage(c.language, 1);
        openOnline();
        // This change is valid by itself. If R2 became 0x0003, the refusal would have come too
        // late or covered only the bad register.
        control<QCheckBox>(QStringLiteral("chkAutoReset"))->setChecked(true);   // a change beside the entry
        typeInto(QString::fromLatin1(c.field), c.index, QString::fromUtf8(c.text));
        // Cleared after opening and typing, so the counts below concern Apply alone.
        m_dev->clearCalls();
        // Yes is prepared on purpose: a reboot question that came up by mistake would be accepted
        // and would then show in the commands and waits.
        ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
        click(QStringLiteral("cmdApply"));
        ASSERT_EQ(answers.messages().size(), 1) << "the refusal, and no reboot question";
        EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq")), 0);
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(reg(0, 0, 2), 0x0002);
        EXPECT_EQ(reg(0, 0, 9), 500);
        EXPECT_EQ(reg(0, 0, 10), 0);
        EXPECT_TRUE(recordedWaits().empty());
    }
    // An emptied field shows again what it showed.
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("fpWaitValue"), 0)->text(), QStringLiteral("500"));
}

// Settings not read show nothing as read: no option chosen, no box ticked, no number; and Apply writes
// nothing.
TEST_F(CommonSettings, FailedReadMarksTheViewAndApplyWritesNothing)
{
    // Armed before the window opens, because the read that has to fail is part of opening.
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    auto* w = openOnline();
    EXPECT_FALSE(w->registersRead());
    // Goes through all check boxes and radio buttons of the window, so a control added later is
    // covered too. Push buttons are passed over.
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
    // findChild() needs the full object name with its index suffix, while control() takes the name
    // and the index apart.
    for (const char* field : {"fpMasterSlave", "fpSlaveMaster", "fpWaitValue_0", "fpWaitValue_1"})
        EXPECT_EQ(w->findChild<QLineEdit*>(QLatin1String(field))->text(), QString()) << field;
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdApply"))->isEnabled());
    m_dev->clearCalls();
    // A disabled button ignores clicks, so the handler is called directly. It has to refuse by
    // itself as well, because default values written here would overwrite settings nobody has
    // seen.
    w->cmdApply_Click();
    EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq")), 0);
    EXPECT_TRUE(commands().empty());
}

// A write the coupler refuses failed and wrote nothing; a write whose answer was lost may have
// been taken; a write that never left was not sent: the window says which, and shows the coupler's
// registers as read after it.
TEST_F(CommonSettings, AFailedWriteAndALostAnswerAreToldApart)
{
    // answerLost decides what the station did: with true it takes the write and R2 becomes 0x0003,
    // with false R2 stays 0x0002. The code alone only decides which text the user gets.
    const struct {
        const char* name;
        int32_t code;
        bool answerLost;
        const char* told;
        uint16_t r2after;
    } cases[] = {
        {"refused", ComErrRegResponse, false, "Das Schreiben der Tabelle 0 ist fehlgeschlagen", 0x0002},
        {"timed out", ComErrTimeout1, true,
         "Tabelle 0: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene vielleicht übernommen.", 0x0003},
        {"line broke", ComErrSendTel, true,
         "Tabelle 0: keine verwertbare Antwort (ComErrSendTel); die Station hat das Geschriebene vielleicht übernommen.", 0x0003},
        {"an answer to another request", ComErrOtherAnswer, true,
         "Tabelle 0: keine verwertbare Antwort (ComErrOtherAnswer); die Station hat das Geschriebene vielleicht "
         "übernommen.", 0x0003},
        {"not sent", ComErrNotSent, false,
         "Tabelle 0: nicht gesendet (ComErrNotSent); bei der Station ist nichts angekommen.", 0x0002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with a lost answer leave R2 at 0x0003. Without this reset the next case would open
        // with the box already ticked and have nothing to change.
        station().poke(0, 0, 2, 0x0002);
        auto* w = openOnline();
        control<QCheckBox>(QStringLiteral("chkAutoReset"))->setChecked(true);
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 0, 0, 0, 1, false, c.code};
        f.answerLost = c.answerLost;
        // Added after the window has read its registers; the failure is tied to the write request
        // on table 0.
        m_dev->addFailure(f);
        ScopedMsgBoxAnswer answers;
        w->cmdApply_Click();
        EXPECT_TRUE(answers.messages().isEmpty()) << "no reboot question after a write not known to be taken";
        const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
        EXPECT_TRUE(state.contains(QString::fromUtf8(c.told))) << state.toStdString();
        // The station's register is the proof of which of the two outcomes really happened,
        // independent of what the window says.
        EXPECT_EQ(reg(0, 0, 2), c.r2after);
        // A write that may have been taken shows what the coupler holds; one that was not made keeps
        // what was ticked, said on the state line, for the next Apply.
        EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkAutoReset"))->isChecked());
        EXPECT_EQ(state.contains(QStringLiteral("bleibt über dem Gelesenen")), !c.answerLost) << state.toStdString();
        EXPECT_TRUE(station().writeProtected()) << "the protection is set again";
        EXPECT_FALSE(w->awaitingAnswer()) << "the read after the write answered";
    }
}

// The protection's lift and set-again are told by the one rule: a lift refused writes nothing; a
// set-again without answer says that the coupler may be open to writes, and no reboot question
// follows either.
TEST_F(CommonSettings, TheProtectionsStepsAreToldAndANotDoneOneAsksNoReboot)
{
    // after counts the commands that succeed before the failure. With 0 the lift itself fails and
    // the table is never written; with 1 the lift passes, the table is written and the second
    // command, which sets the protection again, fails.
    const struct {
        const char* name;
        int after;          // commands to the command table answered first
        int32_t code;
        const char* told;
        bool written;
    } cases[] = {
        {"lift refused", 0, ComErrOffset, "Schreibschutz aufheben nicht geschrieben (ComErrOffset)", false},
        {"set-again without answer", 1, ComErrTimeout1,
         "Schreibschutz wieder setzen: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene "
         "vielleicht übernommen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station().poke(0, 0, 2, 0x0002);
        auto* w = openOnline();
        control<QCheckBox>(QStringLiteral("chkAutoReset"))->setChecked(true);
        // Protection commands use another request than the table write, so the failure names that
        // request and the command table.
        sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), 0, family::kCommandTable, -1, 1, false, c.code};
        f.after = c.after;
        m_dev->addFailure(f);
        m_dev->clearCalls();
        // Yes is prepared so that a reboot question asked by mistake would have consequences and
        // not pass unnoticed.
        ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
        w->cmdApply_Click();
        // Removed before the next case opens its window, so that nothing left over can strike
        // there.
        m_dev->clearFailures();
        EXPECT_TRUE(answers.messages().isEmpty()) << "no reboot question";
        const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
        EXPECT_TRUE(state.contains(QString::fromUtf8(c.told))) << state.toStdString();
        EXPECT_EQ(state.contains(QStringLiteral("Der Koppler ist vielleicht für Schreibzugriffe offen")), c.written)
            << state.toStdString();
        // Checks the order of the steps: a table write without a successful lift would appear here
        // as a count above 0.
        EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq"), 0) > 0, c.written);
    }
}

// The protection's lift without answer writes nothing: the table is read again and what was set (a
// tick taken off "Word Alignment") stays shown over it, for the next Apply. Neither that Apply nor an
// Apply answered No to the reboot question sends the user back to the first page.
TEST_F(CommonSettings, WhatWasSetAndThePageInFrontSurviveApply)
{
    auto* w = openOnline();
    auto* tabs = control<QTabWidget>(QStringLiteral("SSTab1"));
    // A page other than the first is brought to the front, because only then can a jump back to
    // page 0 be seen.
    tabs->setCurrentIndex(1);
    auto* word = control<QCheckBox>(QStringLiteral("chkWordAlignment"), 0);
    ASSERT_TRUE(word->isChecked());
    word->setChecked(false);
    const uint16_t before = reg(0, 0, 3);
    // The lift reaches the command table but its answer is lost. The window then cannot know
    // whether the protection is off and must not go on to the table write.
    sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), 0, family::kCommandTable, -1, 1, false, ComErrTimeout1};
    f.answerLost = true;
    m_dev->addFailure(f);
    {
        ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        w->cmdApply_Click();
        // The second Apply has to run without a failure, since it is expected to write the change
        // that the first one left pending.
        m_dev->clearFailures();
        EXPECT_TRUE(answers.messages().isEmpty()) << "no reboot question";
    }
    EXPECT_EQ(reg(0, 0, 3), before) << "nothing written";
    EXPECT_FALSE(word->isChecked()) << "what was set stays";
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().contains(QStringLiteral("bleibt über dem Gelesenen")));
    EXPECT_EQ(tabs->currentIndex(), 1);
    {
        ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        w->cmdApply_Click();
        EXPECT_EQ(answers.messages().size(), 1) << "the reboot question";
    }
    EXPECT_NE(reg(0, 0, 3), before) << "the next Apply writes it";
    EXPECT_FALSE(word->isChecked());
    EXPECT_EQ(tabs->currentIndex(), 1);
}

// The controls can still be changed offline, but Apply ends without a message, a device call or a
// mapping. The log covers the opening of the window as well.
TEST_F(CommonSettings, OfflineNothingIsCalled)
{
    auto* w = open<tools::frmCommonSetting>(couplerNode(), QStringLiteral("0"), false);
    control<QCheckBox>(QStringLiteral("chkAutoReset"))->setChecked(true);
    ScopedMsgBoxAnswer answers;
    w->cmdApply_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_EQ(mappingCalls(), 0);
}

TEST_F(CommonSettings, EnglishCaptions)
{
    // Captions are fixed when the window is built, so the language is switched before it opens.
    LanguageHelper().SetThreadLanguage(9, 1);
    openOnline();
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdApply"))->text(), QStringLiteral("&OK"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(control<QCheckBox>(QStringLiteral("chkOutputSynch"), 3)->text(), QStringLiteral("Free run output image"));
    EXPECT_EQ(control<QRadioButton>(QStringLiteral("radEvents"), 1)->text(), QStringLiteral("Diagnostic interface"));
    EXPECT_EQ(control<QCheckBox>(QStringLiteral("chkAutoReset"))->text(), QStringLiteral("Auto-Reset"));
}

// Needs no station and no window: pageLayout() is static and works from the model name alone. Its
// result gives a caption and a visibility for each of the four image pages.
TEST(CommonSettingsPages, LayoutByModel)
{
    using W = tools::frmCommonSetting;
    EXPECT_EQ(W::pageLayout(QStringLiteral("NW3850-0000")).captions[3], QStringLiteral("PLC->DP"));
    // This model uses a single image, so pages 1 to 3 are off.
    EXPECT_EQ(W::pageLayout(QStringLiteral("HV4580-0000")).shown, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(W::pageLayout(QStringLiteral("HV5550-0000")).captions[1], QStringLiteral("ProcData2"));
    // An unknown device is given all four pages, so that no register is hidden from the user
    // without a reason.
    EXPECT_EQ(W::pageLayout(QString()).shown, (std::array<bool, 4>{true, true, true, true}));
}

namespace {

// Fills table 1 with 0x100 to 0x10F, a different value in each register, so that a write shifted
// by one register or one register too long can be seen.
class LocalUserSettings : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        loadStation(QStringLiteral("demo.xml"));
        for (int r = 0; r < 16; ++r)
            station().poke(0, 1, r, static_cast<uint16_t>(0x100 + r));
    }
};

} // namespace

// Checks the exact extent of the write: one request for 15 registers, R0 to R14, with the values
// read at opening.
TEST_F(LocalUserSettings, ApplyWritesBackWhatWasRead)
{
    // This window does not lift the write protection itself, as the empty command list below
    // confirms, so the test has to take it off first.
    station().setWriteProtected(false);
    auto* w = open<tools::frmCommonLocalUserSetting>(couplerNode());
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl"))->text(), QStringLiteral("Noch nicht verfügbar !"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("lblValueType"))->text(), QStringLiteral("HV3880-0000")) << "beside \"Typ:\"";
    station().poke(0, 1, 3, 0x7777);   // changed behind the view's back: Apply writes what it read
    m_dev->clearCalls();
    ScopedMsgBoxAnswer answers;
    w->cmdApply_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].tableOrChannel, 1);
    EXPECT_EQ(writes[0].count, 15);
    // 0x7777 is gone: Apply does not compare with the station before writing, and a change made
    // there in the meantime is overwritten.
    EXPECT_EQ(reg(0, 1, 3), 0x103);
    EXPECT_EQ(reg(0, 1, 15), 0x10F) << "R15 is not the view's";
    EXPECT_TRUE(commands().empty()) << "no write-protection requests";
    // Counted from clearCalls(), so this is the one read with which the window shows the registers
    // again after Apply.
    EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncReadReq"), 1), 1);
}

TEST_F(LocalUserSettings, RefusedWriteIsReportedAndFailedReadWritesNothing)
{
    // The demo station's table 1 is write-protected: the coupler refuses the write.
    auto* w = open<tools::frmCommonLocalUserSetting>(couplerNode());
    // The protection is still on here, unlike in the test before, so the state line must carry a
    // text after the write.
    w->cmdApply_Click();
    EXPECT_FALSE(control<QLabel>(QStringLiteral("lblState"))->text().isEmpty());

    // The second half needs a new window, because the read happens at opening; w is pointed at
    // that window.
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    w = open<tools::frmCommonLocalUserSetting>(couplerNode());
    EXPECT_FALSE(w->registersRead());
    m_dev->clearCalls();
    w->cmdApply_Click();
    // Stricter than counting writes: without registers read, Apply may not send any request.
    EXPECT_TRUE(m_dev->calls().empty());
}

// A failure the window tells goes into the report box as the window tells it, under the window's
// caption, in either language.
TEST_F(LocalUserSettings, TheReportBoxTellsAFailureAsTheWindowDoes)
{
    QPlainTextEdit report;
    app::globals().gtxtLogBox = &report;
    // 7 is German and 9 is English. Both are run because the report line is made from texts that
    // depend on the language.
    for (int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        LanguageHelper().SetThreadLanguage(languageId, 1);
        // Emptied for each language, so that the text taken below holds only the line of this
        // pass.
        report.clear();
        m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTableNr);
        auto* w = open<tools::frmCommonLocalUserSetting>(couplerNode());
        const QString shown = control<QLabel>(QStringLiteral("lblState"))->text();
        ASSERT_FALSE(shown.isEmpty());
        const QString line = report.toPlainText().trimmed();
        EXPECT_TRUE(line.contains(w->windowTitle())) << line.toStdString();
        // The class name is an internal name; the user knows the window by its caption.
        EXPECT_FALSE(line.contains(QLatin1String("frmCommonLocalUserSetting"))) << line.toStdString();
        // The state text may have several lines. Its last one has to close the report line word
        // for word, after the caption in front.
        EXPECT_TRUE(line.endsWith(shown.split(QLatin1Char('\n')).last())) << line.toStdString() << " / " << shown.toStdString();
    }
    app::globals().gtxtLogBox = nullptr;
}

// A failed read names the button that writes nothing as the window shows it: "OK" in English.
TEST_F(LocalUserSettings, AFailedReadNamesTheButtonAsItIsCaptioned)
{
    // The button's caption is not a plain translation: it reads "Übernehmen" in German but "OK" in
    // English, so the message has to take it from what is shown.
    const struct {
        int languageId;
        const char* said;
    } cases[] = {{7, "\"Übernehmen\" schreibt nichts"}, {9, "\"OK\" writes nothing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languageId);
        LanguageHelper().SetThreadLanguage(c.languageId, 1);
        // Both settings windows have a read that can fail and a button that then writes nothing,
        // so the same wording is required from both.
        for (int window = 0; window < 2; ++window) {
            SCOPED_TRACE(window);
            // Armed again in each pass, because one failure is used up by one read.
            m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
            if (window == 0)
                open<tools::frmCommonLocalUserSetting>(couplerNode());
            else
                open<tools::frmCommonSetting>(couplerNode());
            const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
            EXPECT_TRUE(state.contains(QString::fromUtf8(c.said))) << state.toStdString();
            // The control is named cmdApply in the code. That name must not reach the user in
            // either language.
            EXPECT_FALSE(state.contains(QStringLiteral("Apply"))) << state.toStdString();
        }
    }
}

TEST_F(LocalUserSettings, EnglishButtons)
{
    // Must come before open(), which builds the labels in the current language.
    LanguageHelper().SetThreadLanguage(9, 1);
    open<tools::frmCommonLocalUserSetting>(couplerNode());
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdApply"))->text(), QStringLiteral("&OK"));
    // The English interface shows no German text.
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl"))->text(), QStringLiteral("Not available yet !"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("lblType"))->text(), QStringLiteral("Type:"));
}

namespace tvk::test {
namespace {

// "Typ:" in the head of each coupler settings window names the device the window was opened for.
class SettingsWindowType : public ToolTest {
public:
    // Turns the window type, which has to be known when compiling, into a call that a table entry
    // can hold. The function is public so that the lambdas in the table can call it through a
    // plain reference to the fixture, and each window comes back as a QWidget.
    template <class W>
    QWidget* openWindow(xml::Node node) { return open<W>(node); }
};

TEST_F(SettingsWindowType, EverySettingsWindowNamesTheDeviceBesideTyp)
{
    loadStation(QStringLiteral("demo.xml"));
    // The functions are stored and not called here, so each window opens only when its own case
    // runs.
    const struct {
        const char* window;
        std::function<QWidget*(SettingsWindowType&, xml::Node)> open;
    } cases[] = {
        {"Allgemein: Einstellungen", [](SettingsWindowType& t, xml::Node n) { return t.openWindow<tools::frmCommonSetting>(n); }},
        {"Lokales User-Mapping", [](SettingsWindowType& t, xml::Node n) { return t.openWindow<tools::frmCommonLocalUserSetting>(n); }},
        {"Controller: Einstellungen", [](SettingsWindowType& t, xml::Node n) { return t.openWindow<tools::frmControllerSetting>(n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // The node is asked for by model name, and the same name is expected in the label at the
        // end.
        QWidget* w = c.open(*this, couplerNode(QStringLiteral("HV3880-0000")));
        ASSERT_TRUE(w);
        auto* caption = w->findChild<QLabel*>(QStringLiteral("lblType"));
        auto* value = w->findChild<QLabel*>(QStringLiteral("lblValueType"));
        // Both labels are looked up by object name, and the checks below use them without another
        // test for null.
        ASSERT_TRUE(caption && value);
        // Visibility is checked as well as the text: a label with the right name that is hidden
        // would tell the user nothing.
        EXPECT_TRUE(caption->isVisible());
        EXPECT_TRUE(value->isVisible());
        EXPECT_EQ(value->text().toStdString(), "HV3880-0000");
    }
}

} // namespace
} // namespace tvk::test

// A DP/FMS coupler uses two process images: its other two pages are hidden, and no key reaches them
// (the tab bar's arrows and Ctrl+Tab go from FMS to the PLC interface page); a register
// of a hidden page goes back as read whatever its controls hold.
TEST_F(CommonSettings, APageTheCouplerDoesNotUseIsReachedByNoKeyAndWritesNothing)
{
    // R3 to R6 belong to image pages 0 to 3, so R5 is the register of the third page. It is set to
    // 0 so that any bit from that page's controls would show.
    station().poke(0, 0, 5, 0);
    auto* w = openOnline();
    w->activateWindow();
    // Key presses and focus need an active window; without one the cases below would say nothing
    // about the tab order.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* tabs = control<QTabWidget>(QStringLiteral("SSTab1"));
    QTabBar* bar = tabs->tabBar();
    // Pages 2 and 3 are hidden, so one step from 1 has to land on 4 and one step back from 4 on 1.
    // The arrows go to the tab bar, while the Ctrl combinations are handled by the tab widget.
    const struct {
        const char* keys;
        QWidget* target;
        int key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int to;
    } cases[] = {
        {"Right", bar, Qt::Key_Right, Qt::NoModifier, 1, 4},
        {"Left", bar, Qt::Key_Left, Qt::NoModifier, 4, 1},
        {"Ctrl+Tab", tabs, Qt::Key_Tab, Qt::ControlModifier, 1, 4},
        {"Ctrl+Shift+Tab", tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts from its own page, independent of where the case before ended.
        tabs->setCurrentIndex(c.from);
        c.target->setFocus();
        QTest::keyClick(c.target, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(tabs->currentIndex(), c.to);
    }
    // Whatever the third page's controls hold, Apply writes its register as read.
    control<QCheckBox>(QStringLiteral("chkActivateImage"), 2)->setChecked(true);
    // Index 3 is the fourth page and R6. Changing controls in code stands for any state that
    // hidden controls might hold.
    control<QRadioButton>(QStringLiteral("radOutputNoChange"), 3)->setChecked(true);
    ScopedMsgBoxAnswer answers;
    tabs->setCurrentIndex(0);
    bar->setFocus();
    // Apply is triggered by its access key, which works although the focus is on the tab bar.
    pressAccessKey(Qt::Key_Udiaeresis);   // "&Übernehmen"
    EXPECT_EQ(reg(0, 0, 5), 0);
    EXPECT_EQ(reg(0, 0, 6), 0);
    // Without this check the two zeros above could also mean that Apply never ran.
    EXPECT_FALSE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "Apply wrote the table";
}

// Every Tab stop of the view shows its focus and takes keys: the state line below the pages is none.
TEST_F(CommonSettings, TabMovesOnlyBetweenControlsThatTakeKeys)
{
    auto* w = openOnline();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The walk starts at a control of the front part of the window that lies shortly before the
    // buttons, so a few Tabs are enough to pass the state line's place.
    auto* last = control<QRadioButton>(QStringLiteral("radStopDataTransfer"), 0);
    last->setFocus();
    QStringList stops;
    // Four steps at most, and the loop ends early if no widget has the focus, since keyClick()
    // needs a target.
    for (int i = 0; i < 4 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName();
    }
    EXPECT_FALSE(stops.contains(QStringLiteral("scrState"))) << stops.join(u' ').toStdString();
    // Reaching the button proves that the walk went past the place where the state area could have
    // been a stop.
    EXPECT_TRUE(stops.contains(QStringLiteral("cmdApply"))) << stops.join(u' ').toStdString();
    // A scroll area takes the focus by default, so this policy has to be set explicitly and is
    // checked directly, beside the walk.
    EXPECT_EQ(control<QWidget>(QStringLiteral("scrState"))->focusPolicy(), Qt::NoFocus);
}
