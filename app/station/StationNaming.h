#pragma once
// The naming rules of a station scan: the coupler's order-number name from its identity registers,
// the scan flags, and the names of the devices on the terminal bus from their type words. Plain
// functions over the scan storage, so that they work without a device.
#include <array>
#include <cstdint>
#include <QString>

#include "app/station/ScanStorage.h"

namespace tvk::station::naming {

// value in decimal, zero-padded to at least `digits` digits.
QString padded(int value, int digits);

// Names the coupler from the registers and type list in `s` (the coupler read's naming step). The
// rules also adjust the storage the way the description builders expect it: R246 (1024 for a 1851
// coupler, 256 for an NW coupler of class 2), R250 (order-number suffix), type-list cell 0 (the
// real type number) and type-list cell 250. A type list whose cell 0 is 0 gives "Unknown".
QString couplerName(ScanStorage& s);

// SelCompID from R245: 32 -> 1, 64 -> 2, 128 -> 3, anything else -> 0.
int selCompIdFromR245(int r245);

// The flags of a scan, from R246 and type-list cell 0 as the coupler read left them.
ScanFlags scanFlags(const ScanStorage& s, const QString& couplerName);

// Whether a type word is a coded digital device: in a station of terminals (anyBoxFlag false) a
// word with bit 15 set; in a box station a word whose high byte is 0 and whose bit 7 is clear.
bool isCodedWord(int word, bool anyBoxFlag);

// Name of a coded digital terminal of a station of terminals (bit 15 set).
QString codedTerminalName(int word);
// Name of a coded digital box module; `boxStation` is the box-station flag (else only the
// box-naming flag is set).
QString codedBoxName(int word, bool boxStation);

// The suffix text S from register R29: 0xFFFF counts as 0; decimal, at least four digits.
QString suffixText(int r29);
// Name of a device with a type number (not a coded word), S from suffixText().
QString typeNumberName(int typeNumber, const QString& suffix, bool anyBoxFlag);
// The renames that follow the naming of a position (QV names, QT2121-0000).
QString applyRenames(const QString& name, int word, const QString& suffix);

// What the scan does at a position of the type list.
enum class PositionKind {
    Coded,        // named from its code
    BusEnd,       // 0, or 0xFFFF where it is not coded: the end of the terminal bus
    TypeNumber,   // a type number: named with R29 of the device
};
PositionKind positionKind(int word, bool anyBoxFlag);
// The last position before the bus end, scanning the type list from `first` (first - 1 when the
// bus ends at once; 255 at most).
int lastTerminalPosition(const std::array<int32_t, 256>& typeList, int first, bool anyBoxFlag);

// At a bus end: whether the bus end terminal "QT9580-0000" is added, given the type word of the
// position before it.
bool addsBusEndTerminal(int previousWord, bool anyBoxFlag);
inline const char* const kBusEndTerminal = "QT9580-0000";

} // namespace tvk::station::naming
