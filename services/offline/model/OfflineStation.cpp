/*
 * Compares terminals by their stored fields and finds coupler types by index in one fixed table.
 */
#include "services/offline/model/OfflineStation.h"

namespace tvk::offline {

bool OfflineTerminal::sameRecord(const OfflineTerminal& other) const
{
    return layout == other.layout && typeWord == other.typeWord && abbreviation == other.abbreviation
        && bitTerm == other.bitTerm && channelCount == other.channelCount && sizeIn == other.sizeIn
        && sizeOut == other.sizeOut;
}

const std::array<CouplerType, 2>& couplerTypeTable()
{
    static const std::array<CouplerType, 2> table{{
        {"HV3800", 1, 0, 3800, 5, 0x0000, 0x00C3},
        {"HV8850", 1, 0, 8850, 5, 0x0004, 0x08C3},
    }};
    return table;
}

const CouplerType* couplerType(uint32_t index)
{
    const auto& table = couplerTypeTable();
    // The index is unsigned, so a negative number converted to it becomes very large and gives
    // null too.
    return index < table.size() ? &table[index] : nullptr;
}

} // namespace tvk::offline
