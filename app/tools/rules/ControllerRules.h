#pragma once
// The settings of a bus terminal controller in its table 1, and its PLC cycle-time measurement in
// table 98.
//
// Table 1, R0..R15, read and written as one block: R0..R3 offsets and lengths of the PLC images in
// the fieldbus interface, R4..R11 the links of terminals 1..64 (two bits each), R12 PLC cycle time
// [ms], R13 background time [ms], R14 option flags, R15 remanent bytes. The links of terminals 65
// and up lie from R44 on; the settings view shows them and never writes them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <QString>
#include <QStringList>

namespace tvk::tools {

class ControllerRules {
public:
    static constexpr int kTable = 1;
    static constexpr int kCount = 16;
    static constexpr int kCycleTable = 98;
    static constexpr int kCycleCount = 4;
    // Terminals whose links the settings block holds (R4..R11).
    static constexpr int kWritableTerminals = 64;
    static constexpr int kFlagsRegister = 14;

    // Link codes of a terminal: 0 fieldbus, 2 PLC (compact), 3 PLC (complex), the default.
    static constexpr int kLinkFieldbus = 0;
    static constexpr int kLinkPlcCompact = 2;
    static constexpr int kLinkPlcComplex = 3;

    // The register of table 1 that holds the two-bit link of terminal position p (p >= 1):
    // R(4 + (p - 1) / 8) for p <= 64, R(44 + (p - 65) / 8) for p >= 65; and the bit of its low bit.
    static int linkRegister(int position);
    static int linkShift(int position) { return 2 * ((position - 1) % 8); }

    // The link code of terminal p in a table image indexed by register number.
    static int linkCode(const std::array<int32_t, 256>& table, int position);
    // Puts the links of terminals 1..min(n, 64) into R4..R11: every place without a terminal
    // holds 3. Registers from R12 on are not touched.
    static void packLinks(std::array<int32_t, 256>& table, const std::vector<int>& codes);
    // The registers that hold the links of terminals 65..n: first and count (count 0 for n <= 64).
    static std::pair<int, int> upperLinkWindow(int terminals);

    // The texts of the link codes (code 1 shows as the bare number) and back (a text that is no
    // code: nothing).
    static QString linkText(int code);
    static std::optional<int> linkCodeOf(const QString& text);
    static QStringList linkChoices();

    // R14: the bits the check boxes edit (0, 5, 6, 7, 8, 9; bit 4 and bit 11 are shown only), the
    // update order in bits 2..3 (option 0, 1, 2; -1 for the code 3 that no option shows).
    static int updateOrderOption(int32_t flags);
    // The flags to write: editable bits from boxes (a map from bit to state), the update order
    // (an option of -1 keeps bits 2..3), every other bit as read.
    static int32_t encodeFlags(int32_t read, const std::array<std::optional<bool>, 16>& boxes, int updateOrder);
    static bool isEditableFlag(int bit);

    // A cycle time of table 98 (units of 1/125 ms) as milliseconds in the interface language's
    // notation: "08.000" in English, "08,000" in German.
    static QString cycleTimeText(int32_t value, int32_t languageId);
    // The values that restart the statistics: minimum 0xFFFF, maximum, current, average 0.
    static std::array<int32_t, kCycleCount> restartValues() { return {0xFFFF, 0, 0, 0}; }
};

} // namespace tvk::tools
