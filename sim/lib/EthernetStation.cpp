// Ethernet couplers and Ethernet bus terminal controllers: the settings they keep in table 100
// become the running values at every restart, and the service requests read the MAC address and
// the address switches.
//
// Two layouts, told apart by the tables of the station file:
//   table 120 (controllers): R0 the address mode in use (bit 15: valid), R2..R13 IP address,
//     subnet mask, gateway and three DNS servers, from table 100 R0..R11 and the mode word R12;
//   table 121 (couplers): R0 the ready word (the family's identification word once the address is
//     assigned), R2..R7 IP address, subnet mask and gateway in use, from table 100 R0..R3 and
//     R17..R18 in the specific-address mode; the last byte of the address is the switch byte.
// Coupler options: "mac" (six bytes as shown, "00-01-05-1A-2B-FF"), "switches" (the switch value:
// bits 0..7 switches 1..8, bit 8 switch 9, bit 9 switch 10) and "lease" (the address a DHCP or
// BootP server hands out, "10.0.0.99"; without it the stored address is used).
#include <array>
#include <QStringList>

#include "interfaces/DeviceFamily.h"
#include "interfaces/EthernetCommands.h"
#include "sim/lib/Options.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

using namespace tvk::family;

namespace {

// The bytes of a text "a<sep>b<sep>..." read as numbers of the given base; empty when malformed.
std::vector<uint8_t> optionBytes(const Station& s, const char* name, QChar separator, int base, size_t count)
{
    const auto it = s.options.find(QString::fromLatin1(name));
    if (it == s.options.end())
        return {};
    const QStringList parts = it->second.split(separator);
    if (static_cast<size_t>(parts.size()) != count)
        return {};
    std::vector<uint8_t> bytes;
    for (const QString& p : parts) {
        bool ok = false;
        const uint v = p.trimmed().toUInt(&ok, base);
        if (!ok || v > 255)
            return {};
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

class EthernetStation : public CouplerBehaviour {
public:
    // The station file holds running values that agree with table 100; a restart applies table 100.

    void restart(Station& s) override { applySettings(s); }

    bool command(Station& s, uint16_t code, uint16_t argument, uint16_t, uint16_t& status, uint32_t& result) override
    {
        if (code == kCmdReadEthernetBlock) {
            // The bytes as shown: the first shown is cell 5 of the block.
            std::vector<uint8_t> shown = optionBytes(s, "mac", QLatin1Char('-'), 16, 6);
            if (shown.empty())
                shown = {0x00, 0x01, 0x05, 0x00, 0x00, 0x01};
            std::array<uint8_t, 7> cells{};
            for (int i = 0; i < 6; ++i)
                cells[static_cast<size_t>(i)] = shown[static_cast<size_t>(5 - i)];
            const size_t first = argument == 0 ? 0 : 4;
            result = 0;
            for (size_t i = 0; i < 4 && first + i < cells.size(); ++i)
                result |= static_cast<uint32_t>(cells[first + i]) << (8 * i);
            status = argument <= 1 ? kCmdStatusDone : kCmdStatusRefused;
            return true;
        }
        if (code == kCmdReadEthernetValue) {
            result = optionNumber(s.options, QStringLiteral("switches")).value_or(0) & 0xFFFF;
            status = kCmdStatusDone;
            return true;
        }
        return false;
    }

private:
    static uint16_t reg(const RegisterTable* t, int r) { return t && r < t->length() ? t->values[static_cast<size_t>(r)] : 0; }
    static void put(RegisterTable* t, int r, uint16_t v)
    {
        if (t && r < t->length())
            t->values[static_cast<size_t>(r)] = v;
    }

    // The lease's two registers, or nothing.
    static std::optional<std::array<uint16_t, 2>> lease(const Station& s)
    {
        const std::vector<uint8_t> b = optionBytes(s, "lease", QLatin1Char('.'), 10, 4);
        if (b.empty())
            return std::nullopt;
        return std::array<uint16_t, 2>{static_cast<uint16_t>(b[0] | (b[1] << 8)), static_cast<uint16_t>(b[2] | (b[3] << 8))};
    }

    static void applySettings(Station& s)
    {
        const RegisterTable* settings = s.table(kParameterTable);
        if (RegisterTable* status = s.table(120))
            applyController(s, settings, status);
        if (RegisterTable* state = s.table(121))
            applyCoupler(s, settings, state);
    }

    static void applyController(const Station& s, const RegisterTable* settings, RegisterTable* status)
    {
        const uint16_t word = reg(settings, 12);
        const int mode = word & 0xFF;
        const bool valid = ((word >> 8) & 0xFF) == (~mode & 0xFF) && mode >= 1 && mode <= 4;
        // The written numbering (1 fixed, 2 BootP, 3 BootP and save, 4 DHCP) against the reported
        // one (1 fixed, 2 DHCP, 3 BootP, 4 BootP and save).
        static constexpr uint16_t kReported[5] = {0, 1, 3, 4, 2};
        const uint16_t reported = valid ? kReported[mode] : 1;
        put(status, 0, static_cast<uint16_t>(0x8000 | reported));
        const auto leased = reported == 1 ? std::nullopt : lease(s);
        for (int r = 0; r < 12; ++r) {
            uint16_t v = reg(settings, r);
            if (leased && r < 2)
                v = (*leased)[static_cast<size_t>(r)];
            put(status, 2 + r, v);
        }
    }

    static void applyCoupler(const Station& s, const RegisterTable* settings, RegisterTable* state)
    {
        const uint32_t switches = optionNumber(s.options, QStringLiteral("switches")).value_or(0);
        const bool specific = (switches & 0x300) == 0;
        const auto leased = specific ? std::nullopt : lease(s);
        if (leased) {
            put(state, 2, (*leased)[0]);
            put(state, 3, (*leased)[1]);
        } else {
            put(state, 2, reg(settings, 0));
            put(state, 3, static_cast<uint16_t>((reg(settings, 1) & 0xFF) | ((switches & 0xFF) << 8)));
        }
        put(state, 4, reg(settings, 2));
        put(state, 5, reg(settings, 3));
        put(state, 6, reg(settings, 17));
        put(state, 7, reg(settings, 18));
        put(state, 0, kIdentWord);
    }
};

const char* const kEthernetTypes[] = {"9500", "9550", "9570", "9573", "9575", "9800", "9850", "9853", "9855", "9861"};

const bool registered = [] {
    for (const char* type : kEthernetTypes)
        registerCouplerBehaviour(QString::fromLatin1(type),
                                 [](Station&) -> std::unique_ptr<CouplerBehaviour> { return std::make_unique<EthernetStation>(); });
    return true;
}();

} // namespace

} // namespace tvk::sim
