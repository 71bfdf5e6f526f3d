// STOP pressed while the station stalls with the motor running: the stop is held at the station and
// takes effect when it goes on, and the wait for the standstill judges the motor by the readings the
// station answered after it took the stop, not by those it left unanswered in the stall.
#include <QSlider>

#include "StepperPageFixture.h"
#include "support/GateDevice.h"

namespace tvk::test {

namespace {

class StepperStall : public StepperPage {
protected:
    // The page on a station whose motor brakes in about 0.3 s, with the motor enabled and running.
    void openRunning()
    {
        stepperStation(false, QStringLiteral("<Option name=\"accel\" value=\"40000\"/>"));
        m_gate = std::make_shared<GateDevice>(m_dev);
        m_device = m_gate;
        openPage({});
        enableMotor();
        ctl<QSlider>(QStringLiteral("sldSpeed"))->setValue(3000);
        advance(500);
        ASSERT_NE(motor().position(), 0) << "the motor runs";
    }

    std::shared_ptr<GateDevice> m_gate;
};

} // namespace

TEST_F(StepperStall, AStopInAStallIsJudgedByTheReadingsAnsweredAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(openRunning());
    forms::ScopedMsgBoxAnswer boxes;
    m_gate->stall(true);
    click(QStringLiteral("cmdStop"));
    ASSERT_TRUE(page().waitingForStandstill());
    // Eight readings 50 ms apart get no answer; then the station goes on and takes the stop.
    advance(8 * termhw::configQT2791::kStopPauseMs, termhw::configQT2791::kStopPauseMs);
    ASSERT_TRUE(page().waitingForStandstill()) << "the stall ended the wait";
    m_gate->stall(false);
    for (int step = 0; step < 40 && page().waitingForStandstill(); ++step)
        advance(termhw::configQT2791::kStopPauseMs, termhw::configQT2791::kStopPauseMs);
    EXPECT_FALSE(page().waitingForStandstill());
    EXPECT_TRUE(page().reports().filter(QStringLiteral("does not come to a standstill")).isEmpty())
        << page().reports().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.texts().filter(QStringLiteral("standstill")).isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    const int stood = motor().position();
    advance(500);
    EXPECT_EQ(motor().position(), stood) << "the motor still runs";
}

} // namespace tvk::test
