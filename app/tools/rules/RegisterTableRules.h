#pragma once
// The register table view's rules: how many registers it lists, and how an edited cell of its
// HEX, UINT and BIN columns is read (masked to 16 bits).
#include <cstdint>
#include <optional>
#include <QString>

namespace tvk::tools {

class RegisterTableRules {
public:
    enum Column { Offset = 0, Hex = 1, Unsigned = 2, Bits = 3, Description = 4 };
    static constexpr int kMaxRows = 256;
    static constexpr int kTerminalRows = 64;
    static constexpr int kDirectoryRows = 127;

    // The value of an edited cell: HEX digits and blanks with an optional "0x" (empty reads 0),
    // decimal digits only (an empty text is no number), 0/1 and blanks (empty reads 0). Nothing for
    // a text that fails, or for the locked columns.
    static std::optional<uint16_t> parseCell(int column, const QString& text);

    // The texts of a value in the three value columns.
    static QString hexText(int32_t value);
    static QString unsignedText(int32_t value);
    static QString bitsText(int32_t value);
    static QString offsetText(int reg);

    // The number of rows: a length as found (directory, description), limited to 0..256.
    static int limitRows(int32_t length);
};

} // namespace tvk::tools
