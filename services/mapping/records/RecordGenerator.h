#pragma once
// Writes the mapping records of a coupler whose terminals are built: complex terminals first, then
// bit terminals, each table with its own running bit offset.
#include <cstdint>

#include "interfaces/MapInfo.h"

namespace tvk::mapping {

class CouplerDef;

// Zeroes the capacity records, then writes the records that fit; the number written.
// optionWord: T0 R3 (bit 3 Motorola byte order); wordAlign: T0 R2 bit 2.
int generateRecords(const CouplerDef& coupler, int capacity, MapInfo* records, uint16_t optionWord, bool wordAlign);

} // namespace tvk::mapping
