#include "sim/lib/FieldbusParameters.h"

#include <algorithm>
#include <vector>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

struct Family {
    std::vector<int> types;      // coupler type numbers
    std::vector<int> busCodes;   // bus codes of box order numbers
    std::vector<uint16_t> values;   // from R0 on; the rest is 0
};

// CANopen: node guarding 100 ms with life-time factor 3 in R2/R3, the bit rates for DIP 7,8 =
// (0,0) .. (1,1) in R34..R37: 1000, 500, 250, 100 kbit/s.
std::vector<uint16_t> canOpenValues()
{
    std::vector<uint16_t> v(38, 0);
    v[0] = 0x0001;
    v[2] = 100;
    v[3] = 3;
    v[34] = 0;
    v[35] = 2;
    v[36] = 3;
    v[37] = 5;
    return v;
}

// The values are those of a coupler as delivered: watchdogs on, the fieldbus's usual bit rates
// and data lengths. The table keeps its length (256 unless the station file says otherwise): the
// program reads some couplers beyond the window of their view (the station number of the DeviceNet
// couplers in R8 of a 255-register read).
const std::vector<Family>& families()
{
    static const std::vector<Family> f{
        // Raylink: interrupts off, watchdog 100 ms.
        {{2550, 2580, 2750}, {200, 208}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 100}},
        // PROFIBUS, combined DP/FMS: mode DP and FMS, min. TSDR 11, 32 bytes diagnostic data.
        {{3550, 3850}, {}, {0x0000, 11, 32}},
        // PROFIBUS DP with DPV1: MSAC_C1 on with 1 C2 connection, TSDR 11, data lengths, baud-rate
        // watchdog factor 10 (1 s), user watchdog 3 cycles, parameter data 32 bytes.
        {{3580, 3880, 3800, 3750},
         {310, 318},
         {0x0101, 11, 128, 128, 32, 32, 240, 10, 3, 0, 0, 0, 0, 0, 32, 0}},
        // Interbus: byte sizes supported, device diagnostic on, internal watchdog 100 ms.
        {{4550, 4580, 4750}, {}, {0x0004, 0x0001, 100}},
        // CAN: 250 kbit/s, node class 2 with guard time 100 ms and life-time factor 3, timers off.
        {{5550}, {}, {2, 2, 100, 3}},
        {{5850, 5880, 5800, 5870, 5871}, {}, canOpenValues()},
        // CANopen box modules: the same four bit rates in R0..R3, no automatic detection.
        {{}, {510, 518}, {0, 2, 3, 5, 0, 0}},
        // DeviceNet: poll mode produced and consumed digital + analog, change of state digital.
        {{5050, 5080, 5000}, {}, {0x0404, 0x0104, 0, 0, 0x0504, 0}},
        // Serial: watchdog 1000 ms, RTU, 8 data bits no parity 1 stop, 19200 baud, end of frame
        // 5 ms (RTU) and 1 s (ASCII).
        {{7950, 7970}, {730, 738}, {1000, 0, 0x0001, 1, 5, 1}},
        // Watchdog 100 ms, response delay 0, start delay 1000 ms.
        {{8550, 8850}, {800, 808, 810, 818}, {100, 0, 1000}},
    };
    return f;
}

// Box modules: the default profile of the box type in R0..R4, inhibit time 0.
void applyBoxProfile(Station& station, RegisterTable& t)
{
    uint16_t order = 0;
    station.peek(0, 0, 201, order);
    uint16_t even = 0;
    uint16_t odd = 0;
    switch (order) {
    case 1550: even = 0x1804; break;
    case 2550: even = 0x2C04; odd = 0x2204; break;
    case 2950: even = 0x3F04; odd = 0x2104; break;
    case 2250: even = 0x4004; odd = 0x2204; break;
    default: return;
    }
    if (t.length() < 5)
        return;
    t.values[0] = t.values[2] = t.values[4] = even;
    t.values[1] = t.values[3] = odd;
}

} // namespace

void applyFieldbusParameterTable(Station& station)
{
    uint16_t busCode = 0;
    uint16_t boxType = 0;
    station.peek(0, 0, 202, busCode);
    station.peek(0, 0, 201, boxType);
    const bool box = boxType != 0;
    RegisterTable* t = station.table(family::kParameterTable);
    if (!t)
        return;
    if (box && (busCode == 520 || busCode == 528)) {
        std::fill(t->values.begin(), t->values.end(), 0);
        applyBoxProfile(station, *t);
        return;
    }
    for (const Family& f : families()) {
        const auto& keys = box ? f.busCodes : f.types;
        const int key = box ? busCode : station.couplerType;
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            continue;
        std::fill(t->values.begin(), t->values.end(), 0);
        std::copy_n(f.values.begin(), std::min(f.values.size(), t->values.size()), t->values.begin());
        return;
    }
}

} // namespace tvk::sim
