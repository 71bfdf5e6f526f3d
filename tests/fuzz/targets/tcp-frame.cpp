// The device-access protocol's frames as the TCP device object and the simulated station find
// them in a byte stream: the input is scanned once whole and once in small pieces (as TCP delivers
// it). Both must find the same frames and bad CRCs, every frame must decode to the data length its
// header gives, and the scanner's buffer stays bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/NelmFrame.h"

using namespace tvk::devcom;

namespace {

struct Found {
    FrameScanner::Event event;
    QByteArray frame;
    bool operator==(const Found& o) const { return event == o.event && frame == o.frame; }
};

std::vector<Found> scan(const uint8_t* data, size_t size, size_t piece)
{
    FrameScanner scanner(nelm::frameFormat());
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
            const nelm::Frame f = nelm::decode(frame);
            if (f.data.size() != frame.size() - nelm::kHeaderSize - 2)
                std::abort();
            (void)nelm::describe(f);
            found.push_back({ev, frame});
        }
        if (scanner.pending() > nelm::kHeaderSize + nelm::kMaxData + 2 + static_cast<qsizetype>(n))
            std::abort();
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!(scan(data, size, size ? size : 1) == scan(data, size, 7)))
        std::abort();
    return 0;
}
