// Behaviour of the three-phase power measurement terminal 3253 (one register channel per phase).
//
// - The code word in R31 of channel 0 opens the guarded registers of all three channels.
// - The terminal has a user code word of its own (Option "userCodeWord", default 0). R31 of
//   channel 0 takes 0, the terminal code word and the user code word; any other value reads back 0.
// - Commands in R7 of a channel, while R31 of channel 0 holds the user code word: 0x1004 deletes
//   the channel's energy consumption (R12 low word, R13 high word), 0x1014 saves it (copied to R14
//   and R15); a value equal to R5 of channel 0 becomes the new user code word. A command that is
//   taken stays in R7 (the page reads it back); one that is not reads back 0.
#include "interfaces/DeviceFamily.h"
#include "sim/lib/Behaviours.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

constexpr uint16_t kDelete = 0x1004;
constexpr uint16_t kSave = 0x1014;
constexpr int kRegNewCodeWord = 5;
constexpr int kRegEnergyLow = 12;
constexpr int kRegSavedLow = 14;

bool guarded(int reg)
{
    return (reg >= 16 && reg <= 30) || reg >= family::kRegFeature;
}

class PowerMeter : public TerminalBehaviour {
public:
    explicit PowerMeter(Terminal& t)
    {
        const auto it = t.options.find(QStringLiteral("userCodeWord"));
        if (it != t.options.end())
            userCodeWord = static_cast<uint16_t>(it->second.toUInt(nullptr, 0));
    }

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override
    {
        ChannelRegisters& first = t.channels[0];
        ChannelRegisters& regs = t.channels[static_cast<size_t>(channel)];
        if (reg == family::kRegCodeWord && channel == 0) {
            const bool known = value == 0 || value == t.effectiveCodeWord() || value == userCodeWord;
            first[family::kRegCodeWord] = known ? value : 0;
            return true;
        }
        if (guarded(reg) && channel != 0) {
            if (first[family::kRegCodeWord] == t.effectiveCodeWord())
                regs[static_cast<size_t>(reg)] = value;
            return true;
        }
        if (reg != family::kRegCommand)
            return false;
        const bool open = first[family::kRegCodeWord] == userCodeWord;
        if (value == 0 || !open) {
            regs[family::kRegCommand] = 0;
            return true;
        }
        if (value == kDelete) {
            regs[kRegEnergyLow] = regs[kRegEnergyLow + 1] = 0;
        } else if (value == kSave) {
            regs[kRegSavedLow] = regs[kRegEnergyLow];
            regs[kRegSavedLow + 1] = regs[kRegEnergyLow + 1];
        } else if (channel == 0 && value == first[kRegNewCodeWord]) {
            userCodeWord = value;
        } else {
            regs[family::kRegCommand] = 0;
            return true;
        }
        regs[family::kRegCommand] = value;
        return true;
    }

    uint16_t userCodeWord = 0;
};

const TerminalRegistration powerMeterTerminalRegistration(QStringLiteral("3253"),
                                        [](Terminal& t) { return std::make_unique<PowerMeter>(t); });

} // namespace

} // namespace tvk::sim
