#pragma once
// The DP identifier bytes of a PROFIBUS slave's configuration data (CfgData), general and special
// format: the total input and output lengths they describe and one description per data area.
// Every identifier is read inside the block given: one whose length or manufacturer bytes run
// past its end ends the walk.
#include <cstdint>
#include <vector>
#include <QByteArray>

namespace tvk::mapping {

struct IoDescription {
    uint8_t kind = 0;     // 1 byte, 2 word, 3 bytes, 4 words, 5 consistent bytes, 6 consistent words
    uint8_t length = 0;   // bytes
    uint16_t offset = 0;  // byte offset in the slave's image of its direction
};

struct DpSlaveLimits {
    int maxInputLen = 244;
    int maxOutputLen = 244;
    bool wordAlign = false;   // byte areas take up an even number of bytes
};

struct DpIoLengths {
    bool exceeded = false;   // a running total went above its limit: the lengths are not set
    int input = 0;
    int output = 0;
};

// The box type whose output identifiers describe inputs too.
inline constexpr int kInputsOnlyBoxType = 1111;

DpIoLengths dpIoLengths(const QByteArray& cfgData, const DpSlaveLimits& limits, bool align, bool swap, bool alignTo4);

// Appends one description per area of the identifiers to the list of its direction; the offsets
// run on from inputOffset and outputOffset, which return the end offsets.
void dpIoDescriptions(int& inputOffset, int& outputOffset, const QByteArray& identifiers,
                      std::vector<IoDescription>& inputs, std::vector<IoDescription>& outputs, bool swap,
                      const DpSlaveLimits& limits, int boxType);

} // namespace tvk::mapping
