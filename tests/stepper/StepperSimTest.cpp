// The simulated stepper terminal: its register pages behind R4 and the page code word, and the
// motion model that its process image drives.
#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Station.h"
#include "sim/lib/StepperTerminal.h"

namespace tvk::sim {
namespace {

class StepperSim : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        m_station = Station::fromXml(QStringLiteral("<Station><Coupler type=\"3880\"/><Terminal type=\"2791\" firmware=\"3D\"/></Station>"),
                                     &error);
        ASSERT_TRUE(m_station) << error.toStdString();
    }
    StepperTerminal& motor() { return *dynamic_cast<StepperTerminal*>(m_station->terminal(1)->behaviour.get()); }
    void w(int reg, uint16_t v) { ASSERT_EQ(m_station->write(1, 0, reg, 1, &v), 0); }
    uint16_t r(int reg)
    {
        uint16_t v = 0;
        EXPECT_EQ(m_station->read(1, 0, reg, 1, &v), 0);
        return v;
    }
    // Ctrl, Velocity, ExtCtrl into output image word 0, byte-packed.
    void outputs(int ctrl, int velocity, int extCtrl)
    {
        const auto v = static_cast<uint16_t>(velocity);
        const uint16_t words[3] = {static_cast<uint16_t>(ctrl | (v & 0xFF) << 8),
                                   static_cast<uint16_t>((v >> 8) | (extCtrl & 0xFF) << 8),
                                   static_cast<uint16_t>(extCtrl >> 8)};
        ASSERT_EQ(m_station->write(0, family::kOutputImageTable, 0, 3, words), 0);
    }
    std::array<uint16_t, 3> inputs()
    {
        std::array<uint16_t, 3> in{};
        EXPECT_EQ(m_station->read(0, family::kInputImageTable, 0, 3, in.data()), 0);
        return in;
    }
    int32_t position() { return static_cast<int32_t>(static_cast<uint32_t>(r(1)) << 16 | r(0)); }

    std::unique_ptr<Station> m_station;
};

TEST_F(StepperSim, PagesOpenToTheCodeWord)
{
    w(family::kRegPageSelect, 2);
    w(40, 1234);   // no code word: ignored
    EXPECT_EQ(r(40), 0);
    w(family::kRegCodeWord, family::kStepperPageCodeWord);
    w(40, 1234);
    EXPECT_EQ(r(40), 1234);
    w(family::kRegPageSelect, 0);
    EXPECT_EQ(r(39), 1049);
    w(family::kRegPageSelect, 2);
    EXPECT_EQ(r(40), 1234);
    EXPECT_EQ(r(18), 0x27);
}

TEST_F(StepperSim, TheImageDrivesTheMotor)
{
    const auto idle = inputs();
    EXPECT_EQ(idle[0] & 0x01, 0x01);   // ready
    // Not enabled: no movement.
    outputs(0, 1000, 0);
    m_station->advance(1000);
    EXPECT_EQ(position(), 0);
    outputs(1, 1000, 0);
    m_station->advance(1000);
    EXPECT_GT(position(), 3000);
    EXPECT_LT(position(), 4000);
    outputs(1, 0, 0);
    m_station->advance(100);
    const int32_t at = position();
    m_station->advance(1000);
    EXPECT_EQ(position(), at);

    // A target run to R2/R3 reports its arrival in ExtStatus bit 3.
    w(family::kRegCodeWord, 0);
    const uint16_t target[2] = {static_cast<uint16_t>(-500 & 0xFFFF), 0xFFFF};
    ASSERT_EQ(m_station->write(1, 0, 2, 2, target), 0);
    outputs(0x05, 0, 0);
    m_station->advance(5000);
    EXPECT_EQ(position(), -500);
    EXPECT_EQ((inputs()[1] >> 8) & 0x08, 0x08);
    outputs(0x01, 0, 0);
    EXPECT_EQ((inputs()[1] >> 8) & 0x08, 0);

    // An error stops the motor until the reset pulse.
    motor().raiseError(0x8100);
    outputs(1, 2000, 0);
    m_station->advance(500);
    EXPECT_EQ(position(), -500);
    EXPECT_EQ(inputs()[0] & 0x41, 0x40);
    EXPECT_EQ(inputs()[2], 0x81);
    outputs(0x41, 0, 0);
    EXPECT_EQ(inputs()[0] & 0x41, 0x01);
}

// The online-monitor lease is a request of its own on every coupler: an Ethernet coupler, which
// answers its own reads in the command table too, does not take it for one of them.
TEST(StepperLease, EveryCouplerAnswersTheLeaseAsTheLease)
{
    const struct {
        const char* coupler;
        bool monitoring;
        uint16_t status;
    } cases[] = {
        {"3880", true, family::kCmdStatusDone},
        {"3880", false, family::kCmdStatusRefused},
        {"9550", true, family::kCmdStatusDone},
        {"9550", false, family::kCmdStatusRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.coupler) + (c.monitoring ? " with monitoring" : " without monitoring"));
        QString error;
        const auto station = Station::fromXml(QStringLiteral("<Station><Coupler type=\"%1\"%2/>"
                                                             "<Terminal type=\"2791\" firmware=\"3D\"/></Station>")
                                                  .arg(QLatin1String(c.coupler),
                                                       c.monitoring ? QStringLiteral(" monitoring=\"true\"") : QString()),
                                              &error);
        ASSERT_TRUE(station) << error.toStdString();
        const uint16_t lease[2] = {1, 60000};
        ASSERT_EQ(station->write(0, family::kCommandTable, family::kCmdRegArgument, 2, lease), 0);
        const uint16_t command = family::kCmdOnlineMonitor;
        ASSERT_EQ(station->write(0, family::kCommandTable, family::kCmdRegCode, 1, &command), 0);
        uint16_t outcome[3] = {0xFFFF, 0xFFFF, 0xFFFF};
        ASSERT_EQ(station->read(0, family::kCommandTable, family::kCmdRegStatus, 3, outcome), 0);
        EXPECT_EQ(outcome[0], c.status);
        EXPECT_EQ(outcome[1], 0) << "no result: nothing was read";
        EXPECT_EQ(outcome[2], 0);
    }
}

} // namespace
} // namespace tvk::sim
