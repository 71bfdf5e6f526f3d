/*
 * Maps a device's class, option bits and type numbers to the coupler that stands for it. The class
 * selects the family, option bit 0x20 then selects the Raylink or Sercos variant, and compact
 * either changes that variant or rules it out. Each path ends in make or in refuse, whose negative
 * result tells the caller that there is no coupler. The catalogue is consulted for class 2 only.
 */
#include "services/mapping/entry/CouplerChoice.h"

#include "services/mapping/catalogue/TermDescriptions.h"

namespace tvk::mapping {

namespace {

// Puts the subtype in the top byte and the type in the lower 24 bits: 100 and 2950 give
// 0x64000B86. The mask keeps a large type from changing the subtype.
constexpr uint32_t typeWord(uint32_t subType, uint32_t type)
{
    return (subType << 24) | (type & 0xFFFFFFu);
}

CouplerChoice make(const char* line, CouplerModel model, CouplerDevice device, int boxType, uint32_t builtIn = 0)
{
    CouplerChoice c;
    c.traceLine = QString::fromLatin1(line);
    c.model = model;
    c.device = device;
    c.boxType = boxType;
    c.builtInType = builtIn;
    return c;
}

// Model, device and box type keep their defaults here, so result must be checked before they are
// used.
CouplerChoice refuse(const QString& line, int result)
{
    CouplerChoice c;
    c.traceLine = line;
    c.result = result;
    return c;
}

} // namespace

CouplerChoice chooseCoupler(uint16_t cls, uint16_t option, bool compact, uint16_t ownType, uint16_t r201,
                            const TermDescriptions& catalogue)
{
    const bool raylinkStyle = option & 0x20;
    const bool option2 = option & 0x04;
    const uint32_t boxKey = typeWord(100, 2950);
    switch (cls) {
    case 1:
    case 0x400:
        // This family has a compact variant, so the combination is not refused as it is for the
        // other classes. ownType plays no part here.
        if (raylinkStyle)
            return compact ? make("HV7700", CouplerModel::Sercos, CouplerDevice::Sercos, 3013)
                           : make("HV2500", CouplerModel::Raylink, CouplerDevice::Raylink, 20);
        // The integer division compares the hundreds: 5800 to 5899 all give 58.
        if (ownType / 100 == 58)
            return make("HV5800", CouplerModel::CanOpen, CouplerDevice::Card, 5004);
        // With option bit 0x04 set, a type from 5000 to 5099 falls through to the HV3800.
        if (ownType / 100 == 50 && !option2)
            return make("HV5000", CouplerModel::DeviceNet, CouplerDevice::Card, 5204);
        return make("HV3800", CouplerModel::Profibus, CouplerDevice::Card, 1010);
    case 2: {
        // Subtype 101 is used only if option bit 0x04 is clear and the catalogue has that entry.
        // For r201 = 300 the key is then 0x6500012C, otherwise 0x6400012C, which is not looked up
        // here.
        uint32_t key = typeWord(100, r201);
        if (!option2 && catalogue.findByTypeWord(typeWord(101, r201)))
            key = typeWord(101, r201);
        if (raylinkStyle)
            return compact ? refuse(QStringLiteral("RG???? (Kompakt und WORD-Align)"), -6)
                           : make("RG2500", CouplerModel::Raylink, CouplerDevice::Raylink, 40, key);
        return make("RG3800", CouplerModel::Profibus, CouplerDevice::Card, 1030, key);
    }
    case 0x20:
        if (raylinkStyle)
            return compact ? refuse(QStringLiteral("RH???? (Kompakt und WORD-Align)"), -6)
                           : make("RH2500", CouplerModel::Raylink, CouplerDevice::Raylink, 41, boxKey);
        return make("RH3800", CouplerModel::Profibus, CouplerDevice::Card, 1031, boxKey);
    case 0x120:
        if (raylinkStyle)
            return compact ? refuse(QStringLiteral("RHC???? (Kompakt und WORD-Align)"), -6)
                           : make("RHC0520", CouplerModel::RaylinkController, CouplerDevice::Raylink, 42, boxKey);
        return make("RHC9820", CouplerModel::ProfibusController, CouplerDevice::Card, 1032, boxKey);
    case 0x100:
    case 0x200:
    case 0x800:
        if (raylinkStyle)
            return compact ? refuse(QStringLiteral("NW???? (Kompakt und WORD-Align)"), -6)
                           : make("NW2550", CouplerModel::RaylinkController, CouplerDevice::Raylink, 21);
        return make("NW3850", CouplerModel::ProfibusController, CouplerDevice::Card, 1011);
    default:
        // The class appears in decimal, so 0x300 reads as 768 in the trace line.
        return refuse(QStringLiteral("Register 246 unbekannt: %1").arg(cls), -3);
    }
}

} // namespace tvk::mapping
