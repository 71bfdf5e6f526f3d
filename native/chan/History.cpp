/*
 * Turns a variable's readings into chart lines. Delivered values go through addSample and addGap
 * into a ring that keeps changes instead of every reading, and his_ComputePoints walks that ring
 * from the start of the time window to now. scaleValue maps every type it can show onto one range
 * of 0..65535, which the chart's height and the slider share, and valueOfSliderPosition goes back
 * from a slider position to a cell. Ticks are unsigned milliseconds that may wrap, so they are
 * compared by their signed difference.
 */
#include "native/chan/History.h"

#include <algorithm>

#include "native/support/pd/VarTables.h"

namespace tvk::native {

namespace {

constexpr int kWindowSecondMs = 1000;

} // namespace

// The factors stretch each type's largest value to exactly 65535: 15 * 4369, 255 * 257 and
// 0xFFFFFFFF / 65537. Signed types are shifted first so that their minimum lands on 0: a signed
// byte of -128 gives 0, and 127 gives 65535.
uint32_t scaleValue(uint32_t cell, int type)
{
    switch (familyOf(type)) {
    case ValueFamily::Bit:
        return cell ? 65535u : 0u;
    case ValueFamily::Nibble:
        return (cell & 0xFu) * 4369u;
    case ValueFamily::Byte:
        if (isSignedType(type))
            return static_cast<uint32_t>(static_cast<int8_t>(cell & 0xFF) + 128) * 257u;
        return (cell & 0xFFu) * 257u;
    case ValueFamily::Word:
        if (isSignedType(type))
            return static_cast<uint32_t>(static_cast<int16_t>(cell & 0xFFFF) + 32768);
        return cell & 0xFFFFu;
    case ValueFamily::DWord:
        if (isSignedType(type))
            return (cell + 0x80000000u) / 65537u;
        return cell / 65537u;
    default:
        return 0;
    }
}

// Inverse of scaleValue with the slider's direction turned round. A signed result is cut to the
// width of its type, not sign-extended: for a signed byte, p = 65535 gives q = 0 and the cell
// 0x80. A DWord moves by 65537 per position, so values between are not reachable.
uint32_t valueOfSliderPosition(int p, int type)
{
    p = p < 0 ? 0 : p > 65535 ? 65535 : p;
    const auto q = static_cast<uint32_t>(65535 - p);
    switch (familyOf(type)) {
    case ValueFamily::Bit:
        // The top of the slider (q at its largest) is 1.
        return q >> 15;
    case ValueFamily::Nibble:
        return q / 4369u;
    case ValueFamily::Byte:
        if (isSignedType(type))
            return static_cast<uint8_t>(q / 257u + 128u);
        return q / 257u;
    case ValueFamily::Word:
        if (isSignedType(type))
            return static_cast<uint16_t>(static_cast<int32_t>(q) - 32768);
        return q;
    case ValueFamily::DWord:
        if (isSignedType(type))
            return q * 65537u - 0x80000000u;
        return q * 65537u;
    default:
        return 0;
    }
}

// A line step is one value of a nibble (4369) or a byte (257), and a page step is a fifth of the
// range. A bit has only two positions, so both steps cross the whole range.
SliderSteps sliderStepsOf(int type)
{
    switch (familyOf(type)) {
    case ValueFamily::Bit:
        return {65535, 65535};
    case ValueFamily::Nibble:
        return {13107, 4369};
    case ValueFamily::Byte:
    case ValueFamily::Word:
    case ValueFamily::DWord:
        return {13107, 257};
    default:
        return {};
    }
}

void IO_CHistory::push(uint32_t tick, uint32_t value, bool read)
{
    m_ring[static_cast<size_t>(m_write)] = {tick, value, read};
    m_write = (m_write + 1) % kCapacity;
    if (m_count < kCapacity)
        ++m_count;
    if (m_write == 0)
        m_wrapped = true;
    m_latestTick = tick;
    m_latestValue = value;
    m_latestRead = read;
}

// The history stores changes, so the latest tick can be far older than the last reading. With an
// interval of 100, a latest sample at 500 and a previous cycle at 900, a new value at 1000 first
// stores the old value at 900; without it the ring would not show how long the old value was seen.
void IO_CHistory::addSample(uint32_t tick, uint32_t value, uint32_t previousCycle, int intervalMs)
{
    if (m_count > 0 && !m_latestRead) {
        push(tick, value);
        return;
    }
    if (m_count > 0 && value == m_latestValue)
        return;
    if (m_count > 0 && static_cast<int32_t>(m_latestTick - previousCycle) < 0)
        push(tick - static_cast<uint32_t>(intervalMs), m_latestValue);
    push(tick, value);
}

void IO_CHistory::addGap(uint32_t tick)
{
    if (m_count == 0 || !m_latestRead)
        return;
    // The value read last holds up to the last complete read; from there nothing is known.
    push(tick, m_latestValue, false);
}

// Until the ring is full the oldest sample is in slot 0; after that it is in the slot that push
// overwrites next. The index is not checked: i must be within 0..size() - 1.
const IO_CHistory::Sample& IO_CHistory::at(int i) const
{
    const int oldest = m_count < kCapacity ? 0 : m_write;
    return m_ring[static_cast<size_t>((oldest + i) % kCapacity)];
}

// Four square rows set the cell size: 400 x 102 gives step 25, 15 columns, bottom 100 and right
// 375. The lower limits keep the division valid and the column count from going negative in a tiny
// widget.
ChartGeometry ChartGeometry::of(int width, int height)
{
    ChartGeometry g;
    g.step = std::max((height - 2) / 4, 1);
    g.columns = std::max((width - 1) / g.step, 0);
    g.bottom = 4 * g.step;
    g.right = g.columns * g.step;
    return g;
}

std::vector<std::vector<QPoint>> his_ComputePoints(const IO_CHistory& history, int type, int left,
                                                   const ChartGeometry& g, uint32_t now)
{
    std::vector<std::vector<QPoint>> lines;
    if (history.empty())
        return lines;
    const uint32_t span = static_cast<uint32_t>(g.columns) * kWindowSecondMs;
    const uint32_t start = now - span;
    // Ticks relative to the window start; samples before it are negative.
    auto rel = [&](uint32_t tick) { return static_cast<int64_t>(static_cast<int32_t>(tick - start)); };
    auto xOf = [&](uint32_t tick) {
        const int64_t r = rel(tick);
        return r <= 0 ? left : left + static_cast<int>(r * g.step / kWindowSecondMs);
    };
    auto yOf = [&](uint32_t value) {
        return g.bottom - static_cast<int>(static_cast<int64_t>(scaleValue(value, type)) * g.step * 4 / 65535);
    };
    // The latest sample at or before the window start, else the oldest.
    int first = 0;
    // Searching backwards finds the value in force when the window opens; xOf clamps its older
    // tick to the left edge, so the line starts there.
    for (int i = history.size() - 1; i >= 0; --i)
        if (rel(history.at(i).tick) <= 0) {
            first = i;
            break;
        }
    std::vector<QPoint> points;
    int y = 0;
    for (int i = first; i < history.size(); ++i) {
        const IO_CHistory::Sample& s = history.at(i);
        const int x = xOf(s.tick);
        if (!s.read) {
            // The stretch read so far ends here.
            if (!points.empty()) {
                points.emplace_back(x, y);
                lines.push_back(std::move(points));
                // A moved-from vector has no guaranteed content, so it is cleared before the next
                // stretch uses it.
                points.clear();
            }
            continue;
        }
        // The old height is repeated at the new x before the new height is added, which makes a
        // vertical step instead of a slope.
        if (!points.empty())
            points.emplace_back(x, y);
        y = yOf(s.value);
        points.emplace_back(x, y);
    }
    if (!points.empty()) {
        points.emplace_back(g.right, y);
        lines.push_back(std::move(points));
    }
    return lines;
}

} // namespace tvk::native
