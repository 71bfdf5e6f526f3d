// The device-access protocol's frames as the TCP device object and the simulated station find
// them in a byte stream: the input is scanned once whole and once in small pieces (as TCP delivers
// it). Both must find the same frames and bad CRCs, every frame must decode to the data length its
// header gives, and the scanner's buffer stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FrameStream.h"
#include "platform/devcom/NelmFrame.h"

using namespace tvk::devcom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvk::fuzz::checkStream(nelm::frameFormat(), data, size, [](const QByteArray& frame) {
        const nelm::Frame f = nelm::decode(frame);
        if (f.data.size() != frame.size() - nelm::kHeaderSize - 2)
            std::abort();
        (void)nelm::describe(f);
    });
    return 0;
}
