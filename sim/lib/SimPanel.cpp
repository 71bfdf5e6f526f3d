/*
 * Simulates an operator panel attached to a station: its memory, status, settings, commands,
 * register interface and data-key mailbox. Service requests for six index groups arrive in
 * servePanel(), which finds the station's panel through SimPanel::of() and passes them to serve();
 * that splits them by group. The first of() fills the panel from the station's options. The
 * console commands work on the same status, memory and counters, so a test can set a state that
 * the services then report, or look up what the services changed.
 */
#include "sim/lib/SimPanel.h"

#include <map>

#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/NelmFrame.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

namespace nelm = devcom::nelm;
namespace panel = devcom::panel;

// A type local to this file, by which of() finds the extension in a station. The factory below
// makes one without looking at the options; whether the station really has a panel is settled in
// configure().
class PanelExtension : public SimPanel {};

const StationExtensionRegistration simPanelRegistration(
    [](Station&) -> std::unique_ptr<CouplerBehaviour> { return std::make_unique<PanelExtension>(); });

// A station without a panel answers as serve() does for a group it doesn't know.
uint32_t servePanel(Station& station, const NelmServiceRequest& request, QByteArray& replyData)
{
    SimPanel* p = SimPanel::of(station);
    return p ? p->serve(request, replyData) : static_cast<uint32_t>(nelm::NelmErrUnknownGroup);
}

// The constructor of the one static object does the registering during static initialization. All
// six groups share one handler, so a new group needs an entry here and a case in serve().
struct ServiceRegistration {
    ServiceRegistration()
    {
        for (uint32_t group : {panel::kGroupPanelDpram, panel::kGroupPanelStatus, panel::kGroupPanelSetting,
                               panel::kGroupPanelPlcIntf, panel::kGroupPanelCommand, panel::kGroupPanelMailbox})
            registerNelmService(group, servePanel);
    }
} const serviceRegistration;

// Decimal unless prefixed with 0x: "0x1F" gives 31 and "010" gives 10. Empty, malformed or too
// large text gives nothing, which is what lets configure() fall back on its defaults with
// value_or.
std::optional<int> number(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The panel's Boolean values by their console and option names.
std::map<QString, bool panel::PanelStatus::*> flagMembers()
{
    using S = panel::PanelStatus;
    // Member pointers let one table serve the options and the console's get and set. Keys must be
    // lower case, as the console lowers a name before the lookup; names in options are only
    // trimmed, so there they must match exactly.
    return {{QStringLiteral("conf"), &S::confErr},           {QStringLiteral("com"), &S::comErr},
            {QStringLiteral("ybus"), &S::yBusErr},           {QStringLiteral("pdlen"), &S::pdLenErr},
            {QStringLiteral("charged"), &S::akkuCharged},    {QStringLiteral("charging"), &S::akkuCharging},
            {QStringLiteral("notpresent"), &S::akkuNotPresent}, {QStringLiteral("voltageok"), &S::akkuVoltageOK},
            {QStringLiteral("waiting"), &S::akkuWaiting},    {QStringLiteral("extvoltageok"), &S::extVoltageOK},
            {QStringLiteral("displayoff"), &S::displayOff},  {QStringLiteral("enableups"), &S::enableUPS},
            {QStringLiteral("kbdoff"), &S::kbdOff},          {QStringLiteral("mailbox"), &S::mbxSupport},
            {QStringLiteral("plcintf"), &S::plcIntfSupport}};
}

// A missing option and one set to empty text look the same to the caller.
QString option(const Station& s, const char* name)
{
    const auto it = s.options.find(QString::fromLatin1(name));
    return it == s.options.end() ? QString() : it->second;
}

} // namespace

// Configures on first use and returns null when the station has no panel. Callers must come
// through here, since serve() relies on the station pointer and contents that configure() sets.
SimPanel* SimPanel::of(Station& station)
{
    auto* p = station.extension<PanelExtension>();
    if (!p)
        return nullptr;
    if (!p->m_configured)
        p->configure(station);
    return p->m_present ? p : nullptr;
}

void SimPanel::configure(Station& s)
{
    // Set before the presence test, so a station without a panel isn't examined again. Options
    // changed after the first use therefore have no effect on the panel.
    m_configured = true;
    m_station = &s;
    // Any non-empty text means present, even "0" or "off".
    m_present = !option(s, "panel").isEmpty();
    if (!m_present)
        return;
    status.firmware = option(s, "panelFirmware").isEmpty() ? QStringLiteral("V1.07 B12") : option(s, "panelFirmware");
    status.address = static_cast<uint32_t>(number(option(s, "panelAddress")).value_or(0x1234));
    status.identSwitch = static_cast<uint16_t>(number(option(s, "panelIdentSwitch")).value_or(0));
    status.pexilNetId = nelm::parseNetId(option(s, "panelNetId")).value_or(panel::NetIdBytes{5, 1, 200, 7, 1, 1});
    // Mailbox and register interface are supported unless the option is exactly "off".
    status.mbxSupport = option(s, "panelMailbox") != QLatin1String("off");
    status.plcIntfSupport = option(s, "panelPlcIntf") != QLatin1String("off");
    status.upsDelay = static_cast<uint16_t>(number(option(s, "panelUpsDelay")).value_or(7));
    // Both lists use the same table, so a name works in either one. A name can only switch its
    // flag on, and unknown names are skipped.
    const auto flags = flagMembers();
    for (const QString& name : option(s, "panelErrors").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const auto it = flags.find(name.trimmed()); it != flags.end())
            status.*(it->second) = true;
    for (const QString& name : option(s, "panelUps").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const auto it = flags.find(name.trimmed()); it != flags.end())
            status.*(it->second) = true;
    // "6,3" gives 6 and 3; "6" alone gives 6 and the default output length 2, because value(1)
    // past the end is empty text.
    const QStringList lengths = option(s, "panelLengths").split(QLatin1Char(','));
    status.inputLength = static_cast<uint16_t>(number(lengths.value(0)).value_or(4));
    status.outputLength = static_cast<uint16_t>(number(lengths.value(1)).value_or(2));
    const int keySize = number(option(s, "panelKey")).value_or(4096);
    // A size of 0 or less gives an empty key, meaning no key is plugged in; the clamp comes before
    // the cast, which would turn a negative number into a huge size.
    key.resize(static_cast<size_t>(std::max(0, keySize)));
    const QByteArray label("DATAKEY VD9500");
    // The label fills bytes 0 to 13 and a computed pattern the rest, so a reader can check each
    // byte from its offset: byte 14 is 101, byte 36 is 255 and byte 37 wraps to 6.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = i < static_cast<size_t>(label.size()) ? static_cast<uint8_t>(label[static_cast<qsizetype>(i)])
                                                       : static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    // The key-present byte. serveMailbox() refuses reads while it is 0, so clearing it unplugs the
    // key without losing its contents.
    dpram[261] = key.empty() ? 0 : 1;
    dpram[780] = 0x12;   // software release
    dpram[783] = 0x05;   // software revision, process-data input length
    dpram[782] = 0x02;   // process-data output length
    // Applied last so that these pairs win over the values above: "261=0" starts the panel with
    // its key unplugged. Pairs with a bad address or a value outside 0 to 255 are skipped.
    for (const QString& pair : option(s, "panelDpram").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        const auto a = number(kv.value(0));
        const auto v = number(kv.value(1));
        if (kv.size() == 2 && a && v && *a >= 0 && *a < panel::kDpramSize && *v >= 0 && *v <= 255)
            dpram[static_cast<size_t>(*a)] = static_cast<uint8_t>(*v);
    }
}

// Returns 0 on success or an error code; replyData is filled only on success.
uint32_t SimPanel::serve(const NelmServiceRequest& r, QByteArray& replyData)
{
    switch (r.indexGroup) {
    case panel::kGroupPanelDpram: {
        const uint32_t address = r.indexOffset;
        if (r.command == nelm::kCmdRead) {
            // Counts requests, including those refused below.
            ++dpramReads;
            if (refuseLongReads && r.readLength > 1)
                return nelm::NelmErrBadLength;
            // The address is tested before the subtraction, which would otherwise wrap below zero;
            // comparing address plus length instead could overflow for a large length.
            if (r.readLength == 0 || address >= panel::kDpramSize || r.readLength > panel::kDpramSize - address)
                return r.readLength == 0 ? nelm::NelmErrBadLength : nelm::NelmErrBadOffset;
            replyData = QByteArray(reinterpret_cast<const char*>(dpram.data()) + address, static_cast<qsizetype>(r.readLength));
            return 0;
        }
        if (r.command == nelm::kCmdWrite) {
            if (r.data.isEmpty() || address >= panel::kDpramSize
                || static_cast<uint32_t>(r.data.size()) > panel::kDpramSize - address)
                return r.data.isEmpty() ? nelm::NelmErrBadLength : nelm::NelmErrBadOffset;
            for (qsizetype i = 0; i < r.data.size(); ++i)
                dpram[address + static_cast<size_t>(i)] = static_cast<uint8_t>(r.data[i]);
            // Counts bytes, unlike dpramReads, which counts requests.
            dpramWrites += static_cast<uint32_t>(r.data.size());
            return 0;
        }
        return nelm::NelmErrUnknownCommand;
    }
    case panel::kGroupPanelStatus:
        if (r.command != nelm::kCmdRead)
            return nelm::NelmErrUnknownCommand;
        if (r.indexOffset != 0)
            return nelm::NelmErrBadOffset;
        ++statusReads;
        // The cycle counter moves with each status read, so two reads in a row differ. After a
        // PanelReset the next read reports 1.
        ++status.pdCycles;
        replyData = panel::encodeStatus(status);
        return 0;
    case panel::kGroupPanelSetting: {
        if (r.command != nelm::kCmdWrite)
            return nelm::NelmErrUnknownCommand;
        const auto setting = static_cast<panel::PanelSetting>(r.indexOffset);
        switch (setting) {
        case panel::PanelSetting::EnableUPS:
        case panel::PanelSetting::DisplayOff:
        case panel::PanelSetting::KbdOff: {
            // A value above 1 is reported with the same error as a wrong length.
            if (r.data.size() != 1 || static_cast<uint8_t>(r.data[0]) > 1)
                return nelm::NelmErrBadLength;
            // The conditional below selects the member itself, not its value, and the assignment
            // writes to it.
            const bool on = r.data[0] == 1;
            (setting == panel::PanelSetting::EnableUPS    ? status.enableUPS
             : setting == panel::PanelSetting::DisplayOff ? status.displayOff
                                                          : status.kbdOff) = on;
            return 0;
        }
        case panel::PanelSetting::UpsDelay: {
            if (r.data.size() != 2)
                return nelm::NelmErrBadLength;
            // Little-endian, so the bytes 07 00 mean 7. The console's upsdelay keeps the same
            // limit of 15.
            const uint16_t index = devcom::getLe16(r.data, 0);
            if (index > 15)
                return nelm::NelmErrRefused;
            status.upsDelay = index;
            return 0;
        }
        // The new address takes effect at once: mailbox requests must carry it from then on, and
        // registers 33 to 35 show it.
        case panel::PanelSetting::PexilNetId:
            if (r.data.size() != 6)
                return nelm::NelmErrBadLength;
            for (int i = 0; i < 6; ++i)
                status.pexilNetId[static_cast<size_t>(i)] = static_cast<uint8_t>(r.data[i]);
            return 0;
        }
        // Reached for an index offset that is none of the settings above.
        return nelm::NelmErrBadOffset;
    }
    case panel::kGroupPanelPlcIntf:
        return servePlcIntf(*m_station, r, replyData);
    case panel::kGroupPanelCommand: {
        if (r.command != nelm::kCmdWrite && r.command != nelm::kCmdReadWrite)
            return nelm::NelmErrUnknownCommand;
        // Commands act at once and mostly leave a counter for the console to read. Some also clear
        // what they would cure: AutoConfig the length and configuration errors, YBusReset the bus
        // error.
        switch (static_cast<panel::PanelCommand>(r.indexOffset)) {
        case panel::PanelCommand::PanelReset: ++panelResets; status.pdCycles = 0; break;
        case panel::PanelCommand::AutoConfig: ++autoConfigs; status.pdLenErr = false; status.confErr = false; break;
        case panel::PanelCommand::CouplerReset: ++couplerResets; break;
        case panel::PanelCommand::YBusReset: ++yBusResets; status.yBusErr = false; break;
        case panel::PanelCommand::WriteProtectionOn: writeProtection = 1; break;
        case panel::PanelCommand::WriteProtectionOff: writeProtection = 0; break;
        case panel::PanelCommand::VendorSettings: ++vendorSettings; break;
        default: return nelm::NelmErrBadOffset;
        }
        // A read-write caller gets a 32-bit zero as its result; a plain write gets no data.
        if (r.command == nelm::kCmdReadWrite)
            devcom::putLe32(replyData, 0);
        return 0;
    }
    case panel::kGroupPanelMailbox:
        return serveMailbox(r, replyData);
    default:
        return nelm::NelmErrUnknownGroup;
    }
}

// Reads consecutive 16-bit registers, with the table in the upper half of the index offset and the
// first register in the lower. Offset 0x21 with length 6 reads registers 33 to 35 of table 0.
uint32_t SimPanel::servePlcIntf(Station& station, const NelmServiceRequest& r, QByteArray& replyData)
{
    if (r.command != nelm::kCmdRead)
        return nelm::NelmErrUnknownCommand;
    // Whole registers only, at most 256 in one request.
    if (r.readLength == 0 || r.readLength % 2 != 0 || r.readLength > 512)
        return nelm::NelmErrBadLength;
    if (!status.plcIntfSupport)
        return nelm::NelmErrRefused;
    const int table = static_cast<int>(r.indexOffset >> 16);
    const int first = static_cast<int>(r.indexOffset & 0xFFFF);
    // Collected apart from replyData, so a register that can't be read fails the request without
    // leaving a partial reply.
    QByteArray out;
    for (int reg = first; reg < first + static_cast<int>(r.readLength / 2); ++reg) {
        uint16_t v = 0;
        // These three registers mirror the panel's NetId, two bytes each with the first in the low
        // half: 5.1.200.7.1.1 reads as 0x0105, 0x07C8 and 0x0101. They come from status, so the
        // station's own registers are not asked.
        if (table == 0 && reg >= 33 && reg <= 35) {
            const size_t i = static_cast<size_t>(2 * (reg - 33));
            v = static_cast<uint16_t>(status.pexilNetId[i] | (status.pexilNetId[i + 1] << 8));
        } else if (!station.peek(0, table, reg, v)) {
            return nelm::NelmErrBadOffset;
        }
        devcom::putLe16(out, v);
    }
    replyData = out;
    return 0;
}

// Each request, reads included, must start with a header in its data that names the panel's
// current NetId. The checks run in a fixed order, so a panel without mailbox support refuses
// before it compares the NetId.
uint32_t SimPanel::serveMailbox(const NelmServiceRequest& r, QByteArray& replyData)
{
    const auto header = panel::decodeMailboxHeader(r.data);
    if (!header)
        return panel::kMailboxErrorArgument;
    if (!status.mbxSupport)
        return nelm::NelmErrRefused;
    if (header->netId != status.pexilNetId)
        return panel::kMailboxErrorNetId;
    if (r.command == nelm::kCmdReadWrite) {
        if (r.readLength == 0 || r.readLength > 1024)
            return panel::kMailboxErrorArgument;
        if (key.empty() || dpram[261] == 0)
            return panel::kMailboxErrorNoKey;
        // Offset first, then the remaining length, so the subtraction can't wrap. With a 4096-byte
        // key, offset 4000 allows 96 bytes and 97 is out of range.
        if (r.indexOffset >= key.size() || r.readLength > key.size() - r.indexOffset)
            return panel::kMailboxErrorRange;
        replyData = QByteArray(reinterpret_cast<const char*>(key.data()) + r.indexOffset,
                               static_cast<qsizetype>(r.readLength));
        return 0;
    }
    if (r.command == nelm::kCmdWrite) {
        if (r.data.size() < panel::kMailboxHeaderSize + 8)
            return panel::kMailboxErrorArgument;
        // The payload is kept for the console without its header; the key's contents don't change.
        // At least 8 bytes must follow the header.
        lastMailboxWrite = r.data.mid(panel::kMailboxHeaderSize);
        ++mailboxWrites;
        return 0;
    }
    return nelm::NelmErrUnknownCommand;
}

// Returns nothing when the first word isn't "panel", leaving the line to other handlers; otherwise
// the text starts with "ok" or "error:".
std::optional<QString> panelConsoleCommand(Station& station, const QStringList& w)
{
    if (w.value(0).toLower() != QLatin1String("panel"))
        return std::nullopt;
    SimPanel* p = SimPanel::of(station);
    if (!p)
        return QStringLiteral("error: the station has no panel");
    const QString sub = w.value(1).toLower();
    auto byteAddress = [&](int i) -> std::optional<int> {
        const auto a = number(w.value(i));
        return a && *a >= 0 && *a < panel::kDpramSize ? a : std::nullopt;
    };
    if (sub == QLatin1String("key")) {
        const auto a = byteAddress(2);
        const auto bit = number(w.value(3));
        const QString state = w.value(4);
        if (!a || !bit || *bit < 0 || *bit > 7 || (state != QLatin1String("on") && state != QLatin1String("off")))
            return QStringLiteral("error: panel key ADDR BIT on|off");
        uint8_t& b = p->dpram[static_cast<size_t>(*a)];
        // Sets or clears one bit and keeps the others: bit 3 on in a byte of 0x01 gives 0x09,
        // answered as "ok 9". Console access doesn't touch the read and write counters.
        b = state == QLatin1String("on") ? static_cast<uint8_t>(b | (1u << *bit)) : static_cast<uint8_t>(b & ~(1u << *bit));
        return QStringLiteral("ok %1").arg(b);
    }
    if (sub == QLatin1String("peek") || sub == QLatin1String("poke")) {
        const auto a = byteAddress(2);
        const auto v = number(w.value(3));
        // The value is checked for poke only; peek ignores a fourth word. Both answer with the
        // byte as it now stands.
        if (!a || (sub == QLatin1String("poke") && (!v || *v < 0 || *v > 255)))
            return QStringLiteral("error: panel %1 ADDR%2").arg(sub, sub == QLatin1String("poke") ? " VALUE" : "");
        if (sub == QLatin1String("poke"))
            p->dpram[static_cast<size_t>(*a)] = static_cast<uint8_t>(*v);
        return QStringLiteral("ok %1").arg(p->dpram[static_cast<size_t>(*a)]);
    }
    const QString name = w.value(2).toLower();
    const auto flags = flagMembers();
    if (sub == QLatin1String("get")) {
        // Flags are looked up before the named values, so a value sharing a flag's name would
        // never be reached.
        if (const auto it = flags.find(name); it != flags.end())
            return QStringLiteral("ok %1").arg(p->status.*(it->second) ? 1 : 0);
        const std::map<QString, QString> values = {
            {QStringLiteral("netid"), nelm::formatNetId(p->status.pexilNetId)},
            {QStringLiteral("upsdelay"), QString::number(p->status.upsDelay)},
            {QStringLiteral("dpramwrites"), QString::number(p->dpramWrites)},
            {QStringLiteral("dpramreads"), QString::number(p->dpramReads)},
            {QStringLiteral("statusreads"), QString::number(p->statusReads)},
            {QStringLiteral("couplerresets"), QString::number(p->couplerResets)},
            {QStringLiteral("ybusresets"), QString::number(p->yBusResets)},
            {QStringLiteral("vendorsettings"), QString::number(p->vendorSettings)},
            {QStringLiteral("panelresets"), QString::number(p->panelResets)},
            {QStringLiteral("autoconfigs"), QString::number(p->autoConfigs)},
            {QStringLiteral("writeprotection"), QString::number(p->writeProtection)},
            {QStringLiteral("mailboxwrite"), QString::fromLatin1(p->lastMailboxWrite.toHex())},
            {QStringLiteral("mailboxwrites"), QString::number(p->mailboxWrites)},
        };
        if (const auto it = values.find(name); it != values.end())
            return QStringLiteral("ok %1").arg(it->second);
        return QStringLiteral("error: panel get NAME, NAME unknown: \"%1\"").arg(name);
    }
    if (sub == QLatin1String("set")) {
        const QString value = w.value(3);
        // A flag with any value other than 0 or 1 falls through to the usage error at the end.
        if (const auto it = flags.find(name); it != flags.end() && (value == QLatin1String("0") || value == QLatin1String("1"))) {
            p->status.*(it->second) = value == QLatin1String("1");
            return QStringLiteral("ok %1").arg(value);
        }
        if (name == QLatin1String("netid")) {
            if (const auto id = nelm::parseNetId(value)) {
                p->status.pexilNetId = *id;
                return QStringLiteral("ok %1").arg(value);
            }
        }
        if (name == QLatin1String("longreads") && (value == QLatin1String("0") || value == QLatin1String("1"))) {
            // The stored flag is the inverse of the word: "longreads 0" makes serve() refuse
            // memory reads of more than one byte.
            p->refuseLongReads = value == QLatin1String("0");
            return QStringLiteral("ok %1").arg(value);
        }
        if (name == QLatin1String("upsdelay")) {
            if (const auto v = number(value); v && *v >= 0 && *v <= 15) {
                p->status.upsDelay = static_cast<uint16_t>(*v);
                return QStringLiteral("ok %1").arg(*v);
            }
        }
        return QStringLiteral("error: panel set NAME VALUE");
    }
    return QStringLiteral("error: panel key|peek|poke|get|set ...");
}

} // namespace tvk::sim
