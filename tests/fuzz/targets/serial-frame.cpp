// The serial register protocol's frames as the device object and the simulated station find them
// in a byte stream: the input is scanned as requests and as responses, once whole and once in
// small pieces (as a line delivers it). Both must find the same frames and bad CRCs, every frame
// must decode to the data length its header gives, and the scanner's buffer stays bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/SerialFrame.h"

using namespace tvk::devcom;

namespace {

struct Found {
    FrameScanner::Event event;
    QByteArray frame;
    bool operator==(const Found& o) const { return event == o.event && frame == o.frame; }
};

std::vector<Found> scan(const uint8_t* data, size_t size, size_t piece, bool response)
{
    FrameScanner scanner(response ? serial::responseFormat() : serial::requestFormat());
    std::vector<Found> found;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        scanner.append(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
        for (FrameScanner::Event ev = scanner.next(); ev != FrameScanner::Event::None; ev = scanner.next()) {
            if (ev != FrameScanner::Event::Frame) {
                found.push_back({ev, {}});
                continue;
            }
            const QByteArray& frame = scanner.frame();
            const serial::Frame f = serial::decode(frame, response);
            if (f.data.size() != frame.size() - serial::kHeaderSize - 2)
                std::abort();
            (void)serial::describe(f);
            found.push_back({ev, frame});
        }
        if (scanner.pending() > serial::kMaxFrame + static_cast<qsizetype>(n))
            std::abort();
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const bool response : {false, true}) {
        if (!(scan(data, size, size ? size : 1, response) == scan(data, size, 7, response)))
            std::abort();
    }
    return 0;
}
