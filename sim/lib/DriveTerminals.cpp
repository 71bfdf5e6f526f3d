// Behaviour of the drive, output and power terminals whose register pages TvkTermHw offers: dimmer
// (2371, control-value variant 2361), motor starter (8551), analog outputs (4294, 4298), DC motor
// output stage (2792), DC motor with encoder (2772) and valve current output (2795).
//
// Their user registers start with the terminal's factory values (as the intelligent terminals do:
// a window the station file leaves all 0 gets them; option "defaults" = "off" keeps them 0).
// Beyond that:
//   - 2772 opens its guarded registers with the terminal user code word, not the terminal code
//     word; its R1 selects what R9 shows: family::kBusFirmwareSelect the firmware of its
//     terminal-bus side (option "busFirmware", two characters, default "1A"), any other value the
//     terminal's own firmware.
//   - 8551 takes the software-reset command (R7 = family::kTerminalSoftwareReset) only while R31
//     holds the terminal user code word; it then clears R7. Without it the command stays in R7 and
//     nothing happens.
#include <vector>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Behaviours.h"
#include "sim/lib/FactoryValues.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

struct DriveDefaults {
    const char* type;
    std::vector<uint16_t> values;   // R32 onward
};

const std::vector<DriveDefaults>& driveDefaults()
{
    static const std::vector<DriveDefaults> table = {
        // Dimmer: watchdog on; gain 1.0 (256), ramp 200 ms, time-out 1000 ms (100 x 10 ms), 100 %
        // on / 0 % off at a time-out, automatic load detection, stay off, 50 Hz.
        {"2371", {0x0000, 0, 256, 2, 100, 32767, 0, 0, 0, 0}},
        {"2361", {0x0000, 0, 256, 2, 100, 32767, 0, 0, 0, 0}},
        // Motor starter: both directions enabled; per phase 10.0 A rated current, threshold 50,
        // 253.0 V / 195.0 V, 12.00 A overload, 1.00 A underload; difference 2.00 A, class 10 s,
        // measuring time 100 ms.
        {"8551", {0x0003, 1000, 50, 2530, 1950, 1200, 100, 1000, 50, 2530, 1950, 1200, 100, 1000, 50, 2530, 1950,
                  1200, 100, 200, 10, 100}},
        // Analog outputs: user gain 16384, nothing else set.
        {"4294", {0x0000, 0, 16384, 0}},
        {"4298", {0x0000, 0, 16384, 0}},
        // DC motor output stage: controller on; gain 1.0, 1000 mA / 700 mA, resistance 1.50 Ohm,
        // mixed decay 50 %, Kp 1.0, I-part window 10 %, maximum 100 %, Tn 100, monitoring 100 ms.
        {"2792", {0x0000, 0, 4096, 0, 1000, 700, 0, 0, 150, 50, 4096, 10, 100, 100, 100}},
        // DC motor with encoder: 1000 mA / 700 mA, 24.00 V, Kp 1.500, Ki 0.100, windows 10 % / 20 %,
        // reduced 500 mA, 1024 increments, 3000 RPM, 2.75 Ohm, threshold 80 %, 100 ms / 1000 ms.
        {"2772", {0x0000, 0x0000, 1000, 700, 24000, 1500, 100, 10, 20, 500, 1024, 3000, 275, 80, 100, 1000}},
        // Valve current output: gain 1.0, 1000 mA, dithering 100 Hz at 10 %.
        {"2795", {0x0000, 0, 4096, 0, 1000, 100, 10}},
    };
    return table;
}

class DriveTerminal : public TerminalBehaviour {
public:
    DriveTerminal(Terminal& t, const DriveDefaults& d) { applyFactoryValues(t, 32, d.values); }
};

class EncoderMotor : public DriveTerminal {
public:
    EncoderMotor(Terminal& t, const DriveDefaults& d)
        : DriveTerminal(t, d)
    {
        t.codeWord = family::kTerminalUserCodeWord;
        for (const ChannelRegisters& regs : t.channels)
            m_firmware.push_back(regs[family::kRegFirmware]);
        const auto option = t.options.find(QStringLiteral("busFirmware"));
        const QString fw = option != t.options.end() ? option->second.trimmed() : QStringLiteral("1A");
        if (fw.size() == 2)
            m_busFirmware = static_cast<uint16_t>((fw[0].unicode() << 8) | fw[1].unicode());
    }

    void beforeRead(Terminal& t, int channel, int /*first*/, int /*count*/) override
    {
        ChannelRegisters& regs = t.channels[static_cast<size_t>(channel)];
        regs[family::kRegFirmware] = regs[family::kRegBusSelect] == family::kBusFirmwareSelect
            ? m_busFirmware
            : m_firmware[static_cast<size_t>(channel)];
    }

private:
    std::vector<uint16_t> m_firmware;
    uint16_t m_busFirmware = ('1' << 8) | 'A';
};

class MotorStarter : public DriveTerminal {
public:
    using DriveTerminal::DriveTerminal;

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override
    {
        ChannelRegisters& regs = t.channels[static_cast<size_t>(channel)];
        if (reg != family::kRegCommand || value != family::kTerminalSoftwareReset
            || regs[family::kRegCodeWord] != family::kTerminalUserCodeWord)
            return false;
        ++resets;
        regs[family::kRegCommand] = 0;
        return true;
    }

    int resets = 0;
};

struct DriveTerminalsRegistrations {
    DriveTerminalsRegistrations()
    {
        for (const DriveDefaults& d : driveDefaults()) {
            const QString type = QLatin1String(d.type);
            registerTerminalBehaviour(type, [&d, type](Terminal& t) -> std::unique_ptr<TerminalBehaviour> {
                if (type == QLatin1String("2772"))
                    return std::make_unique<EncoderMotor>(t, d);
                if (type == QLatin1String("8551"))
                    return std::make_unique<MotorStarter>(t, d);
                return std::make_unique<DriveTerminal>(t, d);
            });
        }
    }
};
const DriveTerminalsRegistrations driveTerminalsRegistrations;

} // namespace

} // namespace tvk::sim
