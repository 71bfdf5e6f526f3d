// Boot-loader telegrams, their sums and the reply check; the download CRC; UDP datagrams.
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/DeviceFamily.h"
#include "interfaces/FirmwareCodes.h"
#include "services/firmware/loader/BootTelegram.h"
#include "services/firmware/udp/UdpDatagram.h"

using namespace tvk::firmware;
using Bytes = std::vector<uint8_t>;

// The last two bytes are the total of all bytes before them, the start bytes FD 02 included, low
// byte first: the control block adds up to 986, or 0x03DA, and ends in DA 03. Byte 2 holds the
// length of the whole telegram, with the sum counted in.
TEST(BootTelegram, RequestBytesAndSums)
{
    const std::vector<uint16_t> block = bootLoaderControlBlock(0xE5A5);
    const std::vector<uint16_t> eighteen(18, 0x0101);
    // The table number goes into byte 8, and a write sets its top bit: 99 is 0x63 and goes out as
    // 0xE3, while the read of table 100 keeps 0x64. Of position 0x107 just the low byte, 0x07,
    // reaches byte 4.
    const struct {
        const char* name;
        Bytes got;
        Bytes expected;
    } cases[] = {
        {"control block of table 99", registerWriteTelegram(0, 99, 0, block.data(), 4, 0),
         {0xFD, 0x02, 0x14, 0x00, 0x00, 0x04, 0x52, 0x00, 0xE3, 0x00, 0x03, 0x00, 0x01, 0x00, 0xA5, 0xE5, 0x00, 0x00,
          0xDA, 0x03}},
        {"read of the coupler class", registerReadTelegram(0, 0, 246, 1, 0),
         {0xFD, 0x02, 0x0C, 0x00, 0x00, 0x01, 0x52, 0x00, 0x00, 0xF6, 0x54, 0x02}},
        {"multipoint address and position", registerReadTelegram(3, 100, 2, 2, 0x107),
         {0xFD, 0x02, 0x0C, 0x00, 0x07, 0x02, 0x52, 0x03, 0x64, 0x02, 0xCF, 0x01}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    // 18 words take 10 bytes of head, 36 of data and 2 of sum, 48 in all.
    const Bytes full = registerWriteTelegram(0, 100, 0, eighteen.data(), 18, 0);
    EXPECT_EQ(full.size(), 48u);
    EXPECT_EQ(full[2], 48);

    EXPECT_TRUE(isBootLoaderControlBlock(0, 99, 0, block.data(), 4, 0xE5A5));
    // The same block sent to another multipoint address, or compared with another key word than
    // the one it carries, does not count as the control block.
    EXPECT_FALSE(isBootLoaderControlBlock(1, 99, 0, block.data(), 4, 0xE5A5));
    EXPECT_FALSE(isBootLoaderControlBlock(0, 99, 0, block.data(), 4, 0x1234));
}

TEST(BootTelegram, ReplyCheck)
{
    // The wrong start carries a correct sum, FD + 02 + 05 = 0x0104, so the swapped start bytes
    // alone cause its refusal. The smallest length is 5: two start bytes, the length itself and
    // two sum bytes. The bad sum is one above the right 0x020A.
    const struct {
        const char* name;
        Bytes reply;
        int32_t result;
    } cases[] = {
        {"sound reply", {0x02, 0xFD, 0x0E, 0, 0, 1, 0x52, 0, 0x64, 0, 0x34, 0x12, 0x0A, 0x02}, code::kOk},
        {"bad sum", {0x02, 0xFD, 0x0E, 0, 0, 1, 0x52, 0, 0x64, 0, 0x34, 0x12, 0x0B, 0x02}, code::kReplySum},
        {"wrong start", {0xFD, 0x02, 0x05, 0x04, 0x01}, code::kReplyStart},
        {"length below 5 leaves no room for the sum", {0x02, 0xFD, 0x04, 0x00}, code::kReplyShort},
        {"cut short", {0x02, 0xFD, 0x0E, 0}, code::kReplyRest},
        {"only two bytes", {0x02, 0xFD}, code::kReplyHead},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkReply(c.reply.data(), static_cast<int>(c.reply.size())), c.result) << c.name;
}

TEST(BootTelegram, DownloadCrcIsMsbFirstWithoutInversion)
{
    // Bit by bit, the plain definition.
    auto reference = [](const Bytes& data) {
        uint32_t crc = 0;
        for (uint8_t b : data) {
            // The byte enters at the top, and bit 31 decides before each shift whether the
            // polynomial is applied.
            crc ^= static_cast<uint32_t>(b) << 24;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0xF4ACFB13u : crc << 1;
        }
        return crc;
    };
    const Bytes digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    Bytes sector(128);
    // The products wrap at 256, so i = 20 gives 260 and is stored as 4; as 13 is odd, the 128
    // bytes still all differ.
    for (size_t i = 0; i < sector.size(); ++i)
        sector[i] = static_cast<uint8_t>(i * 13);
    for (const Bytes& data : {digits, sector, Bytes{}}) {
        EXPECT_EQ(downloadCrc(0, data.data(), data.size()), reference(data));
    }
    // The braces make a vector of one zero byte; Bytes(0) would be empty and prove nothing about
    // zeros.
    EXPECT_EQ(downloadCrc(0, Bytes{0}.data(), 1), 0u) << "start 0: leading zero bytes change nothing";
    // In two pieces as in one.
    EXPECT_EQ(downloadCrc(downloadCrc(0, sector.data(), 64), sector.data() + 64, 64),
              downloadCrc(0, sector.data(), 128));
}

TEST(UdpDatagram, RequestsAndReplies)
{
    // 9550 is 0x254E and goes out as 4E 25. The four words are the 8 data bytes that the fourth
    // word of the datagram announces.
    const uint16_t start[4] = {0, 1, 0, 9550};
    EXPECT_EQ(udp::startDownload(start), (Bytes{2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0x4E, 0x25}));
    EXPECT_EQ(udp::eraseFlash(0xE5A5), (Bytes{2, 0, 0, 0, 10, 0, 0, 0, 0xA5, 0xE5}));
    EXPECT_EQ(udp::checkEraseState(), (Bytes{2, 0, 0, 0, 11, 0}));
    EXPECT_EQ(udp::endOfDownload(), (Bytes{2, 0, 0, 0, 100, 0}));
    uint8_t header[14];
    udp::downloadHeader(header, 1024, 7, 0x1280, 0x03);
    EXPECT_EQ(Bytes(header, header + 14), (Bytes{2, 0, 0, 0, 2, 0, 0x00, 0x04, 7, 0, 0x80, 0x12, 0x03, 0}));

    const Bytes startReply{3, 0, 0, 0, 1, 0, 0, 0, 4, 0, 2, 0};   // 12 bytes: no block size word
    // The third argument is the least length accepted: 12 bytes pass against 10, and 8 are too
    // short. The command is compared with the word at byte 4.
    udp::Reply r = udp::decodeReply(startReply.data(), 12, 10, udp::kCmdStartDownload);
    EXPECT_EQ(r.status, udp::Reply::Status::Ok);
    EXPECT_EQ(r.words[5], 2);
    EXPECT_EQ(r.words[6], 0) << "a word the reply lacks is 0";
    EXPECT_EQ(udp::decodeReply(startReply.data(), 8, 10, udp::kCmdStartDownload).status, udp::Reply::Status::Short);
    EXPECT_EQ(udp::decodeReply(startReply.data(), 12, 10, udp::kCmdDownload).status,
              udp::Reply::Status::WrongCommand);

    const Bytes finished{3, 0, 0, 0, 11, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_TRUE(udp::eraseFinished(finished.data(), 12));
    // The two bytes cut off are zeros in the full reply as well, so the length has to tell a word
    // received as 0 from one that never came.
    EXPECT_FALSE(udp::eraseFinished(finished.data(), 10)) << "a reply without the third word reports nothing";
}
