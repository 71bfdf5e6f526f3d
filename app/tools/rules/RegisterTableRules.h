#pragma once
// The register table view's rules: how many registers it lists, and how an edited cell of its
// HEX, UINT and BIN columns is read (a register word, taken whole or refused).
#include <cstdint>
#include <optional>
#include <QString>

#include "viewkit/RegisterEntry.h"

namespace tvk::tools {

class RegisterTableRules {
public:
    enum Column { Offset = 0, Hex = 1, Unsigned = 2, Bits = 3, Description = 4 };
    static constexpr int kMaxRows = 256;
    static constexpr int kTerminalRows = 64;
    static constexpr int kDirectoryRows = 127;

    // An edited cell read as a register word 0..65535: HEX hexadecimal digits (blanks between them,
    // an optional "0x"), UINT decimal, BIN the digits 0 and 1 (blanks between them). Nothing for the
    // locked columns.
    static std::optional<RegisterEntry> readCell(int column, const QString& text);
    // How a refusal names a cell: its register and column ("R5 (UINT)").
    static QString cellName(int row, int column);

    // The texts of a value in the three value columns.
    static QString hexText(int32_t value);
    static QString unsignedText(int32_t value);
    static QString bitsText(int32_t value);
    static QString offsetText(int reg);

    // The number of rows: a length as found (directory, description), limited to 0..256.
    static int limitRows(int32_t length);
};

} // namespace tvk::tools
