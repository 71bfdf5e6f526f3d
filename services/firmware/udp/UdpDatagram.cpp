/*
 * Builds the requests of the UDP firmware protocol and takes requests and replies apart, all by
 * the same little-endian word rule. The builders return whole datagrams; the Download header is
 * instead written into the caller's buffer, in front of its data. The decoders check lengths
 * before they read, so a short datagram gives a status or a flag. No state is kept between calls.
 */
#include "services/firmware/udp/UdpDatagram.h"

#include <algorithm>

namespace tvk::firmware::udp {

namespace {

std::vector<uint8_t> words(std::initializer_list<uint16_t> list)
{
    std::vector<uint8_t> out;
    for (uint16_t w : list) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

// A word cut off by the end of the datagram reads as 0: with length 5, index 2 starts at byte 4
// but lacks byte 5.
uint16_t wordAt(const uint8_t* bytes, int length, int index)
{
    const int at = 2 * index;
    return at + 1 < length ? static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}

} // namespace

std::vector<uint8_t> startDownload(const uint16_t startWords[4])
{
    return words({2, 0, kCmdStartDownload, 8, startWords[0], startWords[1], startWords[2], startWords[3]});
}

std::vector<uint8_t> eraseFlash(uint16_t guardWord)
{
    return words({2, 0, kCmdEraseFlash, 0, guardWord});
}

std::vector<uint8_t> checkEraseState()
{
    return words({2, 0, kCmdCheckEraseState});
}

std::vector<uint8_t> endOfDownload()
{
    return words({2, 0, kCmdEndOfDownload});
}

void downloadHeader(uint8_t* header, uint16_t dataBytes, uint16_t sequence, uint16_t offset, uint8_t segment)
{
    const uint16_t w[5] = {2, 0, kCmdDownload, dataBytes, sequence};
    for (int i = 0; i < 5; ++i) {
        header[2 * i] = static_cast<uint8_t>(w[i] & 0xFF);
        header[2 * i + 1] = static_cast<uint8_t>(w[i] >> 8);
    }
    header[10] = static_cast<uint8_t>(offset & 0xFF);
    header[11] = static_cast<uint8_t>(offset >> 8);
    header[12] = segment;
    header[13] = 0;
}

Reply decodeReply(const uint8_t* bytes, int length, int minimumBytes, uint16_t command)
{
    Reply r;
    // Word 2 ends at byte 5, so six bytes are needed to judge the command, however small
    // minimumBytes is.
    if (!bytes || length < minimumBytes || length < 6)
        return r;
    for (int i = 0; i < 7; ++i)
        r.words[i] = wordAt(bytes, length, i);
    r.status = r.words[2] == command ? Reply::Status::Ok : Reply::Status::WrongCommand;
    return r;
}

Request decodeRequest(const uint8_t* bytes, int length)
{
    Request r;
    if (!bytes || length < 6 || wordAt(bytes, length, 0) != 2 || wordAt(bytes, length, 1) != 0)
        return r;
    r.valid = true;
    r.command = wordAt(bytes, length, 2);
    for (int i = 0; 2 * i + 1 < length && i < 8; ++i)
        r.words.push_back(wordAt(bytes, length, i));
    if (r.command == kCmdDownload) {
        if (length < kDownloadHeader) {
            r.valid = false;
            return r;
        }
        r.dataBytes = wordAt(bytes, length, 3);
        r.sequence = wordAt(bytes, length, 4);
        // Bytes 10, 11 and 12 run from low to high: 00 20 01 gives 0x012000.
        r.address = static_cast<uint32_t>(bytes[12]) << 16 | bytes[11] << 8 | bytes[10];
        // Points into the caller's bytes, so the request must not outlive them.
        r.data = bytes + kDownloadHeader;
        r.dataAvailable = length - kDownloadHeader;
    }
    return r;
}

bool eraseFinished(const uint8_t* bytes, int length)
{
    // Twelve bytes make words 3 to 5 really present; without this test a missing word 5 would read
    // as 0 and pass.
    return length >= 12 && wordAt(bytes, length, 3) == 0 && wordAt(bytes, length, 4) == 2
        && wordAt(bytes, length, 5) == 0;
}

} // namespace tvk::firmware::udp
