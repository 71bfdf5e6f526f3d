// Behaviour of the serial interface terminals (6551, 6581, 6501, 6591, 6521): their user
// registers R32..R35 (6521: R32..R36) start with the factory values (9600 baud, 8 data bits without
// parity, one stop bit, 3 data bytes), and the command 0x7000 in R7, written while R31 holds the
// code word, sets every channel back to them.
//
// The safety-connection terminal (6654) opens its registers to its own code word (unless the station
// file names another) and keeps R20, the number of its connections, below firmware 0x0102.
#include <vector>

#include "sim/lib/Behaviours.h"
#include "sim/lib/FactoryValues.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

constexpr uint16_t kFactoryCommand = 0x7000;

class SerialTerminal : public TerminalBehaviour {
public:
    SerialTerminal(Terminal& t, std::vector<uint16_t> values) : m_values(std::move(values))
    {
        applyFactoryValues(t, 32, m_values);
    }

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override
    {
        if (reg != family::kRegCommand || value != kFactoryCommand)
            return false;
        if (t.channels[static_cast<size_t>(channel)][family::kRegCodeWord] != t.effectiveCodeWord())
            return false;
        for (ChannelRegisters& regs : t.channels) {
            for (size_t k = 0; k < m_values.size(); ++k)
                regs[32 + k] = m_values[k];
        }
        return false;
    }

private:
    std::vector<uint16_t> m_values;
};

class SafetyConnections : public TerminalBehaviour {
public:
    explicit SafetyConnections(Terminal& t)
    {
        if (t.codeWord == 0)
            t.codeWord = family::kSafetyCodeWord;
    }

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t) override
    {
        constexpr uint16_t kFirmwareUnlocking = 0x0102;
        return reg == 20 && t.channels[static_cast<size_t>(channel)][family::kRegFirmware] < kFirmwareUnlocking;
    }
};

struct SerialTerminalsRegistrations {
    SerialTerminalsRegistrations()
    {
        const struct {
            const char* type;
            std::vector<uint16_t> values;
        } terminals[] = {
            {"6551", {6, 3, 0, 3}}, {"6581", {6, 3, 0, 3}}, {"6501", {6, 3, 0, 3}},
            {"6591", {6, 3, 0, 3}}, {"6521", {6, 3, 0, 3, 100}},
        };
        for (const auto& t : terminals) {
            registerTerminalBehaviour(QLatin1String(t.type), [values = t.values](Terminal& term) {
                return std::make_unique<SerialTerminal>(term, values);
            });
        }
        registerTerminalBehaviour(QStringLiteral("6654"), [](Terminal& t) { return std::make_unique<SafetyConnections>(t); });
    }
};
const SerialTerminalsRegistrations serialTerminalsRegistrations;

} // namespace

} // namespace tvk::sim
