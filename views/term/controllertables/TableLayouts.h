#pragma once
// The two tables of an Ethernet controller that its table editors show: the access list (table 3:
// forty entries of six registers, IP address and protocol flags) and the routing table of the
// device-access protocol (table 2: ten entries of ten registers, net id and IP address).
//
// Both tables keep the number of occupied entries in R0; entry n starts at R(stride·(n−1)+1), and
// counts as occupied when that first register is not 0. Two bytes share a register, the first in
// the low byte. The device stores no entry name: the editors call entry n "PC n".
#include <array>
#include <cstdint>
#include <QString>
#include <QStringList>

#include "viewkit/RegisterEntry.h"

namespace tvk::term::tables {

// The editor's copy of one table: cell n holds register Rn in its low 16 bits.
using RegisterImage = std::array<int32_t, 256>;

struct TableLayout {
    int table = 0;           // the controller's table number
    int entries = 0;         // entries 1..entries
    int stride = 0;          // registers per entry
    int netIdOffset = -1;    // first of the three net id registers within an entry; -1: none
    int addressOffset = 0;   // first of the two IP address registers within an entry
    int flagsOffset = -1;    // the protocol flags register within an entry; -1: none
    int cleanCells = 0;      // "Clean all" sets image cells 0..cleanCells−1 to 0

    // The first register of entry n (1-based).
    int firstRegister(int entry) const { return stride * (entry - 1) + 1; }
    // The last register that belongs to an entry.
    int lastRegister() const { return stride * entries; }
    // The entries that lie wholly within a table of the given number of registers (from R0).
    int entriesWithin(int registers) const;
};

// Table 3: entry n in R(6n−5)..R(6n); R(6n−5), R(6n−4) the address, R(6n−1) the flags.
extern const TableLayout kAccessList;
// Table 2: entry n in R(10n−9)..R(10n); R(10n−9)..R(10n−7) the net id, R(10n−6), R(10n−5) the address.
extern const TableLayout kRoutingTable;

// Protocol flags of the access list: bit 0 TCP, bit 1 UDP.
enum Flags : int { kNoFlags = 0, kTcp = 1, kUdp = 2, kTcpUdp = 3 };

// "PC n".
QString entryName(int entry);
// The entry a chooser text names exactly ("PC 1".."PC <entries>", case and blanks count); 0 when none.
int entryOfName(const QString& text, int entries);

// An address or net id field as a byte: a decimal whole number from 0 to 255 as typed (blanks
// around it allowed). Anything else is refused ("300", "-1", "2.5"), and an emptied field is no
// entry; nothing is ever cut to its low 8 bits.
inline constexpr EntryRange kByteRange{0, 255};
RegisterEntry byteEntry(const QString& text);
// Two bytes in one register, the first in the low byte.
int32_t packBytes(int low, int high);
// The dotted text of registers: low byte, then high byte of each ("10.1.2.3" for 266, 770).
QString bytesText(const RegisterImage& image, int firstRegister, int registers);

// The flags text of a flags register (its low byte): "TCP/IP", "UDP/IP", "TCP/IP & UDP/IP" or empty.
QString flagsText(int32_t flagsRegister);
// The flags a list text stands for; kNoFlags for any other text.
int flagsOfText(const QString& text);

// The three columns of entry n: its name, its IP address and its flags (access list) or net id
// (routing table).
QStringList rowTexts(const TableLayout& layout, const RegisterImage& image, int entry);

// What the edit fields of one entry give.
struct EntryFields {
    std::array<int, 4> address{};   // octets 1..4
    std::array<int, 6> netId{};     // net id bytes 1..6 (routing table)
    int flags = kNoFlags;           // access list
};

// Stores the fields into entry n (a number outside 1..entries stores nothing); the entry's other
// registers keep their values.
void storeEntry(const TableLayout& layout, RegisterImage& image, int entry, const EntryFields& fields);
// The number of occupied entries over the whole image.
int occupiedEntries(const TableLayout& layout, const RegisterImage& image);
// R0 := the number of occupied entries.
void recount(const TableLayout& layout, RegisterImage& image);
// "Clean all": cells 0..cleanCells−1 := 0.
void cleanAll(const TableLayout& layout, RegisterImage& image);

} // namespace tvk::term::tables
