// The panel-link device object against the simulated station's panel.
#include <vector>
#include <gtest/gtest.h>

#include "PanelFixture.h"

using namespace tvk;

using PanelLink = test::PanelFixture;

TEST_F(PanelLink, AnswersThePanelLinkBesideTheRegisters)
{
    DevComPtr dev = m_link;
    ASSERT_NE(panelLinkOf(dev), nullptr);
    // The same object still reads the coupler's registers.
    int32_t cells[2] = {};
    // The call asks for two cells, which is just what the array holds.
    EXPECT_EQ(dev->VbRegSyncReadReq(0, 9, 0, 2, cells), ComErrNo);
    // A device object of another channel has no panel link.
    EXPECT_EQ(panelLinkOf(std::make_shared<devcom::NelmDeviceObj>()), nullptr);
    EXPECT_EQ(panelLinkOf(DevComPtr()), nullptr);
}

TEST_F(PanelLink, StatusPropertiesAsTheStationFileGivesThem)
{
    IPanelLink& p = *m_link;
    EXPECT_EQ(p.Firmware(), "VD9590 V2.04");
    EXPECT_EQ(p.Address(), 0x1234);
    EXPECT_EQ(p.IdentSwitch(), 0x21);
    EXPECT_TRUE(p.EnableUPS());
    EXPECT_TRUE(p.ExtVoltageOK());
    EXPECT_TRUE(p.AkkuVoltageOK());
    EXPECT_TRUE(p.AkkuCharged());
    EXPECT_FALSE(p.AkkuCharging());
    EXPECT_FALSE(p.ConfErr());
    EXPECT_EQ(p.InputLength(), 4);
    EXPECT_EQ(p.OutputLength(), 2);
    EXPECT_EQ(p.UpsDelay(), 7);
    EXPECT_EQ(p.PexilNetId(), "5.1.200.7.1.1");
    EXPECT_TRUE(p.MbxSupport());
    EXPECT_TRUE(p.PLCIntfSupport());
    // ConfErr was false a moment ago and the link is not reopened, so the status has to come from
    // the panel again and not from a copy taken at PortOpen.
    panel(QStringLiteral("set conf 1"));
    EXPECT_TRUE(p.ConfErr());
}

TEST_F(PanelLink, DualPortBytesReadAndWritten)
{
    IPanelLink& p = *m_link;
    uint8_t v = 0;
    p.ReadDpramByte(780, v);
    EXPECT_EQ(v, 0x12);
    p.WriteDpramByte(1023, 0xA5);
    // Read back through the station's console, so the write is checked without relying on the
    // link's own ReadDpramByte.
    EXPECT_EQ(dpram(1023), 0xA5);
    p.ReadDpramByte(1023, v);
    EXPECT_EQ(v, 0xA5);
    std::vector<uint8_t> block(4);
    p.ReadDpramBytes(776, 4, block.data());
    EXPECT_EQ(block, (std::vector<uint8_t>{0x0C, 0x03, 0x00, 0x03}));
    // Addresses outside the memory fail as calls.
    EXPECT_THROW(p.ReadDpramByte(1024, v), ComError);
    EXPECT_THROW(p.WriteDpramByte(-1, 0), ComError);
    // The start address is valid here, but 1020 + 8 ends at 1028, past the last address 1023; the
    // range is checked as a whole.
    EXPECT_THROW(p.ReadDpramBytes(1020, 8, block.data()), ComError);
}

TEST_F(PanelLink, PlcInterfaceAndSettings)
{
    IPanelLink& p = *m_link;
    // A length of 3 fills six byte elements, two for each 16-bit word. The seventh holds 0xEE to
    // show that nothing is written past them.
    std::vector<uint8_t> id(7, 0xEE);
    ASSERT_EQ(p.PLCIntfRead(0, 0, 33, 3, id), 0);
    EXPECT_EQ(id, (std::vector<uint8_t>{5, 1, 200, 7, 1, 1, 0xEE}));   // element 6 untouched
    std::vector<uint16_t> terminals(11, 0);
    ASSERT_EQ(p.PLCIntfRead(0, 9, 0, 10, terminals), 0);
    EXPECT_EQ(terminals[0], 3880);
    EXPECT_EQ(terminals[1], 0x8401);
    std::vector<uint8_t> tooSmall(5);
    // Five elements cannot take the six bytes, and the call throws instead of handing back a
    // shortened net id.
    EXPECT_THROW(tvk::ignoreResult(p.PLCIntfRead(0, 0, 33, 3, tooSmall), "the call must throw"), ComError);

    p.setUpsDelay(15);
    p.setEnableUPS(false);
    p.setPexilNetId(QStringLiteral("5.1.200.7.1.9"));
    EXPECT_EQ(panel(QStringLiteral("get upsdelay")), "15");
    EXPECT_EQ(panel(QStringLiteral("get enableups")), "0");
    EXPECT_EQ(panel(QStringLiteral("get netid")), "5.1.200.7.1.9");
    // 15 was accepted above and 16 is refused, so 15 is the largest delay. The refused net id
    // after it must leave the one stored before, which the console confirms.
    EXPECT_THROW(p.setUpsDelay(16), ComError);
    EXPECT_THROW(p.setPexilNetId(QStringLiteral("not a net id")), ComError);
    EXPECT_EQ(panel(QStringLiteral("get netid")), "5.1.200.7.1.9");

    EXPECT_EQ(p.PLCIntfWriteProtection(true), 0);
    EXPECT_EQ(p.PLCIntfYBusReset(), 0);
    EXPECT_EQ(panel(QStringLiteral("get writeprotection")), "1");
    EXPECT_EQ(panel(QStringLiteral("get ybusresets")), "1");
    panel(QStringLiteral("set plcintf 0"));
    // The same arguments succeeded above, so the exception comes from the interface being switched
    // off and not from the request.
    EXPECT_THROW(tvk::ignoreResult(p.PLCIntfRead(0, 9, 0, 10, terminals), "the call must throw"), ComError);
}

TEST_F(PanelLink, MailboxReadsTheDataKey)
{
    IPanelLink& p = *m_link;
    QString netId = QStringLiteral("5.1.200.7.1.1");
    int32_t flag = 1;
    int32_t offset = 0;
    std::vector<uint8_t> buffer(85, 0);
    ASSERT_EQ(p.MbxRead(netId, 210, flag, offset, 64, buffer), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 7), "DATAKEY");
    // The key's end, another net id, no key: the panel's codes.
    offset = 4096 - 32;
    EXPECT_EQ(p.MbxRead(netId, 210, flag, offset, 64, buffer), 0x701);
    QString other = QStringLiteral("5.1.200.7.1.2");
    offset = 0;
    EXPECT_EQ(p.MbxRead(other, 210, flag, offset, 64, buffer), 0x702);
    // A port or flag that the mailbox header's 16 bits cannot hold is refused, not sent to another.
    EXPECT_EQ(p.MbxRead(netId, 210 + 0x10000, flag, offset, 64, buffer), 0x704);
    int32_t wideFlag = 0x10001;
    EXPECT_EQ(p.MbxRead(netId, 210, wideFlag, offset, 64, buffer), 0x704);
    EXPECT_EQ(p.MbxWrite(netId, -1, 0, offset, 4, buffer), 0x704);
    panel(QStringLiteral("poke 261 0"));
    EXPECT_EQ(p.MbxRead(netId, 210, flag, offset, 64, buffer), 0x703);
}

TEST_F(PanelLink, AClosedLinkFailsAsACall)
{
    // TearDown closes the link once more and expects ComErrNo, so closing a closed link has to
    // succeed.
    ASSERT_EQ(m_link->PortClose(), ComErrNo);
    uint8_t v = 0;
    // Address 0 is inside the memory, so the exception can only come from the closed link.
    EXPECT_THROW(m_link->ReadDpramByte(0, v), ComError);
    EXPECT_THROW(tvk::ignoreResult(m_link->Firmware(), "the call must throw"), ComError);
    // A lost link throws here too, so a caller cannot mistake it for a panel without mailbox
    // support.
    EXPECT_THROW(tvk::ignoreResult(m_link->MbxSupport(), "the call must throw"), ComError);
}
