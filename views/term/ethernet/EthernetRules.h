#pragma once
// The rules of the Ethernet coupler and controller views, apart from the widgets: how addresses,
// names and the net id are packed into registers, the MAC texts, the address-mode words of the
// controllers and the status of the couplers' address switches.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <QString>

namespace tvk::term::ethernet {

// --- Two bytes a register: the first in the low byte --------------------------------------------
inline int lowByte(int32_t reg) { return reg & 0xFF; }
inline int highByte(int32_t reg) { return (reg >> 8) & 0xFF; }
inline int32_t packBytes(int first, int second) { return (first & 0xFF) | ((second & 0xFF) << 8); }

// The two registers of an address a.b.c.d: a + 256 b and c + 256 d.
std::array<int32_t, 2> packAddress(const std::array<int, 4>& bytes);
std::array<int, 4> addressBytes(int32_t first, int32_t second);

// A name stored two characters a register (the earlier in the low byte), in the Latin-1 code page:
// at most maxChars characters go in, the registers after them are 0; a character without a
// one-byte code is stored as 0.
void packName(const QString& name, int maxChars, std::span<int32_t> registers);
// The characters of the registers up to the first zero byte.
QString unpackName(std::span<const int32_t> registers);
// Why a typed name cannot go into registers of maxChars one-byte characters, in the language (7
// German, 9 English): "has 25 characters; the device holds at most 19", or "holds "€", which the
// device cannot store (…)". Empty when the registers hold the name as it is (TypedName reads it).
QString nameRefusal(const QString& name, int maxChars, int32_t languageId);

// --- MAC address -------------------------------------------------------------------------------
// The seven cells of the Ethernet block; cells 5 down to 0 are the MAC bytes as shown.
using EthernetBlock = std::array<int32_t, 7>;
// The controllers' text "02-4E-3D-2C-1B-0A" and the couplers' "02 - 4E - 3D - 2C - 1B - 0A".
QString macText(const EthernetBlock& block, const QString& separator);
inline QString controllerMacText(const EthernetBlock& b) { return macText(b, QStringLiteral("-")); }
inline QString couplerMacText(const EthernetBlock& b) { return macText(b, QStringLiteral(" - ")); }

// --- Controllers: address modes ----------------------------------------------------------------
// The modes in the order of the mode flags.
enum class Mode { FixedIp = 0, BootP = 1, Dhcp = 2, BootPSave = 3 };
inline constexpr int kModeCount = 4;
QString modeCaption(Mode mode);   // "FIXED IP", "BOOTP", "DHCP", "BOOTP & SAVE"
std::optional<Mode> modeOfCaption(const QString& caption);
// The word written to table 100 R12: the mode number in the low byte, its complement in the high.
int32_t modeWord(Mode mode);
// The mode that table 120 R0 reports (with or without the valid bit 15); nothing for another value.
std::optional<Mode> reportedMode(int32_t r0);
inline bool reportedValid(int32_t r0) { return (r0 & 0x8000) != 0; }
// The status caption of table 120 R0: the mode, with " is valid" when bit 15 is set and
// withValid is true; empty for an unlisted value.
QString statusCaption(int32_t r0, bool withValid);

// --- Couplers ------------------------------------------------------------------------------------
// The model field (characters 3 to 6 of the device name) and the suffix field (8 to 11).
inline QString modelField(const QString& name) { return name.mid(2, 4); }
inline QString suffixField(const QString& name) { return name.mid(7, 4); }
// Whether the net id lies in table 121 R16..R18 (true) or table 0 R33..R35.
bool netIdInStateTable(const QString& model);
// The six bytes of the net id from three registers, joined by ".".
QString netIdText(int32_t r0, int32_t r1, int32_t r2);
// Whether a net id names a station: one of zeros (0.0.0.0.0.0) names none.
bool netIdNamesStation(int32_t r0, int32_t r1, int32_t r2);

enum class SwitchMode { Specific, ProfiNet, BootP, Dhcp };
// The mode that the address switches select: bit 8 DIP switch 9, bit 9 DIP switch 10.
SwitchMode switchMode(int32_t value, bool profiNetModel);
QString switchStatusText(SwitchMode mode);   // "Specific IP settings active", ...
// The status text while the device still obtains its address ("DHCP still in process.").
QString inProcessText(SwitchMode mode);

// The fields 8..11 of the DNS server from table 121 R8 and R9: in register order for the model
// "9570" outside the ProfiNET case, else most significant octet first.
std::array<int, 4> dnsBytes(int32_t r8, int32_t r9, bool registerOrder);

} // namespace tvk::term::ethernet
