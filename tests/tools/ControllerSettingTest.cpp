// The controller settings window against a simulated controller: table 1, the terminal links of
// R4..R11 (and of R44 on for terminals past 64), the reboot question and the cycle-time measurement.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>

#include "ToolFixture.h"
#include "app/tools/frmControllerSetting.h"
#include "app/tools/rules/ControllerRules.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"
#include "sim/lib/LiveProcessImages.h"
#include "support/TypedKeys.h"

using namespace tvk;
using namespace tvk::test;
using tvk::forms::MsgBox;
using tvk::forms::ScopedMsgBoxAnswer;
using tvk::tools::frmControllerSetting;
using C = tvk::tools::ControllerRules;

namespace {

// Every test starts with the controller station loaded; a test that needs another one loads it
// over this. The tests poke registers into the simulated station, open the window on a device tree
// built here, work its controls and compare the station's registers and request log with what the
// window shows.
class ControllerSetting : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        loadStation(QStringLiteral("couplers-controller.xml"));
    }

    // The controller's node among its station's devices: the controller, the terminals and the
    // end terminal.
    xml::Node controllerNode(int terminals)
    {
        // The siblings are appended beside the controller, under the same parent, since the window
        // is given the controller's node alone and finds its terminals from there.
        xml::Node controller = couplerNode(QStringLiteral("NW3850-0000"));
        xml::Node devices = controller.parentNode();
        // Runs one past the terminals: with 4 of them, positions 1 to 4 are QT1xx4-1 to QT1xx4-4
        // and position 5 is the QT9580, which the window does not count as a terminal.
        for (int t = 1; t <= terminals + 1; ++t) {
            xml::Node d = devices.appendElement(QStringLiteral("Device"));
            d.setAttribute(QStringLiteral("Name"), t <= terminals ? QStringLiteral("QT1xx4-%1").arg(t) : QStringLiteral("QT9580"));
            d.setAttribute(QStringLiteral("Pos"), QString::number(t));
        }
        return controller;
    }

    frmControllerSetting* openView(int terminals = 4) { return open<frmControllerSetting>(controllerNode(terminals)); }

    // The link text the grid shows for a terminal. Terminals count from 1 and rows from 0; column
    // 1 holds the name and column 2 the link. The terminal must have a row, as item() gives null
    // for one that is not there.
    QString linkShown(frmControllerSetting* w, int terminal)
    {
        return w->terminalModel()->item(terminal - 1, 2)->text();
    }
};

} // namespace

// What the window shows right after opening comes from table 1: the number fields, the option
// boxes and one link per terminal, decoded from the link registers.
TEST_F(ControllerSetting, ShowsTheControllersTableOne)
{
    // Each link takes two bits, terminal 1 in the lowest. The low byte 0x8F is 10 00 11 11, read
    // from terminal 4 down to terminal 1. The poke has to come before openView, which reads the
    // registers.
    station().poke(0, 1, 4, 0xFF8F);   // terminal 3: code 0, terminal 4: code 2
    auto* w = openView();
    EXPECT_EQ(w->terminalCount(), 4);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), 4)->text(), QStringLiteral("64"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), 5)->text(), QStringLiteral("10"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), 6)->text(), QStringLiteral("5"));
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkNWx"), 0)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkNWx"), 2)->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkNWx"), 1)->isHidden());
    // Code 3, both bits set, is the default link.
    EXPECT_EQ(linkShown(w, 1), QStringLiteral("PLC terminal (complex) (Default)"));
    EXPECT_EQ(linkShown(w, 3), QStringLiteral("Fieldbus terminal"));
    EXPECT_EQ(linkShown(w, 4), QStringLiteral("PLC terminal (compact)"));
    EXPECT_EQ(w->terminalModel()->item(0, 1)->text(), QStringLiteral("QT1xx4-1"));
}

// Apply writes table 1 even when nothing was edited, in a single request, but the reboot question
// comes up just for a change. The link registers must come out as they went in, and the write
// protection must be on again at the end.
TEST_F(ControllerSetting, ApplyWithoutChangeAsksNothing)
{
    openView();
    ScopedMsgBoxAnswer answers;
    m_dev->clearCalls();
    click(QStringLiteral("cmdApply"));
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(callsOf(QStringLiteral("VbRegSyncWriteReq"), 1), 1);
    for (int r = 4; r <= 11; ++r)
        EXPECT_EQ(reg(0, 1, r), 0xFFFF);
    EXPECT_TRUE(station().writeProtected());
}

// Edits of three kinds, links, a number and an option box, go out with one Apply. The question is
// answered with Yes, so a software reset follows as the last command.
TEST_F(ControllerSetting, EditedLinkAndCycleTimeReachTheControllerAfterTheRebootQuestion)
{
    // Poked before the window opens, so that these bits are part of what it read. Apply has to
    // carry them over: ticking box 6 sets bit 8, and 0xF402 + 0x0100 gives 0xF502.
    station().poke(0, 1, 14, 0xF402);   // bits 1, 10, 12..15 survive
    auto* w = openView();
    // Row 1 is terminal 2 and row 3 is terminal 4. Their codes 0 and 2 make the low byte of R4 10
    // 11 00 11, which is 0xB3.
    w->terminalModel()->item(1, 2)->setText(C::linkText(C::kLinkFieldbus));
    w->terminalModel()->item(3, 2)->setText(C::linkText(C::kLinkPlcCompact));
    control<QLineEdit>(QStringLiteral("editTab1Reg"), 5)->setText(QStringLiteral("20"));
    control<QCheckBox>(QStringLiteral("chkNWx"), 6)->setChecked(true);
    ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
    click(QStringLiteral("cmdApply"));
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text, QStringLiteral("Reboot um Einstellungen zu übernehmen ?"));
    EXPECT_EQ(reg(0, 1, 4), 0xFFB3);    // terminal 2: 0, terminal 4: 2, the others 3
    EXPECT_EQ(reg(0, 1, 5), 0xFFFF);
    EXPECT_EQ(reg(0, 1, 12), 20);
    EXPECT_EQ(reg(0, 1, 14), 0xF502);
    EXPECT_EQ(commands().back(), family::kCmdSoftwareReset);
    // The window waits once after the reset; the wait is recorded by the fixture and compared
    // here.
    EXPECT_EQ(recordedWaits(), std::vector<int>{2000});
    EXPECT_EQ(linkShown(w, 2), QStringLiteral("Fieldbus terminal"));
}

// A link chosen in the grid's open editor is the one Apply writes, whether Apply is pressed by its
// access key (German Alt+Ü, English Alt+O) or clicked: the editor hands its choice over first.
TEST_F(ControllerSetting, ApplyTakesTheLinkStillOpenInTheGridsEditor)
{
    struct Case {
        int language;
        Qt::Key accessKey;   // Qt::Key_unknown: clicked
    };
    // Each round loads the station afresh, because the round before has left terminal 2 on the
    // fieldbus in R4 and the edit would then change nothing.
    for (const Case& c : {Case{7, Qt::Key_Udiaeresis}, Case{9, Qt::Key_O}, Case{7, Qt::Key_unknown}}) {
        SCOPED_TRACE(c.language);
        loadStation(QStringLiteral("couplers-controller.xml"));
        LanguageHelper().SetThreadLanguage(c.language, 1);
        auto* w = openView();
        ASSERT_EQ(reg(0, 1, 4), 0xFFFF);
        // The grid has to be on the page in front and its window active: otherwise the editor gets
        // no keyboard focus and focusWidget() below does not find it.
        control<QTabWidget>(QStringLiteral("sstabDiag"))->setCurrentIndex(frmControllerSetting::kMappingPage);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* grid = control<QTableView>(QStringLiteral("tdbgData"));
        const QModelIndex link = grid->model()->index(1, 2);
        grid->setCurrentIndex(link);
        grid->setFocus(Qt::MouseFocusReason);
        grid->edit(link);   // as a double click opens it
        auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor open";
        // Home chooses the first entry, the fieldbus terminal, and leaves the editor open. The
        // choice is not confirmed with Enter or by leaving the cell, so Apply itself has to bring
        // it into the model.
        QTest::keyClick(editor, Qt::Key_Home);
        ASSERT_EQ(editor->currentText(), C::linkText(C::kLinkFieldbus));
        // No keeps the controller from being restarted; the link is written before the question is
        // asked, so R4 has changed all the same.
        ScopedMsgBoxAnswer answers{MsgBox::Result::No};
        if (c.accessKey == Qt::Key_unknown)
            QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdApply")), Qt::LeftButton);
        else
            pressAccessKey(c.accessKey);
        EXPECT_EQ(reg(0, 1, 4), 0xFFF3);   // terminal 2: code 0
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(linkShown(w, 2), QStringLiteral("Fieldbus terminal"));
        m_window.reset();
    }
}

// One entry that cannot go into a 16-bit register stops the whole Apply before its first request.
// The message names the field, its register and the reason, in the window's language.
TEST_F(ControllerSetting, AnEntryThatDoesNotFitItsRegisterIsRefusedAndNothingIsWritten)
{
    // One case for each reason: too large, negative, not a number, a fraction, a fraction that is
    // also out of range, and empty. 65535.5 gets both reasons in one message. The station is not
    // reloaded between the cases, which works because a refusal leaves its registers alone.
    const struct {
        int field;
        const char* text;
        int language;
        const char* message;
    } cases[] = {
        {5, "70000", 7, "PLC cycle time [ms] (R12): \"70000\" liegt nicht zwischen 0 und 65535. Es wurde nichts geschrieben."},
        {4, "-1", 9, "Number of remanent bytes (R15): \"-1\" is not between 0 and 65535. Nothing was written."},
        {0, "no number", 7,
         "Offset PLC-Input in fieldbusinterface (R0): \"no number\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        {5, "2.5", 9,
         "PLC cycle time [ms] (R12): \"2.5\" is not a whole number; enter a whole number between 0 and 65535. Nothing was written."},
        {5, "65535.5", 7,
         "PLC cycle time [ms] (R12): \"65535.5\" ist keine ganze Zahl und liegt nicht zwischen 0 und 65535. "
         "Es wurde nichts geschrieben."},
        {3, "", 9,
         "Length PLC-Output in fieldbusinterface (R3): no value entered; enter a number between 0 and 65535. "
         "Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "editTab1Reg " << c.field << " \"" << c.text << '"');
        LanguageHelper().SetThreadLanguage(c.language, 1);
        auto* w = openView();
        // Two valid changes wait beside the bad entry, the measurement and the link of terminal 2.
        // Neither may get through: the checks below find the measurement off and R4 still at
        // 0xFFFF.
        control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"))->setChecked(true);
        w->terminalModel()->item(1, 2)->setText(C::linkText(C::kLinkFieldbus));
        // Kept before typing, since a field left empty gets this text back after the refusal.
        const QString shown = control<QLineEdit>(QStringLiteral("editTab1Reg"), c.field)->text();
        typeInto(QStringLiteral("editTab1Reg"), c.field, QString::fromUtf8(c.text));
        m_dev->clearCalls();
        // Yes would let a reboot go ahead if the question came up, and that would show as a second
        // message and as a command.
        ScopedMsgBoxAnswer answers{MsgBox::Result::Yes};
        click(QStringLiteral("cmdApply"));
        ASSERT_EQ(answers.messages().size(), 1) << "the refusal, and no reboot question";
        EXPECT_EQ(answers.messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_TRUE(commands().empty()) << "neither the protection nor the measurement is touched";
        EXPECT_FALSE(w->measurementOn());
        EXPECT_EQ(reg(0, 1, 12), 10);
        EXPECT_EQ(reg(0, 1, 4), 0xFFFF);
        EXPECT_TRUE(recordedWaits().empty());
        if (!*c.text)
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), c.field)->text(), shown);
    }
}

// R4 to R11 hold eight links each, which is enough for 64 terminals. The links from terminal 65 on
// are read from R44 onwards and can be looked at but not edited.
TEST_F(ControllerSetting, TerminalsPastSixtyFourAreShownAndNeverWritten)
{
    QString terminals;
    for (int t = 0; t < 70; ++t)
        terminals += QStringLiteral("<Terminal word=\"0x8401\"/>");
    stationFromXml(QStringLiteral("<Station name=\"big\"><Coupler type=\"3850\" class=\"0x0002\">"
                                  "<Table number=\"1\" length=\"64\" parameter=\"true\"/>"
                                  "<Table number=\"98\" length=\"16\"/></Coupler>")
                   + terminals + QStringLiteral("</Station>"));
    // Both bits set for terminals 1 to 64, the default link, so that the one edit below stands
    // out.
    for (int r = 4; r <= 11; ++r)
        station().poke(0, 1, r, 0xFFFF);
    // The low byte 0xA8 is 10 10 10 00: terminal 65 has the lowest two bits, code 0, and the
    // terminals after it have code 2.
    station().poke(0, 1, 44, 0xAAA8);   // terminal 65: fieldbus, 66..70: PLC compact
    station().poke(0, 1, 12, 10);
    auto* w = open<frmControllerSetting>(controllerNode(70));
    EXPECT_EQ(w->terminalCount(), 70);
    EXPECT_EQ(linkShown(w, 65), QStringLiteral("Fieldbus terminal"));
    EXPECT_EQ(linkShown(w, 66), QStringLiteral("PLC terminal (compact)"));
    // Row 64 is terminal 65, the first that is locked; row 63 is terminal 64, the last that can be
    // edited.
    EXPECT_FALSE(w->terminalModel()->item(64, 2)->isEditable());
    EXPECT_TRUE(w->terminalModel()->item(63, 2)->isEditable());
    // Terminal 64 has the top two bits of R11, so code 0 turns 0xFFFF into 0x3FFF.
    w->terminalModel()->item(63, 2)->setText(C::linkText(C::kLinkFieldbus));
    ScopedMsgBoxAnswer answers{MsgBox::Result::No};
    m_dev->clearCalls();
    click(QStringLiteral("cmdApply"));
    EXPECT_EQ(reg(0, 1, 11), 0x3FFF);
    // Counting on from R4 would put terminal 65 into this register: 4 + 64 / 8 = 12.
    EXPECT_EQ(reg(0, 1, 12), 10) << "the cycle time is no link register";
    EXPECT_EQ(reg(0, 1, 44), 0xAAA8);
    for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
        EXPECT_LE(c.first + c.count, 16) << "nothing past R15 is written";
}

// Ticking the box and pressing Apply restarts the statistics in table 98 and then starts the
// measurement. From then on a timer polls, but it reads just while the cycle-time page is in
// front.
TEST_F(ControllerSetting, CycleTimeMeasurementRestartsAndIsPolledOnItsPage)
{
    auto* w = openView();
    EXPECT_FALSE(w->measurementOn());
    control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"))->setChecked(true);
    ScopedMsgBoxAnswer answers;
    // An old value that a running measurement would not reach here. If it is still there at the
    // end, the statistics were not restarted.
    station().poke(0, 98, 1, 5000);
    m_dev->clearCalls();
    click(QStringLiteral("cmdApply"));
    // The first write is table 1, the second the restart of the statistics. The commands show the
    // write protection switched before and after, with the measurement request between.
    const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].tableOrChannel, 98);
    EXPECT_EQ(writes[1].data, (std::vector<int32_t>{0xFFFF, 0, 0, 0}));
    EXPECT_EQ(commands(), (std::vector<int>{family::kCmdWriteProtection, family::kCmdCycleTimeMeasurement,
                                            family::kCmdWriteProtection}));
    auto* images = station().extension<sim::LiveProcessImages>();
    ASSERT_TRUE(images && images->measuring());
    EXPECT_TRUE(w->timer()->isActive());

    // Gives the simulated controller time to measure, so that there are values to read.
    station().advance(100);
    // While another page shows, the timer reads nothing.
    m_dev->clearCalls();
    // The timer's handler is called directly, so the test does not depend on when the timer fires.
    w->timerCycleTime_Timer();
    EXPECT_TRUE(m_dev->calls().empty());
    control<QTabWidget>(QStringLiteral("sstabDiag"))->setCurrentIndex(frmControllerSetting::kCyclePage);
    w->timerCycleTime_Timer();
    // Label i shows register i of table 98, as text in the window's language.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(control<QLabel>(QStringLiteral("lblDiagValue"), i)->text(), C::cycleTimeText(reg(0, 98, i), w->languageId())) << i;
    EXPECT_LT(reg(0, 98, 1), 5000) << "the statistics restarted";
    EXPECT_NE(reg(0, 98, 2), 0);

    // A reopened view finds the measurement running.
    auto* again = openView();
    EXPECT_TRUE(again->measurementOn());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"))->isChecked());
}

// The measurement's state lost at the opening (the settings read): its box shows neither on nor off,
// and Apply writes the settings but leaves the running measurement as it is; a click on the box
// decides, and Apply then switches it.
TEST_F(ControllerSetting, AMeasurementWhoseStateWasNotReadIsLeftAsItIs)
{
    // A first window starts the measurement, so that there is a running one to be left alone.
    openView();
    control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"))->setChecked(true);
    {
        ScopedMsgBoxAnswer answers;
        click(QStringLiteral("cmdApply"));
    }
    auto* images = station().extension<sim::LiveProcessImages>();
    ASSERT_TRUE(images && images->measuring());

    // The measurement's state is asked with RegSyncReadReq and the settings with VbRegSyncReadReq.
    // Losing the answer to the first therefore leaves the settings read and the window usable.
    m_dev->loseAnswerOfNext(QStringLiteral("RegSyncReadReq"));
    auto* w = openView();
    ASSERT_TRUE(w->settingsRead());
    auto* box = control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"));
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    m_dev->clearCalls();
    {
        ScopedMsgBoxAnswer answers;
        click(QStringLiteral("cmdApply"));
    }
    // The two commands are the write protection before and after table 1; a measurement request
    // would stand between them.
    EXPECT_EQ(commands(), (std::vector<int>{family::kCmdWriteProtection, family::kCmdWriteProtection}))
        << "the settings are written, the measurement is not switched";
    EXPECT_TRUE(images->measuring());
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);

    // A click on a half-ticked box ticks it, and the next one clears it. Both count as a decision,
    // so the Apply that follows switches the measurement off.
    box->click();   // decided: on
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->click();   // and off
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    {
        ScopedMsgBoxAnswer answers;
        click(QStringLiteral("cmdApply"));
    }
    EXPECT_FALSE(images->measuring());
    // Once the state is known again, the box goes back to plain on and off.
    EXPECT_FALSE(box->isTristate());
}

// Without table 1 read there is nothing Apply could write back, so it is disabled, and it sends
// nothing even when its handler is called. A window opened offline behaves the same.
TEST_F(ControllerSetting, FailedReadWritesNothingAndOfflineCallsNothing)
{
    // Set before the window opens, as the read happens during opening.
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    auto* w = openView();
    EXPECT_FALSE(w->settingsRead());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdApply"))->isEnabled());
    EXPECT_EQ(linkShown(w, 1), QStringLiteral("?"));
    // Nothing not read is shown as read: no option chosen, no box ticked.
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->objectName().startsWith(QLatin1String("chkNWx")) || b->objectName().startsWith(QLatin1String("optPlcTermbusUpdate")))
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
    m_dev->clearCalls();
    // The handler is called directly because click() does nothing on a disabled button.
    w->cmdApply_Click();
    EXPECT_TRUE(m_dev->calls().empty());

    w = open<frmControllerSetting>(controllerNode(4), QStringLiteral("0"), false);
    ScopedMsgBoxAnswer answers;
    w->cmdApply_Click();
    EXPECT_TRUE(answers.messages().isEmpty());
    // The log was last cleared before this window was opened, so this covers its opening as well
    // as its Apply.
    EXPECT_TRUE(m_dev->calls().empty());
}

// The station stops while Apply writes table 1: the write lands but its answer is lost, and the
// read that follows gets no answer either. The window says that the station may have taken the
// write (never that it failed), shows nothing of table 1 as the controller's, and reads it again
// once the station answers.
TEST_F(ControllerSetting, AWriteWithoutAnswerIsNotCalledFailedAndIsReadBackWhenTheStationAnswers)
{
    // Bit 0 alone is set. Box 6 adds bit 8, so the register holds 1 + 256 = 257 once the write has
    // landed.
    ASSERT_EQ(reg(0, 1, 14), 1);
    auto* w = openView();
    ScopedMsgBoxAnswer answers;
    control<QCheckBox>(QStringLiteral("chkNWx"), 6)->setChecked(true);   // "Read system clock", bit 8
    // With answerLost set, the station carries the write out and the caller sees a time-out;
    // without it the register would stay at 1.
    sim::SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncWriteReq"), 0, 1, 0, 1, false, ComErrTimeout1};
    lost.answerLost = true;
    m_dev->addFailure(lost);
    // The read after the write and the first try of the wait find the station still stopped.
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 0, 1, 0, 2, false, ComErrTimeout1});
    w->cmdApply_Click();

    EXPECT_EQ(reg(0, 1, 14), 257) << "the station took the write";
    const QString state = control<QLabel>(QStringLiteral("lblState"))->text();
    EXPECT_TRUE(state.contains(QStringLiteral("Tabelle 1: keine verwertbare Antwort (ComErrTimeout1); die Station hat das "
                                              "Geschriebene vielleicht übernommen.")))
        << state.toStdString();
    EXPECT_FALSE(state.contains(QStringLiteral("fehlgeschlagen"))) << state.toStdString();
    EXPECT_TRUE(answers.messages().isEmpty()) << "no reboot question for a write not known to be taken";
    // Nothing of table 1 stands as the controller's.
    EXPECT_FALSE(w->settingsRead());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdApply"))->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkNWx"), 6)->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("editTab1Reg"), 5)->text().isEmpty());
    EXPECT_EQ(linkShown(w, 1), QStringLiteral("?"));
    EXPECT_TRUE(w->awaitingAnswer());

    // Uses up the second of the two failed reads, so the window goes on waiting. The next call
    // gets an answer.
    w->timerAwaitAnswer_Timer();   // still no answer
    EXPECT_TRUE(w->awaitingAnswer());
    EXPECT_FALSE(w->settingsRead());

    w->timerAwaitAnswer_Timer();   // the station answers again
    EXPECT_FALSE(w->awaitingAnswer());
    EXPECT_TRUE(w->settingsRead());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkNWx"), 6)->isEnabled());
    // Ticked from the 257 just read back, bit 8 for box 6 and bit 0 for box 0, and not from what
    // the user had ticked before.
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkNWx"), 6)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("chkNWx"), 0)->isChecked());
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("editTab1Reg"), 5)->text(), QStringLiteral("10"));
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("cmdApply"))->isEnabled());
    EXPECT_EQ(control<QLabel>(QStringLiteral("lblState"))->text(),
              QStringLiteral("Die Station antwortet wieder; die angezeigten Werte sind von ihr gelesen."));
}

// Goes to the service directly, without a window. A software reset ends a running measurement, and
// a coupler without table 98 refuses both starting it and asking for its state.
TEST_F(ControllerSetting, TheMeasurementNeedsAControllerAndStopsAtARestart)
{
    devcom::HvService service;
    bool state = true;
    EXPECT_EQ(service.CycleTimeMeasurementReq(m_dev.get(), -1), 0);
    EXPECT_EQ(service.CycleTimeMeasurementStateReq(m_dev.get(), state), 0);
    EXPECT_TRUE(state);
    EXPECT_EQ(service.ResetSoftwareReq(m_dev.get()), 0);
    EXPECT_EQ(service.CycleTimeMeasurementStateReq(m_dev.get(), state), 0);
    EXPECT_FALSE(state);

    loadStation(QStringLiteral("demo.xml"));   // a fieldbus coupler: no table 98
    // Set to true so that the last check can tell an untouched value from one set to false.
    state = true;
    EXPECT_EQ(service.CycleTimeMeasurementReq(m_dev.get(), -1), devcom::kServiceStatusBase + family::kCmdStatusRefused);
    EXPECT_EQ(service.CycleTimeMeasurementStateReq(m_dev.get(), state),
              devcom::kServiceStatusBase + family::kCmdStatusRefused);
    EXPECT_TRUE(state) << "a failed request leaves the state as it was";
}

// The measurement is started only when every step before it was taken: the settings table, the
// restart of its statistics and the request itself. A step refused is told in the state line,
// nothing after it is sent, and the measurement stays off, its box unticked.
TEST_F(ControllerSetting, TheMeasurementStartsOnlyWhenEveryStepOfItWasTaken)
{
    // Each case refuses one step. restartSent tells whether a write to table 98 was sent at all:
    // it is true for the refused restart itself, since a refused request still stands in the log.
    const struct {
        const char* step;
        sim::SimDeviceObj::Failure failure;
        bool restartSent;
        const char* said;
    } cases[] = {
        {"the settings table", {QStringLiteral("VbRegSyncWriteReq"), 0, 1, -1, 1, false, ComErrRegResponse}, false,
         "Tabelle 1"},
        {"the restart of the statistics", {QStringLiteral("VbRegSyncWriteReq"), 0, 98, -1, 1, false, ComErrRegResponse},
         true, "Tabelle 98"},
        {"the measurement request", {QStringLiteral("RegSyncWriteReq"), 0, 99, -1, 1, false, ComErrRegResponse, 1}, true,
         "Zykluszeitmessung starten nicht geschrieben"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // A fresh station for each case, with the measurement off and none of the earlier case's
        // writes in it.
        loadStation(QStringLiteral("couplers-controller.xml"));
        auto* w = openView();
        ASSERT_FALSE(w->measurementOn());
        control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"))->setChecked(true);
        ScopedMsgBoxAnswer answers;
        m_dev->addFailure(c.failure);
        m_dev->clearCalls();
        click(QStringLiteral("cmdApply"));
        bool restart = false;
        for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            restart |= call.tableOrChannel == 98;
        EXPECT_EQ(restart, c.restartSent);
        const std::vector<int> sent = commands();
        // The request is in the log in the third case alone, where it was sent and refused. In the
        // other two Apply stopped before it.
        const bool requested = std::find(sent.begin(), sent.end(), family::kCmdCycleTimeMeasurement) != sent.end();
        EXPECT_EQ(requested, std::string(c.step) == "the measurement request") << "nothing after a step not taken";
        EXPECT_TRUE(control<QLabel>(QStringLiteral("lblState"))->text().contains(QLatin1String(c.said)))
            << control<QLabel>(QStringLiteral("lblState"))->text().toStdString();
        auto* images = station().extension<sim::LiveProcessImages>();
        // The station and the window have to agree that nothing is running; a ticked box or an
        // active timer would have the window poll a measurement that never started.
        ASSERT_NE(images, nullptr);
        EXPECT_FALSE(images->measuring());
        EXPECT_FALSE(w->measurementOn());
        EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkActivateTimeCycle"))->isChecked());
        EXPECT_FALSE(w->timer()->isActive());
    }
}
