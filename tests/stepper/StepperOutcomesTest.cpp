// What the stepper page tells of what it did: each STOP, drive command and Transfer its own outcome
// (also a failure told before by an earlier one), a command whose first write was not taken goes no
// further, each refusal once and only for what was typed, and back from a refusal the focus is in
// the field refused.
#include <QApplication>
#include <QCheckBox>

#include "StepperPageFixture.h"
#include "interfaces/DevErr.h"

namespace tvk::test {

namespace {

// The output words written to the process image after `from`, as (Ctrl, ExtCtrl).
std::vector<std::pair<int, int>> outputsSince(const std::vector<sim::SimDeviceObj::Call>& writes, size_t from)
{
    std::vector<std::pair<int, int>> out;
    for (size_t i = from; i < writes.size(); ++i) {
        const auto& w = writes[i];
        if (w.position != 0 || w.tableOrChannel != family::kOutputImageTable || w.data.size() < 3)
            continue;
        out.emplace_back(w.data[0] & 0xFF, ((w.data[1] >> 8) & 0xFF) | ((w.data[2] & 0xFF) << 8));
    }
    return out;
}

} // namespace

// A STOP the drive did not answer, or refused, is told at once, each time, and the speed is not shown
// as 0 until outputs of the stop were answered (the next refresh sends them again).
TEST_F(StepperPage, AStopNotTakenIsToldEachTimeAndTheDriveIsNotShownAsStopped)
{
    const struct {
        const char* name;
        int32_t code;
        bool lost;
        const char* told;
    } cases[] = {
        {"answer lost", ComErrTimeout1, true,
         "STOP: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene vielleicht übernommen; "
         "der Antrieb hat vielleicht nicht angehalten."},
        {"refused", ComErrRegResponse, false,
         "STOP: nicht genommen (ComErrRegResponse); der Antrieb hat vielleicht nicht angehalten."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stepperStation(false);
        Probe p = openPage({});
        enableMotor();
        ctl<QSlider>(QStringLiteral("sldSpeed"))->setValue(3000);
        ASSERT_EQ(lastOutputs().second, 3000);
        advance(300);
        ASSERT_NE(text(QStringLiteral("lblSpeed_1")), QStringLiteral("0,000"));
        for (int stop = 0; stop < 2; ++stop) {
            SCOPED_TRACE(stop);
            const qsizetype before = p.reports().size();
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 0, family::kOutputImageTable, -1, 1, false, c.code};
            f.answerLost = c.lost;
            m_dev->addFailure(f);
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
            click(QStringLiteral("cmdStop"));
            ASSERT_GT(p.reports().size(), before);
            EXPECT_EQ(p.reports()[before].toStdString(), c.told);
            EXPECT_EQ(text(QStringLiteral("lblSpeed_1")), QString()) << "shown as stopped";
            // The refresh sends the stop's outputs again; answered, the speed is 0.
            advance(1000);
            EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
            EXPECT_EQ(text(QStringLiteral("lblSpeed_1")), QStringLiteral("0,000"));
        }
        m_view.reset();
    }
}

// The speed shown is the one the drive took: a new speed whose outputs were not answered leaves the
// label blank, never the speed before, until the outputs sent again are answered.
TEST_F(StepperPage, ASpeedNotTakenIsNotShownAsTheDrives)
{
    stepperStation(false);
    Probe p = openPage({});
    enableMotor();
    ctl<QSlider>(QStringLiteral("sldSpeed"))->setValue(3000);
    advance(300);
    const QString taken = text(QStringLiteral("lblSpeed_1"));
    ASSERT_FALSE(taken.isEmpty());
    sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 0, family::kOutputImageTable, -1, 1, false, ComErrTimeout1};
    f.answerLost = true;
    m_dev->addFailure(f);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    ctl<QSlider>(QStringLiteral("sldSpeed"))->setValue(1500);
    advance(50);
    EXPECT_EQ(text(QStringLiteral("lblSpeed_1")), QString()) << "the speed before was kept";
    advance(1000);   // the refresh sends the outputs again, answered
    EXPECT_EQ(lastOutputs().second, 1500);
    EXPECT_FALSE(text(QStringLiteral("lblSpeed_1")).isEmpty());
    EXPECT_NE(text(QStringLiteral("lblSpeed_1")), taken);
}

// Switching the motor on or off is a command of its own: outputs it wrote that were not answered are told.
TEST_F(StepperPage, EnablingTheMotorTellsOutputsNotAnswered)
{
    stepperStation(false);
    Probe p = openPage({});
    commissioningTab();
    // The stop the switch sends first is answered, the outputs that enable the motor are not.
    sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 0, family::kOutputImageTable, -1, 1, false, ComErrTimeout1};
    f.answerLost = true;
    f.after = 1;
    m_dev->addFailure(f);
    click(QStringLiteral("cmdEnable"));
    advance(100);
    ASSERT_FALSE(p.reports().isEmpty());
    EXPECT_EQ(p.reports().constLast().toStdString(),
              "Ausgänge des Antriebs: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene "
              "vielleicht übernommen.");
}

// A target run, homing and setting the position go on only once the terminal took their first write
// (the target in R2/R3, the homing command in R7, the position in R2/R3): one not taken starts nothing
// (no start bit, no taking of R2/R3 as the position), and says so.
TEST_F(StepperPage, ACommandWhoseFirstWriteWasNotTakenGoesNoFurther)
{
    const struct {
        const char* name;
        int reg;
        std::function<void()> press;
        const char* told;
        int bit;     // the output bit that must not be sent
        bool ext;    // in ExtCtrl, else in Ctrl
    } cases[] = {
        {"target run", 2,
         [this] {
             typeKeys(QStringLiteral("txtTargetPosition_0"), QStringLiteral("10"));
             click(QStringLiteral("cmdGoPosition_0"));
         },
         "Zielfahrt: Ziel R2/R3: ", termhw::stepper::kCtrlStart, false},
        {"homing", family::kRegCommand, [this] { click(QStringLiteral("cmdHoming")); }, "Referenzierung: Befehl R7: ",
         termhw::stepper::kCtrlStart, false},
        {"set position", 2,
         [this] {
             setText(QStringLiteral("txtPosition_0"), QStringLiteral("10"));
             click(QStringLiteral("cmdSetPos"));
         },
         "Position setzen: R2/R3: ", termhw::stepper::kExtCtrlSetPosition, true},
    };
    for (const auto& c : cases) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lost ? ", answer lost" : ", refused"));
            stepperStation(false);
            Probe p = openPage({});
            enableMotor();
            const size_t from = writes().size();
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, c.reg, 1, false,
                                         lost ? ComErrTimeout1 : ComErrRegResponse};
            f.answerLost = lost;
            m_dev->addFailure(f);
            c.press();
            advance(1200);
            for (const auto& [ctrl, ext] : outputsSince(writes(), from))
                EXPECT_EQ((c.ext ? ext : ctrl) & c.bit, 0) << "sent on";
            const QStringList told = p.reports().filter(QLatin1String(c.told));
            EXPECT_EQ(told.size(), 1) << p.reports().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(enabled(QStringLiteral("cmdGoPosition_0"))) << "the buttons are back";
            m_view.reset();
        }
    }
}

// Two Transfers that lose the same answer each tell it, also to the report box (the line is too long
// for the header at this width) and with a clean Transfer between them, which says that it wrote
// and read back everything.
TEST_F(StepperPage, EachTransferTellsItsOwnOutcomeAlsoTheSameLossAgain)
{
    stepperStation(false);
    Probe p = openPage({});
    m_view->resize(700, 800);
    QCoreApplication::processEvents();
    const QString lost = QStringLiteral("Stromtabelle: keine verwertbare Antwort (ComErrTimeout1); die Station hat das "
                                        "Geschriebene vielleicht übernommen. Nichts Weiteres wurde geschrieben.");
    ScopedReportCapture capture;
    auto transfer = [&](bool lose) {
        if (lose) {
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, 33, 1, false, ComErrTimeout1};
            f.answerLost = true;
            m_dev->addFailure(f);
        }
        apply();
    };
    auto toldInReportBox = [&] {
        return std::count_if(capture.lines().begin(), capture.lines().end(), [&](const QString& l) { return l.endsWith(lost); });
    };
    transfer(true);
    ASSERT_EQ(toldInReportBox(), 1) << capture.lines().join(QLatin1Char('\n')).toStdString();
    transfer(false);
    EXPECT_EQ(text(QStringLiteral("lblDeviceState")), QStringLiteral("Übernommen: jedes Register wurde geschrieben und wieder gelesen."));
    transfer(true);
    EXPECT_EQ(toldInReportBox(), 2) << "after a clean Transfer";
    transfer(true);
    EXPECT_EQ(toldInReportBox(), 3) << "right after the same loss";
    EXPECT_EQ(p.reports().filter(lost).size(), 3);
}

// "12" typed into "min. Geschwindigkeit" and Transfer pressed, one answer lost at a later step each
// time: the page tells each step as it went (what was written and confirmed, what may have been
// taken, what was not written, what was read back), never that a register was not confirmed when
// only the close of the bracket lost its answer, and the field never loses the 12.
TEST_F(StepperPage, ATransferTellsEachStepAsItWent)
{
    const QString stopped = QStringLiteral("Nicht wieder gelesen: die Klemme antwortet nicht. ");
    const struct {
        const char* what;
        const char* method;
        int first;
        int after;
        QStringList told;
    } cases[] = {
        {"every write answered, the read-back's R32 lost", "VbRegSyncReadReq", 32, 0,
         {QStringLiteral("Jedes Register wurde geschrieben und bestätigt. Beim Zurücklesen: R32 (ComErrTimeout1); Lesen "
                         "abgebrochen, die Klemme antwortet nicht: was danach kommt, wurde nicht gelesen; was nicht gelesen "
                         "wurde, zeigt, was geschrieben und bestätigt wurde.")}},
        {"only the closing R31 lost", "VbRegSyncWriteReq", family::kRegCodeWord, 1,
         {QStringLiteral("Codewort R31 = 0: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene "
                         "vielleicht übernommen, sonst ist das Codewort noch gesetzt."),
          QStringLiteral("Jedes Register wurde geschrieben und bestätigt. ") + stopped
              + QStringLiteral("Die Felder zeigen, was geschrieben und bestätigt wurde.")}},
        {"R33..R63 lost", "VbRegSyncWriteReq", 33, 1,   // the first R33 is the current table's
         {QStringLiteral("Register R33..R63: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene "
                         "vielleicht übernommen. Nichts Weiteres wurde geschrieben."),
          QStringLiteral("Geschrieben und bestätigt: Stromtabelle, Zielpositionen, Geschwindigkeiten und Beschleunigungen; "
                         "ohne Antwort, vielleicht übernommen: Register R33..R63; nicht geschrieben: R32, R52. ")
              + stopped
              + QStringLiteral("Die Felder behalten, was Sie eingegeben haben; was die Klemme jetzt hält, ist erst nach dem "
                               "nächsten Lesen bekannt.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stepperStation(false);
        Probe p = openPage({});
        type(QStringLiteral("lblRegValue_38"), QStringLiteral("12"));
        sim::SimDeviceObj::Failure f{QLatin1String(c.method), 1, 0, c.first, 1, false, ComErrTimeout1};
        f.after = c.after;
        f.answerLost = true;
        m_dev->addFailure(f);
        const qsizetype before = p.reports().size();
        apply();
        EXPECT_EQ(p.reports().mid(before), c.told) << p.reports().mid(before).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_38")), QStringLiteral("12"));
        EXPECT_EQ(motor().page(0, 38), 12) << "the write was taken";
        // A second Transfer writes what the fields show and reads it back whole.
        apply();
        EXPECT_EQ(text(QStringLiteral("lblDeviceState")), QStringLiteral("Übernommen: jedes Register wurde geschrieben und wieder gelesen."));
        EXPECT_EQ(shown(QStringLiteral("lblRegValue_38")), QStringLiteral("12"));
        EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
    }
}

// Back from a refusal the focus is in the field refused, on its tab, not on the control pressed: a
// Space then types into the field and repeats neither the action nor its refusal.
TEST_F(StepperPage, BackFromARefusalTheFocusIsInTheFieldRefused)
{
    const struct {
        const char* field;
        const char* typed;
        const char* pressed;
    } cases[] = {
        {"txtTargetPos_4", "4294967296", "cmdApply"},
        {"lblRegValue_51", "abc", "cmdApply"},
        {"txtTargetPosition_1", "abc", "cmdGoPosition_1"},
        {"txtPosition_0", "abc", "cmdSetPos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed + ", " + c.pressed);
        stepperStation(false);
        openPage({});
        enableMotor();
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(typeKeysAndLeave(field, QLatin1String(c.typed)));
        // Pressed from the commissioning tab, by the keyboard.
        commissioningTab();
        QWidget* pressed = ctl(QLatin1String(c.pressed));
        pressed->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pressed->hasFocus());
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok, forms::MsgBox::Result::Ok};
        QTest::keyClick(pressed, Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), field)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
        const qsizetype boxes = answers.messages().size();
        const qsizetype reports = page().reports().size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(answers.messages().size(), boxes) << "the action and its refusal were repeated";
        EXPECT_EQ(page().reports().size(), reports) << "the refusal was told again";
        EXPECT_TRUE(writes().empty());
        m_view.reset();
    }
}

// "1.000" (no number in German) typed into Ziel-Position 2 and the run's button clicked: the field is
// left and the button refuses the same entry, told once; pressed again, and with the commissioning
// tab chosen anew, it is not told again, and nothing is written. A path-control field the user did
// not type in is no entry: choosing the tab writes nothing from it.
TEST_F(StepperPage, ARefusalIsToldOnceAndOnlyForWhatWasTyped)
{
    stepperStation(false);
    Probe p = openPage({});
    enableMotor();
    auto* field = ctl<QLineEdit>(QStringLiteral("txtTargetPosition_1"));
    const qsizetype before = p.reports().size();
    m_dev->clearCalls();
    ASSERT_TRUE(typeKeysAndStay(field, QStringLiteral("1.000")));
    QAbstractButton* go = button(QStringLiteral("cmdGoPosition_1"));
    QTest::mouseClick(go, Qt::LeftButton);
    advance(200);
    QTest::mouseClick(go, Qt::LeftButton);
    advance(200);
    commissioningTab();
    advance(200);
    const QStringList told = p.reports().mid(before);
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("Ziel-Position 2: \"1.000\" ist keine Zahl"))) << told.first().toStdString();
    EXPECT_EQ(field->text(), QStringLiteral("1.000"));
    for (const auto& w : writes())
        EXPECT_NE(w.position, 1) << "R" << w.first << " written to the terminal";

    // Corrected, the run goes: 1 mm are 64 steps.
    ASSERT_TRUE(typeKeysAndStay(field, QStringLiteral("1,000")));
    QTest::mouseClick(go, Qt::LeftButton);
    advance(200);
    EXPECT_EQ(p.reports().size(), before + 1);
    EXPECT_EQ(reg(1, 0, 2), 64);
}

// Closing with an entry still being typed takes nothing: with the focus in a path-control field
// whose new V max was typed, the page closed by Cancel or by the program writes nothing to the
// terminal, and the field left as the page goes reaches nothing of the page that is gone.
TEST_F(StepperPage, ClosingWithAnEntryStillBeingTypedWritesNothing)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "closed by the program");
        stepperStation(false);
        openPage({});
        enableMotor();
        ASSERT_TRUE(typeKeysAndStay(ctl<QLineEdit>(QStringLiteral("txtControlData_1")), QStringLiteral("10")));
        m_dev->clearCalls();
        if (cancel) {
            click(QStringLiteral("cmdCancel"));
            advance(3000);
        }
        m_view.reset();
        for (const auto& w : writes())
            EXPECT_NE(w.position, 1) << "R" << w.first << " written to the terminal";
    }
}

// A Transfer after an opening that lost the answer of R32: it writes nothing and says so, then reads
// every register back, says that they are read now, and shows every box as the terminal holds it.
TEST_F(StepperPage, ATransferAfterAnOpeningThatLostARegisterSaysItReadThemBack)
{
    stepperStation(false);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 1, 0, 32, 1, false, ComErrTimeout1});
    Probe p = openPage({});
    ASSERT_EQ(ctl<QCheckBox>(QStringLiteral("chkFeature_2"))->checkState(), Qt::PartiallyChecked) << "R32 not read";
    const qsizetype before = p.reports().size();
    click(QStringLiteral("cmdApply"));
    const QStringList told = p.reports().mid(before);
    EXPECT_EQ(told, (QStringList{QStringLiteral("Die Register waren nicht gelesen: es wurde nichts geschrieben."),
                                 QStringLiteral("Die Register sind jetzt gelesen: ein weiteres Übertragen schreibt sie.")}));
    const int r32 = motor().page(0, 32);
    for (int bit : {2, 14}) {
        SCOPED_TRACE(bit);
        auto* box = ctl<QCheckBox>(QStringLiteral("chkFeature_%1").arg(bit));
        EXPECT_EQ(box->checkState(), ((r32 >> bit) & 1) ? Qt::Unchecked : Qt::Checked) << "not shown as the terminal holds it";
    }
}

// Enable pressed and the stop it sends first loses its answer: told under Enable, not as a STOP the
// user never pressed.
TEST_F(StepperPage, AnEnableWhoseStopLostItsAnswerIsToldAsTheEnable)
{
    stepperStation(false);
    Probe p = openPage({});
    commissioningTab();
    advance(500);
    sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 0, family::kOutputImageTable, -1, 1, false, ComErrTimeout1};
    f.answerLost = true;
    m_dev->addFailure(f);
    const qsizetype before = p.reports().size();
    click(QStringLiteral("cmdEnable"));
    ASSERT_GT(p.reports().size(), before);
    EXPECT_TRUE(p.reports()[before].startsWith(QStringLiteral("Motor aktivieren: das Anhalten davor: STOP: keine verwertbare Antwort")))
        << p.reports()[before].toStdString();
}

} // namespace tvk::test
