#pragma once
// The station the offline editor composes: a bus coupler of one of the known coupler types and an
// ordered row of terminals built from the terminal catalogue.
#include <array>
#include <cstdint>
#include <vector>
#include <QString>

namespace tvk::offline {

// One terminal of the offline station. The terminal at list index i has bus position i + 1.
struct OfflineTerminal {
    uint16_t layout = 0;        // R11: high byte channels, low byte bits per channel; 0 for bit terminals
    uint32_t typeWord = 0;      // catalogue type in bits 0..23, subType in bits 24..31
    QString abbreviation;       // order number, e.g. "QT1854"
    int32_t bitTerm = 0;        // non-zero for a bit-oriented (digital) terminal
    int32_t channelCount = 0;
    int32_t image = -1;         // icon of the shared image list; -1 when none; never stored
    int32_t sizeIn = 0;         // input bits of one channel
    int32_t sizeOut = 0;        // output bits of one channel

    uint32_t type() const { return typeWord & 0xFFFFFFu; }
    uint32_t subType() const { return typeWord >> 24; }
    // Equal in everything that is stored (the icon is looked up again, so it does not count).
    bool sameRecord(const OfflineTerminal& other) const;
};

// A row of the coupler type table.
struct CouplerType {
    const char* name;
    int busKey;           // index into the catalogue's bus keys (Bus keys of TerminalCatalogue)
    int groupList;        // index of the terminal group list offered in the menus
    uint16_t typeNumber;  // table 9, R0
    int image;
    uint16_t table0R2;    // preset words of coupler table 0
    uint16_t table0R3;
};

// The coupler types an offline station can have, by index.
const std::array<CouplerType, 2>& couplerTypeTable();
// The row of an index, or null for an index outside the table.
const CouplerType* couplerType(uint32_t index);

// A station holds at most this many terminals: coupler table 9 lists them in R1..R255, and no
// register address reaches a position beyond.
inline constexpr int kMaxTerminals = 255;

struct OfflineStation {
    uint32_t couplerType = 0;
    std::vector<OfflineTerminal> terminals;   // in bus order
};

} // namespace tvk::offline
