// The panel link's records on the device-access protocol.
#include <gtest/gtest.h>

#include "platform/devcom/PanelLinkFrame.h"

using namespace tvk::devcom::panel;

TEST(PanelLinkRecords, StatusRecordRoundTrip)
{
    PanelStatus s;
    s.confErr = true;
    s.akkuWaiting = true;
    s.plcIntfSupport = true;
    // Both bytes of the 16-bit values are non-zero, 513 being 0x0201, so a field that lost its
    // high byte would come back changed.
    s.identSwitch = 0xFFFE;
    s.address = 0x80001234;
    s.pdCycles = 513;
    s.inputLength = 4;
    s.outputLength = 2;
    s.upsDelay = 15;
    s.pexilNetId = {5, 1, 200, 7, 1, 1};
    s.firmware = QStringLiteral("VD9590 V2.04");
    const QByteArray bytes = encodeStatus(s);
    const auto back = decodeStatus(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    // Cut short, one byte too many, or a text length beyond the bound: no record.
    EXPECT_FALSE(decodeStatus(bytes.left(bytes.size() - 1)));
    EXPECT_FALSE(decodeStatus(bytes + 'x'));
    // The length 65 is followed by exactly 65 characters, so length and text agree and only the
    // bound on the length can refuse this record.
    QByteArray tooLong = bytes.left(26);
    tooLong.append(char(65));
    tooLong.append(QByteArray(65, 'a'));
    EXPECT_FALSE(decodeStatus(tooLong));
    EXPECT_FALSE(decodeStatus(QByteArray()));
}

TEST(PanelLinkRecords, MailboxHeader)
{
    MailboxHeader h{{1, 2, 3, 4, 5, 6}, 210, 1};
    const auto back = decodeMailboxHeader(encodeMailboxHeader(h));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->netId, h.netId);
    EXPECT_EQ(back->port, 210);
    EXPECT_EQ(back->flag, 1);
    // The header takes ten bytes, six of net id and two each for port and flag, so nine are one
    // short.
    EXPECT_FALSE(decodeMailboxHeader(QByteArray(9, '\0')));
}
