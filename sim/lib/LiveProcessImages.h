#pragma once
// Process images that live, and the PLC cycle-time measurement of a controller: an extension that
// every simulated station carries.
//
// Layout (the simulated station's own, in bus order): every channel of a terminal with a type
// number takes one input word and one output word, word 0 onward; the digital terminals follow
// bit by bit behind those words, inputs and outputs counted apart (a digital terminal's type word
// gives its bit count in bits 8..14 and its directions in bits 0..1: 1 inputs, 2 outputs, 3 both).
//
// Inputs: every 100 ms of station time each channel word ramps up by its own step, and each
// digital input terminal counts up every 500 ms; the values are the same in the four input images
// (tables 114..117). Outputs: what the master writes to output image 1 (table 110) is put on the
// terminals; outputs() tells what a terminal holds. A restart clears both.
//
// Cycle-time measurement (commands kCmdCycleTimeMeasurement and kCmdCycleTimeMeasurementState, for
// stations with a table 98): while it runs, a PLC cycle of 8 to 10 ms passes every 10 ms of station
// time and table 98 holds minimum, maximum, current and average in units of 1/125 ms. Writing
// 0xFFFF, 0, 0, 0 restarts the statistics. A restart switches the measurement off.
#include <cstdint>
#include <map>
#include <vector>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class LiveProcessImages : public CouplerBehaviour {
public:
    struct Slot {
        int position = 0;
        int channel = 0;        // channel of a terminal with a type number; 0 for a digital terminal
        bool digital = false;
        int inBit = -1;         // bit offset in the input image (-1: no inputs)
        int inBits = 0;
        int outBit = -1;        // bit offset in the output image (-1: no outputs)
        int outBits = 0;
    };
    static std::vector<Slot> layout(Station& station);

    static constexpr int kStepMs = 100;
    static constexpr int kDigitalStepMs = 500;
    static constexpr int kCycleMs = 10;

    // What the terminal at a position holds on its outputs: one word per channel, or the output
    // bits of a digital terminal in word 0; empty when nothing was written to it.
    std::vector<uint16_t> outputs(int position) const;
    bool measuring() const { return m_measuring; }

    void advance(Station& station, int milliseconds) override;
    void afterWrite(Station& station, int table, int first, int count) override;
    bool command(Station& station, uint16_t code, uint16_t argument, uint16_t guard, uint16_t& status,
                 uint32_t& result) override;
    void restart(Station& station) override;

private:
    void driveInputs(Station& station);
    void cycle(Station& station);

    int64_t m_elapsedMs = 0;
    int m_stepRemainder = 0;
    int m_cycleRemainder = 0;
    uint32_t m_cycles = 0;
    bool m_measuring = false;
    std::map<int, std::vector<uint16_t>> m_outputs;
};

} // namespace tvk::sim
