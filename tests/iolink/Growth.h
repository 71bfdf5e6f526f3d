#pragma once
// The cost of a reader as its input grows: the same shape is read at size n and at 4n, each read
// timed in processor time of its thread (the best of a few runs, so that a busy machine does not
// count against it) together with the rise of the process's peak memory while it ran. A cost that grows with the input grows about
// four times from n to 4n; one that grows with its square grows sixteen times.
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <time.h>
#include <malloc.h>


#include <gtest/gtest.h>

namespace tvk::test {

struct ReadCost {
    double ms = 0;
    long long peakRiseKb = -1;   // -1: the peak could not be followed on this system
};

namespace growth {

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when there is none.
inline long long statusKb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

// Lets the peak start again from what the process holds now; false where the system does not.
inline bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.close();
    return !out.fail();
}

} // namespace growth

// The processor time of the calling thread: what a busy machine takes from a run does not count.
inline double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run of read: its processor time and the rise of the peak memory while it ran.
inline ReadCost measureRead(const std::function<void()>& read)
{
    ReadCost cost;
    const bool followed = growth::resetPeak();
    const long long before = growth::statusKb("VmRSS");
    const double start = threadMs();
    read();
    cost.ms = threadMs() - start;
    const long long peak = growth::statusKb("VmHWM");
    if (followed && before >= 0 && peak >= 0)
        cost.peakRiseKb = peak - before;
    return cost;
}

// Reads the shape built at n and at 4n: the time may grow about linearly (well under the sixteen
// times of a quadratic cost, with room for slow builds and a busy machine; times below a few
// milliseconds count as those), the larger read stays within maxMs, and the peak memory rises by at
// most maxPeakRiseKb. Returns the cost of the larger read.
template <class Input>
ReadCost expectLinearGrowth(const char* shape, int n, const std::function<Input(int)>& build,
                            const std::function<void(const Input&)>& read, double maxMs, long long maxPeakRiseKb)
{
    SCOPED_TRACE(shape);
    // The memory a run frees stays with the allocator, so that the next run finds it at hand as a
    // program that reads again would: a larger input is not charged for the system handing memory
    // back and forth.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const Input small = build(n);
    const Input large = build(4 * n);
    // The best of a few runs of each.
    const auto best = [](const std::function<void()>& run) {
        ReadCost cost{1e300, -1};
        for (int i = 0; i < 3; ++i) {
            const ReadCost one = measureRead(run);
            cost.ms = std::min(cost.ms, one.ms);
            cost.peakRiseKb = std::max(cost.peakRiseKb, one.peakRiseKb);
        }
        return cost;
    };
    const ReadCost a = best([&] { read(small); });
    const ReadCost b = best([&] { read(large); });
    constexpr double kNoise = 5.0;   // ms
    EXPECT_LT(b.ms, 8.0 * std::max(a.ms, kNoise)) << shape << ": " << a.ms << " ms at n, " << b.ms << " ms at 4n";
    EXPECT_LT(b.ms, maxMs) << shape;
    if (b.peakRiseKb >= 0)
        EXPECT_LT(b.peakRiseKb, maxPeakRiseKb) << shape << ": the peak memory rose by " << b.peakRiseKb << " kB";
    return b;
}

} // namespace tvk::test
