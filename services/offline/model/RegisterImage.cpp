/*
 * Builds the register tables of an offline station and defines how tables compare.
 * buildRegisterImage makes the coupler's image first, then walks the terminals twice: once to fill
 * coupler tables 6, 9 and 119, once to append an image for each. Registers go in through set(),
 * which marks them written.
 */
#include "services/offline/model/RegisterImage.h"

#include <algorithm>

namespace tvk::offline {

RegisterTable::RegisterTable(int32_t len) : length(std::clamp(len, 0, kCapacity)) {}

void RegisterTable::clear()
{
    for (RegisterCell& cell : cells)
        cell = RegisterCell{};
}

void RegisterTable::set(int index, uint16_t value)
{
    if (index < 0 || index >= length)
        return;
    cells[static_cast<size_t>(index)] = RegisterCell{value, 1};
}

bool RegisterTable::operator==(const RegisterTable& other) const
{
    if (name != other.name || number != other.number || length != other.length)
        return false;
    // Cells past the length are left out, so leftovers there do not make two tables differ.
    return std::equal(cells.begin(), cells.begin() + length, other.cells.begin());
}

DeviceImage::DeviceImage(int tableCount, int32_t length)
{
    tables.assign(static_cast<size_t>(std::max(tableCount, 0)), RegisterTable(length));
}

bool DeviceImage::operator==(const DeviceImage& other) const
{
    return idNumber == other.idNumber && idText == other.idText && idNumber2 == other.idNumber2
        && tables == other.tables;
}

namespace {

uint16_t directionBits(const OfflineTerminal& t)
{
    return static_cast<uint16_t>((t.sizeIn != 0 ? 1 : 0) | (t.sizeOut != 0 ? 2 : 0));
}

} // namespace

uint16_t table9Word(const OfflineTerminal& t)
{
    // Only the low 16 bits fit the word; the subType is dropped.
    if (t.bitTerm == 0)
        return static_cast<uint16_t>(t.typeWord & 0xFFFFu);
    uint32_t v = directionBits(t);
    const auto channels = static_cast<int8_t>(t.channelCount);
    const auto width = static_cast<int8_t>(std::max(t.sizeIn, t.sizeOut));
    // Total bits go to the high byte. Four channels of 12 input bits give 0x30, so 0x3001 with the
    // direction bit and 0xB001 with the top bit set below.
    v += (static_cast<uint32_t>(channels * width) & 0xFFu) << 8;
    if (t.abbreviation == QLatin1String("QT1082"))
        v += 4;
    if (v != 0)
        v |= 0x8000u;
    return static_cast<uint16_t>(v);
}

uint16_t processImageCode(const OfflineTerminal& t)
{
    uint16_t c = directionBits(t);
    if (t.bitTerm != 0 || (t.subType() & 1u) != 0)
        return c;
    if (t.sizeOut != 0)
        c = t.sizeIn != 0 ? 7 : 6;
    // Input only gives 9, output only 6, both 15, neither 0.
    if (t.sizeIn != 0)
        c |= 8;
    return c;
}

RegisterImage buildRegisterImage(const OfflineStation* station)
{
    RegisterImage image;
    if (!station)
        return image;
    // Room for the coupler and all terminals keeps the coupler reference valid while images are
    // appended.
    image.reserve(station->terminals.size() + 1);
    DeviceImage& coupler = image.emplace_back(kCouplerTables, kCouplerTableLength);
    RegisterTable& t0 = coupler.tables[0];
    RegisterTable& t1 = coupler.tables[1];
    RegisterTable& t6 = coupler.tables[6];
    RegisterTable& t9 = coupler.tables[9];
    RegisterTable& t119 = coupler.tables[119];
    if (const CouplerType* row = couplerType(station->couplerType)) {
        t9.set(0, row->typeNumber);
        t0.set(2, row->table0R2);
        t0.set(3, row->table0R3);
    }
    for (int r : {4, 5, 6, 245, 247})
        t0.set(r, 0);
    t0.set(246, 1);   // the coupler class
    for (int r = 4; r <= 11; ++r)
        t1.set(r, 0);
    int index = 0;
    for (const OfflineTerminal& terminal : station->terminals) {
        // set() ignores registers past the table's end: a row of more than 255 terminals is cut there.
        t9.set(index + 1, table9Word(terminal));
        t6.set(index + 1, terminal.layout);
        // Table 119 counts terminals from 0, tables 6 and 9 from 1.
        t119.set(index, processImageCode(terminal));
        ++index;
    }
    for (const OfflineTerminal& terminal : station->terminals) {
        // A bit terminal still gets an image without tables, so that the index stays the bus
        // position.
        if (terminal.bitTerm != 0)
            image.emplace_back();
        else
            image.emplace_back(std::clamp(terminal.channelCount, 0, 255), kChannelTableLength);
    }
    return image;
}

} // namespace tvk::offline
