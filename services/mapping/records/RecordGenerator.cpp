/*
 * Translates the terminals of a coupler into a flat array of mapping records for the caller.
 * generateRecords walks the terminals twice, first the complex and then the bit terminals, and
 * both walks draw on one Running, so bit terminals continue at the offsets where the complex ones
 * stopped. For each terminal, context selects the tables and counters, and the walk then adds
 * records through Writer and moves those counters on.
 */
#include "services/mapping/records/RecordGenerator.h"

#include <algorithm>
#include <cstring>

#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/CouplerDef.h"

namespace tvk::mapping {

namespace {

class Writer {
public:
    Writer(int capacity, MapInfo* records) : m_capacity(capacity), m_records(records) {}

    int count() const { return m_count; }

    // A record; null when the array is full.
    MapInfo* add(uint32_t terminal, uint32_t channel, uint32_t dir, const VarDesc& v, uint32_t offset, uint32_t table,
                 uint32_t motorola, const QByteArray& terminalName)
    {
        // A full array does not stop the walk: further records are dropped and the count stays at
        // the capacity. Callers that change the record afterwards must therefore accept null.
        if (m_count >= m_capacity)
            return nullptr;
        MapInfo& r = m_records[m_count++];
        r.terminalNo = terminal;
        r.channelNo = channel;
        r.varDir = dir;
        r.varType = static_cast<uint32_t>(v.type);
        r.offset = offset;
        r.table = table;
        r.motorolaFormat = motorola;
        const QByteArray name = (v.names.isEmpty() ? QString() : v.names[0]).toLatin1().left(31);
        // No terminator is copied for the variable name; cut to 31 bytes, it relies on
        // generateRecords having zeroed the array.
        std::memcpy(r.varName, name.constData(), static_cast<size_t>(name.size()));
        std::memcpy(r.terminalName, terminalName.constData(), static_cast<size_t>(terminalName.size()));
        return &r;
    }

private:
    int m_capacity;
    MapInfo* m_records;
    int m_count = 0;
};

// The four running offsets, by table.
struct Running {
    uint32_t inBytes = 0;
    uint32_t inWords = 0;
    uint32_t outBytes = 0;
    uint32_t outWords = 0;
};

struct TerminalContext {
    uint32_t index = 0;
    const TermDesc* desc = nullptr;
    const ChannelDesc* channel = nullptr;
    bool words = false;
    uint32_t inTable = kInputBytes;
    uint32_t outTable = kOutputBytes;
    uint32_t motorola = 0;
    QByteArray name;    // the 8 bytes of terminalName
    uint32_t* in = nullptr;
    uint32_t* out = nullptr;
};

// The in and out pointers lead into run, so what a walk adds to them carries over to the next
// terminal; run must outlive the context. The Motorola flag comes from bit 3 of the option word
// and stays 0 for terminals in the word tables. The name is cut to 7 bytes and padded to 8, which
// leaves a zero at its end.
TerminalContext context(uint32_t index, const TermDesc& d, const CouplerDef& coupler, uint16_t optionWord, Running& run)
{
    TerminalContext t;
    t.index = index;
    t.desc = &d;
    t.channel = &d.busChannel(coupler);
    t.words = d.isControllerGroup();
    t.inTable = t.words ? kInputWords : kInputBytes;
    t.outTable = t.words ? kOutputWords : kOutputBytes;
    t.motorola = (!t.words && (optionWord & 0x08)) ? 1 : 0;
    t.name = (d.names.isEmpty() ? QString() : d.names[0]).toLatin1().left(7);
    t.name.resize(8, '\0');
    t.in = t.words ? &run.inWords : &run.inBytes;
    t.out = t.words ? &run.outWords : &run.outBytes;
    return t;
}

void complexTerminal(const TerminalContext& t, int groups, Writer& w)
{
    const ChannelDesc& ch = *t.channel;
    int nIn = 0;
    int nOut = 0;
    int firstIn = -1;
    int firstOut = -1;
    for (const VarDesc& v : ch.variables) {
        if (v.inOut == 0) {
            if (nIn++ == 0)
                firstIn = v.offs;
        } else {
            if (nOut++ == 0)
                firstOut = v.offs;
        }
    }
    // A channel with at most two variables per direction is mapped channel by channel. With two
    // inputs the first is the status and the second the data; a single input is plain data. Beyond
    // that limit the first input is the status and the others are hidden.
    const bool small = nIn <= 2 && nOut <= 2;
    for (int c = 0; c < t.desc->channelCount; ++c) {
        int k = 0;
        int l = 0;
        for (const VarDesc& v : ch.variables) {
            if (v.inOut == 0) {
                const uint32_t dir = k++ == 0 ? (small ? (nIn == 2 ? VARDIR_STATUS : VARDIR_INPUT) : VARDIR_STATUS)
                                              : (small ? VARDIR_INPUT : VARDIR_HIDDEN_INPUT);
                // Offsets count from the first input of the channel: with inputs at offs 16 and 24
                // and the counter at 40, the records get 40 and 48.
                w.add(t.index, static_cast<uint32_t>(c), dir, v, *t.in + static_cast<uint32_t>(v.offs - firstIn),
                      t.inTable, t.motorola, t.name);
            } else {
                const uint32_t dir = l++ == 0 ? (small ? (nIn == 2 ? VARDIR_CONTROL : VARDIR_OUTPUT) : VARDIR_CONTROL)
                                              : (small ? VARDIR_OUTPUT : VARDIR_HIDDEN_OUTPUT);
                w.add(t.index, static_cast<uint32_t>(c), dir, v, *t.out + static_cast<uint32_t>(v.offs - firstOut),
                      t.outTable, t.motorola, t.name);
            }
        }
        if (small) {
            *t.in += static_cast<uint32_t>(ch.sizeIn);
            *t.out += static_cast<uint32_t>(ch.sizeOut);
        } else {
            // Mapped as a whole: the whole terminal's data, then the walk ends.
            *t.in += static_cast<uint32_t>(ch.sizeIn * t.desc->channelCount);
            *t.out += static_cast<uint32_t>(ch.sizeOut * t.desc->channelCount);
            // Ends the loop after channel 0, as the counters have just been moved past all
            // channels: a sizeIn of 6 with 2 channels adds 12 at once.
            c = std::max(groups, t.desc->channelCount);
        }
    }
}

// One bit lower, never below the table's start.
uint32_t lower(uint32_t offset, bool by)
{
    // The test for 0 keeps the unsigned offset from wrapping round to a huge value.
    return by && offset > 0 ? offset - 1 : offset;
}

// Blanks out digits of the terminal name by position, counted from 1: positions 5 and 6 turn
// AB1234 into AB12xx. Position 8 must stay untouched, since it holds the closing zero.
void markName(MapInfo* r, std::initializer_list<int> oneBased)
{
    if (!r)
        return;
    for (int i : oneBased)
        r->terminalName[i - 1] = 'x';
}

void bitTerminal(const TerminalContext& t, bool wordAlign, Writer& w)
{
    const ChannelDesc& ch = *t.channel;
    const QList<VarDesc>& vars = ch.variables;
    const uint32_t typeNumber = t.desc->typeWord & 0xFFFF;
    for (int c = 0; c < t.desc->channelCount; ++c) {
        const uint32_t channel = static_cast<uint32_t>(c);
        const bool later = c > 0;
        bool grow = true;
        bool growIn = true;
        if (vars.size() == 1) {
            const VarDesc& v = vars[0];
            MapInfo* r = v.inOut == 0 ? w.add(t.index, channel, VARDIR_INPUT, v, *t.in, t.inTable, t.motorola, t.name)
                                      : w.add(t.index, channel, VARDIR_OUTPUT, v, *t.out, t.outTable, t.motorola, t.name);
            markName(r, {5, 6});
        } else if (vars.size() >= 2 && (typeNumber == 1052 || typeNumber == 1082)) {
            int k = 0;
            for (const VarDesc& v : vars) {
                MapInfo* r = nullptr;
                if (v.inOut == 0) {
                    const int input = k++;
                    if (wordAlign) {
                        // With word alignment the inputs of neighbouring channels lie together,
                        // followed by their diagnostics. In the byte table, with sizeIn 2 and the
                        // counter at 0, channel 0 gets input 0 and diagnostic 2; channel 1 starts
                        // at 2 and gets input 1 and diagnostic 3.
                        if (input == 1)
                            r = w.add(t.index, channel, VARDIR_DIAGNOSTIC, v, *t.in + ((t.words || !later) ? 2 : 1),
                                      t.inTable, t.motorola, t.name);
                        else
                            r = w.add(t.index, channel, VARDIR_INPUT, v, lower(*t.in, !t.words && later),
                                      t.inTable, t.motorola, t.name);
                    } else if (input == 0) {
                        // Without word alignment only the first input gets a record. The second
                        // one merely moves the input counter on by one.
                        r = w.add(t.index, channel, VARDIR_INPUT, v, *t.in, t.inTable, t.motorola, t.name);
                    } else if (input == 1) {
                        *t.in += 1;
                    }
                } else if (wordAlign) {
                    r = w.add(t.index, channel, VARDIR_OUTPUT, v, lower(*t.out, later), t.outTable, t.motorola, t.name);
                } else {
                    r = w.add(t.index, channel, VARDIR_OUTPUT, v, *t.out, t.outTable, t.motorola, t.name);
                    *t.out += 1;
                }
                markName(r, {6});
            }
            // Without word alignment the loop above has already moved the counters, so adding the
            // channel sizes as well would count the channel twice.
            grow = wordAlign;
        } else if (vars.size() >= 2 && typeNumber == 2082) {
            for (size_t i = 0; i < vars.size(); ++i) {
                const VarDesc& v = vars[i];
                if (v.inOut == 0) {
                    if (wordAlign)
                        w.add(t.index, channel, VARDIR_DIAGNOSTIC, v, *t.in + static_cast<uint32_t>(i), t.inTable,
                              t.motorola, t.name);
                } else {
                    w.add(t.index, channel, VARDIR_OUTPUT, v, lower(*t.out, later), t.outTable, t.motorola, t.name);
                }
            }
            // Without word alignment the inputs of this type get no record, so they must not take
            // up room in the input table either. The output counter still grows.
            growIn = wordAlign;
        } else if (vars.size() == 2 && vars[0].inOut != vars[1].inOut) {
            for (const VarDesc& v : vars) {
                MapInfo* r = v.inOut == 0
                    ? w.add(t.index, channel, VARDIR_INPUT, v, *t.in, t.inTable, t.motorola, t.name)
                    : w.add(t.index, channel, VARDIR_OUTPUT, v, *t.out, t.outTable, t.motorola, t.name);
                markName(r, {6, 7});
            }
        }
        // This also runs for a channel whose variables fit none of the branches above: it gets no
        // record but keeps its room in the tables.
        if (grow) {
            if (growIn)
                *t.in += static_cast<uint32_t>(ch.sizeIn);
            *t.out += static_cast<uint32_t>(ch.sizeOut);
        }
    }
}

} // namespace

int generateRecords(const CouplerDef& coupler, int capacity, MapInfo* records, uint16_t optionWord, bool wordAlign)
{
    if (!records || capacity <= 0)
        return 0;
    std::memset(static_cast<void*>(records), 0, sizeof(MapInfo) * static_cast<size_t>(capacity));
    Writer w(capacity, records);
    Running run;
    const auto& terminals = coupler.terminals();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < terminals.size(); ++i) {
            const TermDef* term = terminals[i].get();
            // Pass 0 skips the bit terminals and pass 1 the others. The terminal number in a
            // record remains the position in the coupler's list, so the numbers need not ascend
            // through the array.
            if (!term || !term->description || (term->description->bitTerm != 0) != (pass == 1))
                continue;
            const TerminalContext t = context(static_cast<uint32_t>(i), *term->description, coupler, optionWord, run);
            if (pass == 0)
                complexTerminal(t, static_cast<int>(term->channels().size()), w);
            else
                bitTerminal(t, wordAlign, w);
        }
    }
    return w.count();
}

} // namespace tvk::mapping
