/*
 * Models a CANopen coupler whose terminals are mapped onto PDOs of up to eight bytes.
 * calcPdoLayout walks the placed terminals, adds up their items by kind, lets buildPdos turn the
 * sums into transmit and receive PDOs, and derives the image sizes, the SDO list and the packed
 * tables from them. terminalBitOffset, checkConfig and registerCobIds read these results, so
 * updateItem has to run after a change to the terminals, the node id or the PDO settings.
 */
#include "services/mapping/model/couplers/CanOpen.h"

#include <algorithm>
#include <QtEndian>

#include "interfaces/HResult.h"
#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/Devices.h"
#include "services/mapping/model/IoConfigDoc.h"
#include "services/mapping/model/couplers/ModelRows.h"

namespace tvk::mapping {

namespace {

// Both tables are indexed by PDO kind. Kind 0 counts digital bits, 64 to a PDO; kinds 1 to 8 are
// items of that many bytes, as many as fit whole into eight bytes (three bytes: 2); kind 9 holds
// the 16-bit items that pdoKind singles out, four to a PDO.
constexpr int kItemsPerPdo[CanOpenCoupler::kPdoKinds] = {64, 8, 4, 2, 2, 1, 1, 1, 1, 4};
constexpr int kBytesPerItem[CanOpenCoupler::kPdoKinds] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 2};

int ceilDiv(int a, int b)
{
    return a <= 0 ? 0 : (a + b - 1) / b;
}

bool isAnalogInputGroup(int g)
{
    return g == 2 || g == 7 || g == 26 || g == 31;
}

bool isAnalogOutputGroup(int g)
{
    return g == 3 || g == 8 || g == 27 || g == 32;
}

void putLe(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t getLe(const QByteArray& in, int at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return v;
}

} // namespace

// The packed form is 12 bytes without padding, with fields at offsets 0, 1, 3, 5, 7, 9 and 11.
// unpack uses the same offsets and serialize reads exactly 12 bytes, so a changed field width
// affects all three.
QByteArray CanNodeParams::pack() const
{
    QByteArray b;
    putLe(b, flags, 1);
    putLe(b, ioKinds, 2);
    putLe(b, profile, 2);
    putLe(b, emergencyCobId, 2);
    putLe(b, guardCobId, 2);
    putLe(b, guardTime, 2);
    putLe(b, lifeTimeFactor, 1);
    return b;
}

void CanNodeParams::unpack(const QByteArray& b)
{
    flags = static_cast<uint8_t>(getLe(b, 0, 1));
    ioKinds = static_cast<uint16_t>(getLe(b, 1, 2));
    profile = static_cast<uint16_t>(getLe(b, 3, 2));
    emergencyCobId = static_cast<uint16_t>(getLe(b, 5, 2));
    guardCobId = static_cast<uint16_t>(getLe(b, 7, 2));
    guardTime = static_cast<uint16_t>(getLe(b, 9, 2));
    lifeTimeFactor = static_cast<uint8_t>(getLe(b, 11, 1));
}

CanOpenCoupler::CanOpenCoupler(DevBoxDef* device, int type, const QString& name_, const QString& comment_,
                               uint32_t builtInType, int suppressGroups)
    : CouplerDef(device, type, name_, comment_)
{
    static const ModelRow rows[] = {
        {5001, 5, 0, 1, 0},       {5002, 57, 0, 0, 1},      {5004, 5, 0x20, 1, 1}, {5005, 56, 0, 0, 1},
        {5030, 72, 0x0E, 1, 1},   {5031, 73, 0x06, 1, 1},   {5032, 74, 0x06, 1, 1},
    };
    // Runs parallel to rows: the matched row's distance from the start is the index, so both
    // tables must keep the same order and length.
    static const int pdos[] = {5, 50, 50, 50, 50, 50, 50};
    typeWord = 0;
    const ModelRow* row = applyModel(*this, rows, type);
    if (row) {
        maxPdos = pdos[row - rows];
        typeWord = type == 5001 ? 45 : 29;
    }
    if (!suppressGroups)
        groups().push_back(std::make_unique<VarGrpDef>(this, VarGrpDef::kInputs, QStringLiteral("Inputs"), QString(), false));
    if (featureFlags & kFieldbusBox)
        addBuiltInTerminal(builtInType, 1);
}

CanOpenCoupler::CanOpenCoupler()
{
    maxPdos = 5;
    byteTerminal = 0;
}

// The event timer has no field of its own; it is bytes 16 to 19 of nodeExtension, lowest first.
// The SDO entries that depend on it follow at the next calcPdoLayout.
uint32_t CanOpenCoupler::eventTimer() const
{
    return getLe(nodeExtension, 16, 4);
}

void CanOpenCoupler::setEventTimer(uint32_t ms)
{
    for (int i = 0; i < 4; ++i)
        nodeExtension[16 + i] = static_cast<char>((ms >> (8 * i)) & 0xFF);
}

// The kind is the number of whole bytes, so widths below 8 bits give 0, the digital kind, and 16
// bits give 2. On boxes other than 5001, 16-bit items of groups 7 and 8 get kind 9, which
// buildPdos maps to other objects.
int CanOpenCoupler::pdoKind(int bits, int group) const
{
    if (bits == 16 && (group == 7 || group == 8) && boxType != 5001)
        return 9;
    return bits / 8;
}

// Direction 1 means transmit, and n counts the PDOs from 1. At node 5, n = 3 gives 0x385 for
// transmit and 0x405 for receive. Outside 0 to 11 the answer is 0, without the node id.
uint16_t CanOpenCoupler::defaultCobId(int direction, int n) const
{
    static const uint16_t tx[12] = {0, 0x180, 0x280, 0x380, 0x480, 0x680, 0x1C0, 0x2C0, 0x3C0, 0x4C0, 0x5C0, 0x6C0};
    static const uint16_t rx[12] = {0, 0x200, 0x300, 0x400, 0x500, 0x780, 0x240, 0x340, 0x440, 0x540, 0x640, 0x740};
    if (n < 0 || n > 11)
        return 0;
    return cobIdOf(direction == 1 ? tx[n] : rx[n]);
}

uint16_t CanOpenCoupler::cobIdOf(uint16_t base) const
{
    // A COB id is 16 bits of base plus node id; a node id read from an archive may be any number.
    return static_cast<uint16_t>(base + static_cast<uint32_t>(nodeId));
}

// The list and the image have different orders: the list starts with the first digital PDO and the
// first of kind 9, while position counts kind by kind. At node 5, 70 transmit bits and 5 items of
// kind 9 give COB ids 0x185, 0x285, 0x385 and 0x485, positions 0, 2, 1 and 3, and lengths 8, 8, 1
// and 2.
std::vector<CanPdo> CanOpenCoupler::buildPdos(bool transmit, const std::array<int, kPdoKinds>& items, int digitalBits,
                                              std::array<int, kPdoKinds>& counts) const
{
    counts[0] = ceilDiv(digitalBits, 64);
    for (int k = 1; k < kPdoKinds; ++k)
        counts[k] = ceilDiv(items[k], kItemsPerPdo[k]);
    // Number of PDOs of all lower kinds. terminalBitOffset adds up the same counts and has to stay
    // in step.
    std::array<int, kPdoKinds> before{};
    for (int k = 1; k < kPdoKinds; ++k)
        before[k] = before[k - 1] + counts[k - 1];

    const auto* dev = ownerDevice();
    // Receive PDOs use the configured transmission types under a device of type 39 and 255
    // otherwise.
    const bool fromSettings = transmit || (dev && dev->deviceType == 39);
    auto make = [&](int kind, int p, uint16_t cob) {
        CanPdo pdo;
        pdo.kind = kind;
        pdo.cobId = cob;
        pdo.position = before[kind] + p;
        pdo.transType = fromSettings ? (kind == 0 ? transTypeDigital : transTypeAnalog) : 255;
        pdo.inhibit = transmit ? inhibitTime : 0;
        if (kind == 0) {
            pdo.length = std::min(8, ceilDiv(digitalBits - 64 * p, 8));
            // An entry is the object index << 16, the subindex << 8 and the bit length: the first
            // input byte is 0x60000108. Subindexes run on across PDOs, so the second digital PDO
            // starts at 9.
            for (int i = 0; i < pdo.length; ++i)
                pdo.entries.push_back((transmit ? 0x6000u : 0x6200u) << 16 | uint32_t(8 * p + i + 1) << 8 | 8u);
        } else if (kind == 9) {
            const int n = std::min(4, items[9] - 4 * p);
            pdo.length = 2 * n;
            for (int i = 0; i < n; ++i)
                pdo.entries.push_back((transmit ? 0x6401u : 0x6411u) << 16 | uint32_t(4 * p + i + 1) << 8 | 16u);
        } else {
            const int per = kItemsPerPdo[kind];
            const int bytes = kBytesPerItem[kind];
            const int n = std::min(per, items[kind] - per * p);
            pdo.length = bytes * n;
            // The index steps by 0x200 per item byte: two bytes give 0x2400 for transmit and
            // 0x2500 for receive. On a 5001 box, items of five bytes and more move up by 0x600, so
            // 0x2A00 becomes 0x3000.
            uint32_t object = (transmit ? 0x2000u : 0x2100u) + 0x200u * uint32_t(bytes);
            if (boxType == 5001 && object >= 0x2A00u)
                object += 0x600u;
            for (int i = 0; i < n; ++i)
                pdo.entries.push_back(object << 16 | uint32_t(per * p + i + 1) << 8 | uint32_t(8 * bytes));
        }
        return pdo;
    };

    std::vector<CanPdo> pdos;
    const uint16_t node = static_cast<uint16_t>(nodeId);
    // These two PDOs have fixed COB ids whether or not the other exists; buildSdoList finds them
    // by these ids.
    if (counts[0] > 0)
        pdos.push_back(make(0, 0, static_cast<uint16_t>((transmit ? 0x180 : 0x200) + node)));
    if (counts[9] > 0)
        pdos.push_back(make(9, 0, static_cast<uint16_t>((transmit ? 0x280 : 0x300) + node)));
    // Numbers 1 and 2 belong to the two PDOs above even when those are missing, so the rest start
    // at 3.
    int n = 3;
    for (int kind : {0, 1, 9, 2, 3, 4, 5, 6, 7, 8})
        for (int p = (kind == 0 || kind == 9) ? 1 : 0; p < counts[kind]; ++p)
            pdos.push_back(make(kind, p, defaultCobId(transmit ? 1 : 0, n++)));
    return pdos;
}

// The order of steps matters: the terminal pass gives the item sums, buildPdos needs these sums,
// buildSdoList needs the finished PDOs, and the blob needs the finished SDO list.
void CanOpenCoupler::calcPdoLayout()
{
    txPdoOffset.fill(0);
    rxPdoOffset.fill(0);
    layoutFlag = 1;
    nodeParams.ioKinds = 0;

    const auto& list = terminals();
    txItemIndex.assign(list.size(), 0);
    rxItemIndex.assign(list.size(), 0);
    std::array<int, kPdoKinds> inItems{};
    std::array<int, kPdoKinds> outItems{};
    int inBits = 0;
    int outBits = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const TermDef* t = list[i].get();
        if (!isPlaced(t))
            continue;
        const TermDesc& d = *t->description;
        const ChannelDesc& ch = d.busChannel(*this);
        const int c = d.channelCount;
        // Bit terminals are packed without gaps and their index is a bit position: behind eight
        // one-bit inputs the next terminal starts at 8.
        if (d.bitTerm) {
            txItemIndex[i] = static_cast<unsigned>(inBits);
            rxItemIndex[i] = static_cast<unsigned>(outBits);
            inBits += ch.sizeIn * c;
            outBits += ch.sizeOut * c;
            if (c > 0)
                for (const VarDesc& v : ch.variables)
                    nodeParams.ioKinds |= v.inOut == 0 ? 1 : 2;
            continue;
        }
        if (isAnalogInputGroup(d.group))
            nodeParams.ioKinds |= 4;
        if (isAnalogOutputGroup(d.group))
            nodeParams.ioKinds |= 8;
        // Notes the index of the terminal's first item before the sum grows: behind four channels
        // of the same kind it is 4. A width of 0 means that the terminal has nothing in this
        // direction.
        auto place = [&](int bits, std::array<int, kPdoKinds>& items, int digital, unsigned& index) {
            if (bits <= 0)
                return;
            const int k = pdoKind(bits, d.group);
            // Widths of 80 bits and more go into eight-byte items, so a k of 10 adds 2.
            // terminalBitOffset falls back to kind 8 in the same way.
            if (k > 9) {
                index = static_cast<unsigned>(items[8]);
                items[8] += ceilDiv(k, 8);
            } else if (k == 0) {
                index = static_cast<unsigned>(digital);
            } else {
                index = static_cast<unsigned>(items[k]);
                items[k] += c;
            }
        };
        place(ch.sizeIn, inItems, inBits, txItemIndex[i]);
        place(ch.sizeOut, outItems, outBits, rxItemIndex[i]);
    }

    txPdos = buildPdos(true, inItems, inBits, txPdoCountByKind);
    rxPdos = buildPdos(false, outItems, outBits, rxPdoCountByKind);
    txPdoCount = static_cast<int>(txPdos.size());
    rxPdoCount = static_cast<int>(rxPdos.size());
    // In bits: a PDO takes a full 64 bits of the image, however short its length.
    inputImageSize = txPdoCount * 64;
    outputImageSize = rxPdoCount * 64;
    nodeParams.flags |= 0x80;
    nodeParams.profile = 401;
    nodeParams.emergencyCobId = cobIdOf(0x80);
    nodeParams.guardCobId = cobIdOf(0x700);

    buildSdoList();

    // The value takes as many bytes as the entry's length, so a one-byte entry has 6 bytes in all.
    // Lengths above 4 are filled up with zeros, since value holds four bytes.
    sdoBlob.clear();
    for (const CanSdoObj& e : sdoList) {
        putLe(sdoBlob, e.index, 2);
        putLe(sdoBlob, e.subIndex, 1);
        putLe(sdoBlob, e.length, 2);
        putLe(sdoBlob, e.value, std::min<int>(e.length, 4));
        for (int i = 4; i < e.length; ++i)
            sdoBlob.append('\0');
    }

    pdoTable.clear();
    const int inBase = byteOffset(0);
    const int outBase = byteOffset(1);
    for (int pass = 0; pass < 2; ++pass) {
        const auto& pdos = pass == 0 ? txPdos : rxPdos;
        auto& offsets = pass == 0 ? txPdoOffset : rxPdoOffset;
        for (size_t i = 0; i < pdos.size(); ++i) {
            const CanPdo& p = pdos[i];
            putLe(pdoTable, pass == 0 ? 1 : 0, 1);
            putLe(pdoTable, static_cast<uint32_t>(p.length), 1);
            putLe(pdoTable, p.cobId, 2);
            putLe(pdoTable, p.transType, 1);
            putLe(pdoTable, p.inhibit, 2);
            // PDOs beyond the offset table still get their record in pdoTable. The offset comes
            // from position, not from i, because list order and image order differ.
            if (i < offsets.size())
                offsets[i] = static_cast<uint16_t>((pass == 0 ? inBase : outBase) + 8 * p.position);
        }
    }
}

// The first generatedSdoCount entries of sdoList are generated, the others follow. Each run
// replaces the front part and leaves the others in their order, so the count must match the list,
// or entries of the other part would be removed.
void CanOpenCoupler::buildSdoList()
{
    const int drop = std::clamp(generatedSdoCount, 0, static_cast<int>(sdoList.size()));
    sdoList.erase(sdoList.begin(), sdoList.begin() + drop);
    generatedSdoCount = 0;
    // Bits 1 and 4 stand for the first and second receive PDO, 2 and 8 for the transmit ones. The
    // branch for 5004 and 5030 to 5032 clears the bit of a missing PDO.
    defaultPdoFlags = 15;
    std::vector<CanSdoObj> gen;
    auto add = [&](int index, int sub, int length, uint32_t value) {
        gen.push_back({static_cast<uint16_t>(index), static_cast<uint8_t>(sub), static_cast<uint16_t>(length), value});
    };
    const auto* dev = ownerDevice();
    const bool dev39 = dev && dev->deviceType == 39;
    const uint32_t timer = eventTimer();
    const uint16_t node = static_cast<uint16_t>(nodeId);
    // The communication record of a PDO under the object index given (event timer when set).
    auto record = [&](const CanPdo& p, int index, bool withInhibit) {
        add(index, 1, 4, p.cobId);
        add(index, 2, 1, p.transType);
        if (withInhibit && p.inhibit)
            add(index, 3, 2, p.inhibit);
        if (timer)
            add(index, 5, 2, timer);
    };
    // Compares the COB id too, because without digital data another PDO moves to the front of the
    // list.
    auto find = [](const std::vector<CanPdo>& pdos, size_t at, uint16_t cob) -> const CanPdo* {
        return at < pdos.size() && pdos[at].cobId == cob ? &pdos[at] : nullptr;
    };

    // A 5001 box gets the record and the mapping of each PDO, receive before transmit; the mapping
    // count in subindex 0 follows its entries.
    if (boxType == 5001) {
        for (int pass = 0; pass < 2; ++pass) {
            const auto& pdos = pass == 0 ? rxPdos : txPdos;
            const int comm = pass == 0 ? 0x1400 : 0x1800;
            const int map = pass == 0 ? 0x1600 : 0x1A00;
            for (size_t i = 0; i < pdos.size(); ++i) {
                add(comm + int(i), 1, 4, pdos[i].cobId);
                add(comm + int(i), 2, 1, pdos[i].transType);
                if (pdos[i].inhibit)
                    add(comm + int(i), 3, 2, pdos[i].inhibit);
            }
            for (size_t i = 0; i < pdos.size(); ++i) {
                for (size_t j = 0; j < pdos[i].entries.size(); ++j)
                    add(map + int(i), int(j) + 1, 4, pdos[i].entries[j]);
                add(map + int(i), 0, 1, static_cast<uint32_t>(pdos[i].entries.size()));
            }
        }
    } else if (boxType == 5002 || boxType == 5005) {
        if (const CanPdo* p = find(rxPdos, 0, 0x200 + node))
            record(*p, 0x1400, false);
        if (const CanPdo* p = find(txPdos, 0, 0x180 + node))
            record(*p, 0x1800, false);
        add(0x5500, 0, 4, uint32_t(transTypeDigital) << 16 | uint32_t(dev39 ? transTypeDigital : 255) << 24);
    } else if (boxType == 5004 || boxType == 5030 || boxType == 5031 || boxType == 5032) {
        const CanPdo* rx1 = find(rxPdos, 0, 0x200 + node);
        if (rx1)
            record(*rx1, 0x1400, false);
        else
            defaultPdoFlags = 14;
        // buildPdos leaves out an empty first PDO, and the second one then sits at place 0.
        if (const CanPdo* p = find(rxPdos, rx1 ? 1 : 0, 0x300 + node))
            record(*p, 0x1401, true);
        else
            defaultPdoFlags &= ~4;
        const CanPdo* tx1 = find(txPdos, 0, 0x180 + node);
        if (tx1)
            record(*tx1, 0x1800, false);
        else
            defaultPdoFlags &= ~2;
        if (const CanPdo* p = find(txPdos, tx1 ? 1 : 0, 0x280 + node))
            record(*p, 0x1801, true);
        else
            defaultPdoFlags &= ~8;
        // With inhibit time 100 and transmission type 255 the value is 0xFFFF0064.
        if (boxType != 5030)
            add(0x5500, 0, 4, uint32_t(inhibitTime) | uint32_t(transTypeAnalog) << 16 | uint32_t(dev39 ? transTypeAnalog : 255) << 24);
        if (txPdoCountByKind[9] > 0 && timer == 0)
            add(0x6423, 0, 1, 1);
    }
    generatedSdoCount = static_cast<int>(gen.size());
    sdoList.insert(sdoList.begin(), gen.begin(), gen.end());
}

// Adds the PDOs of all lower kinds and the terminal's index within its own kind: behind a single
// digital PDO, index 5 of kind 9 gives 64 + 16 * 5 = 144. Direction 0 means inputs here, while
// defaultCobId takes 1 for transmit. A terminal that is not found or not placed gives 0.
int CanOpenCoupler::terminalBitOffset(int direction, const TermDef* terminal) const
{
    const auto& list = terminals();
    size_t i = 0;
    while (i < list.size() && !(list[i].get() == terminal && isPlaced(terminal)))
        ++i;
    if (i == list.size())
        return 0;
    const TermDesc& d = *terminal->description;
    const ChannelDesc& ch = d.busChannel(*this);
    int k = pdoKind(direction == 0 ? ch.sizeIn : ch.sizeOut, d.group);
    if (k > 9)
        k = 8;
    const auto& counts = direction == 0 ? txPdoCountByKind : rxPdoCountByKind;
    int bits = 0;
    for (int j = 0; j < k; ++j)
        bits += 64 * counts[j];
    const auto& index = direction == 0 ? txItemIndex : rxItemIndex;
    if (i < index.size())
        bits += 64 / kItemsPerPdo[k] * static_cast<int>(index[i]);
    return bits;
}

void CanOpenCoupler::updateItem(int flag)
{
    CouplerDef::updateItem(0);
    calcPdoLayout();
    (void)flag;   // the devices of the model recompute nothing
}

// Stops at the first check that fails. The PDO counts are those of the last calcPdoLayout, and the
// limit holds for each direction by itself.
bool CanOpenCoupler::checkConfig(QStringList& messages) const
{
    if (!CouplerDef::checkConfig(messages))
        return false;
    if (txPdoCount > maxPdos || rxPdoCount > maxPdos) {
        messages << QStringLiteral("Only %1 Transmit and %2 Receive PDOs available").arg(maxPdos).arg(maxPdos);
        return false;
    }
    if (boxType == 5030 && childCount() != 1) {
        messages << QStringLiteral("The box module %1 takes exactly one terminal.").arg(name);
        return false;
    }
    if ((boxType == 5031 || boxType == 5032) && childCount() == 0) {
        messages << QStringLiteral("The box module %1 needs at least one terminal.").arg(name);
        return false;
    }
    return true;
}

// Spares as many leading variables of the first group as firstOwnData and statusWord call for, at
// most two, and deletes the rest from the back. The second group is emptied.
void CanOpenCoupler::trimOwnVariables()
{
    auto& g = groups();
    if (!g.empty()) {
        const size_t keep = (firstOwnData ? 1u : 0u) + (statusWord ? 1u : 0u);
        while (g[0]->variables().size() > keep)
            g[0]->removeVariable(g[0]->variables().back().get());
    }
    if (g.size() > 1)
        while (!g[1]->variables().empty())
            g[1]->removeVariable(g[1]->variables().back().get());
}

// emplace does not overwrite, so the coupler that came first keeps a contested id. Ids entered
// before the clash stay in the map, and two equal ids within one coupler clash too.
bool CanOpenCoupler::registerCobIds(std::unordered_map<uint16_t, const CanOpenCoupler*>& map) const
{
    for (const auto* pdos : {&txPdos, &rxPdos})
        for (const CanPdo& p : *pdos)
            if (!map.emplace(p.cobId, this).second)
                return false;
    return true;
}

void CanOpenCoupler::serialize(Archive& ar)
{
    TreeItem::serialize(ar);
    const int format = document ? document->formatSetting() : 0;
    if (ar.isStoring()) {
        // Version 260 has no layoutFlag, and neither 260 nor 261 stores nodeExtension, so the
        // event timer is not written in these two.
        const int version = format == 260 ? 260 : format == 315 ? 261 : 425;
        ar.writeI32(version);
        ar.writeI32(nodeId);
        ar.writeI32(typeWord);
        ar.writeI32(generatedSdoCount);
        if (version > 260)
            ar.writeI32(layoutFlag);
        ar.writeBytes(nodeData.leftJustified(64, '\0', true));
        ar.writeBytes(nodeParams.pack());
        ar.writeCount(static_cast<uint32_t>(sdoList.size()));
        for (const CanSdoObj& e : sdoList) {
            // Twelve bytes per entry, with one padding byte after the subindex and two after the
            // length; the reader relies on these offsets.
            QByteArray r;
            putLe(r, e.index, 2);
            putLe(r, e.subIndex, 1);
            putLe(r, 0, 1);
            putLe(r, e.length, 2);
            putLe(r, 0, 2);
            putLe(r, e.value, 4);
            ar.writeBytes(r);
        }
        if (version > 261)
            ar.writeBytes(nodeExtension.leftJustified(64, '\0', true));
        ar.writeI32(260);
        ar.writeI32(maxPdos);
        ar.writeU8(transTypeDigital);
        ar.writeU8(transTypeAnalog);
        ar.writeU16(inhibitTime);
        return;
    }

    const int version = ar.readSchema("CANopen slave data");
    nodeId = ar.readI32();
    typeWord = ar.readI32();
    generatedSdoCount = version >= 5 ? ar.readI32() : 0;
    layoutFlag = version >= 261 ? ar.readI32() : 0;
    if (version == 2 || version == 3)
        nodeData = ar.readBytes(40).leftJustified(64, '\0');
    else if (version >= 4)
        nodeData = ar.readBytes(64);
    if (version >= 3) {
        nodeParams.unpack(ar.readBytes(12));
        const uint32_t n = ar.readArrayCount(12, "SDO entries");
        sdoList.clear();
        for (uint32_t i = 0; i < n; ++i) {
            const QByteArray r = ar.readBytes(12);
            sdoList.push_back({static_cast<uint16_t>(getLe(r, 0, 2)), static_cast<uint8_t>(getLe(r, 2, 1)),
                               static_cast<uint16_t>(getLe(r, 4, 2)), getLe(r, 8, 4)});
        }
        // The stored ids give way to ones formed from the node id just read, so they agree with
        // it.
        nodeParams.emergencyCobId = cobIdOf(0x80);
        nodeParams.guardCobId = cobIdOf(0x700);
    }
    // buildSdoList removes this many entries from the front, so a count outside the list is
    // reported as a failure.
    if (generatedSdoCount < 0 || generatedSdoCount > static_cast<int>(sdoList.size()))
        ar.fail(ArchiveError::Generic,
                QStringLiteral("%1 generated SDO entries of %2").arg(generatedSdoCount).arg(sdoList.size()));
    if (version > 261)
        nodeExtension = ar.readBytes(64);

    const int own = ar.readSchema("CANopen coupler");
    if (own > 1)
        maxPdos = ar.readI32();
    if (own > 2) {
        transTypeDigital = ar.readU8();
        transTypeAnalog = ar.readU8();
    }
    if (own > 4)
        inhibitTime = ar.readU16();
    if (own < 4 && !groups().empty())
        groups()[0]->insertSorted(std::make_unique<VarDef>(groups()[0].get(), QStringLiteral("DataExchange"), QString(),
                                                           0, 1, 0, 0, 0, 0, 0));
    if (boxType != 5001)
        typeWord = 29;
    // Comes last because the PDOs depend on the transmission types and the inhibit time read
    // above.
    if (document && owner)
        updateItem(0);
}

int32_t CanOpenCoupler::saveXml(xml::Node node, int extra)
{
    int32_t hr = S_OK;
    xml::Node box = saveCouplerXml(node, extra, hr);
    if (box.isNull())
        return hr;
    xml::Node own = addElement(box, QStringLiteral("Hv58xxDef"));
    addIntElement(own, QStringLiteral("TransTypeDigital"), transTypeDigital);
    addIntElement(own, QStringLiteral("TransTypeAnalog"), transTypeAnalog);
    return S_OK;
}

// An element that cannot be read leaves its setting as it was, and values are cut to 8 bits, so
// 256 becomes 0. The PDOs take on the new types at the next calcPdoLayout.
int32_t CanOpenCoupler::loadXml(const xml::Node& node)
{
    const int32_t hr = CouplerDef::loadXml(node);
    if (hr != S_OK)
        return hr;
    long long v = 0;
    if (readIntElement(node, QStringLiteral("TreeItem/BoxDef/Hv58xxDef/TransTypeDigital"), v))
        transTypeDigital = static_cast<uint8_t>(v & 0xFF);
    if (readIntElement(node, QStringLiteral("TreeItem/BoxDef/Hv58xxDef/TransTypeAnalog"), v))
        transTypeAnalog = static_cast<uint8_t>(v & 0xFF);
    return S_OK;
}

} // namespace tvk::mapping
