#pragma once
// Datagrams of the UDP firmware protocol of Ethernet couplers: sequences of 16-bit little-endian
// words. Requests begin with the words 2 and 0 and a command word; of a reply only the words from
// word 2 on count.
#include <cstdint>
#include <vector>

namespace tvk::firmware::udp {

inline constexpr uint16_t kCmdStartDownload = 1;
inline constexpr uint16_t kCmdDownload = 2;
inline constexpr uint16_t kCmdEraseFlash = 10;
inline constexpr uint16_t kCmdCheckEraseState = 11;
inline constexpr uint16_t kCmdEndOfDownload = 100;

inline constexpr int kDownloadHeader = 14;
inline constexpr int kBufferSize = 16384;
inline constexpr int kMaxFrameData = kBufferSize - kDownloadHeader;

std::vector<uint8_t> startDownload(const uint16_t startWords[4]);
std::vector<uint8_t> eraseFlash(uint16_t guardWord);
std::vector<uint8_t> checkEraseState();
std::vector<uint8_t> endOfDownload();
// Fills the 14-byte header of a Download request in front of its data.
void downloadHeader(uint8_t* header, uint16_t dataBytes, uint16_t sequence, uint16_t offset, uint8_t segment);

// A reply as the transfer judges it.
struct Reply {
    enum class Status { Ok, Short, WrongCommand };
    Status status = Status::Short;
    // Words 0..6; words the datagram lacks are 0.
    uint16_t words[7] = {};
};
// minimumBytes and command as the phase asks for them.
Reply decodeReply(const uint8_t* bytes, int length, int minimumBytes, uint16_t command);

// A parsed request, as the simulated coupler reads it.
struct Request {
    bool valid = false;        // at least three words, starting 2, 0
    uint16_t command = 0;
    std::vector<uint16_t> words;
    // Download: the data after the 14-byte header and the address it goes to.
    uint16_t dataBytes = 0, sequence = 0;
    uint32_t address = 0;      // segment << 16 | offset
    const uint8_t* data = nullptr;
    int dataAvailable = 0;
};
Request decodeRequest(const uint8_t* bytes, int length);

// The CheckEraseState reply reports a finished erase (the three words are all present).
bool eraseFinished(const uint8_t* bytes, int length);

} // namespace tvk::firmware::udp
