// The mapping benchmark: maps a station of 255 terminals (tables built here) 100 times through
// CreateTerminals2 and prints the median time of one mapping and its ratio to the 20 ms goal.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "services/mapping/entry/HvIntf.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"

using namespace tvk;
using namespace tvk::mapping;

// Times a synthetic mapping and prints the median against a fixed goal. It fills the register
// tables once, then calls CreateTerminals2 in a loop, with only that call between the two clock
// readings. The first negative result ends the program with exit code 1. A median above the goal
// is only printed and does not change the exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString catalogue = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QStringLiteral(TVK_RESOURCES_DIR "/GantrixTerminals.xml");
    QTemporaryDir dir;
    HvIntf intf(catalogue, dir.filePath(QStringLiteral("mapping.txt")));
    QString error;
    std::shared_ptr<sim::Station> station(
        sim::Station::fromXml(QStringLiteral("<Station name=\"bench\"><Coupler type=\"3880\"/></Station>"), &error));
    const DevComPtr device = std::make_shared<sim::SimDeviceObj>(station);

    // A coupler with 255 terminals: analog inputs and outputs, counters and digital terminals.
    std::array<uint16_t, 256> t0{}, t6{}, t9{}, t119{};
    t0[246] = 1;
    t9[0] = 3880;
    struct Kind {
        uint16_t word;
        // For example, 0x0218 is 2 channels of 24 bits, 0x0401 is 4 channels of 1 bit and 0x0130
        // is 1 channel of 48 bits.
        uint16_t size;        // table 6: channels << 8 | bits
        uint16_t descriptor;  // table 119
    };
    const Kind kinds[] = {
        {3052, 0x0218, 0x000F}, {0x8401, 0x0401, 0x000F}, {4552, 0x0218, 0x000F},
        {0x8802, 0x0801, 0x000F}, {5551, 0x0130, 0x000F},
    };
    // The five kinds repeat by position: p = 1 takes kinds[1], p = 5 takes kinds[0], so 255
    // positions give 51 terminals of each kind. Tables 9 and 6 are indexed by position, with the
    // coupler at 0, while table 119 starts with terminal 1 at index 0 and is therefore passed with
    // 255 entries.
    for (int p = 1; p <= 255; ++p) {
        const Kind& k = kinds[p % std::size(kinds)];
        t9[static_cast<size_t>(p)] = k.word;
        t6[static_cast<size_t>(p)] = k.size;
        t119[static_cast<size_t>(p - 1)] = k.descriptor;
    }
    // The size must not be below the 2048 passed to CreateTerminals2 as the record limit.
    std::vector<MapInfo> records(2048);
    std::vector<double> ms;
    int32_t count = 0;
    for (int run = 0; run < 100; ++run) {
        // Tables 0 and 9 go in as writable pointers, so each run gets new copies, made before the
        // clock starts.
        std::array<uint16_t, 256> t0c = t0, t9c = t9;
        const auto start = std::chrono::steady_clock::now();
        const int32_t hr = intf.CreateTerminals2(device, 1033, 2048, records.data(), t0c.data(), 256, nullptr, 0, nullptr,
                                                 0, nullptr, 0, t6.data(), 256, t9c.data(), 256, t119.data(), 255,
                                                 nullptr, 0, &count);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (hr < 0) {
            std::printf("the mapping failed (%d, records %d)\n", hr, count);
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 100 sorted times the middle pair is at indices 49 and 50; another run count needs other
    // indices.
    const double median = (ms[49] + ms[50]) / 2;
    const double goal = 20.0;
    std::printf("mapping of 255 terminals: %d records, 100 runs\n", count);
    std::printf("median %.2f ms  (min %.2f ms, max %.2f ms)  goal %.0f ms  median / goal %.3f\n", median, ms.front(),
                ms.back(), goal, median / goal);
    return count > 0 ? 0 : 1;
}
