// The rules of the live charts without a window: the history ring, the scale of values to the
// chart and slider range and back, the chart geometry and the points of a trace, the trace slots.
#include <gtest/gtest.h>

#include "native/chan/History.h"
#include "native/support/pd/DynValue.h"

using namespace tvk::native;

namespace {

enum Type { BIT = 1, INT8 = 2, UINT8 = 3, INT16 = 4, UINT16 = 5, INT32 = 6, UINT32 = 7, FLOAT = 10, BITARR4 = 29 };

} // namespace

TEST(History, KeepsChangesHoldsTheOldValueAcrossQuietCyclesAndWrapsAt1024)
{
    IO_CHistory h;
    h.addSample(100, 5, 90, 1);
    h.addSample(101, 5, 100, 1);   // unchanged: nothing added
    ASSERT_EQ(h.size(), 1);
    h.addSample(102, 6, 101, 1);   // the latest sample (100) is older than the previous cycle (101)
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h.at(1).tick, 101u) << "hold sample one interval before the change";
    EXPECT_EQ(h.at(1).value, 5u);
    EXPECT_EQ(h.at(2).value, 6u);
    h.addSample(103, 7, 102, 1);   // the latest sample is the previous cycle's: no hold sample
    EXPECT_EQ(h.size(), 4);
    EXPECT_FALSE(h.wrapped());

    IO_CHistory ring;
    for (uint32_t i = 0; i < IO_CHistory::kCapacity; ++i)
        ring.addSample(i, i, i - 1, 1);
    EXPECT_EQ(ring.size(), IO_CHistory::kCapacity);
    EXPECT_TRUE(ring.wrapped()) << "the 1024th sample fills the ring";
    EXPECT_EQ(ring.at(0).value, 0u);
    for (uint32_t i = IO_CHistory::kCapacity; i < IO_CHistory::kCapacity + 76; ++i)
        ring.addSample(i, i, i - 1, 1);
    EXPECT_EQ(ring.size(), IO_CHistory::kCapacity);
    EXPECT_EQ(ring.at(0).value, 76u) << "the oldest samples are overwritten";
    EXPECT_EQ(ring.at(IO_CHistory::kCapacity - 1).value, static_cast<uint32_t>(IO_CHistory::kCapacity + 75));
    EXPECT_EQ(ring.latestValue(), static_cast<uint32_t>(IO_CHistory::kCapacity + 75));
}

TEST(History, ScaleCoversEachTypesRangeAndTheSliderInvertsIt)
{
    const struct {
        int type;
        uint32_t lowest, highest;   // cells of the smallest and largest value
    } cases[] = {
        {BIT, 0, 1},
        {BITARR4, 0, 15},
        {INT8, 0x80, 0x7F},
        {UINT8, 0, 0xFF},
        {INT16, 0x8000, 0x7FFF},
        {UINT16, 0, 0xFFFF},
        {INT32, 0x80000000u, 0x7FFFFFFFu},
        {UINT32, 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(scaleValue(c.lowest, c.type), 0u);
        EXPECT_EQ(scaleValue(c.highest, c.type), 65535u);
        // The top of the slider (position 0) is the largest value, the bottom the smallest.
        EXPECT_EQ(valueOfSliderPosition(0, c.type), c.highest);
        EXPECT_EQ(valueOfSliderPosition(65535, c.type), c.lowest);
        EXPECT_EQ(sliderPositionOf(c.highest, c.type), 0);
        EXPECT_EQ(sliderPositionOf(c.lowest, c.type), 65535);
    }
    EXPECT_EQ(scaleValue(1234, FLOAT), 0u) << "a type the chart cannot show";
    EXPECT_EQ(valueOfSliderPosition(32767, INT16), 0u) << "q = 32768, minus 32768";
    EXPECT_EQ(valueOfSliderPosition(65535 - 100 * 257, UINT8), 100u);
    EXPECT_EQ(valueOfSliderPosition(65535 - 257, INT8), 0x81u) << "-127";
    EXPECT_EQ(sliderStepsOf(BIT).line, 65535);
    EXPECT_EQ(sliderStepsOf(BITARR4).line, 4369);
    EXPECT_EQ(sliderStepsOf(UINT32).page, 13107);
}

TEST(History, GeometryAndPointsOfATrace)
{
    const ChartGeometry g = ChartGeometry::of(201, 102);
    EXPECT_EQ(g.step, 25);
    EXPECT_EQ(g.columns, 8);
    EXPECT_EQ(g.bottom, 100);
    EXPECT_EQ(g.right, 200);
    EXPECT_EQ(ChartGeometry::of(50, 3).step, 1) << "at least one pixel a step";

    IO_CHistory empty;
    EXPECT_TRUE(his_ComputePoints(empty, UINT16, 0, g, 10000).empty());

    // The window covers the last 8 s before now = 10000: it starts at 2000.
    IO_CHistory h;
    h.addSample(1000, 0, 1000, 1);        // before the window: held from its left edge
    h.addSample(6000, 65535, 1000, 1);    // 4 s into the window: 4 steps right, at the top
    const std::vector<std::vector<QPoint>> p = his_ComputePoints(h, UINT16, 0, g, 10000);
    const std::vector<std::vector<QPoint>> expected{{{0, 100}, {100, 100}, {100, 0}, {200, 0}}};
    EXPECT_EQ(p, expected);

    // Only samples inside the window: the trace starts at the first one.
    IO_CHistory late;
    late.addSample(8000, 0x8000, 8000, 1);
    const std::vector<std::vector<QPoint>> q = his_ComputePoints(late, UINT16, 0, g, 10000);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], (std::vector<QPoint>{{150, 50}, {200, 50}}));
}

// Values not read leave a gap: the value read last is held up to the last complete read, nothing is
// drawn until a value is read again, and a history that ends in a gap is not drawn on up to now.
TEST(History, AGapIsLeftWhereNothingWasRead)
{
    const ChartGeometry g = ChartGeometry::of(201, 102);   // window 2000..10000, 25 px a second
    IO_CHistory h;
    h.addSample(3000, 0, 3000, 1);
    h.addSample(4000, 65535, 3000, 1);
    h.addGap(5000);
    EXPECT_FALSE(h.current());
    EXPECT_EQ(his_ComputePoints(h, UINT16, 0, g, 10000),
              (std::vector<std::vector<QPoint>>{{{25, 100}, {50, 100}, {50, 0}, {75, 0}}}))
        << "held up to the gap's start, not drawn flat up to now";
    h.addGap(6000);
    EXPECT_EQ(h.size(), 3) << "a gap is marked once";

    // Read again: the same value as before the gap is drawn again from where it was read.
    h.addSample(8000, 65535, 5000, 1);
    EXPECT_TRUE(h.current());
    EXPECT_EQ(his_ComputePoints(h, UINT16, 0, g, 10000),
              (std::vector<std::vector<QPoint>>{{{25, 100}, {50, 100}, {50, 0}, {75, 0}}, {{150, 0}, {200, 0}}}));

    // A gap that began before the window: only what was read since is drawn.
    IO_CHistory old;
    old.addSample(500, 0, 500, 1);
    old.addGap(1000);
    old.addSample(9000, 0x8000, 1000, 1);
    EXPECT_EQ(his_ComputePoints(old, UINT16, 0, g, 10000), (std::vector<std::vector<QPoint>>{{{175, 50}, {200, 50}}}));

    IO_CHistory none;
    none.addGap(1000);
    EXPECT_TRUE(none.empty()) << "nothing read, nothing to end";
}

TEST(History, SixTraceSlotsHighestFirst)
{
    TraceSlots<int> chart;
    int traces[7];
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(chart.add(&traces[i]), 5 - i);
    EXPECT_EQ(chart.add(&traces[6]), -1) << "a seventh trace is refused";
    chart.remove(&traces[2]);
    EXPECT_EQ(chart.slotOf(&traces[2]), -1);
    EXPECT_EQ(chart.add(&traces[6]), 3) << "the freed slot is taken";
    EXPECT_EQ(chart.count(), 6);
}
