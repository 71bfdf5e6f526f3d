#pragma once
// The trigger units of the oscilloscope-type analog inputs: the control word of a unit (R40 and R46
// of a channel) and the selections of the trigger-logic editor that stand for it, in both
// directions, and the editor's click rules.
//
// Control word: bit 0 positive (rising edge, positive pulse), bit 1 pulse longer than the pulse
// width, bits 2 to 5 the actions (bit 5 set: start record, clear: enable the next unit), bit 6 the
// time window, bit 8 edge event, bit 9 pulse event (both clear: snapshot), bits 10-11 the source,
// bits 12-14 the release; bits 7 and 15 carry nothing the page shows.
//
// The editor pictures: sources first (snapshot, timer, digital input, analog input 1 [, analog
// input 2]), then the releases (always, digital HIGH, analog 1 over [, analog 2 over], digital LOW,
// analog 1 under [, analog 2 under]); six events; five actions.
//
// The encoding keeps the read word: a group of bits (source, event, release) whose selection the
// user did not change is written back as it was read, so an unchanged Apply writes the same word,
// whatever bits the pictures cannot show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvk::termhw {

// What differs between the two-channel and the one-channel terminal.
struct ScopeVariant {
    int channels = 2;                 // terminal channels the page reads and writes
    int units = 4;                    // trigger units (two per channel)
    std::vector<uint16_t> sources;    // source codes of the pictures after snapshot and timer
    std::vector<uint16_t> releases;   // release codes of the release pictures, "always" first

    int firstRelease() const { return 2 + static_cast<int>(sources.size()); }
    int inputCount() const { return firstRelease() + static_cast<int>(releases.size()); }
    // Whether a unit has a next unit to enable (the last one has not).
    bool hasNextUnit(int unit) const { return unit < units - 1; }

    static const ScopeVariant& twoChannel();
    static const ScopeVariant& oneChannel();
};

inline constexpr int kMaxInputs = 12;
inline constexpr int kEvents = 6;
inline constexpr int kActions = 5;
inline constexpr int kSnapshot = 0;
inline constexpr int kTimer = 1;
inline constexpr int kRecordAction = 3;
inline constexpr int kNextUnitAction = 4;

struct TriggerSelection {
    std::array<bool, kMaxInputs> input{};
    std::array<bool, kEvents> logic{};
    std::array<bool, kActions> target{};

    bool operator==(const TriggerSelection&) const = default;
};

// The selections a control word shows.
TriggerSelection decodeTrigger(uint16_t word, const ScopeVariant& v);
// The control word of a selection: the groups whose selection is that of the word read are kept
// as read; the time-window bit is set from timeWindow.
uint16_t encodeTrigger(const TriggerSelection& sel, bool timeWindow, uint16_t read, const ScopeVariant& v);
// The word of a selection on its own (nothing read to keep): what a newly built unit sends.
uint16_t plainTriggerWord(const TriggerSelection& sel, bool timeWindow, const ScopeVariant& v);

// The editor's click rules on the selection of one unit.
void clickInput(TriggerSelection& sel, int k, const ScopeVariant& v);
void clickLogic(TriggerSelection& sel, int k);
void clickTarget(TriggerSelection& sel, int k, int unit, const ScopeVariant& v);

// Trigger modes of the feature register R32 (bits 8 to 10): option index 0 Pre, 1 Mid, 2 Post,
// 3 Fast sampling; -1 for a value no option shows.
int scopeModeOf(int32_t r32);
int32_t scopeModeBits(int option);
// R32 with the trigger mode and the three option boxes (bits 4, 5, 6) of the page applied: a part
// whose control still shows what `shownFrom` gave is left as `target` has it.
int32_t composeScopeFeature(int32_t target, int32_t shownFrom, int modeOption, const std::array<bool, 3>& boxes);

// The output image: a byte of R37 names the register of the first unit shown in the process image
// (41 to 44), or nothing. Option 0 to 3 for 41 to 44, 4 for "nothing".
int outputOptionOf(int byte);
int outputByteOf(int option);
// R37 from the option of each byte; a byte whose option is still the one it showed stays as read.
int32_t composeOutputImage(int32_t read, int lowOption, int highOption);

// The input-image lists: list index of a register value (-1 when the value has no item), and the
// register value from the list, kept as read while the list shows what it showed.
inline constexpr int kInputImageItems = 22;
int inputImageIndexOf(int32_t value);
int32_t composeInputImage(int32_t read, int listIndex);

} // namespace tvk::termhw
