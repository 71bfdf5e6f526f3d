/*
 * Translates between a unit's control word and the editor's picture selection, applies clicks to
 * that selection, and composes the feature and process-image registers. decodeTrigger turns the
 * word read into a selection, the click functions alter it, and encodeTrigger decodes the read
 * word again to find which picture groups changed and rebuilds those. Picture order and codes come
 * from the ScopeVariant passed in, so a selection must be decoded, clicked and encoded with the
 * same variant.
 */
#include "views/termhw/measure/TriggerWord.h"

namespace tvk::termhw {

namespace {

constexpr uint16_t kEdgeEventBit = 0x0100;
constexpr uint16_t kPulseEventBit = 0x0200;
constexpr uint16_t kSourceMask = 0x0C00;
constexpr uint16_t kReleaseMask = 0x7000;
constexpr uint16_t kEventMask = 0x0303;
constexpr uint16_t kActionMask = 0x003C;
constexpr uint16_t kTimeWindow = 0x0040;
constexpr uint16_t kUnusedMask = 0x8080;
// The event codes of the six event pictures.
constexpr std::array<uint16_t, kEvents> kEventCodes = {0x0101, 0x0100, 0x0203, 0x0201, 0x0202, 0x0200};

bool sameRange(const TriggerSelection& a, const TriggerSelection& b, int from, int to)
{
    for (int k = from; k < to; ++k) {
        if (a.input[size_t(k)] != b.input[size_t(k)])
            return false;
    }
    return true;
}

uint16_t plainSource(const TriggerSelection& sel, const ScopeVariant& v)
{
    for (size_t i = 0; i < v.sources.size(); ++i) {
        if (sel.input[2 + i])
            return v.sources[i];
    }
    return 0;   // timer and snapshot
}

uint16_t plainRelease(const TriggerSelection& sel, const ScopeVariant& v)
{
    // Starts at 1 because release 0 is "always", whose code 0 is also the fallback result.
    for (size_t i = 1; i < v.releases.size(); ++i) {
        if (sel.input[size_t(v.firstRelease()) + i])
            return v.releases[i];
    }
    return 0;   // always released
}

uint16_t plainEvent(const TriggerSelection& sel)
{
    if (sel.input[kSnapshot])
        return 0;
    for (size_t k = 0; k < kEventCodes.size(); ++k) {
        if (sel.logic[k])
            return kEventCodes[k];
    }
    return 0;
}

// Target k sets bit 2 + k, so target 3 gives 0x0020. Target 4 has no bit of its own: a clear bit 5
// stands for it.
uint16_t actionBits(const TriggerSelection& sel, bool timeWindow)
{
    uint16_t w = timeWindow ? kTimeWindow : 0;
    for (int k = 0; k < 4; ++k) {
        if (sel.target[size_t(k)])
            w |= uint16_t(0x0004 << k);
    }
    return w;
}

} // namespace

const ScopeVariant& ScopeVariant::twoChannel()
{
    // The codes stand in picture order. Here 2 + 3 sources + 7 releases fill exactly the
    // kMaxInputs = 12 places of TriggerSelection::input; a longer list would index past the array.
    static const ScopeVariant v{2, 4, {0x0C00, 0x0400, 0x0800}, {0x0000, 0x5000, 0x1000, 0x3000, 0x6000, 0x2000, 0x4000}};
    return v;
}

const ScopeVariant& ScopeVariant::oneChannel()
{
    static const ScopeVariant v{1, 2, {0x0C00, 0x0400}, {0x0000, 0x5000, 0x1000, 0x6000, 0x2000}};
    return v;
}

// Example for two channels, 0x1501: source 0x0400 lights input 3, release 0x1000 has index 2 and
// lights input 5 + 2 = 7, bits 8 and 0 light event 0, and the clear bit 5 lights target 4. A code
// missing from the variant's lists lights nothing.
TriggerSelection decodeTrigger(uint16_t c, const ScopeVariant& v)
{
    TriggerSelection s;
    const int fr = v.firstRelease();
    const bool snapshot = (c & (kEdgeEventBit | kPulseEventBit)) == 0;
    if (snapshot) {
        s.input[kSnapshot] = true;
        s.input[size_t(fr)] = true;
        s.logic[0] = true;
    } else {
        const uint16_t source = c & kSourceMask;
        if (source == 0) {
            s.input[kTimer] = true;
            s.logic[0] = true;
        } else {
            for (size_t i = 0; i < v.sources.size(); ++i) {
                if (v.sources[i] == source)
                    s.input[2 + i] = true;
            }
        }
        const uint16_t release = c & kReleaseMask;
        for (size_t i = 0; i < v.releases.size(); ++i) {
            if (v.releases[i] == release)
                s.input[size_t(fr) + i] = true;
        }
    }
    // Snapshot and timer have already fixed event 0. With both event bits set two pictures can
    // light: 0x0701 shows events 0 and 3.
    if (!s.logic[0]) {
        const bool b0 = c & 0x0001, b1 = c & 0x0002, b8 = c & kEdgeEventBit, b9 = c & kPulseEventBit;
        s.logic = {b0 && b8, !b0 && b8, b0 && b1 && b9, b0 && !b1 && b9, !b0 && b1 && b9, !b0 && !b1 && b9};
    }
    for (int k = 0; k < 4; ++k)
        s.target[size_t(k)] = c & (0x0004 << k);
    s.target[kNextUnitAction] = !(c & 0x0020);
    return s;
}

uint16_t plainTriggerWord(const TriggerSelection& sel, bool timeWindow, const ScopeVariant& v)
{
    return actionBits(sel, timeWindow) | plainSource(sel, v) | plainRelease(sel, v) | plainEvent(sel);
}

// Example: 0x0200 shows the timer and event 0, although the code is that of event 5. Untouched, it
// is written back as 0x0200, where plainEvent would give 0x0101.
uint16_t encodeTrigger(const TriggerSelection& sel, bool timeWindow, uint16_t read, const ScopeVariant& v)
{
    const TriggerSelection shown = decodeTrigger(read, v);
    const int fr = v.firstRelease();
    const bool sourceSame = sameRange(sel, shown, 0, fr);
    const bool releaseSame = sameRange(sel, shown, fr, v.inputCount());
    const bool eventSame = sel.logic == shown.logic;
    // A snapshot unit shows "always released" whatever its release bits hold: they count as its
    // release only while the unit stays a snapshot.
    const bool snapshotSame = sel.input[kSnapshot] == shown.input[kSnapshot];

    uint16_t w = (read & kUnusedMask) | actionBits(sel, timeWindow);
    w |= sourceSame ? (read & kSourceMask) : plainSource(sel, v);
    w |= releaseSame && snapshotSame ? (read & kReleaseMask) : plainRelease(sel, v);
    // An unchanged snapshot has bits 8 and 9 clear already and keeps its bits 0 and 1; a newly
    // chosen one gets all four event bits clear.
    if (sel.input[kSnapshot])
        w |= sourceSame ? (read & kEventMask) : 0;
    else
        w |= eventSame && !shown.input[kSnapshot] ? (read & kEventMask) : plainEvent(sel);
    return w;
}

void clickInput(TriggerSelection& s, int k, const ScopeVariant& v)
{
    const int fr = v.firstRelease();
    const int n = v.inputCount();
    if (k < 0 || k >= n)
        return;
    auto clear = [&s](int from, int to) {
        for (int i = from; i < to; ++i)
            s.input[size_t(i)] = false;
    };
    // Clearing the sources also ends a snapshot, so a source click passes the last test below,
    // while a release click on a snapshot unit changes nothing.
    if (k < fr)
        clear(0, fr);
    else if (!s.input[kSnapshot])
        clear(fr, n);
    if (k == kSnapshot) {
        clear(fr, n);
        s.input[kSnapshot] = true;
        s.input[size_t(fr)] = true;
        s.logic = {true, false, false, false, false, false};
    } else if (k == kTimer) {
        // The release stays as it was; the event is fixed to 0, and clickLogic refuses to change
        // it while the timer is selected.
        s.input[kTimer] = true;
        s.logic = {true, false, false, false, false, false};
    } else if (!s.input[kSnapshot]) {
        s.input[size_t(k)] = true;
    }
}

void clickLogic(TriggerSelection& s, int k)
{
    if (k < 0 || k >= kEvents || s.input[kSnapshot] || s.input[kTimer])
        return;
    s.logic = {};
    s.logic[size_t(k)] = true;
}

void clickTarget(TriggerSelection& s, int k, int unit, const ScopeVariant& v)
{
    if (k < 0 || k >= kActions)
        return;
    s.target[size_t(k)] = !s.target[size_t(k)];
    // Both actions share bit 5, so the clicked one ends up on and the other off: a second click on
    // record undoes the toggle above and leaves it on.
    if (v.hasNextUnit(unit) && (k == kRecordAction || k == kNextUnitAction)) {
        s.target[kRecordAction] = k == kRecordAction;
        s.target[kNextUnitAction] = k == kNextUnitAction;
    }
}

int scopeModeOf(int32_t r32)
{
    switch (r32 & 0x0700) {
    case 0x0100: return 0;
    case 0x0200: return 1;
    case 0x0000: return 2;
    case 0x0300: return 3;
    default: return -1;
    }
}

int32_t scopeModeBits(int option)
{
    static constexpr std::array<int32_t, 4> bits = {0x0100, 0x0200, 0x0000, 0x0300};
    return option >= 0 && option < 4 ? bits[size_t(option)] : 0;
}

int32_t composeScopeFeature(int32_t target, int32_t shownFrom, int modeOption, const std::array<bool, 3>& boxes)
{
    // Example: target and shownFrom 0x0110, option 1 and all boxes off give 0x0200: the mode
    // changes from 0x0100 to 0x0200 and bit 4 is cleared.
    int32_t out = target;
    if (modeOption >= 0 && modeOption != scopeModeOf(shownFrom))
        out = (out & ~0x0700) | scopeModeBits(modeOption);
    for (int i = 0; i < 3; ++i) {
        const int32_t bit = 0x0010 << i;
        if (boxes[size_t(i)] != bool(shownFrom & bit))
            out = boxes[size_t(i)] ? (out | bit) : (out & ~bit);
    }
    return out;
}

int outputOptionOf(int byte)
{
    return byte >= 41 && byte <= 44 ? byte - 41 : 4;
}

int outputByteOf(int option)
{
    return option >= 0 && option < 4 ? 41 + option : 0;
}

int32_t composeOutputImage(int32_t read, int lowOption, int highOption)
{
    // Example: 0x2A07 shows low option 4 and high option 1. Choosing low 4 and high 3 keeps the 7
    // and writes 44, giving 0x2C07. Bits above 15 are dropped.
    int low = read & 0xFF;
    int high = (read >> 8) & 0xFF;
    if (lowOption >= 0 && lowOption != outputOptionOf(low))
        low = outputByteOf(lowOption);
    if (highOption >= 0 && highOption != outputOptionOf(high))
        high = outputByteOf(highOption);
    return (high << 8) | low;
}

int inputImageIndexOf(int32_t value)
{
    return value >= 0 && value < kInputImageItems ? int(value) : -1;
}

int32_t composeInputImage(int32_t read, int listIndex)
{
    // A value such as 30 has no item and shows -1; while nothing is chosen it goes back unchanged.
    if (listIndex < 0 || listIndex == inputImageIndexOf(read))
        return read;
    return listIndex;
}

} // namespace tvk::termhw
