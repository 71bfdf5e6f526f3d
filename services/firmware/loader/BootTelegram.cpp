/*
 * Builds the telegrams for register writes and reads, recognises the boot-loader block, checks
 * replies and computes the download CRC. Both builders take their first ten bytes from head and
 * close with appendSum, which has to come last because it sums whatever the vector holds by then.
 * Replies are checked in two steps, so a receiver learns from three bytes how many are still to
 * come; checkReply runs both steps over a complete buffer.
 */
#include "services/firmware/loader/BootTelegram.h"

#include <array>

#include "interfaces/FirmwareCodes.h"

namespace tvk::firmware {

namespace {

void appendSum(std::vector<uint8_t>& t)
{
    unsigned sum = 0;
    for (uint8_t b : t)
        sum += b;
    // Low byte first. A read of four registers from R0 of table 99, with position, header byte and
    // multipoint address 0, sums to 0x1C4 and ends in C4 01.
    t.push_back(static_cast<uint8_t>(sum & 0xFF));
    t.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
}

std::vector<uint8_t> head(int length, uint8_t headerByte, int multiPoint, int count, int position, int table,
                          int firstRegister)
{
    return {0xFD, 0x02, static_cast<uint8_t>(length), headerByte, static_cast<uint8_t>(multiPoint & 0xFF),
            static_cast<uint8_t>(count), 0x52, static_cast<uint8_t>(position), static_cast<uint8_t>(table),
            static_cast<uint8_t>(firstRegister)};
}

} // namespace

std::vector<uint8_t> registerWriteTelegram(int position, int table, int firstRegister, const uint16_t* values,
                                           int count, int multiPoint, uint8_t headerByte)
{
    // The 12 are ten bytes of head and two of sum; 18 registers give a length of 48.
    std::vector<uint8_t> t =
        head(12 + 2 * count, headerByte, multiPoint, count, position, table | 0x80, firstRegister);
    for (int i = 0; i < count; ++i) {
        t.push_back(static_cast<uint8_t>(values[i] & 0xFF));
        t.push_back(static_cast<uint8_t>(values[i] >> 8));
    }
    appendSum(t);
    return t;
}

std::vector<uint8_t> registerReadTelegram(int position, int table, int firstRegister, int count, int multiPoint,
                                          uint8_t headerByte)
{
    std::vector<uint8_t> t = head(12, headerByte, multiPoint, count, position, table & 0x7F, firstRegister);
    appendSum(t);
    return t;
}

std::vector<uint16_t> bootLoaderControlBlock(uint16_t guardWord)
{
    return {3, 1, guardWord, 0};
}

bool isBootLoaderControlBlock(int position, int table, int firstRegister, const uint16_t* values, int count,
                              uint16_t guardWord)
{
    // count is tested before the values, so a block of fewer than four registers is not read past
    // its end.
    return position == 0 && table == 99 && firstRegister == 0 && count == 4 && values[0] == 3 && values[1] == 1
        && values[2] == guardWord && values[3] == 0;
}

int32_t ReplyCheck::head(const uint8_t* bytes, int& remaining)
{
    remaining = 0;
    if (bytes[0] != 0x02 || bytes[1] != 0xFD)
        return code::kReplyStart;
    if (bytes[2] < 5)
        return code::kReplyShort;
    // The length counts the whole telegram, these three bytes included: a length of 5 leaves 2,
    // the sum alone.
    remaining = bytes[2] - 3;
    return code::kOk;
}

int32_t ReplyCheck::sum(const uint8_t* bytes, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length - 2; ++i)
        sum += bytes[i];
    const unsigned given = bytes[length - 2] | bytes[length - 1] << 8;
    return (sum & 0xFFFF) == given ? code::kOk : code::kReplySum;
}

int32_t checkReply(const uint8_t* bytes, int length)
{
    if (length < 3)
        return code::kReplyHead;
    int remaining = 0;
    if (const int32_t e = ReplyCheck::head(bytes, remaining))
        return e;
    if (length < 3 + remaining)
        return code::kReplyRest;
    return ReplyCheck::sum(bytes, 3 + remaining);
}

uint32_t downloadCrc(uint32_t crc, const uint8_t* bytes, size_t length)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x80000000u) ? (c << 1) ^ 0xF4ACFB13u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    // Nothing is inverted at the end, so passing a result back in as crc continues the same CRC
    // over the next piece.
    for (size_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

} // namespace tvk::firmware
