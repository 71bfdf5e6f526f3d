/*
 * Simulates a terminal with four IO-Link ports and the devices behind them. Register access goes
 * through pages: R4 of channel 0 selects one, writeRegister stores into it and beforeRead copies
 * it to R32 onward. Writing a command to R32 of page 8 runs execute at once, so index, subindex,
 * length and data must be in place before. Network requests arrive through serve and portRequest
 * instead. Both ways end in the same SimIoLinkDevice objects, so they see the same parameters.
 */
#include "sim/lib/IoLinkMaster.h"

#include <algorithm>

#include "platform/devcom/NelmFrame.h"
#include "sim/lib/Options.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

constexpr int kRegPage = 4;
constexpr int kCommandPage = 8;

// Subindex 0 stands for the whole variable: index 0x41 has key 0x4100, its subindex 1 has 0x4101.
uint32_t key(uint16_t index, uint8_t subindex) { return (static_cast<uint32_t>(index) << 8) | subindex; }

// Cuts the string or fills it up with zero bytes, so that the result has exactly the given length.
QByteArray text(const char* s, int length)
{
    QByteArray b(s);
    b.resize(length, '\0');
    return b;
}

} // namespace

namespace {

// The bits of a field of a whole variable, most significant byte first.
uint64_t fieldOf(const QByteArray& whole, const SimIoLinkDevice::Field& f)
{
    // Bit offsets count from the lowest bit of the last byte. In 00 64 07 d0 a field of 16 bits at
    // offset 16 takes the first two bytes, 100, and one at offset 0 the last two, 2000.
    uint64_t v = 0;
    for (int bit = 0; bit < f.bitLength; ++bit) {
        const int at = f.bitOffset + bit;
        const qsizetype byte = whole.size() - 1 - at / 8;
        // Bits that lie before the first byte of a short variable read as 0.
        if (byte >= 0 && (static_cast<uint8_t>(whole[byte]) >> (at % 8)) & 1)
            v |= uint64_t{1} << bit;
    }
    return v;
}

// The reverse of fieldOf: only the field's own bits change, so neighbouring fields in the same
// byte keep their values, and bits outside the variable are dropped.
void setField(QByteArray& whole, const SimIoLinkDevice::Field& f, uint64_t v)
{
    for (int bit = 0; bit < f.bitLength; ++bit) {
        const int at = f.bitOffset + bit;
        const qsizetype byte = whole.size() - 1 - at / 8;
        if (byte < 0)
            continue;
        const uint8_t m = static_cast<uint8_t>(1u << (at % 8));
        whole[byte] = static_cast<char>(((v >> bit) & 1) ? (static_cast<uint8_t>(whole[byte]) | m)
                                                         : (static_cast<uint8_t>(whole[byte]) & ~m));
    }
}

// The result points into the map's vector and holds only until that vector is changed.
const SimIoLinkDevice::Field* findField(const std::map<uint16_t, std::vector<SimIoLinkDevice::Field>>& fields,
                                        uint16_t index, uint8_t subindex)
{
    const auto it = fields.find(index);
    if (it == fields.end())
        return nullptr;
    for (const SimIoLinkDevice::Field& f : it->second)
        if (f.subindex == subindex)
            return &f;
    return nullptr;
}

} // namespace

uint32_t SimIoLinkDevice::read(uint16_t index, uint8_t subindex, QByteArray& out) const
{
    // The direct parameter page is built from the device's current data and comes before the
    // refusals, so no refusal can block it.
    if (index == 0 && subindex == 0) {
        out = directParameterPage().left(directPageLength);
        return 0;
    }
    // The stored word may be 0, and out is not set here; execute therefore looks into refusals
    // itself to tell this from success.
    if (const auto refused = refusals.find(index); refused != refusals.end())
        return refused->second;
    if (writeOnly.count(index))
        return kIsduAccessDenied;
    if (subindex != 0) {
        if (const Field* f = findField(fields, index, subindex)) {
            // An index with fields needs its whole variable stored under subindex 0, since at()
            // throws without it.
            const uint64_t v = fieldOf(parameters.at(key(index, 0)), *f);
            // Rounded up to whole bytes, so a field of 1 bit answers with one byte and one of 16
            // bits with two, the most significant first.
            const int bytes = (f->bitLength + 7) / 8;
            out = QByteArray(bytes, '\0');
            for (int i = 0; i < bytes; ++i)
                out[i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
            return 0;
        }
    }
    // A subindex without a field description can still have an entry of its own, as subindex 1 of
    // the sensor's index 0x41 has.
    const auto it = parameters.find(key(index, subindex));
    if (it != parameters.end()) {
        out = it->second;
        return 0;
    }
    // A known whole variable means that only the subindex is wrong; otherwise the index itself is
    // unknown.
    return parameters.count(key(index, 0)) ? kIsduSubindexNotAvailable : kIsduIndexNotAvailable;
}

uint32_t SimIoLinkDevice::write(uint16_t index, uint8_t subindex, const QByteArray& data)
{
    if (const auto refused = refusals.find(index); refused != refusals.end())
        return refused->second;
    // Index 0 is refused for every subindex, because the direct parameter page is derived from
    // other members and not stored.
    if (index == 0 || readOnly.count(index))
        return kIsduAccessDenied;
    if (subindex != 0) {
        if (const Field* f = findField(fields, index, subindex)) {
            const int bytes = (f->bitLength + 7) / 8;
            // A field takes exactly its rounded-up size; longer and shorter data get different
            // error words, and nothing is stored.
            if (data.size() != bytes)
                return data.size() > bytes ? kIsduLengthOverrun : kIsduLengthUnderrun;
            uint64_t v = 0;
            for (const char c : data)
                v = (v << 8) | static_cast<uint8_t>(c);
            setField(parameters[key(index, 0)], *f, v);
            return 0;
        }
    }
    const auto it = parameters.find(key(index, subindex));
    // Only existing entries can be written; a write never creates a variable.
    if (it == parameters.end())
        return parameters.count(key(index, 0)) ? kIsduSubindexNotAvailable : kIsduIndexNotAvailable;
    if (subindex == 0) {
        // Only whole variables with a recorded length are checked. The others take data of any
        // size, which then becomes their new size.
        if (const auto length = lengths.find(index); length != lengths.end() && data.size() != length->second)
            return data.size() > length->second ? kIsduLengthOverrun : kIsduLengthUnderrun;
    }
    it->second = data;
    // The commands: 130 puts back the factory settings, 160 teaches the distance as switch point.
    if (index == 2 && subindex == 0 && data.size() == 1) {
        // The byte is already stored when the command runs. Command 130 replaces the whole map,
        // that byte included, so the iterator above must not be used afterwards. Command 160 on
        // factory values turns index 0x44 from 300 into 500. Other values are just stored.
        const uint8_t command = static_cast<uint8_t>(data[0]);
        if (command == 130 && !factory.empty())
            parameters = factory;
        else if (command == 160 && parameters.count(key(0x41, 0)) && parameters.count(key(0x44, 0)))
            parameters[key(0x44, 0)] = parameters[key(0x41, 0)];
    }
    return 0;
}

// Multi-byte numbers go most significant byte first: device id 0x0A0B0C fills bytes 9 to 11 as 0A
// 0B 0C. Bytes 0, 1 and 12 to 15 stay 0.
QByteArray SimIoLinkDevice::directParameterPage() const
{
    QByteArray p(16, '\0');
    p[2] = static_cast<char>(minCycleTime);
    p[3] = static_cast<char>(capability);
    p[4] = static_cast<char>(revision);
    p[5] = static_cast<char>(pdIn);
    p[6] = static_cast<char>(pdOut);
    p[7] = static_cast<char>(vendorId >> 8);
    p[8] = static_cast<char>(vendorId);
    p[9] = static_cast<char>(deviceId >> 16);
    p[10] = static_cast<char>(deviceId >> 8);
    p[11] = static_cast<char>(deviceId);
    return p;
}

// The same data as bytes 2 to 11 of the direct parameter page, moved to the start; the two layouts
// must be changed together.
QByteArray SimIoLinkDevice::identification() const
{
    QByteArray p(10, '\0');
    p[0] = static_cast<char>(minCycleTime);
    p[1] = static_cast<char>(capability);
    p[2] = static_cast<char>(revision);
    p[3] = static_cast<char>(pdIn);
    p[4] = static_cast<char>(pdOut);
    p[5] = static_cast<char>(vendorId >> 8);
    p[6] = static_cast<char>(vendorId);
    p[7] = static_cast<char>(deviceId >> 16);
    p[8] = static_cast<char>(deviceId >> 8);
    p[9] = static_cast<char>(deviceId);
    return p;
}

IoLinkMasterTerminal::IoLinkMasterTerminal(Terminal& t)
    : m_options(t.options)
{
    // Port 1: a sensor with two bytes of input data and a record parameter of three bytes.
    SimIoLinkDevice& sensor = devices[0];
    sensor.mode = 3;
    sensor.vendorId = 0x0123;
    sensor.deviceId = 0x0A0B0C;
    sensor.pdIn = 0x81;
    sensor.parameters[key(0x10, 0)] = text("Sim Devices Ltd.", 16);
    sensor.parameters[key(0x12, 0)] = text("Sim Sensor S1", 13);
    sensor.parameters[key(0x40, 0)] = QByteArray::fromHex("80002a");
    sensor.parameters[key(0x41, 0)] = QByteArray::fromHex("01f4");
    sensor.parameters[key(0x41, 1)] = QByteArray::fromHex("01f4");
    sensor.readOnly = {0x10, 0x12, 0x41};
    // The parameters of its IODD: commands, the application tag (UTF-8), integers of 8 to 64 bits,
    // a float, a boolean, a write-only key, an array and a record read by subindex.
    const auto put = [&sensor](uint16_t index, const char* hex) {
        // Records the size as well, so a later write of the whole variable must have the same
        // number of bytes: "012c" fixes index 0x44 at two.
        sensor.parameters[key(index, 0)] = QByteArray::fromHex(hex);
        sensor.lengths[index] = static_cast<int>(sensor.parameters[key(index, 0)].size());
    };
    put(0x02, "00");
    sensor.parameters[key(0x18, 0)] = QByteArray(32, '\0');
    sensor.lengths[0x18] = 32;
    // Index 0x40 was stored without put, so its length is recorded by hand.
    sensor.lengths[0x40] = 3;
    put(0x44, "012c");                // switch point 300 mm
    put(0x45, "01");                  // filter: low
    put(0x46, "00");                  // temperature offset
    put(0x47, "00001a2b");            // operating hours
    put(0x48, "ffffff06");            // zero shift -250
    put(0x49, "ffffffffffffffff");    // event counter limit 2^64 - 1
    put(0x4A, "0000000000000000");    // position offset
    put(0x4B, "40200000");            // hysteresis 2.5
    put(0x4C, "00");                  // teach lock off
    put(0x4D, "00000000");            // access code
    put(0x4E, "0a141e28");            // four thresholds
    put(0x4F, "006407d0");            // window 100 to 2000 mm
    sensor.readOnly.insert(0x47);
    sensor.writeOnly = {0x02, 0x4D};
    // Subindex 1 is the first byte: k = 1 gives offset 24 and the value 0x0a, k = 4 gives offset 0
    // and 0x28.
    for (uint8_t k = 1; k <= 4; ++k)
        sensor.fields[0x4E].push_back({k, (4 - k) * 8, 8});
    sensor.fields[0x4F] = {{1, 16, 16}, {2, 0, 16}};
    // Must follow the last parameter of the sensor, because command 130 would remove what is added
    // after this copy.
    sensor.factory = sensor.parameters;
    // Port 2: a digital input.
    devices[1].mode = 1;
    devices[1].pdIn = 1;
    // Port 3: an actuator of revision 1.0 with an application tag of 32 bytes.
    SimIoLinkDevice& actuator = devices[2];
    actuator.mode = 3;
    actuator.vendorId = 0x0123;
    actuator.deviceId = 0x000203;
    actuator.revision = 0x10;
    actuator.minCycleTime = 0x49;
    actuator.pdIn = 0x02;
    actuator.pdOut = 0x81;
    actuator.parameters[key(0x10, 0)] = text("Sim Devices Ltd.", 16);
    actuator.parameters[key(0x12, 0)] = text("Sim Actuator A3", 15);
    actuator.parameters[key(0x18, 0)] = QByteArray(32, '\0');
    actuator.parameters[key(0x40, 0)] = QByteArray::fromHex("800011");   // a record: a flag and a value
    actuator.readOnly = {0x10, 0x12};

    // The station file's options override the devices set up above; an option that is not given
    // leaves its value as it is.
    for (int n = 0; n < 4; ++n) {
        SimIoLinkDevice& d = devices[static_cast<size_t>(n)];
        const QString p = QStringLiteral("port%1").arg(n + 1);
        const auto kind = m_options.find(p);
        if (kind != m_options.end()) {
            const QString k = kind->second.toLower();
            // A word other than these three, in whatever case, gives mode 0.
            d.mode = k == QLatin1String("iolink") ? 3 : k == QLatin1String("di") ? 1 : k == QLatin1String("do") ? 2 : 0;
        }
        d.vendorId = optionNumber(m_options, p + QStringLiteral(".vendorId")).value_or(d.vendorId);
        d.deviceId = optionNumber(m_options, p + QStringLiteral(".deviceId")).value_or(d.deviceId);
        // Only the exact lower-case "true" counts here, unlike the port kind.
        d.stuck = m_options.count(p + QStringLiteral(".stuck"))
                  && m_options.at(p + QStringLiteral(".stuck")) == QLatin1String("true");
        d.identificationLength = static_cast<int>(
            optionNumber(m_options, p + QStringLiteral(".identLength")).value_or(static_cast<uint32_t>(d.identificationLength)));
    }
    gatewayCut = static_cast<int>(optionNumber(m_options, QStringLiteral("gatewayCut")).value_or(0));
    // Comes last because it copies the final device data into the pages.
    initPorts();
}

void IoLinkMasterTerminal::initPorts()
{
    // Whatever was written to the pages before is dropped.
    pages.clear();
    page(2)[0] = static_cast<uint16_t>(optionNumber(m_options, QStringLiteral("busCode")).value_or(4));
    for (int n = 0; n < 4; ++n) {
        const SimIoLinkDevice& d = devices[static_cast<size_t>(n)];
        // Ports 1 to 4 have pages 4 to 7.
        auto& regs = page(4 + n);
        if (d.communicates()) {
            // Two bytes share each register, the second in the high byte: the actuator's pdIn 0x02
            // and pdOut 0x81 make R38 0x8102.
            regs[36 - 32] = static_cast<uint16_t>(d.revision | (d.capability << 8));
            regs[37 - 32] = d.minCycleTime;
            regs[38 - 32] = static_cast<uint16_t>(d.pdIn | (d.pdOut << 8));
        } else {
            regs[38 - 32] = static_cast<uint16_t>(d.pdIn | (d.pdOut << 8));
        }
        regs[41 - 32] = d.mode;
        regs[47 - 32] = static_cast<uint16_t>(optionNumber(m_options, QStringLiteral("port%1.cycleOverride").arg(n + 1)).value_or(0));
    }
}

void IoLinkMasterTerminal::reset(Terminal&)
{
    // The port configuration lies in the terminal's memory and survives a terminal-bus reset.
}

void IoLinkMasterTerminal::beforeRead(Terminal& t, int channel, int first, int count)
{
    // Only a read that reaches R32 needs the page: first 30 with count 2 ends at R31 and returns,
    // count 3 does not.
    if (channel != 0 || first + count <= 32)
        return;
    // Copied anew at each such read, so the status and reply that execute left in the page become
    // visible.
    const auto& regs = page(t.channels[0][kRegPage]);
    std::copy(regs.begin(), regs.end(), t.channels[0].begin() + 32);
}

// False leaves the write to the caller. True means it was dealt with here, even where the page
// ignores the register and the value is dropped.
bool IoLinkMasterTerminal::writeRegister(Terminal& t, int channel, int reg, uint16_t value)
{
    if (channel != 0 || reg < 32 || reg > 47)
        return false;
    const int number = t.channels[0][kRegPage];
    auto& regs = page(number);
    if (number == 2) {
        if (reg == 32)
            regs[0] = value;
    } else if (number >= 4 && number <= 7) {
        // R42 to R47 of a port page cannot be written, which keeps the cycle override in R47.
        if (reg <= 41)
            regs[static_cast<size_t>(reg - 32)] = value;
    } else if (number == kCommandPage) {
        if (reg == 32) {
            regs[0] = value;
            // True only after a write command to a device that restarts the coupler.
            if (execute(value)) {
                // The coupler restarted: the terminal's RAM registers (the page select among them)
                // are back at their power-on values, and the request is gone.
                std::copy_n(t.powerOn[0].begin(), 8, t.channels[0].begin());
                // regs still refers to page 8, although the page select in R4 may just have
                // changed.
                regs[0] = 0;
                regs[33 - 32] = 0;
            }
        } else if (reg != 33) {
            regs[static_cast<size_t>(reg - 32)] = value;
        }
    } else if (number > kCommandPage && number < kCommandPage + 16) {
        regs[static_cast<size_t>(reg - 32)] = value;
    }
    return true;
}

// Data begins in R36 of page 8, low byte first. Words 0 to 11 fill that page and word 12 is R32 of
// page 9.
QByteArray IoLinkMasterTerminal::commandData(int length)
{
    QByteArray data;
    for (int k = 0; 2 * k < length; ++k) {
        const int i = k + 4;
        const uint16_t w = page(kCommandPage + i / 16)[static_cast<size_t>(i % 16)];
        data.append(static_cast<char>(w & 0xFF));
        data.append(static_cast<char>(w >> 8));
    }
    // An odd length has fetched one byte too many: 3 bytes take two words, so the fourth byte is
    // cut off.
    data.truncate(length);
    return data;
}

void IoLinkMasterTerminal::putReply(const QByteArray& data)
{
    auto& command = page(kCommandPage);
    // The reply's length replaces the high byte of R35, while the subindex in the low byte stays.
    command[35 - 32] = static_cast<uint16_t>((command[35 - 32] & 0xFF) | ((data.size() & 0xFF) << 8));
    for (int k = 0; 2 * k < data.size(); ++k) {
        const int i = k + 4;
        const uint8_t low = static_cast<uint8_t>(data[2 * k]);
        // The unused high byte of an odd reply's last word is 0.
        const uint8_t high = 2 * k + 1 < data.size() ? static_cast<uint8_t>(data[2 * k + 1]) : 0;
        page(kCommandPage + i / 16)[static_cast<size_t>(i % 16)] = static_cast<uint16_t>(low | (high << 8));
    }
}

// Runs one command to its end and leaves the outcome in R33: 0 idle, 1 busy, 2 done, 3 refused.
// The return value tells whether the coupler restarts, not whether the command succeeded.
bool IoLinkMasterTerminal::execute(uint16_t command)
{
    auto& regs = page(kCommandPage);
    uint16_t& status = regs[33 - 32];
    if (command == 1 || command == 2) {
        status = 0;
        return false;
    }
    int n = -1;
    enum { Read, Write, Identify } kind = Read;
    for (int p = 0; p < 4; ++p) {
        // The digit's place gives the kind and the digit the port: 0x20 reads from port 2, 0x200
        // writes to it, 0x2000 asks for its identification.
        if (command == (p + 1) * 0x10) { n = p; kind = Read; }
        if (command == (p + 1) * 0x100) { n = p; kind = Write; }
        if (command == (p + 1) * 0x1000) { n = p; kind = Identify; }
    }
    // Unknown commands leave status and data as they were and are not counted.
    if (n < 0)
        return false;
    ++commandsRun;
    SimIoLinkDevice& d = devices[static_cast<size_t>(n)];
    // The status stays at 1, busy, until command 1 or 2 clears it or another port's command
    // overwrites it.
    if (d.stuck) {
        status = 1;
        return false;
    }
    // Taken before putReply runs, which overwrites the length in R35 and the data from R36 on.
    const uint16_t index = regs[34 - 32];
    const uint8_t subindex = static_cast<uint8_t>(regs[35 - 32] & 0xFF);
    const int length = regs[35 - 32] >> 8;
    uint32_t error = 0;
    QByteArray reply;
    if (!d.communicates())
        error = kIsduNoDevice;
    else if (kind == Identify)
        reply = d.identification().left(std::max(d.identificationLength, 0));
    else if (kind == Read)
        error = d.read(index, subindex, reply);
    else
        error = d.write(index, subindex, commandData(length));
    // A refusal may come without an error word (0).
    const bool refused = error != 0 || (kind != Identify && d.communicates() && d.refusals.count(index));
    if (refused) {
        QByteArray word(4, '\0');
        // Lowest byte first; with the packing of putReply the low half of the error word lands in
        // R36 and the high half in R37.
        for (int i = 0; i < 4; ++i)
            word[i] = static_cast<char>(error >> (8 * i));
        putReply(word);
        status = 3;
    } else {
        // A successful write has no reply, so R35 and the data registers keep what the request put
        // there.
        if (kind != Write)
            putReply(reply);
        status = 2;
    }
    // The restart does not depend on the outcome: a refused write causes it too.
    return kind == Write && d.restartOnWrite;
}

// With several such terminals the first in the station's order is taken; null if there is none.
IoLinkMasterTerminal* findIoLinkMaster(Station& station)
{
    for (auto& t : station.terminals())
        if (auto* m = dynamic_cast<IoLinkMasterTerminal*>(t->behaviour.get()))
            return m;
    return nullptr;
}

namespace {

namespace nelm = devcom::nelm;

constexpr uint16_t kFirstPort = 0x1000;
constexpr uint16_t kTunnelPort = 40;
constexpr uint32_t kGroupParameter = 0xF302;
constexpr uint32_t kGroupIdentification = 0xF500;
constexpr uint32_t kGroupTunnel = 1;

// Bytes past the end count as 0, so a short buffer gives a smaller number and no access outside
// it.
uint32_t le32(const QByteArray& b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (at + i < b.size() ? static_cast<uint8_t>(b[at + i]) : 0u);
    return v;
}
// The four bytes must already exist in b; it does not grow.
void putLe32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// One request for port n of the master: the device's error word, the library's code, or 0.
uint32_t portRequest(IoLinkMasterTerminal& master, uint16_t port, bool write, uint32_t group, uint32_t offset,
                     uint32_t length, const QByteArray& data, QByteArray& reply)
{
    if (port < kFirstPort || port > kFirstPort + 3)
        return nelm::NelmErrUnknownPort;
    SimIoLinkDevice& d = master.devices[static_cast<size_t>(port - kFirstPort)];
    // Answered before the check for a communicating device, so a port without one gives its
    // identification as well. The shorter of the requested and the configured length applies.
    if (group == kGroupIdentification && !write) {
        reply = d.identification().left(std::min<qsizetype>(length, std::max(d.identificationLength, 0)));
        return 0;
    }
    if (group != kGroupParameter)
        return nelm::NelmErrUnknownGroup;
    if (!d.communicates())
        return kIsduNoDevice;
    // The index is in the upper 16 bits and the subindex in the lowest 8: 0x004F0002 is index
    // 0x4F, subindex 2. Bits 8 to 15 are ignored.
    const auto index = static_cast<uint16_t>(offset >> 16);
    const auto subindex = static_cast<uint8_t>(offset & 0xFF);
    if (write)
        return d.write(index, subindex, data.left(static_cast<qsizetype>(length)));
    const uint32_t error = d.read(index, subindex, reply);
    reply = reply.left(static_cast<qsizetype>(length));
    return error;
}

uint32_t serve(Station& station, const NelmServiceRequest& r, QByteArray& reply)
{
    IoLinkMasterTerminal* master = findIoLinkMaster(station);
    // Requests to the station's own port are not meant for the master's ports.
    if (!master || r.port == station.nelmPort)
        return nelm::NelmErrUnknownGroup;
    if (r.indexGroup == kGroupTunnel) {
        // A tunnelled request: target (8), source (8), command, flags, length, error, invoke id,
        // then index group, offset, length and the data of a write.
        if (r.port != kTunnelPort || r.indexOffset != 2 || r.data.size() < 44)
            return nelm::NelmErrBadOffset;
        const QByteArray& q = r.data;
        // The first bytes of the target are its net id, and only this station's own is served; the
        // port follows in bytes 6 and 7.
        const auto target = nelm::parseNetId(station.netId);
        const bool own = target && std::equal(target->begin(), target->end(), q.constData(),
                                              [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
        const uint16_t port = static_cast<uint8_t>(q[6]) | (static_cast<uint8_t>(q[7]) << 8);
        // Every command other than a write is handled as a read.
        const bool write = (static_cast<uint8_t>(q[16]) | (static_cast<uint8_t>(q[17]) << 8)) == nelm::kCmdWrite;
        const uint32_t group = le32(q, 32);
        const uint32_t offset = le32(q, 36);
        const uint32_t length = le32(q, 40);
        QByteArray data;
        // A foreign target gets this code inside the tunnelled reply, while the outer request
        // still succeeds.
        uint32_t result = nelm::NelmErrNoRoute;
        if (own)
            result = portRequest(*master, port, write, group, offset, length, q.mid(44), data);
        reply = QByteArray(40, '\0');
        std::copy(q.constData() + 8, q.constData() + 16, reply.data());   // back to the source
        std::copy(q.constData(), q.constData() + 8, reply.data() + 8);
        // Command, flags, length, error and invoke id go back unchanged.
        std::copy(q.constData() + 16, q.constData() + 32, reply.data() + 16);
        putLe32(reply, 32, result);
        // A read reply is result, data length and data, from byte 32 on; a write reply ends after
        // the result, at 36 bytes.
        if (!write) {
            putLe32(reply, 36, static_cast<uint32_t>(data.size()));
            reply += data;
        } else {
            reply.truncate(36);
        }
        // Shortens the reply by the option's number of bytes, at most to nothing: 4 leaves 32 of a
        // write reply's 36 bytes.
        reply.chop(std::min<qsizetype>(std::max(master->gatewayCut, 0), reply.size()));
        return 0;
    }
    const bool write = r.command == nelm::kCmdWrite;
    if (!write && r.command != nelm::kCmdRead)
        return nelm::NelmErrUnknownCommand;
    // A write has no read length, so the size of its data is used.
    return portRequest(*master, r.port, write, r.indexGroup, r.indexOffset, write ? static_cast<uint32_t>(r.data.size()) : r.readLength,
                       r.data, reply);
}

struct HostServices {
    HostServices()
    {
        registerNelmService(kGroupParameter, serve);
        registerNelmService(kGroupIdentification, serve);
        registerNelmService(kGroupTunnel, serve);
        registerNelmPorts([](const Station& s, uint16_t port) {
            // The ports exist only on a station with such a terminal. The cast is needed because
            // findIoLinkMaster takes a non-const station, which it only searches.
            if (!findIoLinkMaster(const_cast<Station&>(s)))
                return false;
            return port == kTunnelPort || (port >= kFirstPort && port <= kFirstPort + 3);
        });
    }
};
// Constructing this object makes the registrations, during static initialisation; nothing calls
// them explicitly.
const HostServices hostServices;

const TerminalRegistration ioLinkMasterRegistration(QStringLiteral("6004"), [](Terminal& t) -> std::unique_ptr<TerminalBehaviour> {
    return std::make_unique<IoLinkMasterTerminal>(t);
});
} // namespace

} // namespace tvk::sim
