// The terminal builder of the coupler base: one terminal per table-9 entry, its description chosen
// from the catalogue by the entry, the fieldbus, the position's format and size; a terminal the
// catalogue lacks gets a description generated from its layout registers.
#include <algorithm>

#include "interfaces/ComError.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/CouplerDef.h"
#include "services/mapping/model/CouplerPlc.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/TerminalCandidates.h"
#include "services/mapping/rules/PlcFormatCode.h"

namespace tvk::mapping {

// Table 119 is indexed from 0 and table 6 by the position itself. An entry with bit 0x0400 gives
// both format and size; any other entry gives at most the format, and the size comes from table 6.
// A size of 0 makes sizeMatches look for bit terminals.
SlotFormat slotFormat(int p, const BuildTables& t)
{
    SlotFormat s;
    const bool hasEntry = t.t119 && t.nT119 > p - 1;
    const uint16_t e = hasEntry ? t.t119[p - 1] : 0;
    bool sizeFromTable6 = true;
    if (hasEntry) {
        if (e & 0x0400) {
            s.format = (e & 0x20) ? kFormatComplete : kFormatCompact;
            // 0x0402 is compact with 8 + 2 * 16 = 40 bits, and 0x0421 is complete with 48 + 1 * 16
            // = 64 bits.
            s.size = ((e & 0x20) ? 48 : 8) + (e & 0x1F) * 16;
            sizeFromTable6 = false;
        } else if ((e & 0x0F) <= 3) {
            s.format = kFormatCompact;
        } else if ((e & 0x0F) == 0x0F) {
            s.format = kFormatComplete;
        }
    }
    if (sizeFromTable6) {
        const uint16_t w = (t.t6 && t.nT6 != 0 && p < 256) ? t.t6[p] : 0;
        if (w != 0) {
            const int high = w >> 8;
            const int low = w & 0xFF;
            // 0x0210 gives 2 * 16 = 32 bits. With a table 119 entry, a low byte above 0xC0 counts
            // 16-bit units instead: 0x02C1 gives 2 * 2 * 16 = 64 bits.
            s.size = (hasEntry && low > 0xC0) ? (low - 0xBF) * high * 16 : high * low;
        }
    }
    return s;
}

int standardFamilyMask(int feature)
{
    int mask = 1 | ((feature & CouplerDef::kVirtualTerminals) ? 4 : 0);
    if (feature & CouplerDef::kFieldbusBox) {
        // A box gives up the ordinary family, bit 1, for its own, but keeps bit 4 if virtual
        // terminals are on.
        mask &= ~1;
        mask |= (feature & CouplerDef::kDeviceNetBox) ? kFamilyBoxDeviceNet : kFamilyBox;
    }
    return mask;
}

int controllerFamilyMask(int feature)
{
    return (feature & CouplerDef::kFieldbusBox) ? kFamilyBoxController : kFamilyController;
}

namespace {

// Words from 0x80 must match exactly. Below that, code 0 ignores the bits 0x60, so 0x21 and 0x41
// match each other, while other codes compare the low five bits only.
bool table9Matches(const TermDesc& d, const CandidateQuery& q)
{
    const uint16_t word = d.table9Word(false);
    if (q.table9Word >= 0x80)
        return word == q.table9Word;
    if (q.code == 0)
        return (word & ~0x60) == (q.table9Word & ~0x60);
    return (word & 0x1F) == (q.table9Word & 0x1F);
}

// Code 0 uses the standard mask and other codes the controller mask. Code 1 accepts no
// description, so such a position always goes on to the layout registers. Code 2 rules out group
// class 1, and code 3 rules out class 0.
bool familyMatches(const TermDesc& d, const CandidateQuery& q)
{
    const int family = groupFamily(d.group);
    if (q.code == 0)
        return (family & q.standardMask) != 0;
    if (q.code == 1)
        return false;
    if ((family & q.controllerMask) == 0)
        return false;
    const int cls = d.groupClass();
    return !(q.code == 2 && cls == 1) && !(q.code == 3 && cls == 0);
}

bool sizeMatches(const TermDesc& d, const CandidateQuery& q)
{
    if (q.size == 0)
        return d.bitTerm != 0;
    const int cls = d.groupClass();
    // With code 0 an undetermined format matches nothing, and class 0 is ruled out for the
    // complete format.
    if (q.code == 0 && !(q.format == kFormatCompact || (q.format == kFormatComplete && cls != 0)))
        return false;
    int in = 0;
    int out = 0;
    const ChannelDesc& c = d.busChannel(q.busIndex);
    if (q.code == 0 && !q.raylinkStyle) {
        in = c.sizeIn * d.channelCount;
        out = c.sizeOut * d.channelCount;
    } else {
        for (const VarDesc& v : c.variables)
            (v.inOut == 0 ? in : out) += v.size;
        in *= d.channelCount;
        out *= d.channelCount;
    }
    int size = q.size;
    // For class 0 the position's size includes more than the data compared here. Two channels in
    // 48 bits leave 48 - 2 * 8 = 32, or 48 / 3 * 2 = 32 when the flag is set.
    if (cls == 0)
        size = (q.positionFlag & 1) ? size / 3 * 2 : size - 8 * d.channelCount;
    // Inputs and outputs are not added up; the larger direction alone must equal the size.
    const int larger = in > out ? in : out;
    return larger == size;
}

} // namespace

bool isCandidate(const TermDesc& d, const CandidateQuery& q)
{
    return q.busIndex >= 0 && q.busIndex < kFieldbusCount && d.busSupported[q.busIndex] && table9Matches(d, q)
        && familyMatches(d, q) && sizeMatches(d, q);
}

// Catalogue order decides among equals. A single match must also have the class its format calls
// for, class 2 fitting any format. With several, the first wins unless its class contradicts the
// format; then the first of the wanted class is taken, or the first match if there is none.
TermDesc* chooseDescription(const TermDescriptions& catalogue, const CandidateQuery& q)
{
    std::vector<TermDesc*> found;
    for (const auto& d : catalogue.terminals())
        if (isCandidate(*d, q))
            found.push_back(d.get());
    if (found.empty())
        return nullptr;
    auto acceptedAlone = [&](const TermDesc* d) {
        const int cls = d->groupClass();
        return (cls == 0 && q.format == kFormatCompact) || (cls == 1 && q.format == kFormatComplete) || cls == 2;
    };
    if (found.size() == 1 && !acceptedAlone(found[0]))
        return nullptr;
    const int firstClass = found[0]->groupClass();
    int wanted = -1;
    if (q.format == kFormatCompact && firstClass == 1)
        wanted = 0;
    else if (q.format != kFormatCompact && firstClass == 0)
        wanted = 1;
    if (wanted >= 0)
        for (size_t i = 1; i < found.size(); ++i)
            if (found[i]->groupClass() == wanted)
                return found[i];
    return found[0];
}

namespace {

// R11..R13 of channel 0 of a position; false when the device cannot give them.
bool readLayoutRegisters(IHvDeviceObj* device, int position, uint16_t (&words)[3])
{
    if (!device)
        return false;
    try {
        // A result of 0 is success. A ComError counts as a failed read, so one position that does
        // not answer does not end the whole build.
        return device->RegSyncReadReq(position, 0, 11, 3, words) == 0;
    } catch (const ComError&) {
        return false;
    }
}

} // namespace

// Returns the number of terminals inserted; 0 also stands for a refused build. It builds only on a
// coupler without children, or with a single one that is a 9580 or belongs to a box, so configured
// terminals are not doubled.
int CouplerDef::buildTerminals(const BuildTables& t)
{
    const bool table1Present = t.t1 && t.nT1 >= 16;
    const bool controller = plcVars() != nullptr;

    const size_t present = static_cast<size_t>(childCount());
    bool mayBuild = present == 0;
    if (present == 1) {
        const TermDef* only = nullptr;
        for (const auto& term : terminals())
            if (term)
                only = term.get();
        mayBuild = only->typeNumber() == 9580 || (featureFlags & kFieldbusBox);
    }
    if (!mayBuild)
        return 0;
    if (!document)
        return 0;

    CandidateQuery q;
    q.busIndex = fieldbusIndex();
    q.standardMask = standardFamilyMask(featureFlags);
    q.controllerMask = controllerFamilyMask(featureFlags);
    q.raylinkStyle = t.raylinkStyle;

    TermDescriptions& catalogue = document->catalogue();
    int added = 0;
    const int limit = std::min(t.nT9, 256);
    // A zero entry ends the list. Positions are 1-based and the insertion index is p - 1, so a
    // box, starting at 2, inserts from index 1 on.
    for (int p = (featureFlags & kFieldbusBox) ? 2 : 1; p < limit && t.t9 && t.t9[p] != 0; ++p) {
        const SlotFormat slot = slotFormat(p, t);
        q.table9Word = t.t9[p];
        q.format = slot.format;
        q.size = slot.size;
        // Without controller variables or a full table 1 the code is 0, which selects the standard
        // rules throughout the candidate tests.
        q.code = (controller && table1Present) ? plcFormatCode(t.t1, t.nT1, p, 3) : 0;
        q.positionFlag = t.positionFlags ? (t.positionFlags[p] & 0xFF) : 0;

        TermDesc* chosen = chooseDescription(catalogue, q);
        if (!chosen) {
            uint16_t regs[3] = {0, 0, 0};
            if (!readLayoutRegisters(t.device, p, regs))
                continue;   // the position gets no terminal
            // The registers must allow the compact form, and the slot must be compact too. An
            // undetermined slot is enough only while strictFormat is 0.
            const bool compact = (regs[1] & 0x8080) != 0
                && (slot.format == kFormatCompact || (strictFormat == 0 && slot.format != kFormatComplete));
            auto generated = std::make_unique<TermDesc>(&catalogue);
            // Generated descriptions carry sub-type 0xFF, apart from the listed types.
            const uint32_t word = (t.t9[p] & 0xFFFFFFu) | (0xFFu << 24);
            generated->buildFromRegisters(regs[0], regs[1], regs[2], t.t9[p], word, compact, t.raylinkStyle,
                                          q.positionFlag);
            // The catalogue takes ownership, and chosen then points to its copy of the entry. The
            // terminal below is created from the type word alone.
            chosen = catalogue.add(std::move(generated));
        }
        insertTerminal(p - 1, std::make_unique<TermDef>(this, chosen->typeWord, QString(), QString(), t.terminalFlag));
        ++added;
    }

    // table1Present guarantees the 16 words copied here.
    if (controller && table1Present) {
        std::array<uint16_t, 16> block{};
        std::copy(t.t1, t.t1 + 16, block.begin());
        setPlcBlock(block);
        plcVars()->fillFromTable1(t.t1[1], t.t1[3]);
    }
    document->setConfigChanged();
    return added;
}

} // namespace tvk::mapping
