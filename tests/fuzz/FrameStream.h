#pragma once
// What the frame targets share: a byte stream scanned for frames once whole and once in small
// pieces. Both must give the same frames and bad CRCs, and the scanner's buffer stays within one
// frame of the largest size plus the piece just added.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/devcom/FrameScanner.h"

namespace tvk::fuzz {

struct FoundFrame {
    devcom::FrameScanner::Event event;
    QByteArray frame;   // empty for a bad CRC
    bool operator==(const FoundFrame& o) const { return event == o.event && frame == o.frame; }
};

// Scans in pieces of `piece` bytes; `check` is called with every frame found.
template <class Check>
std::vector<FoundFrame> scanInPieces(const devcom::FrameFormat& format, const uint8_t* data, size_t size,
                                     size_t piece, Check check)
{
    using devcom::FrameScanner;
    FrameScanner scanner(format);
    std::vector<FoundFrame> found;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        scanner.append(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
        for (FrameScanner::Event ev = scanner.next(); ev != FrameScanner::Event::None; ev = scanner.next()) {
            if (ev == FrameScanner::Event::Frame) {
                check(scanner.frame());
                found.push_back({ev, scanner.frame()});
            } else {
                found.push_back({ev, {}});
            }
        }
        if (scanner.pending() > format.frameSize(format.maxData) + static_cast<qsizetype>(n))
            std::abort();
    }
    return found;
}

// Aborts unless the stream gives the same frames whole and in pieces of 7 bytes.
template <class Check>
void checkStream(const devcom::FrameFormat& format, const uint8_t* data, size_t size, Check check)
{
    if (!(scanInPieces(format, data, size, size ? size : 1, check) == scanInPieces(format, data, size, 7, check)))
        std::abort();
}

} // namespace tvk::fuzz
