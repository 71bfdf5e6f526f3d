// Behaviour of the counter, analog, output-watchdog, current-limit and temperature terminals whose
// user registers the second set of terminal views shows: counter (1751), analog input and output
// (4264), output watchdog (2162), current limit (2334 and its variant 1001), analog inputs with
// feature register (3514, 3524, 3552, 3582, 3852), thermocouple (3952), bridge input (3971),
// measuring terminal (3141) and resistance thermometers (3002, 3008, 3052 with its variant 9191,
// 3058 variant 10).
//
// As the intelligent terminals, their user registers start with the terminal's factory values when
// the station file leaves the window all 0 (option "defaults" = "off" keeps them 0). The variant
// (extension number, R29) chooses the factory values where a variant has other registers.
// Feature bits that the terminal sets itself cannot be written by the master: a write keeps them
// as the terminal has them.
#include <algorithm>
#include <vector>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Behaviours.h"
#include "sim/lib/FactoryValues.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

struct AnalogDefaults {
    const char* type;
    int suffix;                      // R29; -1: any variant without an entry of its own
    int first;                       // the first register of the window
    std::vector<uint16_t> values;    // R<first> onward
    uint16_t readOnlyFeatureBits = 0;   // bits of R32 that only the terminal sets
};

const std::vector<AnalogDefaults>& analogDefaults()
{
    static const std::vector<AnalogDefaults> table = {
        // Counter: 32/24-bit up/down counter.
        {"1751", -1, 32, {0x0100}},
        // Analog input and output: manufacturer scaling of input and output; user gains 1.0 (0x4000).
        {"4264", -1, 32, {0x0202, 0, 0x4000, 0, 0, 0x4000}},
        // Output watchdog: watchdog time 100 ms (200 × 500 µs), minimum fall time 1 ms.
        {"2162", -1, 32, {0, 0, 0, 200, 2, 0}},
        // Current limit: 500 mA and 100 ms for each of the four outputs (units of 10 mA and 10 ms).
        {"2334", -1, 34, {50, 50, 50, 50, 10, 10, 10, 10}},
        // Its variant 1001: switching threshold code 3 (111 mA).
        {"2334", 1001, 5, {3, 0, 0}},
        // Analog inputs with feature register: manufacturer scaling, limits 30000 and 2000, IIR 50 Hz.
        {"3552", -1, 32, {0x0002, 0, 0, 30000, 2000, 0x0300}},
        {"3582", -1, 32, {0x1002, 0, 0, 30000, 2000, 0x0300}, 0x1000},
        {"3524", -1, 32, {0x1002, 0, 0, 30000, 2000, 0}, 0x1000},
        {"3514", -1, 32, {0x0002, 0, 0, 30000, 2000, 0}},
        {"3852", -1, 32, {0x0002, 0, 0, 30000, 2000}},
        // Thermocouple: manufacturer scaling, type K.
        {"3952", -1, 32, {0x1002}},
        // Bridge input: manufacturer scaling, gain 16x.
        {"3971", -1, 32, {0x0002, 0, 0, 0, 0, 0, 0x0010}},
        // Measuring terminal: watchdog, scaled presentation, zero compensation every minute.
        {"3141", -1, 32, {0x2004, 0x0004}},
        // Resistance thermometers: manufacturer scaling with PT100 (PT1000 on the variant 9191).
        {"3052", -1, 32, {0x0002}},
        {"3052", 9191, 32, {0x2002}},
        {"3051", -1, 32, {0x0002}},
        {"3054", -1, 32, {0x0002}},
        {"3008", -1, 32, {0x0003}},
        // High resolution: user scaling, PT1000, filter 50 Hz.
        {"3002", -1, 32, {0x0201}},
        // NTC variant 10: scaling, PT1000, element NTC10K; user-defined element b = 3960, 10000 Ω,
        // 25 °C, -40 °C, 130 °C.
        {"3058", 10, 32, {0x0003, 0, 0, 0, 0, 0, 0, 55, 0, 3960, 1000, 25, 65496, 130}},
    };
    return table;
}

class AnalogTerminal : public TerminalBehaviour {
public:
    AnalogTerminal(Terminal& t, const AnalogDefaults& d) : m_readOnly(d.readOnlyFeatureBits)
    {
        applyFactoryValues(t, d.first, d.values);
    }

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override
    {
        if (reg != family::kRegFeature || m_readOnly == 0)
            return false;
        const uint16_t now = t.channels[static_cast<size_t>(channel)][static_cast<size_t>(reg)];
        t.writeRegister(channel, reg, static_cast<uint16_t>((value & ~m_readOnly) | (now & m_readOnly)));
        return true;
    }

private:
    uint16_t m_readOnly;
};

// The entry of a type for the terminal's variant, else the type's entry for any variant.
const AnalogDefaults* defaultsFor(const QString& type, int suffix)
{
    const AnalogDefaults* any = nullptr;
    for (const AnalogDefaults& d : analogDefaults()) {
        if (type != QLatin1String(d.type))
            continue;
        if (d.suffix == suffix)
            return &d;
        if (d.suffix < 0)
            any = &d;
    }
    return any;
}

struct AnalogTerminalsRegistrations {
    AnalogTerminalsRegistrations()
    {
        std::vector<QString> types;
        for (const AnalogDefaults& d : analogDefaults()) {
            const QString type = QLatin1String(d.type);
            if (std::find(types.begin(), types.end(), type) != types.end())
                continue;
            types.push_back(type);
            registerTerminalBehaviour(type, [type](Terminal& t) -> std::unique_ptr<TerminalBehaviour> {
                const int suffix = t.channels.empty() ? 0 : t.channels.front()[29];
                const AnalogDefaults* d = defaultsFor(type, suffix == 0xFFFF ? 0 : suffix);
                if (!d)
                    return nullptr;
                return std::make_unique<AnalogTerminal>(t, *d);
            });
        }
    }
};
const AnalogTerminalsRegistrations analogTerminalsRegistrations;

} // namespace

} // namespace tvk::sim
