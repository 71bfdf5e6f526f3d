#pragma once
// How the work of a reader grows with its input: the same shape is built at size n and 4n, each is
// read, and the time of the larger is compared with the smaller. A cost linear in the input gives a
// ratio of about 4, a quadratic one 16. The peak memory of each read is measured too (the resident
// set's high-water mark, reset before the read), so that a test can hold a reader to a bound.
//
//   const Growth g = measureGrowth(2000, [](int n) { return makeShape(n); },
//                                  [](const QByteArray& bytes) { read(bytes); });
//   expectLinear(g);
//   EXPECT_LT(g.peakMiB, 200);
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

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

} // namespace growth_detail

// Runs read on what make builds, once: the time in ms, and the peak memory above the start in MiB.
template <class Make, class Read>
void timeAndPeak(Make& make, Read& read, int n, double& ms, double& peakMiB)
{
    auto input = make(n);
    const bool peakKnown = growth_detail::resetPeak();
    const double before = growth_detail::statusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    read(input);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    peakMiB = peakKnown ? std::max(0.0, growth_detail::statusKiB("VmHWM") - before) / 1024.0 : 0.0;
}

// Builds the shape at n and 4n (make(n) returns the input), reads each a few times (read(input)),
// and keeps the best time of each size and the highest peak.
template <class Make, class Read>
Growth measureGrowth(int n, Make make, Read read, int runs = 3)
{
    Growth g;
    g.n = n;
    g.msAtN = g.msAt4N = 1e300;
    for (int run = 0; run < runs; ++run) {
        double ms = 0;
        double peak = 0;
        timeAndPeak(make, read, n, ms, peak);
        g.msAtN = std::min(g.msAtN, ms);
        timeAndPeak(make, read, 4 * n, ms, peak);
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

} // namespace tvk::test
