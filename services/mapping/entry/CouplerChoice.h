#pragma once
// Which coupler definition a mapping creates, by the coupler class (T0 R246), the Raylink-style
// bit (T0 R3 bit 5), the compact flag and the coupler's own type number (T9 R0).
#include <cstdint>
#include <QString>

namespace tvk::mapping {

class TermDescriptions;

enum class CouplerModel { None, Sercos, Raylink, CanOpen, DeviceNet, Profibus, RaylinkController, ProfibusController };
enum class CouplerDevice { Card, Raylink, Sercos };

struct CouplerChoice {
    QString traceLine;
    CouplerModel model = CouplerModel::None;
    CouplerDevice device = CouplerDevice::Card;
    int boxType = 0;
    uint32_t builtInType = 0;   // catalogue type word of a box's own I/O
    int result = 0;             // 0, or -3 (unknown class) / -6 (no mapping possible)
};

// option: T0 R3; r201: T0 R201 (a fieldbus box's own module type); catalogue: where a box's key
// with sub-type 101 is looked for.
CouplerChoice chooseCoupler(uint16_t couplerClass, uint16_t option, bool compact, uint16_t ownType, uint16_t r201,
                            const TermDescriptions& catalogue);

} // namespace tvk::mapping
