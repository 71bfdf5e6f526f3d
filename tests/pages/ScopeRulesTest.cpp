// The rules of the oscilloscope-type input pages without a window: the trigger-unit control word
// and the editor's selections in both directions, the click rules, the feature register and the
// process-image choices, and the register cache's read and write sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "views/termhw/measure/ScopeImage.h"
#include "views/termhw/measure/TriggerEditor.h"
#include "views/termhw/measure/TriggerWord.h"

namespace tvk::termhw {
namespace {

// Checks table-driven rules by calling them directly with plain values. Trigger cases start from a
// raw 16-bit word, decode it into a TriggerSelection, optionally run click functions over it, and
// compare either the selection or the word encoded from it. Register cases hand the compose
// functions the old value together with what the controls now show, since the result depends on
// the difference between the two. The cache runs against FakeTerminal, whose log exposes the order
// of calls as well as the stored values. The channel variant passed along matters throughout,
// because the same input index can stand for a different picture on one and two channels.
const ScopeVariant& two() { return ScopeVariant::twoChannel(); }
const ScopeVariant& one() { return ScopeVariant::oneChannel(); }

// Builds a selection from picture indices by setting flags, so order and repeats make no
// difference. Sources and release conditions share the input list: with two channels the releases
// begin at index 5, with one channel at 4. A picture that is not listed stays off, which is how a
// case expresses a release without a picture.
TriggerSelection sel(std::initializer_list<int> inputs, std::initializer_list<int> events, std::initializer_list<int> actions)
{
    TriggerSelection s;
    for (int k : inputs)
        s.input[size_t(k)] = true;
    for (int k : events)
        s.logic[size_t(k)] = true;
    for (int k : actions)
        s.target[size_t(k)] = true;
    return s;
}

TEST(TriggerWord, AnUnchangedSelectionGivesBackEveryWordATerminalCanHold)
{
    for (const ScopeVariant* v : {&two(), &one()}) {
        // The counter is wider than the word on purpose: a uint16_t would wrap from 0xFFFF to 0
        // and the loop would not end.
        for (uint32_t w = 0; w <= 0xFFFF; ++w) {
            const auto word = static_cast<uint16_t>(w);
            // The selection alone cannot reproduce every word, since some bit patterns have no
            // picture. The word as read is therefore passed as well, and bit 6 travels as a
            // separate argument because the selection does not carry it.
            const uint16_t back = encodeTrigger(decodeTrigger(word, *v), word & 0x0040, word, *v);
            ASSERT_EQ(back, word) << "units " << v->units << ", word 0x" << std::hex << w;
        }
    }
}

TEST(TriggerWord, WordsShowTheirPicturesAndANewSelectionWritesItsOwnBits)
{
    struct Case {
        const char* what;
        const ScopeVariant* v;
        uint16_t word;
        TriggerSelection shown;
        // For example 0x0701 shows events 0 and 3, yet writes 0x0501: with nothing read to fall
        // back on, one event is written.
        uint16_t plain;   // what the selection writes when nothing read is kept
    };
    // Bits 10 and 11 pick the source once bits 8 and 9 are not both clear, and bits 12 to 14 hold
    // the release. 0x4901 on two channels thus has source bits 0x0800 (input 4), release 0x4000
    // (input 11) and event bits 0x0101 (event 0). With bits 8 and 9 clear the word is a snapshot,
    // and its release bits are not shown.
    const Case cases[] = {
        {"all clear: snapshot, always, rising edge, next unit", &two(), 0x0000, sel({0, 5}, {0}, {4}), 0x0000},
        {"snapshot with release bits", &two(), 0x1000, sel({0, 5}, {0}, {4}), 0x0000},
        {"timer source carries the rising edge", &two(), 0x0300, sel({1, 5}, {0}, {4}), 0x0101},
        {"two events read", &two(), 0x0701, sel({3, 5}, {0, 3}, {4}), 0x0501},
        {"release 0x7000 shows no release", &two(), 0x7500, sel({3}, {1}, {4}), 0x0500},
        {"digital input, HIGH, negative long pulse, actions", &two(), 0x5E3E, sel({2, 6}, {4}, {0, 1, 2, 3}), 0x5E3E & ~0x40},
        {"analog input 2 under threshold", &two(), 0x4901, sel({4, 11}, {0}, {4}), 0x4901},
        {"one channel: source 0x0800 has no picture", &one(), 0x0901, sel({4}, {0}, {4}), 0x0101},
        {"one channel: release of analog input 2 has no picture", &one(), 0x3100, sel({1}, {0}, {4}), 0x0101},
        {"one channel: analog input under threshold", &one(), 0x2603, sel({3, 8}, {2}, {4}), 0x2603},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeTrigger(c.word, *c.v), c.shown);
        // Encodes from the pictures alone, with bit 6 off, so bits without a picture drop out:
        // 0x3100 on one channel comes back as 0x0101.
        EXPECT_EQ(plainTriggerWord(c.shown, false, *c.v), c.plain);
    }
}

// Source, release and event are separate groups. A group whose pictures still match the word read
// keeps its raw bits, even when those have no picture; switching to or from snapshot, or to the
// timer, rewrites the dependent groups too.
TEST(TriggerWord, AChangedGroupIsWrittenAndTheOthersStayAsRead)
{
    struct Case {
        const char* what;
        uint16_t read;
        std::vector<int> inputClicks;
        std::vector<int> eventClicks;
        uint16_t written;
    };
    // In the second case 0x8581 gets release 9, which is 0x6000, giving 0xE581 with 0x8000 and
    // 0x0080 untouched. In the third, 0x1003 is a snapshot that displays "always" and the rising
    // edge; leaving it must write what was displayed, so the hidden 0x1000 and the old event bits
    // go and 0x0901 results.
    const Case cases[] = {
        {"event changed, release without a picture kept", 0x7501, {}, {1}, 0x7500},
        {"release changed, unused bits 7 and 15 kept", 0x8581, {9}, {}, 0xE581},
        {"snapshot left for analog input 2: release and event from the pictures", 0x1003, {4}, {}, 0x0901},
        {"snapshot chosen: event and release bits cleared", 0x5D01, {0}, {}, 0x0000},
        {"timer chosen: source bits cleared, rising edge", 0x0E02, {1}, {}, 0x0101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Decoding the same word that is later passed to encodeTrigger matters: a group counts as
        // changed by comparison with that word.
        TriggerSelection s = decodeTrigger(c.read, two());
        for (int k : c.inputClicks)
            clickInput(s, k, two());
        for (int k : c.eventClicks)
            clickLogic(s, k);
        EXPECT_EQ(encodeTrigger(s, c.read & 0x40, c.read, two()), c.written) << std::hex << encodeTrigger(s, false, c.read, two());
    }
}

TEST(TriggerEditorRules, ClicksFollowTheEditorsRules)
{
    enum Kind { Input, Event, Action };
    struct Case {
        const char* what;
        const ScopeVariant* v;
        // Zero-based position of the trigger unit. It decides how actions 3 and 4 behave: in unit
        // 0 they exclude each other and one stays selected, while in the last unit (3 with two
        // channels, 1 with one) action 3 toggles.
        int unit;
        uint16_t start;
        std::vector<std::pair<Kind, int>> clicks;
        TriggerSelection expected;
    };
    // Clicks apply in order, so later ones see the state left by earlier ones. 0x0D01 on one
    // channel starts with another source; clicking input 0 makes it a snapshot, and the following
    // release click on 7 is then ignored. Starting from 0x0020 in the last unit, a click on action
    // 3 leaves no action at all rather than falling back to 4.
    const Case cases[] = {
        {"unit 0: start record twice stays selected", &two(), 0, 0x0000, {{Action, 3}, {Action, 3}}, sel({0, 5}, {0}, {3})},
        {"unit 0: next unit deselects start record", &two(), 0, 0x0020, {{Action, 4}}, sel({0, 5}, {0}, {4})},
        {"unit 3: start record toggles", &two(), 3, 0x0000, {{Action, 3}, {Action, 3}}, sel({0, 5}, {0}, {4})},
        {"actions 0 to 2 toggle", &two(), 1, 0x0000, {{Action, 0}, {Action, 2}, {Action, 0}}, sel({0, 5}, {0}, {2, 4})},
        {"snapshot: release click changes nothing", &two(), 0, 0x0000, {{Input, 7}}, sel({0, 5}, {0}, {4})},
        {"snapshot: event click changes nothing", &two(), 0, 0x0000, {{Event, 3}}, sel({0, 5}, {0}, {4})},
        {"snapshot then analog input 2 keeps release and event", &two(), 0, 0x0000, {{Input, 4}}, sel({4, 5}, {0}, {4})},
        {"then release and event can change", &two(), 0, 0x0000, {{Input, 4}, {Input, 9}, {Event, 5}}, sel({4, 9}, {5}, {4})},
        {"timer: event click changes nothing", &two(), 0, 0x0300, {{Event, 1}}, sel({1, 5}, {0}, {4})},
        {"two events read: an event click leaves one", &two(), 0, 0x0701, {{Event, 2}}, sel({3, 5}, {2}, {4})},
        {"release 0x7000: a release click selects it", &two(), 0, 0x7500, {{Input, 6}}, sel({3, 6}, {1}, {4})},
        {"one channel, unit 0: next unit is exclusive", &one(), 0, 0x0020, {{Action, 4}}, sel({0, 4}, {0}, {4})},
        {"one channel, unit 1: start record toggles", &one(), 1, 0x0020, {{Action, 3}}, sel({0, 4}, {0}, {})},
        {"one channel: snapshot then release click", &one(), 0, 0x0C01 | 0x0100, {{Input, 0}, {Input, 7}}, sel({0, 4}, {0}, {4})},
        {"index outside the pictures does nothing", &one(), 0, 0x0000, {{Input, 9}, {Event, 6}, {Action, 5}}, sel({0, 4}, {0}, {4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TriggerSelection s = decodeTrigger(c.start, *c.v);
        for (const auto& [kind, k] : c.clicks) {
            if (kind == Input)
                clickInput(s, k, *c.v);
            else if (kind == Event)
                clickLogic(s, k);
            else
                clickTarget(s, k, c.unit, *c.v);
        }
        EXPECT_EQ(s, c.expected);
    }
}

TEST(TriggerEditorRules, TheLastUnitShowsNoLineToANextUnit)
{
    const TriggerSelection s = sel({2, 6}, {1, 3}, {0, 4});
    const std::set<int> lines = {82, 86, 102, 108, 104, 110, 113, 117};
    EXPECT_EQ(TriggerEditor::unitLines(s, 0, two()), lines);
    std::set<int> last = lines;
    last.erase(117);
    EXPECT_EQ(TriggerEditor::unitLines(s, 3, two()), last);
    EXPECT_EQ(TriggerEditor::unitLines(s, 1, one()), last);
    // Two channels have units 0 to 3, so 4 is out of range and yields no lines.
    EXPECT_TRUE(TriggerEditor::unitLines(s, 4, two()).empty());
}

TEST(ScopeRegisters, FeatureOutputAndInputImageChangeOnlyWhatTheUserChanged)
{
    // R32: target, the channel whose value the controls show, mode option, boxes.
    struct Feature {
        const char* what;
        // The controls show one channel's value but the result may go to another channel. Only a
        // difference between the controls and shownFrom is carried into target.
        int32_t target, shownFrom;
        int mode;
        std::array<bool, 3> boxes;
        int32_t expected;
    };
    // In the fourth case boxes 0 and 2 differ from the shown 0x0000 and set bits 0x10 and 0x40;
    // 0x1234 already has 0x10, so it becomes 0x1274. In the last, mode 3 replaces the 0x0200 in
    // 0x1234 with 0x0300 and leaves the rest. Mode -1 means the shown value has no matching
    // option, so its bits stay.
    const Feature features[] = {
        {"unchanged, unknown mode and unshown bits kept", 0xF4AF, 0xF4AF, -1, {false, true, false}, 0xF4AF},
        {"mode chosen", 0xF4AF, 0xF4AF, 0, {false, true, false}, 0xF1AF},
        {"channel 1 keeps its own value", 0x1234, 0x0000, 2, {false, false, false}, 0x1234},
        {"a box changed on channel 0 reaches channel 1", 0x1234, 0x0000, 2, {true, false, true}, 0x1274},
        {"a mode changed on channel 0 reaches channel 1", 0x1234, 0x0000, 3, {false, false, false}, 0x1334},
    };
    for (const Feature& f : features) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(composeScopeFeature(f.target, f.shownFrom, f.mode, f.boxes), f.expected);
    }

    EXPECT_EQ(scopeModeOf(0x0400), -1);
    EXPECT_EQ(outputOptionOf(0x2B), 2);
    EXPECT_EQ(outputOptionOf(0x30), 4);
    struct Output {
        int32_t read;
        int low, high;
        int32_t expected;
    };
    // Each byte is one output, with option 0 at 0x29, so 0x2A2B reads as low 2 and high 1. Option
    // 4 covers bytes without an option: left alone, 0x30 or 0x1C survives, but choosing 4 anew
    // writes 0, turning 0x2A2B into 0x002B.
    const Output outputs[] = {
        {0x2A2B, 2, 1, 0x2A2B}, {0x0030, 4, 4, 0x0030}, {0x001C, 4, 4, 0x001C}, {0x001C, 0, 4, 0x0029}, {0x2A2B, 2, 4, 0x002B},
    };
    for (const Output& o : outputs)
        EXPECT_EQ(composeOutputImage(o.read, o.low, o.high), o.expected) << std::hex << o.read;

    EXPECT_EQ(inputImageIndexOf(21), 21);
    EXPECT_EQ(inputImageIndexOf(22), -1);
    // Index -1 means nothing is chosen for a value outside the list, so 30 is kept; an actual
    // choice replaces it.
    EXPECT_EQ(composeInputImage(30, -1), 30);
    EXPECT_EQ(composeInputImage(30, 0), 0);
    EXPECT_EQ(composeInputImage(7, 7), 7);
}

// A register store the cache talks to, with a log and one failing call.
struct FakeTerminal {
    std::map<std::pair<int, int>, int32_t> regs;
    std::vector<std::tuple<bool, int, int, int32_t>> log;
    // Names the call to fail as write flag, channel and register. The default of -1 matches no
    // real register, so everything succeeds.
    std::tuple<bool, int, int> failing{false, -1, -1};

    ScopeImage::Access access()
    {
        // The callback holds a pointer to this object, so the terminal must outlive it. Later
        // changes to failing, regs and log take effect without fetching a new callback.
        return [this](bool write, int ch, int reg, int32_t& v) {
            // Logged before the failure check, so refused calls appear too; the failure cases
            // below search for them.
            log.emplace_back(write, ch, reg, v);
            if (failing == std::tuple<bool, int, int>{write, ch, reg})
                return false;
            if (write)
                regs[{ch, reg}] = v;
            else
                v = regs[{ch, reg}];
            return true;
        };
    }
};

TEST(ScopeRegisters, TheCacheReadsAndWritesOneRegisterPerCallAndAlwaysClosesTheBracket)
{
    ScopeImage image(2);
    // Registers 32 to 56 are 25 per channel. Cells are ordered by register first, then channel:
    // (56 - 32) * 2 + 1 = 49.
    EXPECT_EQ(image.size(), 50);
    EXPECT_EQ(image.index(1, 32), 1);
    EXPECT_EQ(image.index(0, 33), 2);
    EXPECT_EQ(image.index(1, 56), 49);

    FakeTerminal t;
    for (int r = 32; r <= 56; ++r) {
        t.regs[{0, r}] = r;
        t.regs[{1, r}] = 0x10000 + 100 + r;   // the cell keeps the low 16 bits
    }
    ASSERT_TRUE(image.readAll(t.access()));
    EXPECT_EQ(t.log.size(), 50u);
    EXPECT_EQ(image.cell(1, 40), 140);
    t.log.clear();
    ASSERT_TRUE(image.writeAll(t.access(), 0x7A3C));
    // Two opening writes of the code word to R31, 50 cells and two closing writes of 0. With one
    // channel this is 1 + 25 + 1 = 27.
    ASSERT_EQ(t.log.size(), 54u);
    EXPECT_EQ(t.log[0], std::make_tuple(true, 0, 31, 0x7A3C));
    EXPECT_EQ(t.log[1], std::make_tuple(true, 1, 31, 0x7A3C));
    EXPECT_EQ(t.log[2], std::make_tuple(true, 0, 32, 32));
    EXPECT_EQ(t.log[3], std::make_tuple(true, 1, 32, 132));
    EXPECT_EQ(t.log[53], std::make_tuple(true, 1, 31, 0));

    ScopeImage single(1);
    t.log.clear();
    ASSERT_TRUE(single.writeAll(t.access(), 0x7A3C));
    EXPECT_EQ(t.log.size(), 27u);

    // A failed read keeps the cells as they were.
    t.failing = {false, 0, 45};
    // R40 precedes the failing R45, so the new 999 can already have been fetched when the read
    // fails. The cell must still hold 40, which shows that values are taken over only once the
    // whole read succeeded.
    t.regs[{0, 40}] = 999;
    EXPECT_FALSE(image.readAll(t.access()));
    EXPECT_EQ(image.cell(0, 40), 40);

    // A failed write stops the block; R31 is closed on both channels all the same.
    for (auto failing : {std::make_tuple(true, 1, 31), std::make_tuple(true, 0, 40), std::make_tuple(true, 1, 56)}) {
        t.failing = failing;
        t.log.clear();
        EXPECT_FALSE(image.writeAll(t.access(), 0x7A3C));
        ASSERT_GE(t.log.size(), 2u);
        EXPECT_EQ(t.log[t.log.size() - 2], std::make_tuple(true, 0, 31, 0));
        EXPECT_EQ(t.log.back(), std::make_tuple(true, 1, 31, 0));
        // Finds the first match, which matters when R31 of channel 1 fails: the closing write
        // matches the same triple. The distance of 3 counts the failed call plus the two closing
        // writes.
        const auto failed = std::find_if(t.log.begin(), t.log.end(), [&](const auto& c) {
            return std::make_tuple(std::get<0>(c), std::get<1>(c), std::get<2>(c)) == failing;
        });
        EXPECT_EQ(t.log.end() - failed, 3) << "nothing after the failure but the two closing writes";
    }
}

} // namespace
} // namespace tvk::termhw
