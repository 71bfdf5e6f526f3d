// The simulated station's request stream: whatever bytes arrive on its serial line (or on the
// byte channel of the device-access protocol), it answers only with whole answers: serial frames
// with a good CRC and configuration telegrams whose length byte and sum are right. The input is
// fed in pieces as a line delivers it; each input starts from a fresh station.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/devcom/Crc16.h"
#include "platform/devcom/SerialFrame.h"
#include "sim/lib/Station.h"
#include "sim/lib/StreamEndpoint.h"

using namespace tvk;
using namespace tvk::devcom;

namespace {

const char* const kStation = R"(<Station name="Fuzz station">
  <Coupler type="3880" class="0x0001" subClass="0" suffix="0" firmware="0xB500" stationId="3">
    <Table number="100"><Values address="0">0x0001 0x0000 0x0003 0x0000 0x0064</Values></Table>
    <Table number="1" length="64" parameter="true"/>
  </Coupler>
  <Terminal word="0x8401" name="4 digital inputs"/>
  <Terminal type="2752" firmware="1B" channels="2" name="PWM output">
    <Channel><Values address="32">0x0004 0 0 1000 16383 5</Values></Channel>
  </Terminal>
  <Terminal type="5851" firmware="1A" name="Incremental encoder"/>
</Station>)";

// Walks the station's output: each answer must be whole and sound.
void checkAnswers(const QByteArray& out)
{
    qsizetype at = 0;
    while (at < out.size()) {
        const qsizetype left = out.size() - at;
        const auto byte = [&](qsizetype i) { return static_cast<uint8_t>(out[at + i]); };
        if (left >= 2 && byte(0) == serial::kResponseStart0 && byte(1) == serial::kResponseStart1) {
            if (left < serial::kHeaderSize)
                std::abort();
            const qsizetype total = serial::kHeaderSize + getLe16(out, at + 14) + 2;
            if (total > serial::kMaxFrame || total > left)
                std::abort();
            const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(out.constData() + at + 2),
                                       static_cast<size_t>(total - 4));
            if (crc != getLe16(out, at + total - 2))
                std::abort();
            at += total;
        } else if (left >= 3 && byte(0) == 0x02 && byte(1) == 0xFD) {
            const qsizetype total = byte(2);
            if (total < 12 || total > left)
                std::abort();   // a length byte that does not tell the answer's length
            uint32_t sum = 0;
            for (qsizetype i = 0; i < total - 2; ++i)
                sum += byte(i);
            if (static_cast<uint16_t>(sum & 0xFFFF) != getLe16(out, at + total - 2))
                std::abort();
            at += total;
        } else {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const std::unique_ptr<sim::Station> station = sim::Station::fromXml(QString::fromUtf8(kStation), &error);
    if (!station)
        std::abort();
    sim::StreamEndpoint endpoint(*station, QStringLiteral("serial"));
    QByteArray out;
    constexpr size_t kPiece = 13;
    for (size_t at = 0; at < size; at += kPiece) {
        const size_t n = std::min(kPiece, size - at);
        out += endpoint.input(QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n)));
        out += endpoint.pollOutput();
    }
    checkAnswers(out);
    return 0;
}
