#pragma once
// How the work of a reader grows with its input: the same shape is built at size n and 4n, each is
// read, and the larger is compared with the smaller. A cost linear in the input gives a ratio of
// about 4, a quadratic one 16. Three things are measured of each read:
//
// - its time: the processor time of the reading thread, the best of a few runs, so that what a busy
//   machine takes from a run does not count against the reader;
// - its blocks: how many blocks the read allocates on its thread (the same on every machine and load);
// - its memory: the most the read holds allocated at one time above what was there before, counted
//   block by block as the read asks for them (tests/support/Growth.cpp), so memory that an earlier
//   step freed and the reader reuses counts as well.
//
//   const Growth g = measureGrowth(2000, [](int n) { return makeShape(n); },
//                                  [](const QByteArray& bytes) { read(bytes); });
//   expectLinear(g);
//   EXPECT_LT(g.peakMiB, 200);
#include <algorithm>
#include <functional>
#include <malloc.h>
#include <time.h>

#include <gtest/gtest.h>

namespace tvk::test {

// How many times the time a measured step is allowed to take: 1 in the optimised build, where a
// bound of the program ("answers within a second") is checked as it stands, 4 where a sanitizer
// checks every access of the code under test.
inline constexpr double kTimeAllowance =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    4.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    4.0;
#else
    1.0;
#endif
#else
    1.0;
#endif

struct Growth {
    int n = 0;
    double msAtN = 0;          // best of the runs at n
    double msAt4N = 0;         // best of the runs at 4n
    double peakMiB = 0;        // the most one read at 4n held above what was there before (the highest run)
    double peakMiBAtN = 0;     // the same at n (the lowest run), for the ratio
    double peakMiBAt4N = 0;    // the same at 4n (the lowest run), for the ratio
    long long blocksAtN = 0;   // blocks one read at n allocated (the lowest run)
    long long blocksAt4N = 0;  // the same at 4n
    double ratio() const { return msAt4N / std::max(msAtN, 0.05); }
    double memoryRatio() const { return peakMiBAt4N / std::max(peakMiBAtN, 0.25); }
    double blockRatio() const { return static_cast<double>(blocksAt4N) / static_cast<double>(std::max(blocksAtN, 1000LL)); }
};

namespace growth_detail {

struct Allocations {
    long long blocks = 0;    // blocks asked for
    long long bytes = 0;     // their bytes
    long long peakBytes = 0; // the most held at one time above the start
    long long keptBytes = 0; // held at the end above the start
};

// False where the test program keeps the allocator of a sanitizer: nothing is counted there.
bool countsAllocations();
// Counts what the calling thread allocates from now on, from zero.
void startCounting();
// Stops counting and answers what was counted.
Allocations stopCounting();

// The processor time of the calling thread in ms.
inline double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs read on the input once: its time in ms, the most it held at one time in MiB and its blocks.
template <class Input, class Read>
void measureOnce(const Input& input, Read& read, double& ms, double& peakMiB, long long& blocks)
{
    startCounting();
    const double start = threadMs();
    read(input);
    ms = threadMs() - start;
    const Allocations a = stopCounting();
    peakMiB = static_cast<double>(a.peakBytes) / (1024.0 * 1024.0);
    blocks = a.blocks;
}

template <class Input, class Read>
void timeAndPeak(const Input& input, Read& read, double& ms, double& peakMiB)
{
    long long blocks = 0;
    measureOnce(input, read, ms, peakMiB, blocks);
}

} // namespace growth_detail

// One read of what make(n) builds: its time in ms and the most memory it held at one time above the
// start in MiB (the input is built before the measure starts).
template <class Make, class Read>
void timeAndPeak(Make&& make, Read&& read, int n, double& ms, double& peakMiB)
{
    const auto input = make(n);
    growth_detail::timeAndPeak(input, read, ms, peakMiB);
}

// Builds the shape at n and 4n (make(n) returns the input), reads each a few times (read(input)),
// and keeps the best time of each size, the lowest memory and blocks of each size and the highest
// memory at 4n. Each run reads an input built anew, so that a read may use up what it is given.
// Where the times of the runs so far are more than kSettledRatio apart, up to kExtraRuns more are
// made: a machine loaded by other work takes from a run now and then, and the best of more runs is
// what the read itself costs. A read whose cost grows with the square of its input keeps its ratio
// of about 16 through any number of runs.
inline constexpr double kSettledRatio = 6.0;
inline constexpr int kExtraRuns = 6;

// The bound a test then checks the read at 4n against: while the best run so far is above it, the
// extra runs are made as well (a machine loaded by every test at once, or a sanitizer's, stretches
// a run's processor time too). A read that costs more than the bound keeps costing it in every run.
//   const GrowthBound bound(1000 * kTimeAllowance);
//   const Growth g = measureGrowth(...);
//   EXPECT_LT(g.msAt4N, 1000 * kTimeAllowance);
class GrowthBound {
public:
    explicit GrowthBound(double ms) : m_before(current()) { current() = ms; }
    ~GrowthBound() { current() = m_before; }
    GrowthBound(const GrowthBound&) = delete;
    GrowthBound& operator=(const GrowthBound&) = delete;
    static double& current()
    {
        thread_local double ms = 0;
        return ms;
    }

private:
    double m_before;
};

template <class Make, class Read>
Growth measureGrowth(int n, Make make, Read read, int runs = 3)
{
    // Memory a run frees stays with the allocator, so that a later run's time is not charged for
    // the system handing pages back and forth (the memory measure counts blocks, not pages).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    Growth g;
    g.n = n;
    g.msAtN = g.msAt4N = 1e300;
    g.peakMiBAtN = g.peakMiBAt4N = 1e300;
    g.blocksAtN = g.blocksAt4N = -1;
    const auto lowest = [](long long& kept, long long now) { kept = kept < 0 ? now : std::min(kept, now); };
    const double boundMs = GrowthBound::current();
    const auto settled = [&g, boundMs] { return g.ratio() <= kSettledRatio && (boundMs <= 0 || g.msAt4N < boundMs); };
    for (int run = 0; run < runs || (run < runs + kExtraRuns && !settled()); ++run) {
        double ms = 0;
        double peak = 0;
        long long blocks = 0;
        {
            const auto input = make(n);
            growth_detail::measureOnce(input, read, ms, peak, blocks);
        }
        g.msAtN = std::min(g.msAtN, ms);
        g.peakMiBAtN = std::min(g.peakMiBAtN, peak);
        lowest(g.blocksAtN, blocks);
        {
            const auto input = make(4 * n);
            growth_detail::measureOnce(input, read, ms, peak, blocks);
        }
        g.msAt4N = std::min(g.msAt4N, ms);
        g.peakMiBAt4N = std::min(g.peakMiBAt4N, peak);
        g.peakMiB = std::max(g.peakMiB, peak);
        lowest(g.blocksAt4N, blocks);
    }
    return g;
}

// About linear: the larger input takes at most maxRatio times the smaller one's time (a quadratic
// cost gives 16; sanitizer builds and a busy machine need the room, and under a sanitizer, whose
// allocator costs more the more memory a read has taken, half as much again, still below 16),
// allocates at most maxRatio times
// its blocks and holds at most maxRatio times its memory. Times below 1 ms, fewer than 1000 blocks and
// less than 1 MiB count as those. A shape so small that its read at n takes under 2 ms fails: there
// a read that grows with the square of its input would pass as well.
inline void expectLinear(const Growth& g, double maxRatio = 8.0)
{
    EXPECT_GE(g.msAtN, 2.0) << "n=" << g.n << " is too small to tell how the work grows: " << g.msAtN
                            << " ms";
    const double timeRatio = kTimeAllowance > 1.0 ? std::min(1.5 * maxRatio, 12.0) : maxRatio;
    EXPECT_LT(g.msAt4N, std::max(timeRatio, maxRatio) * std::max(g.msAtN, 1.0))
        << "n=" << g.n << ": " << g.msAtN << " ms, 4n: " << g.msAt4N << " ms";
    EXPECT_LE(static_cast<double>(g.blocksAt4N), maxRatio * static_cast<double>(std::max(g.blocksAtN, 1000LL)))
        << "n=" << g.n << ": " << g.blocksAtN << " blocks allocated, 4n: " << g.blocksAt4N;
    EXPECT_LT(g.peakMiBAt4N, maxRatio * std::max(g.peakMiBAtN, 1.0))
        << "n=" << g.n << ": " << g.peakMiBAtN << " MiB held at most, 4n: " << g.peakMiBAt4N << " MiB";
}

// The whole check for one shape: about linear (maxRatio as expectLinear takes it), the larger read
// within maxMs (kTimeAllowance times that under a sanitizer), and its peak memory within maxPeakMiB.
// Returns what was measured.
template <class Input>
Growth expectLinearGrowth(const char* shape, int n, const std::function<Input(int)>& build,
                          const std::function<void(const Input&)>& read, double maxMs, double maxPeakMiB,
                          double maxRatio = 8.0)
{
    SCOPED_TRACE(shape);
    const GrowthBound bound(maxMs * kTimeAllowance);
    const Growth g = measureGrowth(n, build, read);
    expectLinear(g, maxRatio);
    EXPECT_LT(g.msAt4N, maxMs * kTimeAllowance) << shape;
    EXPECT_LT(g.peakMiB, maxPeakMiB) << shape << ": the peak memory rose by " << g.peakMiB << " MiB";
    return g;
}

} // namespace tvk::test
