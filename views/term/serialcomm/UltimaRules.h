#pragma once
// The rules of the motor-management register grid, kept apart from the widget: the zone and the
// description of a device address, the texts of a row, and the check and conversion of an entry in
// the hexadecimal, unsigned or binary column.
#include <cstdint>
#include <optional>
#include <QString>

#include "viewkit/RegisterEntry.h"

namespace tvk::term::ultima {

// The zone of a device address from 0 up ("Identification", "Statistics", ...).
QString zoneOf(int address);
// The description of a device address, "-" where the table has none.
QString descriptionOf(int address);

// "450 [0x01C2]".
QString addressText(int address);
// "0x01C2": at least four upper-case hexadecimal digits.
QString hexText(int32_t value);
// " 0000 0001 1100 0010": the low 16 bits in four groups, each after a blank.
QString binText(int32_t value);

enum class Column { Hex, Unsigned, Binary };
// An entry of a column read as a register word: taken whole (0 to 65535), refused (not a number of
// the column's format, or beyond the register: never cut to 16 bits), or no entry at all (empty,
// or blanks only).
RegisterEntry readEntry(Column column, const QString& text);
// The value of an entry that is taken; nothing otherwise.
std::optional<int32_t> parseEntry(Column column, const QString& text);

} // namespace tvk::term::ultima
