// The stepper page's drive transfers in the station's queue on its own thread, with the station
// behind a gate the test opens: a STOP goes ahead of what waits in the queue, and what it overtook
// never reaches the drive after it; a setting of the position that a STOP overtook leaves neither
// its control bit nor its target in R2/R3.
#include <QLabel>
#include <QSlider>

#include "StepperPageFixture.h"
#include "platform/devcom/QueuedTransfers.h"
#include "support/GateDevice.h"

namespace tvk::test {

namespace {

class StepperQueueOrder : public StepperPage {
protected:
    void SetUp() override
    {
        StepperPage::SetUp();
        native::DYN_CStation::setInline(false);
    }
    void TearDown() override
    {
        if (m_gate)
            m_gate->open();
        m_view.reset();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_gate || !devcom::queuedTransfersPending(m_gate.get()); }, 5000));
        native::DYN_CStation::setInline(true);
        StepperPage::TearDown();
    }

    // The page on the commissioning tab with the motor enabled, its station behind the gate.
    void openEnabled()
    {
        stepperStation(false);
        m_gate = std::make_shared<GateDevice>(m_dev);
        m_device = m_gate;
        openPage({});
        commissioningTab();
        advance(termhw::stepper::kDriveTickMs);
        ASSERT_TRUE(QTest::qWaitFor([this] { return page().driveReady(); }, 5000)) << "the drive reports ready";
        click(QStringLiteral("cmdEnable"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return (outputWord(0) & 1) == 1; }, 5000)) << "the motor is enabled";
    }
    int outputWord(int n) { return m_dev->station().table(family::kOutputImageTable)->values[static_cast<size_t>(n)]; }
    // The refresh of the drive hands its transfers to the queue; the first waits at the shut gate.
    void holdTheQueue()
    {
        m_gate->shut();
        advance(termhw::stepper::kDriveTickMs);
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_gate->waiting(); }, 5000)) << "a transfer waits at the gate";
    }
    // The gate opens and the queue runs dry, the answers handed back to the page.
    void letGo()
    {
        m_gate->open();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !devcom::queuedTransfersPending(m_gate.get()); }, 5000));
        QTest::qWait(50);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !devcom::queuedTransfersPending(m_gate.get()); }, 5000));
    }
    // The speed of output words as written (byte-packed: the low byte in word 0, the high in word 1).
    static int speedOf(const GateDevice::Write& w)
    {
        return static_cast<int16_t>(static_cast<uint16_t>(((w.values[0] >> 8) & 0xFF) | ((w.values[1] & 0xFF) << 8)));
    }

    std::shared_ptr<GateDevice> m_gate;
};

} // namespace

// The page's first reading of the drive goes to the queue: until its answer comes back (in a stall,
// until the stall ends or the time-out) the inputs show nothing, not "0x00"; then what was read. The
// reading of the input image waits at the gate while the page opens.
TEST_F(StepperQueueOrder, InputsShowNothingUntilTheirReadingAnswers)
{
    stepperStation(false);
    m_gate = std::make_shared<GateDevice>(m_dev);
    m_device = m_gate;
    m_gate->shutFor(0, family::kInputImageTable);
    openPage({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_gate->waiting(); }, 5000)) << "the reading waits at the gate";
    for (const char* name : {"lblPzDValue_0", "lblPzDValue_1", "lblPzDValue_2"})
        EXPECT_EQ(ctl<QLabel>(QLatin1String(name))->text(), QString()) << name;
    m_gate->open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ctl<QLabel>(QStringLiteral("lblPzDValue_0"))->text().isEmpty(); }, 5000))
        << "the reading answered shows";
}

// The motor is given a speed while a transfer waits at the station, and STOP is pressed before the
// speed went out: the stop goes first, and the older words with the speed never follow it.
TEST_F(StepperQueueOrder, OutputWordsHandedOverBeforeAStopNeverFollowIt)
{
    ASSERT_NO_FATAL_FAILURE(openEnabled());
    ASSERT_NO_FATAL_FAILURE(holdTheQueue());
    const size_t before = m_gate->writesTo(0, family::kOutputImageTable).size();
    ctl<QSlider>(QStringLiteral("sldSpeed"))->setValue(3000);
    click(QStringLiteral("cmdStop"));
    ASSERT_NO_FATAL_FAILURE(letGo());
    const auto writes = m_gate->writesTo(0, family::kOutputImageTable);
    ASSERT_GT(writes.size(), before) << "the stop went out";
    for (size_t i = before; i < writes.size(); ++i)
        EXPECT_EQ(speedOf(writes[i]), 0) << "write " << i - before << " after the gate opened drives the motor";
    EXPECT_EQ(outputWord(0) & 0xFF04, 0) << "the drive holds a speed or a start";
}

// Set position is pressed while a transfer waits at the station, and STOP before its target R2/R3
// was answered: the setting goes no further, its control bit never goes out, and R2/R3 are cleared.
TEST_F(StepperQueueOrder, ASettingOfThePositionThatAStopOvertookLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(openEnabled());
    setText(QStringLiteral("txtPosition_0"), QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(holdTheQueue());
    const size_t before = m_gate->writesTo(0, family::kOutputImageTable).size();
    click(QStringLiteral("cmdSetPos"));
    click(QStringLiteral("cmdStop"));
    ASSERT_NO_FATAL_FAILURE(letGo());
    const auto writes = m_gate->writesTo(1, 0);
    ASSERT_FALSE(writes.empty());
    EXPECT_NE(writes.front().values, (std::vector<int32_t>{0, 0})) << "the target went out";
    std::array<int32_t, 2> target{-1, -1};
    ASSERT_EQ(m_dev->VbRegSyncReadReq(1, 0, termhw::stepper::kRegSetpointLow, 2, target.data()), ComErrNo);
    EXPECT_EQ(target, (std::array<int32_t, 2>{0, 0})) << "R2/R3 keep the target of a setting the stop overtook";
    const auto outputs = m_gate->writesTo(0, family::kOutputImageTable);
    for (size_t i = before; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].values[2] & 0x04, 0) << "the set-position bit went out in write " << i - before;
}

} // namespace tvk::test
