// Datagrams of the UDP firmware protocol: any bytes decode as a reply of every phase and as a
// request without reading beyond them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/firmware/udp/UdpDatagram.h"

// Puts the same bytes through the reply, erase and request decoders in turn, and aborts when an
// accepted result contradicts the datagram's length or command; refused input simply passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace udp = tvk::firmware::udp;
    // The cut keeps the cast to int in range, yet still lets through lengths above the 65535 a UDP
    // length field can hold.
    const int length = static_cast<int>(size > 70000 ? 70000 : size);
    const struct {
        int minimum;
        uint16_t command;
    } phases[] = {{10, udp::kCmdStartDownload}, {6, udp::kCmdEraseFlash}, {8, udp::kCmdCheckEraseState},
                  {8, udp::kCmdDownload}};
    for (const auto& p : phases) {
        const udp::Reply r = udp::decodeReply(data, length, p.minimum, p.command);
        if (r.status == udp::Reply::Status::Ok && (length < p.minimum || r.words[2] != p.command)) {
            std::fprintf(stderr, "a reply was accepted against its phase's rule\n");
            std::abort();
        }
    }
    udp::eraseFinished(data, length);
    const udp::Request q = udp::decodeRequest(data, length);
    // All bytes after the first 14 must count as data: a 20-byte Download has to report 6, and a
    // 13-byte one cannot be valid, as it would need -1.
    if (q.valid && q.command == udp::kCmdDownload && (q.dataAvailable < 0 || q.dataAvailable + 14 != length)) {
        std::fprintf(stderr, "a Download request's data lies outside the datagram\n");
        std::abort();
    }
    return 0;
}
