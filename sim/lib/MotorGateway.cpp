// Behaviour of the motor-management gateway terminal (8180): it reaches the registers of an
// outside motor-management device page by page. Writing a page number into R4 starts a page
// change: R6 bit 4 reads 1 until the change is done, then R32..R61 hold the device registers
// page × 10 .. page × 10 + 29. Writes to R32..R61 (under the code word) go to the device registers
// of the page in R4 while no change is running.
//
// A change is done after the number of R6 reads given by the option "busyReads" (default 2) or
// after "busyMs" milliseconds of station time (default 200), whichever comes first; the option
// "neverReady" = "on" keeps every change running. The device registers start with their address
// as value (register 450 holds 450); "Values" of the station file for channel registers stay as
// given until the first page change.
#include <map>

#include "sim/lib/Behaviours.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

constexpr int kRegStatus = 6;
constexpr uint16_t kBusyBit = 0x0010;
constexpr int kFirstPageRegister = 32;
constexpr int kPageRegisters = 30;
constexpr int kAddressesPerPage = 10;

class MotorGateway : public TerminalBehaviour {
public:
    explicit MotorGateway(Terminal& t)
    {
        m_busyReads = option(t, "busyReads", 2);
        m_busyMs = option(t, "busyMs", 200);
        const auto never = t.options.find(QStringLiteral("neverReady"));
        m_neverReady = never != t.options.end() && never->second.trimmed() == QLatin1String("on");
        m_changes.assign(t.channels.size(), Change{});
    }

    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override
    {
        ChannelRegisters& regs = t.channels[static_cast<size_t>(channel)];
        if (reg == family::kRegPageSelect) {
            regs[family::kRegPageSelect] = value;
            regs[kRegStatus] |= kBusyBit;
            m_changes[static_cast<size_t>(channel)] = Change{true, m_busyReads, m_busyMs};
            return true;
        }
        if (reg >= kFirstPageRegister && reg < kFirstPageRegister + kPageRegisters
            && regs[family::kRegCodeWord] == t.effectiveCodeWord() && !m_changes[static_cast<size_t>(channel)].running)
            m_device[regs[family::kRegPageSelect] * kAddressesPerPage + (reg - kFirstPageRegister)] = value;
        return false;
    }

    void beforeRead(Terminal& t, int channel, int first, int count) override
    {
        Change& c = m_changes[static_cast<size_t>(channel)];
        if (c.running && first <= kRegStatus && kRegStatus < first + count && --c.readsLeft <= 0)
            finish(t, channel);
    }

    void advance(Terminal& t, int milliseconds) override
    {
        for (size_t channel = 0; channel < m_changes.size(); ++channel) {
            Change& c = m_changes[channel];
            if (c.running && (c.msLeft -= milliseconds) <= 0)
                finish(t, static_cast<int>(channel));
        }
    }

private:
    struct Change {
        bool running = false;
        int readsLeft = 0;
        int msLeft = 0;
    };

    static int option(const Terminal& t, const char* name, int fallback)
    {
        const auto it = t.options.find(QLatin1String(name));
        bool ok = false;
        const int v = it == t.options.end() ? fallback : it->second.trimmed().toInt(&ok);
        return it == t.options.end() || !ok ? fallback : v;
    }

    uint16_t deviceRegister(int address) const
    {
        const auto it = m_device.find(address);
        return it == m_device.end() ? static_cast<uint16_t>(address) : it->second;
    }

    void finish(Terminal& t, int channel)
    {
        if (m_neverReady)
            return;
        m_changes[static_cast<size_t>(channel)].running = false;
        ChannelRegisters& regs = t.channels[static_cast<size_t>(channel)];
        regs[kRegStatus] &= static_cast<uint16_t>(~kBusyBit);
        const int base = regs[family::kRegPageSelect] * kAddressesPerPage;
        for (int i = 0; i < kPageRegisters; ++i)
            regs[static_cast<size_t>(kFirstPageRegister + i)] = deviceRegister(base + i);
    }

    int m_busyReads = 2;
    int m_busyMs = 200;
    bool m_neverReady = false;
    std::vector<Change> m_changes;
    std::map<int, uint16_t> m_device;
};

const TerminalRegistration motorGatewayRegistration(QStringLiteral("8180"),
                                        [](Terminal& t) { return std::make_unique<MotorGateway>(t); });

} // namespace

} // namespace tvk::sim
