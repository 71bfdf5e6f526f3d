#pragma once
// Telegrams of the coupler's configuration interface on the raw byte channel, as the firmware
// download uses them: register writes and reads with their 16-bit byte sums, the reply check, the
// boot-loader control block of command table 99, and the CRC of the download table.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvk::firmware {

inline constexpr int kMaxTelegramRegisters = 18;

// FD 02, length 12 + 2 * count, header byte, multipoint address, count, 'R', position, table | 0x80,
// first register, the values (u16 little-endian), the u16 little-endian sum of all bytes before it.
std::vector<uint8_t> registerWriteTelegram(int position, int table, int firstRegister, const uint16_t* values,
                                           int count, int multiPoint, uint8_t headerByte = 0);
// The same layout with length 12, the table without 0x80 and no values.
std::vector<uint8_t> registerReadTelegram(int position, int table, int firstRegister, int count, int multiPoint,
                                          uint8_t headerByte = 0);

// The four registers R0..R3 of table 99 that send the coupler into its boot loader.
std::vector<uint16_t> bootLoaderControlBlock(uint16_t guardWord);
// True for a write of exactly that block at position 0: the coupler answers it with no reply.
bool isBootLoaderControlBlock(int position, int table, int firstRegister, const uint16_t* values, int count,
                              uint16_t guardWord);

// A reply telegram: 02 FD, total length n, ..., u16 little-endian sum of bytes 0..n-3.
struct ReplyCheck {
    // After the first three bytes: 0 and the number of bytes still to come, or the code of a bad
    // start (10) or of a length that leaves no room for the sum (4).
    static int32_t head(const uint8_t* bytes, int& remaining);
    // The whole telegram: 0, or 3 when the sum is wrong.
    static int32_t sum(const uint8_t* bytes, int length);
};

// The whole reply in one go (head and sum), for callers that hold it complete.
int32_t checkReply(const uint8_t* bytes, int length);

// CRC-32 with the polynomial 0xF4ACFB13, most significant bit first, start 0, no final inversion.
uint32_t downloadCrc(uint32_t crc, const uint8_t* bytes, size_t length);

} // namespace tvk::firmware
