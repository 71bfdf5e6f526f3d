// The stepper page drives the motor through the process image: opening writes nothing, the jog and
// its keys, Transfer with an entry still being typed, cancel, the waits for standstill and the close.
#include <QSlider>

#include "StepperPageFixture.h"

namespace tvk::test {

TEST_F(StepperPage, OpeningWritesNothingToTheDrive)
{
    stepperStation(false);
    Probe p = openPage({});
    EXPECT_TRUE(p.processDataInfo());
    EXPECT_EQ(m_messages, 0);
    EXPECT_TRUE(ctl(QStringLiteral("Frame_5"))->isHidden());   // path control with process data: open
    commissioningTab();
    advance(2000);
    EXPECT_TRUE(couplerWrites(family::kOutputImageTable).empty());
    EXPECT_FALSE(motor().enabled());
    // Closing a page that never drove the motor writes nothing to it either.
    p.Terminate();
    EXPECT_TRUE(couplerWrites(family::kOutputImageTable).empty());
}

// The page opened on a drive left enabled and running (by another program, or by the program before):
// it shows the motor enabled with the speed the drive holds and offers STOP at once, and writes nothing
// until the user acts. Closed without that, it leaves the drive as it found it.
TEST_F(StepperPage, APageOpenedOnARunningDriveShowsItRunning)
{
    stepperStation(false);
    const auto words = termhw::stepper::packOutputs(termhw::stepper::kCtrlEnable, 3000, 0, 0, 8, 8, false);
    const int32_t cells[3] = {words[0], words[1], words[2]};
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(0, family::kOutputImageTable, 0, 3, cells), ComErrNo);
    advance(300);
    const int32_t running = motor().position();
    ASSERT_NE(running, 0) << "the drive runs";
    m_dev->clearCalls();

    Probe p = openPage({});
    commissioningTab();
    advance(1000);
    EXPECT_TRUE(couplerWrites(family::kOutputImageTable).empty()) << "the opening wrote to the drive";
    EXPECT_TRUE(button(QStringLiteral("cmdStop"))->isEnabled());
    EXPECT_EQ(ctl<QSlider>(QStringLiteral("sldSpeed"))->value(), 3000);
    QString speed = text(QStringLiteral("lblSpeed_1"));
    EXPECT_FALSE(speed.isEmpty());
    EXPECT_NE(speed.remove(QLatin1Char('0')).remove(QLatin1Char(',')).remove(QLatin1Char('.')), QString())
        << "shown as standing";
    EXPECT_TRUE(button(QStringLiteral("cmdEnable"))->text().contains(QStringLiteral("deaktivieren"))
                || button(QStringLiteral("cmdEnable"))->text().contains(QStringLiteral("Disable")))
        << button(QStringLiteral("cmdEnable"))->text().toStdString();

    click(QStringLiteral("cmdStop"));
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0)) << "STOP keeps the motor enabled at speed 0";
}

// The commands that write the drive's output words whole (its control bits and speed) are refused by
// their caption while the outputs as the coupler holds them were not read, nothing written: over a
// drive the page does not show as it is, they could switch it off or stop it. The outputs are read
// again, and the next press goes through.
TEST_F(StepperPage, EnableAndResetAreRefusedWhileTheDrivesOutputsWereNotRead)
{
    const struct {
        const char* button;
        const char* caption;
    } cases[] = {{"cmdEnable", "Motor aktivieren"}, {"cmdReset", "Fehler löschen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        stepperStation(false);
        sim::SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncReadReq"), 0, family::kOutputImageTable, 0, 1};
        lost.answerLost = true;
        m_dev->addFailure(lost);
        openPage({});
        commissioningTab();
        advance(300);
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer boxes;
            click(QLatin1String(c.button));
            ASSERT_EQ(boxes.texts().size(), 1);
            EXPECT_TRUE(boxes.texts()[0].startsWith(QString::fromUtf8(c.caption))) << boxes.texts()[0].toStdString();
            EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("wurden nicht gelesen"))) << boxes.texts()[0].toStdString();
        }
        EXPECT_TRUE(couplerWrites(family::kOutputImageTable).empty()) << "written over outputs not read";
        EXPECT_FALSE(m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).empty()) << "the outputs are read again";

        forms::ScopedMsgBoxAnswer none;
        click(QLatin1String(c.button));
        EXPECT_FALSE(couplerWrites(family::kOutputImageTable).empty()) << "the outputs read, the command goes out";
        m_view.reset();
    }
}

TEST_F(StepperPage, JogMovesTheMotorAndStopsOnReleaseAndFocusLoss)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    QAbstractButton* plus = button(QStringLiteral("cmdRight_0"));
    ASSERT_TRUE(plus->isEnabled());

    QTest::mousePress(plus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 50));
    const int32_t before = motor().position();
    advance(1000);
    EXPECT_GT(motor().position(), before + 100);
    QTest::mouseRelease(plus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
    advance(500);
    const int32_t stopped = motor().position();
    advance(1000);
    EXPECT_EQ(motor().position(), stopped);

    // "-" backwards, then the page loses the focus: the jog stops.
    QAbstractButton* minus = button(QStringLiteral("cmdLeft_0"));
    QTest::mousePress(minus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs().second, -50);
    advance(1000);
    EXPECT_LT(motor().position(), stopped);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(minus, &out);
    EXPECT_EQ(lastOutputs().second, 0);
    minus->setDown(false);

    // A release that never comes: the next tick finds the button up and stops the jog.
    QTest::mousePress(plus, Qt::LeftButton);
    EXPECT_EQ(lastOutputs().second, 50);
    plus->setDown(false);
    advance(1000);
    EXPECT_EQ(lastOutputs().second, 0);
    EXPECT_EQ(ctl<QSlider>(QStringLiteral("sldSpeed"))->value(), 0);
}

// Tab and Shift+Tab on a jog button move the focus on and never drive the motor; F6 and the keys
// held with Ctrl or Alt neither. Any other key held on the button still jogs.
TEST_F(StepperPage, TabLeavesAJogButtonWithoutDrivingTheMotor)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    m_view->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view->window()));
    QAbstractButton* plus = button(QStringLiteral("cmdRight_0"));
    const int32_t before = motor().position();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Key& k : {Key{Qt::Key_Tab, Qt::NoModifier}, Key{Qt::Key_Backtab, Qt::ShiftModifier},
                         Key{Qt::Key_Tab, Qt::NoModifier}, Key{Qt::Key_F6, Qt::NoModifier},
                         Key{Qt::Key_Q, Qt::AltModifier}, Key{Qt::Key_Shift, Qt::ShiftModifier},
                         Key{Qt::Key_Control, Qt::ControlModifier}, Key{Qt::Key_Alt, Qt::AltModifier}}) {
        SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
        plus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plus, k.key, k.mods);
        advance(300);
        if (k.key == Qt::Key_Tab || k.key == Qt::Key_Backtab)
            EXPECT_FALSE(plus->hasFocus()) << "the focus stays on the jog button";
        EXPECT_EQ(motor().position(), before);
        EXPECT_EQ(lastOutputs().second, 0) << "the motor was driven";
    }
    plus->setFocus(Qt::TabFocusReason);
    QTest::keyPress(plus, Qt::Key_Space);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 50));
    QTest::keyRelease(plus, Qt::Key_Space);
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
}

// Transfer pressed by its access key (Alt+T, in German Alt+Ü) or clicked while a register field
// still holds what is being typed: the entry is taken first and written, or refused by name with
// nothing written and the field keeping it.
TEST_F(StepperPage, TransferTakesTheEntryStillBeingTypedByItsAccessKeyAndByClick)
{
    struct Case {
        int language;
        const char* typed;
        bool accessKey;
    };
    for (const Case& c : {Case{9, "400", true}, Case{7, "400", true}, Case{9, "400", false}, Case{9, "abc", true},
                          Case{7, "abc", true}, Case{7, "abc", false}}) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.typed + (c.accessKey ? " key" : " click"));
        stepperStation(false);
        openInLanguage(c.language);
        const int before = motor().page(0, 33);
        ASSERT_NE(before, 400);
        auto* field = ctl<QLineEdit>(QStringLiteral("lblRegValue_33"));
        ASSERT_TRUE(typeKeysAndStay(field, QLatin1String(c.typed)));
        forms::ScopedMsgBoxAnswer answers;
        if (c.accessKey)
            pressAccessKey(c.language == 7 ? Qt::Key_Udiaeresis : Qt::Key_T);
        else
            QTest::mouseClick(button(QStringLiteral("cmdApply")), Qt::LeftButton);
        if (QLatin1String(c.typed) == QLatin1String("abc")) {
            EXPECT_EQ(motor().page(0, 33), before);
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("\"abc\""))) << answers.texts().front().toStdString();
            EXPECT_EQ(field->text(), QStringLiteral("abc"));
        } else {
            EXPECT_EQ(motor().page(0, 33), 400);
            EXPECT_TRUE(answers.messages().isEmpty());
            EXPECT_EQ(field->text(), QStringLiteral("400"));
        }
        m_view.reset();
    }
}

TEST_F(StepperPage, FastJogDoublesEveryThreeSecondsWhileHeld)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    QAbstractButton* fast = button(QStringLiteral("cmdRight_1"));
    QTest::mousePress(fast, Qt::LeftButton);
    auto* slider = ctl<QSlider>(QStringLiteral("sldSpeed"));
    EXPECT_EQ(slider->value(), 200);
    advance(2999);
    EXPECT_EQ(slider->value(), 200);
    advance(1);
    EXPECT_EQ(slider->value(), 400);
    advance(3000);
    EXPECT_EQ(slider->value(), 800);
    EXPECT_EQ(lastOutputs().second, 800);
    QTest::mouseRelease(fast, Qt::LeftButton);
    EXPECT_EQ(slider->value(), 0);
    advance(6000);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(StepperPage, CancelDisablesTheDriveAndAsksToBeClosedOnceItStands)
{
    stepperStation(true);
    Probe p = openPage({0, 1});
    ASSERT_TRUE(p.holdsLease());
    enableMotor();
    QTest::mousePress(button(QStringLiteral("cmdRight_1")), Qt::LeftButton);
    advance(400);
    QSignalSpy unload(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    const qint64 clicked = WaitClock::instance().now();
    click(QStringLiteral("cmdCancel"));
    // At once: the drive stopped and disabled, the wait panel up; the page waits on the clock.
    EXPECT_EQ(WaitClock::instance().now(), clicked);
    EXPECT_EQ(lastOutputs(), std::make_pair(0, 0));
    EXPECT_FALSE(motor().enabled());
    EXPECT_TRUE(ctl(QStringLiteral("picWait"))->isVisible());
    EXPECT_TRUE(page().waitingForStandstill());
    EXPECT_TRUE(p.holdsLease()) << "released only once the motor stands";
    EXPECT_EQ(unload.count(), 0);
    advance(3000);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_FALSE(p.holdsLease());
    ASSERT_EQ(unload.count(), 1);
    EXPECT_EQ(unload.at(0).at(0).toString(), QStringLiteral("ReqUnload"));
    const int32_t at = motor().position();
    advance(1000);
    EXPECT_EQ(motor().position(), at);
    EXPECT_TRUE(p.reports().isEmpty()) << p.reports().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StepperPage, AMotorThatNeverStopsEndsTheWaitsAfterTheirBound)
{
    stepperStation(false, QStringLiteral("<Option name=\"stuck\" value=\"on\"/>"));
    Probe p = openPage({});
    enableMotor();
    advance(100);
    // STOP: the page answers at once and watches the motor on timer steps; only STOP can be pressed.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    click(QStringLiteral("cmdStop"));
    EXPECT_TRUE(page().waitingForStandstill());
    EXPECT_TRUE(p.reports().isEmpty());
    EXPECT_FALSE(enabled(QStringLiteral("cmdEnable")));
    EXPECT_FALSE(enabled(QStringLiteral("cmdRight_0")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdStop")));
    advance(termhw::configQT2791::kStandstillReads * termhw::configQT2791::kStopPauseMs, 10);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_EQ(p.reports().size(), 1);
    EXPECT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(enabled(QStringLiteral("cmdEnable")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdRight_0")));

    // Cancel: ReqUnload comes after the bound of the close's wait, with a report.
    QSignalSpy unload(m_view.get(), SIGNAL(ObjectEvent(QString, QVariantList)));
    click(QStringLiteral("cmdCancel"));
    advance(termhw::configQT2791::kStandstillReads * termhw::configQT2791::kPauseMs - 100);
    EXPECT_EQ(unload.count(), 0);
    advance(100);
    EXPECT_EQ(unload.count(), 1);
    EXPECT_EQ(p.reports().size(), 2);
}

TEST_F(StepperPage, SwitchingTheMotorOffWaitsForItsStandstill)
{
    stepperStation(false);
    openPage({});
    enableMotor();
    QTest::mousePress(button(QStringLiteral("cmdRight_1")), Qt::LeftButton);
    advance(1030);   // the motor has moved since the last refresh
    click(QStringLiteral("cmdEnable"));
    // Speed 0 at once; the motor stays enabled while it brakes.
    EXPECT_EQ(lastOutputs(), std::make_pair(1, 0));
    EXPECT_TRUE(page().waitingForStandstill());
    advance(1000);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_EQ(lastOutputs(), std::make_pair(0, 0));
    EXPECT_FALSE(motor().enabled());
    EXPECT_FALSE(enabled(QStringLiteral("cmdRight_0")));
    EXPECT_TRUE(enabled(QStringLiteral("cmdEnable")));
}

TEST_F(StepperPage, ClosedByTheProgramTheDriveIsDisabledWithoutWaiting)
{
    stepperStation(true);
    Probe p = openPage({0, 1});
    enableMotor();
    QTest::mousePress(button(QStringLiteral("cmdRight_1")), Qt::LeftButton);
    advance(400);
    const qint64 before = WaitClock::instance().now();
    p.Terminate();
    EXPECT_EQ(WaitClock::instance().now(), before);
    EXPECT_EQ(lastOutputs(), std::make_pair(0, 0));
    EXPECT_FALSE(motor().enabled());
    EXPECT_FALSE(p.holdsLease());
    EXPECT_FALSE(page().waitingForStandstill());
}

} // namespace tvk::test
