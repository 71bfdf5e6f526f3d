// Behaviour of the intelligent terminals whose user registers the terminal views show: PWM output
// (2752), incremental encoder (5851), pulse train output (2701), analog output (4552), SSI encoder
// (5551), incremental encoder with frequency window (5881) and up/down counter (5801).
//
// Their user registers start with the terminal's factory values: a channel whose register window
// the station file leaves all 0 gets them (at power-on as well). A station file that gives any
// value in the window keeps its own values; the option "defaults" = "off" keeps all registers 0.
// Writes follow the standard rules of a terminal channel (the code word in R31 opens R32..R63).
#include <algorithm>
#include <vector>

#include "sim/lib/Behaviours.h"
#include "sim/lib/FactoryValues.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

struct UserDefaults {
    const char* type;
    int first;                       // the first register of the window
    std::vector<uint16_t> values;    // R<first> onward
};

const std::vector<UserDefaults>& userDefaults()
{
    static const std::vector<UserDefaults> table = {
        // PWM: watchdog on, PWMH mode; period 1000 µs, duty cycle 50 %, pulse duration 5 × 8 µs.
        {"2752", 32, {0x0004, 0, 0, 1000, 16383, 5}},
        // Incremental encoder: counter mode, 4-fold evaluation.
        {"5851", 32, {0x8000}},
        // Pulse train: watchdog on (bit 2 clear), ramp function; modulo 1000, base frequencies
        // 100000 Hz and 20000 Hz, ramps 100/100, frequency factor 1000, slowing down 10, emergency 50.
        {"2701", 32, {0x0020, 0, 1000, 0, 0x86A0, 0x0001, 0x4E20, 0, 100, 100, 1000, 10, 50}},
        // Analog output: watchdog on; user offset 0, user gain 1.0 (0x4000), activation value 0.
        {"4552", 32, {0x0004, 0, 0x4000, 0}},
        // SSI encoder: Gray-binary conversion, 250 kHz, 25 bits.
        {"5551", 32, {0x0001, 0x0002, 25}},
        // Encoder with frequency window: frequency measurement on, window 10 ms.
        {"5881", 32, {0x0100, 10}},
        // Up/down counter: four tracks counting rising edges, Ti 100 µs, Tv 0 µs, Td 1000 µs.
        {"5801", 32, {0x0002, 100, 0, 1000, 0, 0, 0, 0, 0x0002, 100, 0, 1000, 0, 0, 0, 0,
                      0x0002, 100, 0, 1000, 0, 0, 0, 0, 0x0002, 100, 0, 1000}},
    };
    return table;
}

class UserRegisterDefaults : public TerminalBehaviour {
public:
    UserRegisterDefaults(Terminal& t, const UserDefaults& d) { applyFactoryValues(t, d.first, d.values); }
};

struct IntelligentTerminalsRegistrations {
    IntelligentTerminalsRegistrations()
    {
        for (const UserDefaults& d : userDefaults()) {
            registerTerminalBehaviour(QLatin1String(d.type), [&d](Terminal& t) -> std::unique_ptr<TerminalBehaviour> {
                return std::make_unique<UserRegisterDefaults>(t, d);
            });
        }
    }
};
const IntelligentTerminalsRegistrations intelligentTerminalsRegistrations;

} // namespace

} // namespace tvk::sim
