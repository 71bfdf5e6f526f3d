/*
 * Decodes a configuration block into input and output areas, one identifier after another.
 * readIdentifier interprets the bytes at a position and reports how many the identifier occupies,
 * and both public functions add that size to reach the next one. dpIoLengths sums the areas and
 * tests them against the limits, while dpIoDescriptions lists them with running offsets. Both work
 * in the directions the identifiers state and exchange inputs and outputs only on entry and exit
 * when swap is set.
 */
#include "services/mapping/model/couplers/DpIdentifiers.h"

#include <utility>

#include "services/mapping/model/couplers/Alignment.h"

namespace tvk::mapping {

namespace {

struct Area {
    int units = 0;
    bool word = false;
    bool consistent = false;
    bool some = false;   // more than one unit

    int bytes() const { return word ? 2 * units : units; }
    // Word areas are even already, so only byte areas get padded: 3 byte units take up 4 bytes
    // with wordAlign, while bytes() still gives 3.
    int taken(bool wordAlign) const { return (!word && wordAlign) ? (units + 1) & ~1 : bytes(); }
    // Three consistent words give 2 + 4 = 6. A single unit adds nothing, so its consistency bit
    // does not show in the kind.
    uint8_t kind() const { return static_cast<uint8_t>((word ? 2 : 1) + (some ? (consistent ? 4 : 2) : 0)); }
};

// The low four bits hold the unit count minus one: 0x53 gives 4 units with the word bit set, so 8
// bytes.
Area generalArea(uint8_t b)
{
    return {(b & 0x0F) + 1, (b & 0x40) != 0, (b & 0x80) != 0, (b & 0x0F) != 0};
}

// The count has six bits here, so an area reaches 64 units, or 128 bytes when they are words.
Area lengthByteArea(uint8_t l)
{
    return {(l & 0x3F) + 1, (l & 0x40) != 0, (l & 0x80) != 0, (l & 0x3F) != 0};
}

// One identifier: its areas by direction and its size; false when it runs past the block.
struct Identifier {
    int size = 1;
    bool hasInput = false;
    bool hasOutput = false;
    Area input;
    Area output;
};

bool readIdentifier(const QByteArray& block, int at, Identifier& id)
{
    const auto byte = [&block](int i) { return static_cast<uint8_t>(block[i]); };
    const uint8_t b = byte(at);
    id = Identifier();
    // Either direction bit marks the general format. With both set, one byte describes two areas
    // of equal shape.
    if (b & 0x30) {
        id.hasInput = (b & 0x10) != 0;
        id.hasOutput = (b & 0x20) != 0;
        id.input = id.output = generalArea(b);
        return true;
    }
    const int selector = b >> 6;
    const int lengthBytes = selector == 3 ? 2 : selector == 0 ? 0 : 1;
    // The low four bits count further bytes after the length bytes: 0xC2 has selector 3, so its
    // size is 1 + 2 + 2 = 5. Selector 0 yields a size but no area.
    id.size = 1 + lengthBytes + (b & 0x0F);
    // This test has to precede the length byte reads below, which index the block without checks
    // of their own.
    if (at + id.size > block.size())
        return false;
    if (selector == 3) {
        id.hasOutput = id.hasInput = true;
        id.output = lengthByteArea(byte(at + 1));
        id.input = lengthByteArea(byte(at + 2));
    } else if (selector == 1) {
        id.hasInput = true;
        id.input = lengthByteArea(byte(at + 1));
    } else if (selector == 2) {
        id.hasOutput = true;
        id.output = lengthByteArea(byte(at + 1));
    }
    return true;
}

} // namespace

DpIoLengths dpIoLengths(const QByteArray& cfgData, const DpSlaveLimits& limits, bool align, bool swap, bool alignTo4)
{
    DpIoLengths result;
    int inLimit = limits.maxInputLen;
    int outLimit = limits.maxOutputLen;
    if (swap)
        std::swap(inLimit, outLimit);
    int inTotal = 0, outTotal = 0, inSum = 0, outSum = 0;
    Identifier id;
    for (int at = 0; at < cfgData.size() && readIdentifier(cfgData, at, id); at += id.size) {
        if (id.hasInput) {
            inTotal += id.input.bytes();
            inSum += id.input.taken(limits.wordAlign);
            // The limit applies to the real data bytes, not to the padded sum, and a total equal
            // to the limit passes.
            if (inTotal > inLimit) {
                result.exceeded = true;
                return result;
            }
        }
        if (id.hasOutput) {
            outTotal += id.output.bytes();
            outSum += id.output.taken(limits.wordAlign);
            if (outTotal > outLimit) {
                result.exceeded = true;
                return result;
            }
        }
    }
    if (align) {
        const int multiple = alignTo4 ? 4 : 2;
        inSum = roundUp(inSum, multiple);
        outSum = roundUp(outSum, multiple);
    }
    result.input = swap ? outSum : inSum;
    result.output = swap ? inSum : outSum;
    return result;
}

void dpIoDescriptions(int& inputOffset, int& outputOffset, const QByteArray& identifiers,
                      std::vector<IoDescription>& inputs, std::vector<IoDescription>& outputs, bool swap,
                      const DpSlaveLimits& limits, int boxType)
{
    std::vector<IoDescription>* inList = swap ? &outputs : &inputs;
    std::vector<IoDescription>* outList = swap ? &inputs : &outputs;
    int inRun = swap ? outputOffset : inputOffset;
    int outRun = swap ? inputOffset : outputOffset;
    inputs.clear();
    outputs.clear();
    auto add = [&limits](std::vector<IoDescription>& list, int& run, const Area& area) {
        // The description keeps the real length while the offset advances by the padded one: 3
        // bytes at offset 0 put the next area at 4 under wordAlign.
        list.push_back({area.kind(), static_cast<uint8_t>(area.bytes()), static_cast<uint16_t>(run)});
        run += area.taken(limits.wordAlign);
    };
    const bool inputsOnly = boxType == kInputsOnlyBoxType;
    Identifier id;
    for (int at = 0; at < identifiers.size() && readIdentifier(identifiers, at, id); at += id.size) {
        const bool general = (static_cast<uint8_t>(identifiers[at]) & 0x30) != 0;
        // readIdentifier fills id.input for both directions in the general format, so an output
        // identifier is listed here as an input, and one with both direction bits is listed once.
        if (general && inputsOnly) {
            add(*inList, inRun, id.input);
            continue;
        }
        // The output area comes first: in the special format it is the first length byte.
        if (id.hasOutput && !general) {
            if (inputsOnly)
                add(*inList, inRun, id.output);
            else
                add(*outList, outRun, id.output);
        }
        if (id.hasInput)
            add(*inList, inRun, id.input);
        if (id.hasOutput && general)
            add(*outList, outRun, id.output);
    }
    inputOffset = swap ? outRun : inRun;
    outputOffset = swap ? inRun : outRun;
}

} // namespace tvk::mapping
