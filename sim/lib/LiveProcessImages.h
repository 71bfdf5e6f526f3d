#pragma once
// Process images that live, and the PLC cycle-time measurement of a controller: an extension that
// every simulated station carries.
//
// Layout, as the coupler packs its terminals (and as the program's mapping reads it): the channels
// of the terminals with a type number first, in bus order, each taking its bits of the input
// image and of the output image, inputs and outputs counted apart from bit 0; the digital
// terminals (and those the station file marks bit-packed) follow bit by bit behind them, again
// inputs and outputs apart. A channel's bits are those the station file gives the terminal
// (Terminal::image); otherwise its status byte and the whole data words that its layout width
// holds (R11 low byte, 0..192 bits, or (v - 191) * 16 above): 8 bits for a width below 24, 24 for
// 24, 40 for 40 ... A digital terminal is one unit of the bits its type word gives (bits 8..14 the
// count, bits 0..1 the directions: 1 inputs, 2 outputs, 3 both; none without bit 15).
//
// Inputs: every 100 ms of station time each channel's data ramps up by its own step (behind the
// status byte of a channel wider than 8 bits), and each digital input terminal counts up every
// 500 ms (not while the station holds its inputs); the values are the same in the four input
// images (tables 114..117). Outputs: what the
// master writes to output image 1 (table 110) is put on the terminals; outputs() tells what a
// terminal holds. A restart clears both.
//
// Cycle-time measurement (commands kCmdCycleTimeMeasurement and kCmdCycleTimeMeasurementState, for
// stations with a table 98): while it runs, a PLC cycle of 8 to 10 ms passes every 10 ms of station
// time and table 98 holds minimum, maximum, current and average in units of 1/125 ms. Writing
// 0xFFFF, 0, 0, 0 restarts the statistics. A restart switches the measurement off.
#include <cstdint>
#include <map>
#include <vector>

#include "sim/lib/Behaviours.h"
#include "sim/lib/Station.h"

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
    // The bits of one channel of a terminal with a type number, inputs and outputs, and how many
    // of its channels take them.
    static Terminal::ImageSize channelImage(const Terminal& terminal);

    static constexpr int kStepMs = 100;
    static constexpr int kDigitalStepMs = 500;
    static constexpr int kCycleMs = 10;

    // What the terminal at a position holds on its outputs: the first 16 bits of each channel, or
    // the output bits of a digital terminal in word 0; empty when nothing was written to it.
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
