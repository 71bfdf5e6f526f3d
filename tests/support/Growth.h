#pragma once
// How the work of a reader grows with its input: the same shape is built at size n and 4n, each is
// read, and the time of the larger is compared with the smaller. A cost linear in the input gives a
// ratio of about 4, a quadratic one 16. The peak memory of each read is measured too (the resident
// set's high-water mark, reset before the read), so that a test can hold a reader to a bound.
//
// Times are the processor time of the reading thread, the best of a few runs: what a busy machine
// takes from a run does not count against the reader. Memory a run frees stays with the allocator,
// so that a larger input is not charged for the system handing memory back and forth.
//
//   const Growth g = measureGrowth(2000, [](int n) { return makeShape(n); },
//                                  [](const QByteArray& bytes) { read(bytes); });
//   expectLinear(g);
//   EXPECT_LT(g.peakMiB, 200);
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <time.h>

#include <gtest/gtest.h>

namespace tvk::test {

struct Growth {
    int n = 0;
    double msAtN = 0;      // best of the runs at n
    double msAt4N = 0;     // best of the runs at 4n
    double peakMiB = 0;    // the highest memory one read at 4n took above what was there before
    double ratio() const { return msAt4N / std::max(msAtN, 0.05); }
};

namespace growth_detail {

// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); 0 when it cannot be read.
inline double statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtod(line.c_str() + prefix.size(), nullptr);
    }
    return 0;
}

// Sets the high-water mark back to the present resident set; false where the system does not let it.
inline bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

// The processor time of the calling thread in ms.
inline double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs read on the input once: its time in ms and its peak memory above the start in MiB.
template <class Input, class Read>
void timeAndPeak(const Input& input, Read& read, double& ms, double& peakMiB)
{
    const bool peakKnown = resetPeak();
    const double before = statusKiB("VmRSS");
    const double start = threadMs();
    read(input);
    ms = threadMs() - start;
    peakMiB = peakKnown ? std::max(0.0, statusKiB("VmHWM") - before) / 1024.0 : 0.0;
}

} // namespace growth_detail

// One read of what make(n) builds: its time in ms and its peak memory above the start in MiB (the
// input is built before the measure starts).
template <class Make, class Read>
void timeAndPeak(Make& make, Read& read, int n, double& ms, double& peakMiB)
{
    const auto input = make(n);
    growth_detail::timeAndPeak(input, read, ms, peakMiB);
}

// Builds the shape at n and 4n (make(n) returns the input), reads each a few times (read(input)),
// and keeps the best time of each size and the highest peak.
template <class Make, class Read>
Growth measureGrowth(int n, Make make, Read read, int runs = 3)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const auto small = make(n);
    const auto large = make(4 * n);
    Growth g;
    g.n = n;
    g.msAtN = g.msAt4N = 1e300;
    for (int run = 0; run < runs; ++run) {
        double ms = 0;
        double peak = 0;
        growth_detail::timeAndPeak(small, read, ms, peak);
        g.msAtN = std::min(g.msAtN, ms);
        growth_detail::timeAndPeak(large, read, ms, peak);
        g.msAt4N = std::min(g.msAt4N, ms);
        g.peakMiB = std::max(g.peakMiB, peak);
    }
    return g;
}

// About linear: the larger input takes at most maxRatio times the smaller one's time (a quadratic
// cost gives 16; sanitizer builds and a busy machine need the room), or is too quick to tell.
inline void expectLinear(const Growth& g, double maxRatio = 8.0, double quickMs = 30.0)
{
    if (g.msAt4N < quickMs)
        return;
    EXPECT_LT(g.ratio(), maxRatio) << "n=" << g.n << ": " << g.msAtN << " ms, 4n: " << g.msAt4N << " ms";
}

// The whole check for one shape: about linear (times below a few milliseconds count as those), the
// larger read within maxMs, and its peak memory within maxPeakMiB. Returns what was measured.
template <class Input>
Growth expectLinearGrowth(const char* shape, int n, const std::function<Input(int)>& build,
                          const std::function<void(const Input&)>& read, double maxMs, double maxPeakMiB)
{
    SCOPED_TRACE(shape);
    const Growth g = measureGrowth(n, build, read);
    constexpr double kNoiseMs = 5.0;
    EXPECT_LT(g.msAt4N, 8.0 * std::max(g.msAtN, kNoiseMs))
        << shape << ": " << g.msAtN << " ms at n, " << g.msAt4N << " ms at 4n";
    EXPECT_LT(g.msAt4N, maxMs) << shape;
    EXPECT_LT(g.peakMiB, maxPeakMiB) << shape << ": the peak memory rose by " << g.peakMiB << " MiB";
    return g;
}

} // namespace tvk::test
