#pragma once
// The per-model settings a coupler family applies by box type.
#include <cstddef>

#include "services/mapping/model/CouplerDef.h"

namespace tvk::mapping {

struct ModelRow {
    int boxType;
    int image;        // 0: unchanged
    int features;     // ORed in
    int byteTerminal;
    int legacy;
};

// Applies the row of the box type, if the family has one; the row or none.
template <size_t N>
const ModelRow* applyModel(CouplerDef& c, const ModelRow (&rows)[N], int boxType)
{
    for (const ModelRow& row : rows) {
        if (row.boxType != boxType)
            continue;
        if (row.image)
            c.image = row.image;
        c.featureFlags |= row.features;
        c.byteTerminal = row.byteTerminal;
        c.legacy = row.legacy;
        return &row;
    }
    return nullptr;
}

} // namespace tvk::mapping
