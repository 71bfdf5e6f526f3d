// Framing of both protocols: CRC, resynchronisation, bounds.
#include <gtest/gtest.h>

#include "platform/devcom/Crc16.h"
#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/NelmFrame.h"
#include "platform/devcom/SerialFrame.h"

using namespace tvk::devcom;

namespace {

// Builds frames of the serial and nelm protocols, encodes them and feeds the bytes to a
// FrameScanner, whole, in pieces, damaged or after noise. The scanner is driven by append followed
// by next, which reports one event per call; after a Frame event, frame() holds the bytes that
// decode takes. The serial tests share one sample write request with two registers, so their
// expected sizes and offsets follow from it. The CRC and the text form of net ids are checked on
// their own.
serial::Frame sampleRequest()
{
    serial::Frame f;
    f.ident = 0x88A4;
    f.sequence = 9;
    f.function = serial::kFnWrite;
    f.position = 2;
    f.table = 1;
    f.first = 32;
    f.count = 2;
    putLe16(f.data, 0x6005);
    putLe16(f.data, 1000);
    return f;
}

TEST(Frames, CrcCheckValue)
{
    // 0x29B1 is the published check value of CRC-16/CCITT-FALSE for these nine digits, so a
    // changed polynomial or start value shows up here.
    const char* text = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const uint8_t*>(text), 9), 0x29B1);
}

TEST(Frames, SerialFrameRoundTripAndLayout)
{
    const QByteArray bytes = serial::encode(sampleRequest());
    // Two 16-bit registers make 4 data bytes, and the CRC adds 2 after them.
    ASSERT_EQ(bytes.size(), serial::kHeaderSize + 4 + 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xA5);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x5A);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0xA4);   // ident, low byte first
    EXPECT_EQ(static_cast<uint8_t>(bytes[6]), serial::kFnWrite);
    // Bytes 14 and 15 hold the data length in bytes, not registers: 2 registers give 4.
    EXPECT_EQ(getLe16(bytes, 14), 4);

    FrameScanner scanner(serial::requestFormat());
    scanner.append(bytes);
    ASSERT_EQ(scanner.next(), FrameScanner::Event::Frame);
    const serial::Frame back = serial::decode(scanner.frame(), false);
    EXPECT_EQ(back.position, 2);
    EXPECT_EQ(back.first, 32);
    EXPECT_EQ(getLe16(back.data, 0), 0x6005);
}

TEST(Frames, ScannerResynchronises)
{
    const QByteArray frame = serial::encode(sampleRequest());
    FrameScanner scanner(serial::requestFormat());

    // Garbage, a false start pattern whose length is beyond the bound, then the frame in pieces.
    QByteArray noise("\x01\x02\xA5\x5A", 4);
    noise += QByteArray(10, '\0') + QByteArray("\xFF\xFF", 2);   // data length 0xFFFF
    scanner.append(noise);
    EXPECT_EQ(scanner.next(), FrameScanner::Event::None);
    // Seven bytes end before the length field at offset 14, so the scanner can't yet know the
    // frame's size and must keep them.
    scanner.append(frame.left(7));
    EXPECT_EQ(scanner.next(), FrameScanner::Event::None);
    EXPECT_TRUE(scanner.partial());
    scanner.append(frame.mid(7));
    ASSERT_EQ(scanner.next(), FrameScanner::Event::Frame);
    EXPECT_EQ(scanner.frame(), frame);
    // The noise is 4 + 10 + 2 = 16 bytes. All of them count as skipped and none of the frame's own
    // bytes do.
    EXPECT_EQ(scanner.skippedBytes(), noise.size());
    EXPECT_FALSE(scanner.partial());

    // A corrupted frame is reported once and the next good frame still comes through.
    QByteArray bad = frame;
    // Byte 20 lies behind the start pattern and the length field, so the frame's bounds are still
    // found and only the CRC check fails.
    bad[20] = static_cast<char>(bad[20] ^ 0x40);
    scanner.append(bad + frame);
    EXPECT_EQ(scanner.next(), FrameScanner::Event::BadCrc);
    EXPECT_EQ(scanner.next(), FrameScanner::Event::Frame);
    EXPECT_EQ(scanner.frame(), frame);
}

TEST(Frames, ScannerNeverHoldsMoreThanOneFrame)
{
    FrameScanner scanner(serial::requestFormat());
    // A flood without any start pattern is dropped as it comes.
    for (int i = 0; i < 100; ++i) {
        scanner.append(QByteArray(1000, '\x11'));
        EXPECT_EQ(scanner.next(), FrameScanner::Event::None);
        // A two-byte start pattern can be split between two appends, so one trailing byte may stay
        // behind.
        EXPECT_LE(scanner.pending(), 1);
    }
    // A header that announces the largest frame waits for it, and no longer than that.
    serial::Frame big = sampleRequest();
    big.count = serial::kMaxRegisters;
    big.data = QByteArray(serial::kMaxData, '\x22');
    const QByteArray bytes = serial::encode(big);
    // The encoded frame is exactly kMaxFrame long, so this part and the last byte below join
    // without a gap.
    scanner.append(bytes.left(serial::kMaxFrame - 1));
    EXPECT_EQ(scanner.next(), FrameScanner::Event::None);
    scanner.append(bytes.right(1));
    EXPECT_EQ(scanner.next(), FrameScanner::Event::Frame);
}

TEST(Frames, NelmFrameRoundTrip)
{
    nelm::Frame f;
    f.command = nelm::kCmdRead;
    f.invokeId = 77;
    f.target.netId = {127, 0, 0, 1, 1, 1};
    f.target.port = 100;
    f.source.netId = {10, 1, 2, 3, 1, 1};
    f.source.port = 33000;
    f.indexGroup = nelm::kGroupRegisters;
    f.indexOffset = nelm::registerOffset(2, 1, 32);
    f.readLength = 12;
    const QByteArray bytes = nelm::encode(f);
    // readLength only says how many bytes the answer should bring; asking for 12 doesn't lengthen
    // the request.
    ASSERT_EQ(bytes.size(), nelm::kHeaderSize + 2);
    FrameScanner scanner(nelm::frameFormat());
    scanner.append(bytes);
    ASSERT_EQ(scanner.next(), FrameScanner::Event::Frame);
    const nelm::Frame back = nelm::decode(scanner.frame());
    EXPECT_FALSE(back.reply);
    EXPECT_EQ(back.invokeId, 77u);
    EXPECT_TRUE(back.target == f.target);
    EXPECT_TRUE(back.source == f.source);
    // Position 2, table 1 and register 32 are packed as 2 << 24 | 1 << 16 | 0x20.
    EXPECT_EQ(back.indexOffset, 0x02010020u);
    EXPECT_EQ(back.readLength, 12u);
}

TEST(Frames, NetIdText)
{
    EXPECT_EQ(nelm::formatNetId(*nelm::parseNetId(QStringLiteral("5.1.200.7.1.1"))), QStringLiteral("5.1.200.7.1.1"));
    // Five or seven parts, a part above 255, an empty part and letters are each refused.
    for (const char* bad : {"1.2.3.4.5", "1.2.3.4.5.256", "1.2..4.5.6", "a.b.c.d.e.f", "", "1.2.3.4.5.6.7"})
        EXPECT_FALSE(nelm::parseNetId(QString::fromLatin1(bad))) << bad;
}

} // namespace
