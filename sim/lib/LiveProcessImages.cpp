/*
 * Keeps a simulated station's input images moving, mirrors the master's output image per terminal
 * and feeds the cycle-time statistics. Both image directions go through layout(), which turns the
 * terminals into slots of bit offsets on each call, so reading and writing agree on where a
 * channel lies. advance() derives the inputs from the total elapsed time and runs the measured
 * cycles one by one, while afterWrite() fills the map that outputs() reads.
 */
#include "sim/lib/LiveProcessImages.h"

#include <algorithm>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

using namespace tvk::family;

namespace {

const StationExtensionRegistration liveProcessImagesRegistration(
    [](Station&) -> std::unique_ptr<CouplerBehaviour> { return std::make_unique<LiveProcessImages>(); });

// Gathers up to 16 bits, lowest first, across word borders: bit 24 with count 16 takes the high
// byte of word 1 and the low byte of word 2. Bits past the end of the image read as 0.
uint16_t bitsOf(const std::vector<uint16_t>& image, int bit, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count && i < 16; ++i) {
        const int b = bit + i;
        const size_t word = static_cast<size_t>(b / 16);
        if (word < image.size() && (image[word] >> (b % 16)) & 1)
            value |= 1u << i;
    }
    return static_cast<uint16_t>(value);
}

// Changes just the addressed bits, so neighbouring channels in the same word keep theirs; a field
// that runs past the image is cut off there.
void putBits(std::vector<uint16_t>& image, int bit, int count, uint32_t value)
{
    for (int i = 0; i < count; ++i) {
        const int b = bit + i;
        const size_t word = static_cast<size_t>(b / 16);
        if (word >= image.size())
            return;
        const auto mask = static_cast<uint16_t>(1u << (b % 16));
        // The test on 32 comes first because shifting a 32-bit value by 32 or more is undefined.
        const bool set = i < 32 && ((value >> i) & 1) != 0;   // bits beyond the value are 0
        image[word] = static_cast<uint16_t>(set ? image[word] | mask : image[word] & ~mask);
    }
}

bool ownsImage(Station& station, int position)
{
    const Terminal* t = station.terminal(position);
    return t && t->behaviour && t->behaviour->ownsProcessImage();
}

} // namespace

// A negative size means that the station gave none, and it is worked out here; a size of 0 is a
// real answer and stays. Type word 0x8401, for example, gives 4 input bits and no outputs.
Terminal::ImageSize LiveProcessImages::channelImage(const Terminal& t)
{
    Terminal::ImageSize size = t.image;
    if (t.typeNumber == 0) {
        // Known by its type word: one unit of the bits the word gives, in its directions.
        const int bits = (t.typeWord & 0x8000) ? (t.typeWord >> 8) & 0x7F : 0;
        if (size.inBits < 0)
            size.inBits = (t.typeWord & 1) ? bits : 0;
        if (size.outBits < 0)
            size.outBits = (t.typeWord & 2) ? bits : 0;
        size.channels = 1;
        return size;
    }
    if (size.inBits < 0 || size.outBits < 0) {
        const int v = t.channels.empty() ? 0 : (t.channels[0][kRegLayout] & 0xFF);
        // Layout value 200 means (200 - 191) * 16 = 144 bits, which the next line reduces to the
        // status byte and 8 whole words, 136 bits. A width of 32 gives 24.
        const int width = v <= 192 ? v : (v - 191) * 16;
        const int bits = width < 8 ? 8 : 8 + (width - 8) / 16 * 16;
        if (size.inBits < 0)
            size.inBits = bits;
        if (size.outBits < 0)
            size.outBits = bits;
    }
    size.channels = size.channels < 0 ? t.channelCount() : std::min(size.channels, t.channelCount());
    return size;
}

std::vector<LiveProcessImages::Slot> LiveProcessImages::layout(Station& station)
{
    std::vector<Slot> list;
    int inBit = 0;
    int outBit = 0;
    auto place = [&](const Terminal& t, bool digital) {
        const Terminal::ImageSize size = channelImage(t);
        // A terminal without bits in either direction gets no slot and moves no offset.
        for (int c = 0; c < size.channels && (size.inBits > 0 || size.outBits > 0); ++c) {
            Slot s;
            s.position = t.position;
            s.channel = c;
            s.digital = digital;
            if (size.inBits > 0) {
                s.inBit = inBit;
                s.inBits = size.inBits;
                inBit += size.inBits;
            }
            if (size.outBits > 0) {
                s.outBit = outBit;
                s.outBits = size.outBits;
                outBit += size.outBits;
            }
            list.push_back(s);
        }
    };
    // The channels of the terminals with a type number, then the bit-packed ones.
    for (const auto& t : station.terminals()) {
        if (t->typeNumber != 0 && !t->image.bitPacked)
            place(*t, false);
    }
    for (const auto& t : station.terminals()) {
        // A bit-packed terminal with a type number is placed in this second pass but is not marked
        // digital, so its inputs ramp instead of counting.
        if (t->typeNumber == 0 || t->image.bitPacked)
            place(*t, t->typeNumber == 0);
    }
    return list;
}

std::vector<uint16_t> LiveProcessImages::outputs(int position) const
{
    const auto it = m_outputs.find(position);
    return it == m_outputs.end() ? std::vector<uint16_t>{} : it->second;
}

void LiveProcessImages::advance(Station& station, int milliseconds)
{
    m_elapsedMs += milliseconds;
    m_stepRemainder += milliseconds;
    // One update is enough after a long step, since the values follow from the elapsed time: 250
    // ms drives the inputs once, for step 2, and carries 50 ms over. Time also runs on while the
    // inputs are held, so they jump to the current value on release.
    if (m_stepRemainder >= kStepMs) {
        m_stepRemainder %= kStepMs;
        if (!station.inputsHeld())
            driveInputs(station);
    }
    if (!m_measuring)
        return;
    m_cycleRemainder += milliseconds;
    // Each cycle changes the running statistics, so none may be skipped: 250 ms runs 25 of them.
    while (m_cycleRemainder >= kCycleMs) {
        m_cycleRemainder -= kCycleMs;
        cycle(station);
    }
}

void LiveProcessImages::driveInputs(Station& station)
{
    const int64_t steps = m_elapsedMs / kStepMs;
    const int64_t counts = m_elapsedMs / kDigitalStepMs;
    for (int n = 0; n < 4; ++n) {
        RegisterTable* table = station.table(kInputImageTable + n);
        if (!table)
            continue;
        for (const Slot& s : layout(station)) {
            // A terminal that owns its process image is left alone, yet layout() still reserves
            // its bits, so the slots behind it do not shift.
            if (s.inBit < 0 || ownsImage(station, s.position))
                continue;
            if (s.digital) {
                // The count wraps at the terminal's width: 4 bits at position 3 show 5 after 1000
                // ms and 0 after 6500 ms.
                putBits(table->values, s.inBit, s.inBits, static_cast<uint32_t>(counts + s.position));
                continue;
            }
            // A wider channel keeps its status byte; its data ramp up behind it.
            const int status = s.inBits > 8 ? 8 : 0;
            putBits(table->values, s.inBit, status, 0);
            // Position 2, channel 1 climbs by 5 + 6 + 7 = 18 a step, so it shows 180 after one
            // second. The mask keeps bit 15 clear, so a 16-bit signed reading does not turn
            // negative.
            putBits(table->values, s.inBit + status, s.inBits - status,
                    static_cast<uint32_t>(steps * (5 + 3 * s.position + 7 * s.channel)) & 0x7FFF);
        }
    }
}

void LiveProcessImages::afterWrite(Station& station, int table, int, int)
{
    if (table != kOutputImageTable)
        return;
    const RegisterTable* image = station.table(kOutputImageTable);
    if (!image)
        return;
    // The whole image is taken over whichever registers were written, so a terminal with outputs
    // gets its entry on the first write, holding 0 where nothing was set.
    for (const Slot& s : layout(station)) {
        if (s.outBit < 0)
            continue;
        std::vector<uint16_t>& out = m_outputs[s.position];
        const size_t index = static_cast<size_t>(s.channel);
        if (out.size() <= index)
            out.resize(index + 1, 0);
        out[index] = bitsOf(image->values, s.outBit, s.outBits);
    }
}

bool LiveProcessImages::command(Station& station, uint16_t code, uint16_t argument, uint16_t, uint16_t& status,
                                uint32_t& result)
{
    // Returning false leaves status and result untouched for a code that is not handled here.
    if (code != kCmdCycleTimeMeasurement && code != kCmdCycleTimeMeasurementState)
        return false;
    if (!station.table(kCycleTimeTable)) {
        status = kCmdStatusRefused;   // not a controller
        return true;
    }
    if (code == kCmdCycleTimeMeasurement) {
        m_measuring = argument != 0;
        // The first cycle comes a full 10 ms after the start. The statistics in the table are
        // kept, so a new start continues them.
        m_cycleRemainder = 0;
    } else {
        result = m_measuring ? 1 : 0;
    }
    status = kCmdStatusDone;
    return true;
}

void LiveProcessImages::cycle(Station& station)
{
    RegisterTable* table = station.table(kCycleTimeTable);
    if (!table || table->length() < 4)
        return;
    // 8 to 10 ms in units of 1/125 ms.
    const auto current = static_cast<uint16_t>(1000 + (m_cycles++ * 37) % 250);
    std::vector<uint16_t>& v = table->values;
    // A minimum of 0 counts as not yet set; otherwise no cycle could ever fall below it.
    v[0] = (v[0] == 0 || current < v[0]) ? current : v[0];
    v[1] = std::max(v[1], current);
    v[2] = current;
    // A running average in which the new cycle weighs one sixteenth: 1000 followed by 1037 gives
    // 16037 / 16 = 1002.
    v[3] = v[3] == 0 ? current : static_cast<uint16_t>((v[3] * 15u + current) / 16u);
}

void LiveProcessImages::restart(Station&)
{
    m_measuring = false;
    m_outputs.clear();
    m_elapsedMs = 0;
    m_stepRemainder = 0;
    m_cycleRemainder = 0;
}

} // namespace tvk::sim
