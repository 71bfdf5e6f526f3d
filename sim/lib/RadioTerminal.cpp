// Behaviour of the radio terminal (6771): R16 holds its DIP-switch mode as two characters (option
// "mode", default "MA", the master) and R40 the slaves 1 to 7 its last scan found (bit k - 1 for
// slave k). A scan runs when the master puts 4 into its control byte in output image 1 (table 110,
// the terminal's output word of the station's process image layout, low or high byte); R40 then
// takes the option "slaves" (default 0x0015: slaves 1, 3 and 5).
#include "sim/lib/Behaviours.h"
#include "sim/lib/LiveProcessImages.h"
#include "sim/lib/Options.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

constexpr int kRegMode = 16;
constexpr int kRegSlaves = 40;
constexpr int kRadioType = 6771;

// The slave bits the station file gives the radio master (0x0015 when it gives none that fits).
uint16_t slaveBits(const Terminal& t)
{
    const uint32_t v = optionNumber(t.options, QStringLiteral("slaves")).value_or(0x0015);
    return v <= 0xFFFF ? static_cast<uint16_t>(v) : 0x0015;
}

class RadioTerminal : public TerminalBehaviour {
public:
    explicit RadioTerminal(Terminal& t)
    {
        const auto it = t.options.find(QStringLiteral("mode"));
        const QString mode = it == t.options.end() ? QStringLiteral("MA") : it->second;
        if (mode.size() == 2) {
            const uint16_t word = static_cast<uint16_t>((mode[0].unicode() & 0xFF) << 8 | (mode[1].unicode() & 0xFF));
            for (std::vector<ChannelRegisters>* set : {&t.channels, &t.powerOn}) {
                for (ChannelRegisters& regs : *set)
                    regs[kRegMode] = word;
            }
        }
    }
};

// Watches the output image for the scan command of a radio master.
class RadioScans : public CouplerBehaviour {
public:
    void afterWrite(Station& station, int table, int first, int count) override
    {
        if (table != family::kOutputImageTable)
            return;
        const RegisterTable* image = station.table(table);
        if (!image)
            return;
        for (const LiveProcessImages::Slot& slot : LiveProcessImages::layout(station)) {
            if (slot.outBit < 0 || slot.digital)
                continue;
            Terminal* t = station.terminals().at(static_cast<size_t>(slot.position - 1)).get();
            const int word = slot.outBit / 16;
            if (t->typeNumber != kRadioType || word < first || word >= first + count || word >= image->length())
                continue;
            const uint16_t v = image->values[static_cast<size_t>(word)];
            if ((v & 0xFF) == 4 || (v >> 8) == 4)
                t->channels[static_cast<size_t>(slot.channel)][kRegSlaves] = slaveBits(*t);
        }
    }
};

const TerminalRegistration radioTerminalRegistration(QString::number(kRadioType),
                                        [](Terminal& t) { return std::make_unique<RadioTerminal>(t); });
const StationExtensionRegistration scans([](Station&) { return std::make_unique<RadioScans>(); });

} // namespace

} // namespace tvk::sim
