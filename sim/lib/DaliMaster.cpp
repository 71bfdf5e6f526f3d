/*
 * Simulates a DALI line with its ballasts and the terminal that drives it from the process images.
 * A write of the output image reaches outputWritten, which takes a flipped toggle bit as the order
 * to pass the data word to the line as a frame. The answer, the error bits and the echoed toggle
 * then go into the input image through show and publish. Time comes in through pass, which
 * releases delayed answers and ends the terminal's own addressing run. The console's send only
 * edits the output image and flips the toggle there.
 */
#include "sim/lib/DaliMaster.h"

#include <algorithm>
#include <set>
#include <QStringList>

#include "sim/lib/Station.h"

namespace tvk::sim {

namespace {

// A "yes" is a byte of all ones and a "no" is silence, so the yes/no queries below give no answer
// at all when the condition is false.
constexpr uint8_t kYes = 0xFF;
constexpr int kRegLayoutKind = 13;
constexpr uint16_t kLayoutBits = 24;
constexpr uint16_t kLayoutByteAndWord = 7;

// Passes the master's writes of the output images to the DALI master terminals and lets their
// firmware runs take their time.
class DaliImages : public CouplerBehaviour {
public:
    // The written range is ignored: a write anywhere in the output table makes the terminal look
    // at its registers again. That is harmless because outputWritten reacts to changes of the
    // toggle and start bits only.
    void afterWrite(Station& station, int table, int, int) override
    {
        for (auto& t : station.terminals())
            if (auto* d = dynamic_cast<DaliMasterTerminal*>(t->behaviour.get()); d && d->outTable() == table)
                d->outputWritten(station, *t);
    }
    void advance(Station& station, int milliseconds) override
    {
        for (auto& t : station.terminals())
            if (auto* d = dynamic_cast<DaliMasterTerminal*>(t->behaviour.get()))
                d->pass(station, milliseconds);
    }
};

const StationExtensionRegistration images(
    [](Station&) -> std::unique_ptr<CouplerBehaviour> { return std::make_unique<DaliImages>(); });
const TerminalRegistration qt6481(QStringLiteral("6481"),
                                  [](Terminal& t) { return std::make_unique<DaliMasterTerminal>(t); });
const TerminalRegistration qt6401(QStringLiteral("6401"),
                                  [](Terminal& t) { return std::make_unique<DaliMasterTerminal>(t); });

// Its own inverse: 0xFE80 becomes 0x80FE and back. A frame swapped by send is therefore restored
// by outputWritten.
uint16_t swapBytes(uint16_t v)
{
    return static_cast<uint16_t>((v << 8) | (v >> 8));
}

// "0x1F" and "31" both give 31. Empty or negative text sets ok to false, which is how a missing
// option keeps its default.
uint32_t number(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return t.mid(2).toUInt(ok, 16);
    return t.toUInt(ok, 10);
}

} // namespace

// The bits are gathered independently of each other: a lit ballast without a short address and
// with a sound lamp gives 0x04 | 0x40 = 0x44.
uint8_t SimBallast::status() const
{
    uint8_t s = 0;
    if (lampFailure || lampRemoved)
        s |= 0x02;
    if (actualLevel > 0)
        s |= 0x04;
    if (shortAddress == 0xFF)
        s |= 0x40;
    return s;
}

// The first match wins if two ballasts share an address. The pointer leads into the ballasts
// vector and is valid only until that vector is resized.
SimBallast* SimDaliLine::byShortAddress(int address)
{
    for (SimBallast& b : ballasts)
        if (b.shortAddress == address)
            return &b;
    return nullptr;
}

// Bit 0 of the address byte tells level from command and is left out here. 0x07 means short
// address 3, 0x85 means group 2, and 0xFE and 0xFF reach every ballast. A ballast without a short
// address holds 0xFF, which the six-bit comparison cannot match, so only group and broadcast
// frames reach it.
bool SimDaliLine::addressed(const SimBallast& b, uint8_t a) const
{
    if ((a & 0x80) == 0)
        return b.shortAddress == ((a >> 1) & 0x3F);
    if ((a >> 1) == 0x7F)
        return true;
    if ((a & 0xE0) == 0x80)
        return (b.groups >> ((a >> 1) & 0x0F)) & 1;
    return false;
}

// Runs one command on one ballast. forward passes the same reply for each addressed ballast, so
// answers counts how many spoke and value holds the last one.
void SimDaliLine::command(SimBallast& b, uint8_t c, Reply& reply)
{
    // With dropEvery at 3, the third, sixth and ninth answers of this ballast are lost; 0 loses
    // none. The count runs on for lost answers too.
    auto answer = [&reply, &b](uint8_t v) {
        ++b.answersGiven;
        if (b.dropEvery > 0 && b.answersGiven % b.dropEvery == 0)
            return;
        ++reply.answers;
        reply.value = v;
    };
    // Takes an int so that a step up from 255 is limited to maxLevel and does not wrap to 0 first.
    auto clampLevel = [&b](int level) {
        return static_cast<uint8_t>(std::clamp(level, static_cast<int>(b.minLevel), static_cast<int>(b.maxLevel)));
    };
    // The low four bits choose the scene: 0x13 recalls scene 3. A stored 255 means the ballast is
    // not part of the scene and keeps its level. A stored 0 bypasses the clamp, which would
    // otherwise raise it to minLevel and leave the lamp on.
    if (c >= 0x10 && c <= 0x1F) {
        if (b.scenes[c & 15] != 255)
            b.actualLevel = b.scenes[c & 15] == 0 ? 0 : clampLevel(b.scenes[c & 15]);
        return;
    }
    // The level to store comes from dtr, so the master must load that before this command, by
    // special command 0xA3 or by command 33.
    if (c >= 0x40 && c <= 0x4F) { b.scenes[c & 15] = b.dtr; return; }
    if (c >= 0x50 && c <= 0x5F) { b.scenes[c & 15] = 255; return; }
    if (c >= 0x60 && c <= 0x6F) { b.groups = static_cast<uint16_t>(b.groups | (1u << (c & 15))); return; }
    if (c >= 0x70 && c <= 0x7F) { b.groups = static_cast<uint16_t>(b.groups & ~(1u << (c & 15))); return; }
    if (c >= 0xB0 && c <= 0xBF) { answer(b.scenes[c & 15]); return; }
    switch (c) {
    case 0: b.actualLevel = 0; break;
    // Up and down leave a ballast at level 0 alone and stop at the limits. Only command 7 steps
    // from minLevel to off, and only command 8 steps from off to minLevel.
    case 1: case 3: if (b.actualLevel > 0) b.actualLevel = clampLevel(b.actualLevel + 1); break;
    case 2: case 4: if (b.actualLevel > 0) b.actualLevel = clampLevel(b.actualLevel - 1); break;
    case 5: b.actualLevel = b.maxLevel; break;
    case 6: b.actualLevel = b.minLevel; break;
    case 7: b.actualLevel = b.actualLevel <= b.minLevel ? 0 : static_cast<uint8_t>(b.actualLevel - 1); break;
    case 8: b.actualLevel = b.actualLevel == 0 ? b.minLevel : clampLevel(b.actualLevel + 1); break;
    // The defaults are taken from a newly made ballast, so they are kept in one place, the struct
    // itself. The short address and dtr are not touched: the line stays addressed after a reset.
    case 32: {
        const SimBallast fresh;
        b.groups = 0;
        std::copy(std::begin(fresh.scenes), std::end(fresh.scenes), std::begin(b.scenes));
        b.maxLevel = fresh.maxLevel;
        b.minLevel = fresh.minLevel;
        b.powerOnLevel = fresh.powerOnLevel;
        b.systemFailureLevel = fresh.systemFailureLevel;
        b.fadeTime = fresh.fadeTime;
        b.fadeRate = fresh.fadeRate;
        b.actualLevel = 254;
        break;
    }
    case 33: b.dtr = b.actualLevel; break;
    // These two keep physicalMinLevel <= minLevel <= maxLevel, which std::clamp needs, as its
    // result is undefined when the lower bound exceeds the upper. With minLevel 120, a dtr of 100
    // sets maxLevel to 120.
    case 42: b.maxLevel = std::max(b.dtr, b.minLevel); break;
    case 43: b.minLevel = std::clamp(b.dtr, b.physicalMinLevel, b.maxLevel); break;
    case 44: b.systemFailureLevel = b.dtr; break;
    case 45: b.powerOnLevel = b.dtr; break;
    case 46: b.fadeTime = static_cast<uint8_t>(std::min<int>(b.dtr, 15)); break;
    case 47: b.fadeRate = static_cast<uint8_t>(std::clamp<int>(b.dtr, 1, 15)); break;
    // dtr holds the address in the form 0AAAAAA1: 0x07 sets address 3. 0xFF removes the address,
    // and a value of another form changes nothing.
    case 128:
        if (b.dtr == 0xFF)
            b.shortAddress = 0xFF;
        else if ((b.dtr & 0x81) == 0x01)
            b.shortAddress = static_cast<uint8_t>((b.dtr >> 1) & 0x3F);
        break;
    case 144: answer(b.status()); break;
    case 145: answer(b.queryBallastAnswer); break;
    case 146: if (b.lampFailure || b.lampRemoved) answer(kYes); break;
    case 147: if (b.actualLevel > 0) answer(kYes); break;
    case 150: if (b.shortAddress == 0xFF) answer(kYes); break;
    case 151: answer(b.version); break;
    case 152: answer(b.dtr); break;
    case 153: answer(b.deviceType); break;
    case 154: answer(b.physicalMinLevel); break;
    case 160: answer(b.actualLevel); break;
    case 161: answer(b.maxLevel); break;
    case 162: answer(b.minLevel); break;
    case 163: answer(b.powerOnLevel); break;
    case 164: answer(b.systemFailureLevel); break;
    // Time goes in the high half and rate in the low half: 2 and 7 give 0x27. Commands 46 and 47
    // limit both to 15, so neither spills over.
    case 165: answer(static_cast<uint8_t>(b.fadeTime << 4 | b.fadeRate)); break;
    case 192: answer(static_cast<uint8_t>(b.groups & 0xFF)); break;
    case 193: answer(static_cast<uint8_t>(b.groups >> 8)); break;
    case 194: answer(static_cast<uint8_t>(b.randomAddress >> 16)); break;
    case 195: answer(static_cast<uint8_t>(b.randomAddress >> 8)); break;
    case 196: answer(static_cast<uint8_t>(b.randomAddress)); break;
    default: break;   // 148, 149, 155 and the reserved codes: "no"
    }
}

// Special commands carry no address and go to every ballast. The first switch changes the
// ballasts, using the search address and selection mode as they stand; the second then changes
// those two for the whole line, once per frame.
void SimDaliLine::special(uint8_t first, uint8_t second, Reply& reply)
{
    // Decides who takes or reports a short address. Withdrawal plays no part, so a ballast just
    // withdrawn from the search can still be programmed while the search address stays on it.
    auto selected = [this](const SimBallast& b) {
        return b.initialised && (physicalSelection ? b.lampRemoved : b.randomAddress == searchAddress);
    };
    for (SimBallast& b : ballasts) {
        switch (first) {
        case 0xA1: b.initialised = false; b.withdrawn = false; break;
        case 0xA3: b.dtr = second; break;
        // 0 admits all ballasts, 0xFF those without a short address, and 0x07 only the one at
        // short address 3. Clearing withdrawn lets a ballast take part in a new search.
        case 0xA5:
            if (second == 0 || (second == 0xFF && b.shortAddress == 0xFF)
                || ((second & 0x81) == 0x01 && b.shortAddress == ((second >> 1) & 0x3F))) {
                b.initialised = true;
                b.withdrawn = false;
            }
            break;
        case 0xA7: if (b.initialised) b.randomAddress = m_random() & 0xFFFFFF; break;
        // The comparison is "at or below", so the master can halve the range until it has the
        // lowest random address. With ballasts at 0x10 and 0x20, a search address of 0x18 draws a
        // yes from the first only. Once that one is withdrawn by 0xAB, the same search finds the
        // next.
        case 0xA9:
            if (b.initialised && !b.withdrawn && b.randomAddress <= searchAddress) {
                ++reply.answers;
                reply.value = kYes;
            }
            break;
        case 0xAB: if (b.initialised && b.randomAddress == searchAddress) b.withdrawn = true; break;
        case 0xB7:
            if (selected(b))
                b.shortAddress = second == 0xFF ? 0xFF : static_cast<uint8_t>((second >> 1) & 0x3F);
            break;
        case 0xB9:
            if (b.initialised && b.shortAddress == ((second >> 1) & 0x3F)) {
                ++reply.answers;
                reply.value = kYes;
            }
            break;
        // The address is returned in the form in which it is programmed: 3 is reported as 7, and
        // 0xFF stands for none.
        case 0xBB:
            if (selected(b)) {
                ++reply.answers;
                reply.value = b.shortAddress == 0xFF ? 0xFF : static_cast<uint8_t>(b.shortAddress * 2 + 1);
            }
            break;
        default: break;
        }
    }
    switch (first) {
    case 0xA1: physicalSelection = false; break;
    // Each of the three commands replaces one byte and keeps the other two: 0x123456 becomes
    // 0x12AB56 after 0xB3 with 0xAB.
    case 0xB1: searchAddress = (searchAddress & 0x00FFFF) | (static_cast<uint32_t>(second) << 16); break;
    case 0xB3: searchAddress = (searchAddress & 0xFF00FF) | (static_cast<uint32_t>(second) << 8); break;
    case 0xB5: searchAddress = (searchAddress & 0xFFFF00) | second; break;
    case 0xBD: physicalSelection = true; break;
    default: break;
    }
}

SimDaliLine::Reply SimDaliLine::forward(uint16_t frame)
{
    frames.push_back(frame);
    Reply reply;
    const auto a = static_cast<uint8_t>(frame >> 8);
    const auto c = static_cast<uint8_t>(frame);
    // Must come before the address test: these odd codes match no short address, group or
    // broadcast, so no ballast would see them.
    if (a >= 0xA1 && a <= 0xCB && (a & 1)) {
        special(a, c, reply);
        return reply;
    }
    for (SimBallast& b : ballasts) {
        if (!addressed(b, a))
            continue;
        // With bit 0 clear the second byte is a level: 0xFE80 asks all ballasts for level 128.
        // 0xFF leaves the level as it is, and 0 switches off without being raised to minLevel.
        if ((a & 1) == 0) {
            if (c != 0xFF)
                b.actualLevel = c == 0 ? 0 : static_cast<uint8_t>(std::clamp(c, b.minLevel, b.maxLevel));
        } else {
            command(b, c, reply);
        }
    }
    return reply;
}

// Gives free short addresses upward from start, in the order of freshly drawn random addresses.
// With start 5 and address 6 in use, three open ballasts get 5, 7 and 8. A new installation first
// clears all addresses; otherwise existing ones stay and are skipped. Returns the number given, or
// -1 when the addresses up to 63 run out; those given before that stay.
int SimDaliLine::firmwareAddressing(bool newInstallation, int start)
{
    std::set<int> used;
    for (SimBallast& b : ballasts) {
        if (newInstallation)
            b.shortAddress = 0xFF;
        if (b.shortAddress != 0xFF)
            used.insert(b.shortAddress);
    }
    std::vector<SimBallast*> open;
    for (SimBallast& b : ballasts)
        if (b.shortAddress == 0xFF) {
            b.randomAddress = m_random() & 0xFFFFFF;
            open.push_back(&b);
        }
    std::sort(open.begin(), open.end(), [](auto* x, auto* y) { return x->randomAddress < y->randomAddress; });
    int given = 0;
    int next = start;
    for (SimBallast* b : open) {
        while (next <= 63 && used.count(next))
            ++next;
        if (next > 63)
            return -1;
        b->shortAddress = static_cast<uint8_t>(next);
        used.insert(next);
        ++given;
    }
    return given;
}

DaliMasterTerminal::DaliMasterTerminal(Terminal& t) : m_terminal(t)
{
    // The layout registers as the terminal answers them: per channel a status (control) byte and a
    // data word in each direction, 24 bits (R11 low byte) laid out as byte and word (R13 kind 7).
    // A station file that gives its own layout keeps it.
    for (std::vector<ChannelRegisters>* registers : {&t.channels, &t.powerOn})
        for (ChannelRegisters& r : *registers) {
            // Only an empty low byte is filled and the high byte is kept: 0x0300 becomes 0x0318.
            // Both register sets are treated alike, so they agree on the layout.
            if ((r[family::kRegLayout] & 0xFF) == 0)
                r[family::kRegLayout] = static_cast<uint16_t>(r[family::kRegLayout] | kLayoutBits);
            if (r[kRegLayoutKind] == 0)
                r[kRegLayoutKind] = kLayoutByteAndWord;
        }
    auto option = [&t](const char* name) {
        const auto it = t.options.find(QString::fromLatin1(name));
        return it == t.options.end() ? QString() : it->second;
    };
    m_status = parse(option("status"), m_status);
    m_input = parse(option("input"), m_input);
    m_control = parse(option("control"), m_control);
    m_output = parse(option("output"), m_output);
    bool ok = false;
    // number sets ok in the initialiser, before the condition reads it, so a missing or unreadable
    // option leaves the member's default. The same holds for the options that follow.
    if (const int v = static_cast<int>(number(option("inTable"), &ok)); ok)
        m_inTable = v;
    if (const int v = static_cast<int>(number(option("outTable"), &ok)); ok)
        m_outTable = v;
    if (const int v = static_cast<int>(number(option("firmwareRunMs"), &ok)); ok)
        m_firmwareRunMs = v;
    if (const int v = static_cast<int>(number(option("answerDelayMs"), &ok)); ok)
        answerDelayMs = v;
    m_acknowledge = option("acknowledge") != QLatin1String("false");
    m_collision = option("multiAnswer") == QLatin1String("collision");
    // "0xFE80:corrupt,0x0190" makes the first frame fail with status bits 0x04 and the second with
    // 0x02, the value for any other or missing word. A frame listed twice keeps the last entry.
    for (const QString& item : option("lineFaults").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const uint32_t frame = number(parts.value(0).trimmed(), &ok);
        if (ok && frame <= 0xFFFF)
            lineFaults[static_cast<uint16_t>(frame)] = parts.value(1).trimmed() == QLatin1String("corrupt") ? 0x04 : 0x02;
    }

    // "0:0x123456;-;5" makes three ballasts: short address 0 with that random address, one with
    // the default address, and short address 5. Without the option the line gets three default
    // ballasts.
    const QString list = option("ballasts");
    if (list.isEmpty()) {
        line.ballasts.resize(3);
        return;
    }
    for (const QString& item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        SimBallast b;
        const QStringList parts = item.split(QLatin1Char(':'));
        const QString shortText = parts.value(0).trimmed();
        if (shortText != QLatin1String("-")) {
            const uint32_t s = number(shortText, &ok);
            if (ok && s <= 63)
                b.shortAddress = static_cast<uint8_t>(s);
        }
        if (parts.size() > 1) {
            const uint32_t r = number(parts[1], &ok);
            if (ok)
                b.randomAddress = r & 0xFFFFFF;
        }
        line.ballasts.push_back(b);
    }
}

// "2.8" means register 2 from bit 8, its high byte. Only bits 0 and 8 are accepted, and text that
// fails in either part gives the whole fallback, not a mixture.
DaliMasterTerminal::Place DaliMasterTerminal::parse(const QString& text, Place fallback)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return fallback;
    bool ok1 = false;
    bool ok2 = false;
    Place p{parts[0].toInt(&ok1), parts[1].toInt(&ok2)};
    return ok1 && ok2 && p.reg >= 0 && (p.bit == 0 || p.bit == 8) ? p : fallback;
}

// Safe to call again on an unchanged image: toggle and start are compared with the last ones seen,
// so no frame goes out twice. pass relies on this.
void DaliMasterTerminal::outputWritten(Station& station, Terminal& t)
{
    const RegisterTable* out = station.table(m_outTable);
    if (!out)
        return;
    auto reg = [out](int r) -> uint16_t { return r >= 0 && r < out->length() ? out->values[static_cast<size_t>(r)] : 0; };
    const uint16_t controlReg = reg(m_control.reg);
    const uint8_t control = static_cast<uint8_t>(m_control.bit == 0 ? controlReg & 0xFF : controlReg >> 8);
    // Data from bit 8 spans two registers, low byte first: 0x8001 followed by 0x00FE gives 0xFE80.
    uint16_t data = m_output.bit == 0 ? reg(m_output.reg)
                                      : static_cast<uint16_t>((reg(m_output.reg) >> 8) | ((reg(m_output.reg + 1) & 0xFF) << 8));
    const RegisterTable* t0 = station.table(0);
    // Bit 3 of register 3 in table 0 selects swapped data words. publish and send make the same
    // test and must stay in step with this one.
    const bool motorola = t0 && t0->length() > 3 && (t0->values[3] & 0x08);
    if (motorola)
        data = swapBytes(data);

    // The terminal's own random addressing starts on the rising start bit.
    const bool start = (control & 0x08) != 0;
    if (start && !m_lastStart && m_runLeft == 0) {
        // Data 0x0501 means a new installation from address 5. The addresses are given at once,
        // but the result is held back until the run time is over. A run lasts at least 1 ms
        // because m_runLeft at 0 means that none is active.
        const int given = line.firmwareAddressing(data & 0x0001, std::min(data >> 8, 63));
        m_runResult = given < 0 ? 224 : given;
        m_runLeft = std::max(1, m_firmwareRunMs);
        m_statusByte |= 0x08;
    }
    m_lastStart = start;

    const int toggle = control & 1;
    // A terminal whose line still owes an answer takes the next frame when that has come.
    if (toggle != m_lastToggle && m_acknowledge && m_runLeft == 0 && !m_pending) {
        // Moves only when a frame is taken, so a flip made during a run or an outstanding answer
        // still counts at a later call. Two flips in that time look like none.
        m_lastToggle = toggle;
        ++framesTaken;
        // With 1 in the top four bits of register 32 the toggle is still echoed, but the frame
        // never reaches the ballasts.
        const bool dsi = !t.channels.empty() && ((t.channels[0][32] >> 12) & 0x0F) == 1;
        Pending outcome;
        outcome.toggle = toggle;
        if (const auto fault = lineFaults.find(data); !dsi && fault != lineFaults.end()) {
            // Garbled on the line: no ballast takes it.
            outcome.bits = fault->second;
            // A fault strikes once: the same frame sent again gets through.
            lineFaults.erase(fault);
        } else if (!dsi) {
            // Bit 8 marks that an answer came, so an answer of 0 (0x100) differs from silence (0).
            const SimDaliLine::Reply reply = line.forward(data);
            if (reply.answers == 1)
                outcome.dataIn = static_cast<uint16_t>(0x100 | reply.value);
            else if (reply.answers > 1)
                outcome.bits = m_collision ? 0x02 : 0x04;
        }
        // The ballasts have already acted on the frame; only its outcome is held back.
        if (answerDelayMs > 0) {
            outcome.msLeft = answerDelayMs;
            m_pending = outcome;
        } else {
            show(outcome);
        }
    }
    publish(station);
}

// Bit 3, the running mark, survives; old error bits and the old toggle are replaced. Data and
// toggle change together, so a master that sees its toggle echoed finds the matching answer.
void DaliMasterTerminal::show(const Pending& outcome)
{
    m_dataIn = outcome.dataIn;
    m_statusByte = static_cast<uint8_t>((m_statusByte & 0x08) | outcome.bits | outcome.toggle);
}

void DaliMasterTerminal::pass(Station& station, int milliseconds)
{
    if (m_pending) {
        m_pending->msLeft -= milliseconds;
        if (m_pending->msLeft <= 0) {
            show(*m_pending);
            // Has to precede the call below, because outputWritten takes no new frame while an
            // answer is outstanding.
            m_pending.reset();
            outputWritten(station, m_terminal);   // a frame toggled meanwhile, and publishes
        }
    }
    if (m_runLeft == 0)
        return;
    m_runLeft = std::max(0, m_runLeft - milliseconds);
    // The data word now shows how many addresses were given, or 224 if they ran out. A run of 1000
    // ms ends at the fourth step of 300 ms.
    if (m_runLeft == 0) {
        m_statusByte &= static_cast<uint8_t>(~0x08);
        m_dataIn = static_cast<uint16_t>(m_runResult);
    }
    publish(station);
}

void DaliMasterTerminal::publish(Station& station)
{
    RegisterTable* in = station.table(m_inTable);
    if (!in)
        return;
    // The mask leaves the other byte of a shared register alone, and a register outside the table
    // is skipped.
    auto put = [in](int r, uint16_t mask, uint16_t value) {
        if (r < 0 || r >= in->length())
            return;
        uint16_t& v = in->values[static_cast<size_t>(r)];
        v = static_cast<uint16_t>((v & ~mask) | (value & mask));
    };
    put(m_status.reg, m_status.bit == 0 ? 0x00FF : 0xFF00,
        static_cast<uint16_t>(m_status.bit == 0 ? m_statusByte : m_statusByte << 8));
    const RegisterTable* t0 = station.table(0);
    const bool motorola = t0 && t0->length() > 3 && (t0->values[3] & 0x08);
    const uint16_t word = motorola ? swapBytes(m_dataIn) : m_dataIn;
    if (m_input.bit == 0) {
        put(m_input.reg, 0xFFFF, word);
    } else {
        // The reverse of the reading in outputWritten: 0x0105 puts 05 in the high byte here and 01
        // in the low byte of the next register.
        put(m_input.reg, 0xFF00, static_cast<uint16_t>(word << 8));
        put(m_input.reg + 1, 0x00FF, static_cast<uint16_t>(word >> 8));
    }
}

// True means that the output image was written, not that the terminal took the frame or a ballast
// answered.
bool DaliMasterTerminal::send(Station& station, uint16_t frame)
{
    RegisterTable* out = station.table(m_outTable);
    const int first = std::min(m_control.reg, m_output.reg);
    const int last = m_output.bit == 0 ? std::max(m_control.reg, m_output.reg) : m_output.reg + 1;
    if (!out || first < 0 || last >= out->length())
        return false;
    // Works on a copy of the whole range and writes it as one block, so the flipped toggle arrives
    // together with its data and the registers between keep their values.
    std::vector<uint16_t> words(out->values.begin() + first, out->values.begin() + last + 1);
    auto at = [&](int reg) -> uint16_t& { return words[static_cast<size_t>(reg - first)]; };
    const RegisterTable* t0 = station.table(0);
    if (t0 && t0->length() > 3 && (t0->values[3] & 0x08))
        frame = swapBytes(frame);
    if (m_output.bit == 0) {
        at(m_output.reg) = frame;
    } else {
        at(m_output.reg) = static_cast<uint16_t>((at(m_output.reg) & 0x00FF) | (frame << 8));
        at(m_output.reg + 1) = static_cast<uint16_t>((at(m_output.reg + 1) & 0xFF00) | (frame >> 8));
    }
    // Flips the bit found in the image, so each send makes a new edge without a count of its own.
    at(m_control.reg) = static_cast<uint16_t>(at(m_control.reg) ^ (m_control.bit == 0 ? 0x0001 : 0x0100));
    return station.write(0, m_outTable, first, static_cast<int>(words.size()), words.data()) == 0;
}

// Returns nothing when the first word is not "dali", which tells the caller that the command
// belongs elsewhere; errors come back as text.
std::optional<QString> daliConsoleCommand(Station& station, const QStringList& w)
{
    if (w.value(0).toLower() != QLatin1String("dali"))
        return std::nullopt;
    DaliMasterTerminal* master = findDaliMaster(station);
    if (!master)
        return QStringLiteral("error: the station has no DALI master");
    const QString sub = w.value(1).toLower();
    bool ok = true;
    if (sub == QLatin1String("status")) {
        // Without an address, ballast 0 is reported; an address that no ballast has gives
        // level=-1.
        const uint32_t address = w.size() > 2 ? number(w.value(2), &ok) : 0;
        if (!ok || address > 63)
            return QStringLiteral("error: dali status [SHORT]");
        const SimBallast* b = master->line.byShortAddress(static_cast<int>(address));
        return QStringLiteral("ok frames=%1 toggle=%2 level=%3")
            .arg(master->framesTaken)
            .arg(master->acknowledgedToggle())
            .arg(b ? int(b->actualLevel) : -1);
    }
    if (sub == QLatin1String("send")) {
        const uint32_t frame = number(w.value(2), &ok);
        if (!ok || frame > 0xFFFF)
            return QStringLiteral("error: dali send FRAME");
        return master->send(station, static_cast<uint16_t>(frame)) ? QStringLiteral("ok") : QStringLiteral("error: not written");
    }
    return QStringLiteral("error: dali status [SHORT] | dali send FRAME");
}

// A negative position takes the first DALI master. A terminal of another kind at the wanted
// position gives null.
DaliMasterTerminal* findDaliMaster(Station& station, int position)
{
    for (auto& t : station.terminals())
        if (position < 0 || t->position == position)
            if (auto* d = dynamic_cast<DaliMasterTerminal*>(t->behaviour.get()))
                return d;
    return nullptr;
}

} // namespace tvk::sim
