#pragma once
// The rules of the coupler parameter views, apart from the widgets: the register window of table
// 100, the code lists of the families and the encodings of the numbers they show.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace tvk::term::coupler {

// Cell n holds register n of table 100 (its 16-bit value in the low half).
inline constexpr int kImageCells = 256;
using CouplerImage = std::array<int32_t, kImageCells>;

// The number of registers a view reads and writes: the preset, or the table's length in the
// device description when that is shorter (a preset of 0 takes the length); never below 0 and
// never beyond the image.
int windowCount(int preset, int tableLength);

// --- Numbers of the entry fields ---------------------------------------------------------------

// A field's whole number in the user's number format, read as every terminal view reads its fields
// (FieldNumber): decimal digits with an optional sign and a fraction (rounded to the nearest whole
// number, a half to the even neighbour); the "." is understood as well as the locale's separator and
// that of the interface language (languageId). Nothing when the text is no such number.
std::optional<int64_t> wholeNumber(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);
// A field's decimal number, as wholeNumber reads it but without rounding.
std::optional<double> decimalNumber(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);

// PROFIBUS baud-rate watchdog factor: register R7 stands for R7 * R7 / 100 seconds.
QString watchdogFactorText(int32_t r7, const QLocale& locale = QLocale());
// The register for a text in seconds: the square root of seconds * 100, rounded (a half to the
// even neighbour). Nothing for a text that is no number, a negative number or a register above
// 65535.
std::optional<int32_t> watchdogFactorRegister(const QString& text, const QLocale& locale = QLocale(),
                                              int32_t languageId = 0);
// The two registers whose seconds a number of seconds lies between (lower first); nothing when
// the seconds are those of a register (R * R / 100) or negative.
std::optional<std::pair<int32_t, int32_t>> watchdogFactorStepsBeside(double seconds);

// Raylink interrupt register: bit 15 active, bits 9..11 the bit number, bits 0..8 the byte offset.
// Shown as byte.bit ("12.3"; "12" for bit 0) in the user's number format.
QString byteBitText(int32_t reg, const QLocale& locale = QLocale());
// The register of an active interrupt for a byte.bit text: a byte of 0 to 511 and the bit, 0 to 7,
// as the last digit of the number × 10 ("12.30" is byte 12, bit 3; "12" and "12.0" bit 0). Nothing
// for any other text, and for a second decimal place that is not 0 ("12.34").
std::optional<int32_t> byteBitRegister(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);

// --- Code lists ---------------------------------------------------------------------------------

// CAN bit rates of the CAN coupler (codes 0..7) and of the CANopen couplers (codes 0..8), kbit/s.
const QStringList& canBitRates();
const QStringList& canOpenBitRates();

// DeviceNet connection codes of the three options of a group (digital, analog, both).
inline constexpr std::array<int32_t, 3> kProducedCodes{0x504, 0x604, 0x404};
inline constexpr std::array<int32_t, 3> kConsumedCodes{0x204, 0x304, 0x104};

// The I/O profiles of a fieldbus box module, by box type (the first six characters of its name).
struct BoxProfile {
    QString type;
    std::array<QString, 2> items;              // default profile, vendor profile
    std::array<int32_t, 2> evenCode;           // R0, R2 and R4
    std::array<std::optional<int32_t>, 2> oddCode;   // R1 and R3; nothing: left as read
};
inline constexpr int32_t kVendorProfileCode = 0x6604;
// Nothing for a name that begins with no box type (compared exactly).
const BoxProfile* boxProfileOf(const QString& displayName);

// Serial couplers: data formats (R2) and baud rates (R3 bits 0..14).
struct DataFormat {
    const char* caption;
    int32_t code;
};
// A base code for the character frame (1: 8 data bits without parity, 3: 7 data bits with
// parity, 7: 8 data bits with parity), plus 8 for two stop bits, plus 0x1000 for odd parity.
inline constexpr std::array<DataFormat, 10> kDataFormats{{
    {"7 Data, Even Parity, 1 Stop", 0x0003},
    {"7 Data, Odd  Parity, 1 Stop", 0x1003},
    {"7 Data, Even Parity, 2 Stop", 0x000B},
    {"7 Data, Odd  Parity, 2 Stop", 0x100B},
    {"8 Data, No   Parity, 1 Stop", 0x0001},
    {"8 Data, Even Parity, 1 Stop", 0x0007},
    {"8 Data, Odd  Parity, 1 Stop", 0x1007},
    {"8 Data, No   Parity, 2 Stop", 0x0009},
    {"8 Data, Even Parity, 2 Stop", 0x000F},
    {"8 Data, Odd  Parity, 2 Stop", 0x100F},
}};
// The entry shown for a code that is not in the table.
inline constexpr int kDefaultDataFormat = 4;
// Entries 0..3 have 7 data bits.
inline bool isSevenBitFormat(int entry) { return entry >= 0 && entry <= 3; }
std::vector<int32_t> dataFormatCodes();
const QStringList& serialBaudRates();
inline constexpr int32_t kBaudFixedFlag = 0x8000;

} // namespace tvk::term::coupler
