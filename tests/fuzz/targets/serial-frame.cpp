// The serial register protocol's frames as the device object and the simulated station find them
// in a byte stream: the input is scanned as requests and as responses, once whole and once in
// small pieces (as a line delivers it). Both must find the same frames and bad CRCs, every frame
// must decode to the data length its header gives, and the scanner's buffer stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FrameStream.h"
#include "platform/devcom/SerialFrame.h"

using namespace tvk::devcom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const bool response : {false, true}) {
        tvk::fuzz::checkStream(response ? serial::responseFormat() : serial::requestFormat(), data, size,
                               [response](const QByteArray& frame) {
                                   const serial::Frame f = serial::decode(frame, response);
                                   if (f.data.size() != frame.size() - serial::kHeaderSize - 2)
                                       std::abort();
                                   (void)serial::describe(f);
                               });
    }
    return 0;
}
