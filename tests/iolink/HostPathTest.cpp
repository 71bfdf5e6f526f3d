// Parameter access through the device-access library against the simulated station, directly and
// tunnelled through the gateway port.
#include <array>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ext/iolink/master/GxExtPP.h"
#include "support/SimProcess.h"

using namespace tvk;
using iolink::kGroupIdentification;
using iolink::kGroupParameter;

class IoLinkHostPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("TARVIK_REGISTRY_ROOT", m_dir.path().toLocal8Bit());
        const QString station = m_dir.path() + QStringLiteral("/iolink.xml");
        QFile f(station);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Station><Coupler type=\"3880\"/><Terminal type=\"6004\" channels=\"1\">" + terminalOptions()
                + "</Terminal></Station>");
        f.close();
        m_sim = std::make_unique<test::SimProcess>(station);
        ASSERT_TRUE(m_sim->ok()) << m_sim->error().toStdString();
        qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(m_sim->tcpPort()));
        master.hostMode = true;
        master.masterNetId = {127, 0, 0, 1, 1, 1};
    }
    // The terminal's options in the station file.
    virtual QByteArray terminalOptions() const { return {}; }

    void TearDown() override
    {
        qunsetenv("TARVIK_NELM_TCP_PORT");
        qunsetenv("TARVIK_REGISTRY_ROOT");
    }

    void throughGateway()
    {
        const uint8_t id[6] = {127, 0, 0, 1, 1, 1};
        std::copy(id, id + 6, master.gatewayNetId.netId);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::SimProcess> m_sim;
    iolink::CGxExtPP master;
};

TEST_F(IoLinkHostPath, ReadsAndWritesPortsDirectlyAndTunnelled)
{
    for (bool tunnel : {false, true}) {
        if (tunnel)
            throughGateway();
        SCOPED_TRACE(tunnel ? "tunnelled" : "direct");
        std::array<uint8_t, 16> name{};
        EXPECT_EQ(master.ReadDeviceData(master.portAddress(2), kGroupParameter, 0x10u << 16, 16, name.data()), 0u);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(name.data()), 16), QByteArray("Sim Devices Ltd."));

        std::array<uint8_t, 10> id{};
        EXPECT_EQ(master.ReadDeviceData(master.portAddress(0), kGroupIdentification, 0, 10, id.data()), 0u);
        EXPECT_EQ(id[9], 0x0C);

        const uint8_t tag[4] = {'T', 'A', 'G', static_cast<uint8_t>(tunnel)};
        EXPECT_EQ(master.WriteDeviceData(master.portAddress(2), kGroupParameter, 0x18u << 16, 4, tag), 0u);
        std::array<uint8_t, 8> back{};
        back.fill(0xEE);
        EXPECT_EQ(master.ReadDeviceData(master.portAddress(2), kGroupParameter, 0x18u << 16, 8, back.data()), 0u);
        EXPECT_EQ(back[3], static_cast<uint8_t>(tunnel));
        // Directly the library zeroes what the device did not send; tunnelled only the bytes of
        // the reply are copied.
        EXPECT_EQ(back[4], tunnel ? 0xEE : 0);

        // The device's error word comes back as the result.
        EXPECT_EQ(master.WriteDeviceData(master.portAddress(0), kGroupParameter, 0x10u << 16, 4, tag), 0x8023u);
        EXPECT_EQ(master.ReadDeviceData(master.portAddress(0), kGroupParameter, 0x77u << 16, 8, back.data()), 0x8011u);
    }
    // Every tunnelled request took the next invoke id.
    EXPECT_EQ(master.invokeId, 6u);
}

// A tunnelled request names this computer as the one to answer: without a local address that the
// library can give, nothing goes to the gateway (an unset source would be sent as it stands) and the
// request fails before it started.
TEST_F(IoLinkHostPath, TunnelledRequestWithoutLocalAddressSendsNothing)
{
    throughGateway();
    const uint8_t tag[4] = {'L', 'O', 'S', 'T'};
    qputenv("TARVIK_NELM_LOCAL_NETID", "no net id");
    const uint32_t result = master.WriteDeviceData(master.portAddress(2), kGroupParameter, 0x18u << 16, 4, tag);
    qunsetenv("TARVIK_NELM_LOCAL_NETID");
    EXPECT_EQ(result, iolink::kResultNoPort);
    EXPECT_EQ(master.invokeId, 0u) << "no tunnelled request left";

    std::array<uint8_t, 4> back{};
    ASSERT_EQ(master.ReadDeviceData(master.portAddress(2), kGroupParameter, 0x18u << 16, 4, back.data()), 0u);
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(back.data()), 4), QByteArray("LOST"));
}

// A master that cuts port 1's identification short (6 of its 10 octets), and a gateway whose
// answers lack their last two octets.
class IoLinkShortAnswers : public IoLinkHostPath {
protected:
    QByteArray terminalOptions() const override
    {
        return "<Option name=\"port1.identLength\" value=\"6\"/><Option name=\"gatewayCut\" value=\"2\"/>";
    }
};

// The octets a short answer lacks are never taken as zeros: the caller learns how many came, and a
// tunnelled answer whose own length names more than came (or that lacks its result) is no answer at
// all, a read's buffer untouched and a write's not reported as taken.
TEST_F(IoLinkShortAnswers, WhatDidNotComeIsNeverTaken)
{
    std::array<uint8_t, 10> id{};
    id.fill(0xEE);
    EXPECT_EQ(master.ReadDeviceData(master.portAddress(0), kGroupIdentification, 0, 10, id.data()), 0u);
    EXPECT_EQ(master.lastReplyLength(), 6u) << "directly the library says how many octets came";

    throughGateway();
    const struct {
        const char* what;
        bool write;
        const char* failure;
    } cases[] = {
        // 48 octets of a header (40) and the 10 its length names.
        {"read", false, "the gateway's answer came cut short (48 of 50 octets); nothing was read"},
        // 34 octets, where the result ends at 36: a write that may have reached the device.
        {"write", true, "the gateway's answer came cut short (34 of 36 octets); the device may have taken the write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        id.fill(0xEE);
        const uint8_t tag[4] = {'T', 'A', 'G', '!'};
        const uint32_t rc = c.write ? master.WriteDeviceData(master.portAddress(2), kGroupParameter, 0x18u << 16, 4, tag)
                                    : master.ReadDeviceData(master.portAddress(2), kGroupIdentification, 0, 10, id.data());
        EXPECT_EQ(rc, iolink::kResultShortAnswer);
        EXPECT_EQ(master.lastFailure().toStdString(), c.failure);
        EXPECT_EQ(master.lastReplyLength(), 0u);
        EXPECT_EQ(id, (std::array<uint8_t, 10>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    }
}
