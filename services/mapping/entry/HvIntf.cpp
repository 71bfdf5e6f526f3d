/*
 * Turns a coupler's register tables into mapping records. CreateTerminals2 reduces absent tables
 * to length 0 and passes them to map, which works in numbered steps: it takes or derives table
 * 119, finds the compact flag, lets chooseCoupler pick the model, builds a coupler definition
 * under one of three long-lived devices and has generateRecords fill the caller's array. The order
 * of the steps matters, since later ones rewrite registers that earlier ones read. A result of 0
 * or more is the record count, a negative one tells why no mapping was made.
 */
#include "services/mapping/entry/HvIntf.h"

#include <algorithm>
#include <dlfcn.h>
#include <vector>

#include "interfaces/HResult.h"
#include "platform/paths/AppPaths.h"
#include "services/mapping/entry/CouplerChoice.h"
#include "services/mapping/entry/MappingTrace.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/couplers/FieldbusCouplers.h"
#include "services/mapping/records/RecordGenerator.h"
#include "services/mapping/rules/PlcFormatCode.h"

namespace tvk::mapping {

namespace {

constexpr int kTableSize = 256;
constexpr int32_t kModuleHandle = 0x4D41;   // the one handle of this module

// A register of a caller's table; 0 beyond its length.
uint16_t reg(const uint16_t* table, int length, int index)
{
    return (table && index >= 0 && index < length) ? table[index] : 0;
}

// Descriptor e in the compact format.
bool compactDescriptor(uint16_t e)
{
    if (e & 0x0400)
        return !(e & 0x20);
    // Step 6 of map writes low byte 0x03 for a compact terminal and 0x0F for a complete one, so 3
    // passes here and 15 does not.
    return (e & 0xFF) <= 3;
}

} // namespace

QString HvIntf::defaultCataloguePath()
{
    return paths::programFolder() + QStringLiteral("/GantrixTerminals.xml");
}

QString HvIntf::defaultTracePath()
{
    return paths::userDataFolder() + QStringLiteral("/mapping.txt");
}

HvIntf::HvIntf() : HvIntf(defaultCataloguePath(), defaultTracePath())
{
}

HvIntf::HvIntf(const QString& catalogueXml, const QString& tracePath)
    : m_card(std::make_unique<DevDPMDef>()),
      m_raylink(std::make_unique<DevVR1000Def>()),
      m_sercos(std::make_unique<DevSercosDevDef>()),
      m_tracePath(tracePath)
{
    m_document = std::make_unique<IoConfigDoc>(catalogueXml);
    m_document->initDataTypes();
    // The devices hold a plain pointer to the document, so the document has to exist before this
    // and is not replaced later.
    m_card->document = m_document.get();
    m_raylink->document = m_document.get();
    m_sercos->document = m_document.get();
}

HvIntf::~HvIntf()
{
    // The coupler goes first, while the document and the device it was built on still exist.
    m_coupler.reset();
    m_document.reset();
}

QString HvIntf::caption() const
{
    return QStringLiteral("%1 Maps generiert").arg(m_lastCount);
}

int32_t HvIntf::GetModuleInstance(int32_t* phInst)
{
    if (!phInst)
        return E_POINTER;
    *phInst = kModuleHandle;
    return S_OK;
}

QString HvIntf::GetModuleFileName(int32_t hInst)
{
    if (hInst != kModuleHandle)
        return {};
    Dl_info info{};
    // dladdr finds the binary that contains a given address, so the address of a function of this
    // class yields the path of the library or program holding this code.
    if (dladdr(reinterpret_cast<void*>(&HvIntf::defaultTracePath), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

int32_t HvIntf::CreateTerminals2(const DevComPtr& objDevCom, uint32_t lcid, uint16_t nMaxMaps, MapInfo* pMapInfo,
                                 uint16_t* pT0, uint16_t nT0, const uint16_t* pT1, uint16_t nT1, const uint16_t* pT4,
                                 uint16_t nT4, const uint16_t* pT5, uint16_t nT5, const uint16_t* pT6, uint16_t nT6,
                                 uint16_t* pT9, uint16_t nT9, const uint16_t* pT119, uint16_t nT119,
                                 const RegInfo* pRegInfo, uint16_t nRegInfo, int32_t* nMaps)
{
    (void)lcid;
    (void)pT4;
    (void)nT4;
    (void)pT5;
    (void)nT5;
    // Without a device the call ends before map: coupler, count and trace keep the state of the
    // call before.
    if (!objDevCom) {
        if (nMaps)
            *nMaps = 0;
        return E_NOINTERFACE;
    }
    // A table without its words counts as absent.
    if (!pT0) nT0 = 0;
    if (!pT1) nT1 = 0;
    // With length 0 the copy in map handles an empty range, even from a null pointer.
    if (!pT6) nT6 = 0;
    if (!pT9) nT9 = 0;
    if (!pT119) nT119 = 0;
    if (!pRegInfo) nRegInfo = 0;
    if (!pMapInfo) nMaxMaps = 0;

    MappingTrace trace;
    const int32_t result = map(*objDevCom, nMaxMaps, pMapInfo, pT0, nT0, pT1, nT1, pT6, nT6, pT9, nT9, pT119, nT119,
                               pRegInfo, nRegInfo, trace);
    m_lastTrace = trace.text();
    if (!m_tracePath.isEmpty())
        trace.writeTo(m_tracePath);
    // The caller gets the raw result here, so after E_FAIL nMaps still tells the reason, for
    // example -6.
    if (nMaps)
        *nMaps = result;
    return result >= 0 ? S_OK : E_FAIL;
}

int32_t HvIntf::map(IHvDeviceObj& device, uint16_t nMaxMaps, MapInfo* pMapInfo, uint16_t* pT0, uint16_t nT0,
                    const uint16_t* pT1, uint16_t nT1, const uint16_t* pT6, uint16_t nT6, uint16_t* pT9,
                    uint16_t nT9, const uint16_t* pT119, uint16_t nT119, const RegInfo* pRegInfo, uint16_t nRegInfo,
                    MappingTrace& trace)
{
    // 1. Local table 6 and the per-position flags.
    std::array<uint16_t, kTableSize> t6{};
    // Table 6 is copied because step 4 writes words of its own into it; the caller's table is
    // const. Words beyond the 256th are dropped.
    const int copy6 = std::min<int>(nT6, kTableSize);
    std::copy(pT6, pT6 + copy6, t6.begin());
    int effectiveT6 = copy6;
    std::array<uint16_t, kTableSize> flags{};

    if (!m_document->catalogueError().isEmpty())
        trace.line(m_document->catalogueError().replace(QLatin1Char('\n'), QLatin1Char(' ')));

    // 3. The input tables.
    trace.table(0, pT0, nT0, true, true);
    // Tables 1, 6 and 119 are optional: their length is always traced, their rows just when they
    // were passed. The dump comes before steps 10 and 12 change tables 0 and 9, so it shows what
    // the caller sent.
    trace.table(1, pT1, nT1, true, nT1 != 0);
    trace.table(9, pT9, nT9, true, true);
    trace.table(6, t6.data(), copy6, true, nT6 != 0);
    trace.table(119, pT119, nT119, true, nT119 != 0);

    // 4. Feature registers of intelligent terminals; positions outside 1..255 name no terminal.
    for (int i = 0; i < nRegInfo; ++i) {
        const RegInfo& info = pRegInfo[i];
        if (info.position < 1 || info.position > 255)
            continue;
        const int p = static_cast<int>(info.position);
        // A position beyond table 9 reads as type 0, which matches none of the types below.
        const uint16_t type = reg(pT9, nT9, p);
        // Flag bit 0 stands for a set feature bit 1, flag bit 1 for a clear one. These two types
        // carry it in feature1, the three below in feature2.
        if (type == 1751 || type == 5551) {
            flags[p] |= (info.feature1 & 0x02) ? 1 : 2;
        } else if (type == 6551 || type == 6581 || type == 6501) {
            if (info.feature2 & 0x02) {
                flags[p] |= 1;
            } else {
                flags[p] |= 2;
                // The low byte is (feature3 + 1) * 8 cut to 8 bits, under a fixed high byte of 1.
                // A feature3 of 3 gives 0x0120; 31 gives 256, which wraps to 0x0100.
                t6[p] = static_cast<uint16_t>(0x0100 | ((((info.feature3 & 0xFF) + 1) * 8) & 0xFF));
                effectiveT6 = std::max(effectiveT6, p);
            }
        }
    }

    // 5. Word alignment.
    m_wordAlign = reg(pT0, nT0, 2) & 0x04;

    // 6. Table 119, or its build from table 1 (positions bounded by table 9 and the 256 entries).
    std::array<uint16_t, kTableSize> t119{};
    int lengthT119 = 0;
    if (nT119 != 0) {
        lengthT119 = std::min<int>(nT119, kTableSize);
        std::copy(pT119, pT119 + lengthT119, t119.begin());
    } else {
        // Entry 0 of table 9 is the coupler itself, so terminals start at 1 and end at the first 0
        // word. Descriptor i - 1 belongs to terminal i, the same shift that step 8 undoes with k +
        // 1.
        for (int i = 1; i < std::min<int>(nT9, kTableSize) && pT9[i] != 0; ++i) {
            const int c = nT1 == 0 ? 0 : plcFormatCode(pT1, nT1, i, 0);
            // The format code c selects the register: bit 2 of T0 R(3 + c) makes the format
            // complete. Code 1 with that bit set in R4 gives 0x010F, code 0 with it clear in R3
            // gives 0x0003.
            const bool complete = reg(pT0, nT0, 3 + c) & 0x04;
            t119[static_cast<size_t>(i - 1)] = static_cast<uint16_t>((c << 8) | (complete ? 0x0F : 0x03));
            ++lengthT119;
        }
        // Just a table built here is dumped now; a received one is already in the trace.
        trace.table(119, t119.data(), kTableSize, false, true);
    }

    // 7. The previous coupler definition goes.
    m_coupler.reset();

    // 8. Compact flag.
    const uint16_t couplerClass = reg(pT0, nT0, 246);
    const bool boxClass = couplerClass == 2 || couplerClass == 0x20 || couplerClass == 0x120;
    bool compact = false;
    // One matching terminal is enough to make the whole coupler compact, so the loop stops at the
    // first.
    for (int k = 0; k < lengthT119 && !compact; ++k) {
        const uint16_t e = t119[static_cast<size_t>(k)];
        const uint16_t w = reg(pT9, nT9, k + 1);
        // Box classes judge by the type word alone, above 0xFF, and accept a descriptor of 0.
        // Other classes need a descriptor other than 0 and a type word with bit 15 clear:
        // descriptor 0x0003 with type 3001 counts, with type word 0x8203 it does not.
        const bool notDigital = boxClass ? w > 0xFF : (e != 0 && !(w & 0x8000));
        compact = (e >> 8) == 0 && compactDescriptor(e) && notDigital;
    }

    // 9. Table 0 must be complete.
    if (nT0 < 255) {
        // Registers up to R254 are read below without a bounds check, hence at least 255 words.
        // The former coupler is already gone, so a failing return from here up to the new coupler
        // leaves coupler() null.
        trace.line(QStringLiteral("Tabelle 0 zu klein: %1").arg(nT0));
        return -1;
    }
    // 10. An unset identity counts as a class-1 coupler.
    if (pT0[245] == 0xFFFF && pT0[246] == 0xFFFF && pT0[247] == 0xFFFF) {
        // This writes into the caller's table, and chooseCoupler below sees the replaced class.
        // The compact flag is not affected by the order, since 0xFFFF and 1 are both no box class.
        pT0[245] = 0;
        pT0[246] = 1;
        pT0[247] = pT0[254];
    }
    // 11. Table 9 must name the coupler and a terminal.
    if (nT9 < 3) {
        // Step 12 may write entries 1 and 2 of table 9, so three words must exist.
        trace.line(QStringLiteral("Tabelle 9 zu klein: %1").arg(nT9));
        return -2;
    }

    // 12. The coupler definition.
    const uint16_t option = pT0[3];
    const CouplerChoice choice = chooseCoupler(pT0[246], option, compact, pT9[0], pT0[201], m_document->catalogue());
    trace.line(choice.traceLine);
    // This failure is also traced as a count of -6; the other negative results return with just
    // the trace line of the choice.
    if (choice.result == -6) {
        trace.line(QStringLiteral("Anzahl Mappings = %1").arg(-6));
        return -6;
    }
    if (choice.result < 0)
        return choice.result;
    // A class-2 coupler is presented as one terminal: its module type from R201 goes to position
    // 1, and a 0 follows as the end of the list. This happens in the caller's table and after step
    // 6, so table 119 still comes from the original words.
    if (pT0[246] == 2) {
        pT9[1] = pT0[201];
        pT9[2] = 0;
    }
    const QString none;
    // The Sercos model hangs under m_sercos, both Raylink models under m_raylink and the rest
    // under m_card. The coupler gets a plain pointer to its device, which lives as long as this
    // object.
    switch (choice.model) {
    case CouplerModel::Sercos:
        m_coupler = std::make_unique<SercosCoupler>(m_sercos.get(), choice.boxType, none, none, 1);
        break;
    case CouplerModel::Raylink:
        m_coupler = std::make_unique<RaylinkCoupler>(m_raylink.get(), choice.boxType, none, none, choice.builtInType, 1);
        break;
    case CouplerModel::RaylinkController:
        m_coupler = std::make_unique<RaylinkController>(m_raylink.get(), choice.boxType, none, none, choice.builtInType, 1);
        break;
    case CouplerModel::CanOpen:
        m_coupler = std::make_unique<CanOpenCoupler>(m_card.get(), choice.boxType, none, none, choice.builtInType, 1);
        break;
    case CouplerModel::DeviceNet:
        m_coupler = std::make_unique<DeviceNetCoupler>(m_card.get(), choice.boxType, none, none, choice.builtInType);
        break;
    case CouplerModel::Profibus:
        m_coupler = std::make_unique<ProfibusCoupler>(m_card.get(), choice.boxType, none, none, choice.builtInType, 1);
        break;
    case CouplerModel::ProfibusController:
        m_coupler = std::make_unique<ProfibusController>(m_card.get(), choice.boxType, none, none, choice.builtInType, 1);
        break;
    case CouplerModel::None:
        return -3;
    }

    // 13. Terminals.
    BuildTables tables;
    // The structure holds plain pointers to the caller's tables and to arrays local to this
    // method, so they must not be used once map has returned.
    tables.nT9 = nT9;
    tables.t9 = pT9;
    tables.nT1 = nT1;
    tables.t1 = pT1;
    tables.nT119 = lengthT119;
    tables.t119 = t119.data();
    tables.terminalFlag = 1;
    tables.nT6 = effectiveT6;
    tables.t6 = t6.data();
    // A Sercos device counts as Raylink style too; the card alone does not.
    tables.raylinkStyle = choice.device != CouplerDevice::Card;
    tables.positionFlags = flags.data();
    tables.device = &device;
    m_coupler->buildTerminals(tables);

    // 14. Records.
    const int count = generateRecords(*m_coupler, nMaxMaps, pMapInfo, option, m_wordAlign);
    // Calls that fail earlier do not get here, so the count of the mapping before them stays.
    m_lastCount = count;
    trace.line(QStringLiteral("Anzahl Mappings = %1").arg(count));
    // Terminal by terminal, each terminal's records in their order.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    // Just the indices are sorted; the caller's records keep the order of generation. Terminal
    // numbers 2, 1, 2 are traced in the index order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return pMapInfo[a].terminalNo < pMapInfo[b].terminalNo; });
    for (int i : order)
        trace.record(pMapInfo[i]);
    return count;
}

} // namespace tvk::mapping
