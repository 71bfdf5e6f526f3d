#pragma once
// The rules behind the live charts, without a window: a variable's history ring of 1024 samples,
// the scale of a value to 0..65535 and back (chart and slider), the chart's grid geometry and the
// points of a trace, and the six trace slots of a chart.
#include <array>
#include <cstdint>
#include <vector>
#include <QPoint>

namespace tvk::native {

// A value scaled to 0..65535 by its type (0 for a type that cannot be shown).
uint32_t scaleValue(uint32_t cell, int type);
// The value of a slider position p (0 at the top = the largest value).
uint32_t valueOfSliderPosition(int p, int type);
// The slider position that shows a value.
inline int sliderPositionOf(uint32_t cell, int type) { return 65535 - static_cast<int>(scaleValue(cell, type)); }

struct SliderSteps {
    int page = 0;
    int line = 0;
};
SliderSteps sliderStepsOf(int type);

class IO_CHistory {
public:
    static constexpr int kCapacity = 1024;
    struct Sample {
        uint32_t tick = 0;
        uint32_t value = 0;
        // False for the start of a gap: from this tick on nothing was read until the next sample.
        bool read = true;
    };

    // A delivered value at the engine's cycle tick. Unchanged values add nothing; when the latest
    // sample is older than the previous cycle, a hold sample one interval before the tick keeps
    // the old value up to the change. After a gap the value is added as it is, unchanged or not.
    void addSample(uint32_t tick, uint32_t value, uint32_t previousCycle, int intervalMs);
    // The values could not be read after tick (the last complete read): the history holds a gap
    // from there up to the next sample. Nothing for an empty history or one in a gap already.
    void addGap(uint32_t tick);

    bool empty() const { return m_count == 0; }
    // Whether the latest value is one read (false in a gap, and while empty).
    bool current() const { return m_count > 0 && m_latestRead; }
    int size() const { return m_count; }
    bool wrapped() const { return m_wrapped; }
    // Sample i, 0 the oldest kept.
    const Sample& at(int i) const;
    uint32_t latestTick() const { return m_latestTick; }
    uint32_t latestValue() const { return m_latestValue; }

private:
    void push(uint32_t tick, uint32_t value, bool read = true);

    std::array<Sample, kCapacity> m_ring{};
    int m_write = 0;
    int m_count = 0;
    bool m_wrapped = false;
    uint32_t m_latestTick = 0;
    uint32_t m_latestValue = 0;
    bool m_latestRead = true;
};

struct ChartGeometry {
    int step = 1;
    int columns = 0;
    int bottom = 0;
    int right = 0;
    static ChartGeometry of(int width, int height);
};

// The poly-lines of a trace over the last columns seconds before now (one grid column a second),
// each value held as a horizontal step until the next: one line, or one for each stretch between
// gaps (a value is held up to the gap's start and drawn again from the next value read; a history
// that ends in a gap ends there instead of at now); none for an empty history.
std::vector<std::vector<QPoint>> his_ComputePoints(const IO_CHistory& history, int type, int left,
                                                   const ChartGeometry& g, uint32_t now);

// The six trace slots of a chart; a new trace takes the highest free slot.
template <class T>
class TraceSlots {
public:
    static constexpr int kSlots = 6;
    // The slot taken, or -1 when all six are used (or the trace is shown already: its slot).
    int add(T* trace)
    {
        if (const int s = slotOf(trace); s >= 0)
            return s;
        for (int s = kSlots - 1; s >= 0; --s)
            if (!m_slots[static_cast<size_t>(s)]) {
                m_slots[static_cast<size_t>(s)] = trace;
                return s;
            }
        return -1;
    }
    void remove(T* trace)
    {
        for (auto& s : m_slots)
            if (s == trace)
                s = nullptr;
    }
    int slotOf(const T* trace) const
    {
        for (int s = 0; s < kSlots; ++s)
            if (trace && m_slots[static_cast<size_t>(s)] == trace)
                return s;
        return -1;
    }
    T* at(int slot) const { return m_slots[static_cast<size_t>(slot)]; }
    int count() const
    {
        int n = 0;
        for (const auto* s : m_slots)
            n += s != nullptr;
        return n;
    }

private:
    std::array<T*, kSlots> m_slots{};
};

} // namespace tvk::native
