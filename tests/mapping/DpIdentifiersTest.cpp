// The DP identifier bytes of a PROFIBUS slave: lengths in both formats with the alignment rules
// and the limits, descriptions per area, and blocks that end inside an identifier.
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "services/mapping/model/couplers/DpIdentifiers.h"

using namespace tvk::mapping;
using tvk::test::hexBytes;

namespace {

// Runs dpIoLengths over small configurations and compares the byte totals per direction, then
// checks the length limit and the exchange of directions separately.
TEST(DpIdentifiers, LengthsAsATable)
{
    struct Case {
        const char* cfg;
        bool wordAlign;
        bool align;
        bool alignTo4;
        int input;
        int output;
    };
    // After C0 comes the output length byte, then the input one: 81 gives 1 + 1 = 2 output bytes,
    // while 41 has the word bit set and gives 2 words, so 4 input bytes. In the one-byte form 51
    // is likewise 2 words of input. The two bytes after 02 are skipped, which leaves 10 as the
    // single input byte.
    const Case cases[] = {
        {"13 23", false, false, false, 4, 4},
        {"13 23", false, true, true, 4, 4},
        {"12", true, false, false, 4, 0},
        {"12", false, false, false, 3, 0},
        {"12", false, true, false, 4, 0},
        {"12", false, true, true, 4, 0},
        {"51", false, false, false, 4, 0},
        {"31", false, false, false, 2, 2},
        {"40 83", false, false, false, 4, 0},
        {"C0 81 41", false, false, false, 4, 2},
        {"02 AA BB 10", false, false, false, 1, 0},
        // An identifier whose length bytes are missing ends the walk.
        {"10 C0 81", false, false, false, 1, 0},
        {"10 4F 03", false, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cfg);
        DpSlaveLimits limits;
        limits.wordAlign = c.wordAlign;
        const DpIoLengths r = dpIoLengths(hexBytes(c.cfg), limits, c.align, false, c.alignTo4);
        EXPECT_FALSE(r.exceeded);
        EXPECT_EQ(r.input, c.input);
        EXPECT_EQ(r.output, c.output);
    }
    DpSlaveLimits limits;
    limits.maxInputLen = 32;
    // 16 + 16 + 1 = 33 input bytes, one more than the limit of 32.
    EXPECT_TRUE(dpIoLengths(hexBytes("1F 1F 10"), limits, false, false, false).exceeded);
    // The fourth argument exchanges the directions: 13 alone is 4 input bytes and 20 is 1 output
    // byte.
    const DpIoLengths swapped = dpIoLengths(hexBytes("13 20"), DpSlaveLimits(), false, true, false);
    EXPECT_EQ(swapped.input, 1);
    EXPECT_EQ(swapped.output, 4);
}

TEST(DpIdentifiers, DescriptionsPerArea)
{
    struct Case {
        const char* ids;
        int boxType;
        std::vector<int> inputs;    // kind, length, offset per entry
        std::vector<int> outputs;
    };
    // Offsets run per direction: in the row with five bytes the inputs take 4, 1 and 4 bytes and
    // so start at 0, 4 and 5, while the output starts at 0. Box type 1111 lists the output
    // identifier 23 as an input.
    const Case cases[] = {
        {"13", 1003, {3, 4, 0}, {}},
        {"93", 1003, {5, 4, 0}, {}},
        {"50", 1003, {2, 2, 0}, {}},
        {"23", 1111, {3, 4, 0}, {}},
        {"23", 1003, {}, {3, 4, 0}},
        {"13 10 C0 81 41", 1003, {3, 4, 0, 1, 1, 4, 4, 4, 5}, {5, 2, 0}},
        {"C0 81", 1003, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        std::vector<IoDescription> in, out;
        int inOffset = 0, outOffset = 0;
        dpIoDescriptions(inOffset, outOffset, hexBytes(c.ids), in, out, false, DpSlaveLimits(), c.boxType);
        auto flat = [](const std::vector<IoDescription>& list) {
            std::vector<int> v;
            for (const IoDescription& d : list)
                v.insert(v.end(), {d.kind, d.length, d.offset});
            return v;
        };
        EXPECT_EQ(flat(in), c.inputs);
        EXPECT_EQ(flat(out), c.outputs);
    }
    std::vector<IoDescription> in, out;
    int inOffset = 10, outOffset = 20;
    // The offsets are passed by reference and carried on, so a later call can continue where this
    // one ended.
    dpIoDescriptions(inOffset, outOffset, hexBytes("12 21"), in, out, false, DpSlaveLimits{244, 244, true}, 1003);
    EXPECT_EQ(inOffset, 14);   // 3 bytes taken up to 4
    EXPECT_EQ(outOffset, 22);
}

} // namespace
