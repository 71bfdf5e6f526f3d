#pragma once
// The rules of the radio terminal's view, kept apart from the widgets: the DIP-switch mode in R16,
// the slaves a scan found in R40, and where the terminal's control byte lies in the output image.
#include <cstdint>
#include <optional>
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::term::radio {

struct Mode {
    QString caption;     // "Master", "Slave 1" ... "Slave Broadcast", "Unknown"
    uint32_t colour;     // 0xBBGGRR: black, blue (switch set the other way round) or red (unknown)
    bool master;
};
// R16 as two characters, high byte first ("MA", "1S", ...).
QString modeText(int32_t r16);
Mode modeOf(const QString& modeText);

// The slaves 1 to 7 a scan found: R40 bits 0 to 6 (bit k - 1 for slave k); higher bits are no slave.
inline bool slaveFound(int32_t r40, int slave) { return slave >= 1 && slave <= 7 && ((r40 >> (slave - 1)) & 1); }
int slaveCount(int32_t r40);

// The terminal's control byte in the output image: word and bit offset of the CONTROL variable of
// the device's process data (the last one when there are several).
struct ControlByte {
    int word = 0;
    int bit = 0;
    // The value that starts a slave scan in the control word: 4 in the control byte.
    int32_t scanCommand() const { return bit == 0 ? 4 : 4 << 8; }
};
std::optional<ControlByte> controlByteOf(const xml::Node& device);

} // namespace tvk::term::radio
