#pragma once
// The register image of an offline station: one DeviceImage per bus position, each a list of
// register tables of 16-bit cells. Position 0 is the coupler (128 tables of 256 registers, filled
// from the station as a real coupler would report it); a terminal that is not bit-oriented has one
// table of 64 registers per channel (R0..R63), a bit terminal none.
#include <array>
#include <cstdint>
#include <vector>
#include <QString>

#include "services/offline/model/OfflineStation.h"

namespace tvk::offline {

// A register and whether it was ever written ("????" in the register grid until then).
struct RegisterCell {
    uint16_t value = 0;
    uint8_t written = 0;
    // Equal when both are unwritten, or both written with the same value.
    bool operator==(const RegisterCell& other) const
    {
        return written == other.written && (!written || value == other.value);
    }
};

struct RegisterTable {
    static constexpr int kCapacity = 256;
    explicit RegisterTable(int32_t length = 0);

    std::array<RegisterCell, kCapacity> cells{};
    int32_t length = 0;    // valid registers, 0..256
    int32_t number = -1;
    QString name;

    void clear();          // every cell unwritten
    void set(int index, uint16_t value);   // written; an index outside the length is ignored
    // Same name, number and length, and every cell below the length equal.
    bool operator==(const RegisterTable& other) const;
};

struct DeviceImage {
    DeviceImage() = default;
    DeviceImage(int tableCount, int32_t length);

    // Identity of a device as the table synchroniser fills it; the editor leaves it at -1, "", -1.
    int32_t idNumber = -1;
    QString idText;
    int32_t idNumber2 = -1;
    std::vector<RegisterTable> tables;

    bool operator==(const DeviceImage& other) const;
};

using RegisterImage = std::vector<DeviceImage>;

inline constexpr int kCouplerTables = 128;
inline constexpr int kCouplerTableLength = 256;
inline constexpr int kChannelTableLength = 64;

// The word a coupler reports for a terminal in table 9.
uint16_t table9Word(const OfflineTerminal& terminal);
// The process-image code of a terminal in coupler table 119.
uint16_t processImageCode(const OfflineTerminal& terminal);

// The image of a station: the coupler's filled tables, then one image per terminal in bus order.
// No station gives an empty image. Coupler lists that a table cannot hold (more than 255 terminals)
// are cut at the table's end.
RegisterImage buildRegisterImage(const OfflineStation* station);

} // namespace tvk::offline
