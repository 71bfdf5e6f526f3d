// The growth measure itself: it sees what a step allocates, memory an earlier step freed included,
// and its checks fail for a step whose work or memory grows with the square of its input.
#include "support/Growth.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest-spi.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using tvk::test::Growth;
using tvk::test::measureGrowth;

// Keeps the compiler from dropping an allocation whose block is never read.
volatile char g_sink = 0;

void touch(const void* p, std::size_t size)
{
    if (size > 0)
        g_sink = static_cast<const char*>(p)[size - 1];
}

} // namespace

TEST(GrowthMeasure, CountsWhatTheStepAllocatesEvenWhereAnEarlierStepFreedMore)
{
    if (!tvk::test::growth_detail::countsAllocations())
        GTEST_SKIP() << "the sanitizer's allocator is not counted";
    {
        // An earlier step takes and frees 128 MiB: the allocator keeps some of it for reuse.
        std::vector<char> big(128u << 20, 1);
        touch(big.data(), big.size());
    }
    double ms = 0;
    double peakMiB = 0;
    auto read = [](int mib) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < mib * 16; ++i) {
            blocks.emplace_back(new char[64 * 1024]);
            std::memset(blocks.back().get(), 0, 64 * 1024);
        }
        touch(blocks.back().get(), 64 * 1024);
    };
    auto make = [](int n) { return n; };
    tvk::test::timeAndPeak(make, read, 64, ms, peakMiB);
    EXPECT_GT(peakMiB, 63.0);
    EXPECT_LT(peakMiB, 66.0);
    // Qt's containers and C's malloc count alike; what the step gives back before it ends is not held.
    tvk::test::timeAndPeak(
        make,
        [](int mib) {
            for (int i = 0; i < 4; ++i) {
                QByteArray bytes(mib << 20, 'x');
                touch(bytes.constData(), std::size_t(bytes.size()));
            }
            void* p = std::malloc(std::size_t(mib) << 20);
            std::memset(p, 0, std::size_t(mib) << 20);
            std::free(p);
        },
        8, ms, peakMiB);
    EXPECT_GT(peakMiB, 7.9);
    EXPECT_LT(peakMiB, 9.0);
}

// What each measure shows of a step that grows with the square of its input, and of a linear one.
TEST(GrowthMeasure, AStepThatGrowsWithTheSquareShowsInItsMeasure)
{
    struct Case {
        const char* name;
        std::function<void(int)> read;
        std::function<double(const Growth&)> ratio;
        bool countsOnly;   // what it shows needs the counted allocator
    };
    const Case cases[] = {
        {"work: every element compared with every other",
         [](int n) {
             std::vector<int> v(std::size_t(n), 1);
             long long same = 0;
             for (int i = 0; i < n; ++i)
                 for (int j = 0; j < n; ++j)
                     same += v[std::size_t(i)] == v[std::size_t(j)] ? 1 : 0;
             g_sink = char(same);
         },
         [](const Growth& g) { return g.ratio(); }, false},
        {"blocks: a block per pair",
         [](int n) {
             const int m = n / 16;
             for (int i = 0; i < m; ++i)
                 for (int j = 0; j < m; ++j) {
                     const QByteArray block(24, char(j));
                     g_sink = block.at(0);
                 }
         },
         [](const Growth& g) { return g.blockRatio(); }, true},
        {"memory: a copy of the whole per element",
         [](int n) {
             const int m = n / 4;
             QList<QByteArray> copies;
             for (int i = 0; i < m; ++i)
                 copies.append(QByteArray(m * 4, 'x'));
             g_sink = copies.back().at(0);
         },
         [](const Growth& g) { return g.memoryRatio(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.countsOnly && !tvk::test::growth_detail::countsAllocations())
            continue;
        const Growth g = measureGrowth(3000, [](int n) { return n; }, c.read);
        EXPECT_GT(c.ratio(g), 10.0);
    }
    // A linear step shows about 4 in every measure, and passes.
    const Growth linear = measureGrowth(
        200000, [](int n) { return n; },
        [](int n) {
            QList<QByteArray> rows;
            for (int i = 0; i < n; ++i)
                rows.append(QByteArray::number(i));
            g_sink = rows.back().at(0);
        });
    tvk::test::expectLinear(linear);
    if (tvk::test::growth_detail::countsAllocations()) {
        EXPECT_GT(linear.blockRatio(), 3.5);
        EXPECT_LT(linear.blockRatio(), 4.5);
        EXPECT_GT(linear.memoryRatio(), 3.0);
    }
}

// The check fails on each measure that grows faster than the bound allows, on its own.
TEST(GrowthMeasure, TheCheckFailsOnEachMeasureThatGrowsTooFast)
{
    Growth good;
    good.n = 1000;
    good.msAtN = 10;
    good.msAt4N = 40;
    good.blocksAtN = 10000;
    good.blocksAt4N = 40000;
    good.peakMiBAtN = 10;
    good.peakMiBAt4N = 40;
    tvk::test::expectLinear(good);
    Growth slow = good;
    slow.msAt4N = 160;
    EXPECT_NONFATAL_FAILURE(tvk::test::expectLinear(slow), "ms, 4n:");
    Growth blocks = good;
    blocks.blocksAt4N = 160000;
    EXPECT_NONFATAL_FAILURE(tvk::test::expectLinear(blocks), "blocks allocated, 4n:");
    Growth memory = good;
    memory.peakMiBAt4N = 160;
    EXPECT_NONFATAL_FAILURE(tvk::test::expectLinear(memory), "MiB held at most, 4n:");
}

TEST(GrowthMeasure, AShapeTooSmallToTellFails)
{
    const Growth g = measureGrowth(10, [](int n) { return n; }, [](int n) { g_sink = char(n); });
    EXPECT_NONFATAL_FAILURE(tvk::test::expectLinear(g), "too small to tell");
}
