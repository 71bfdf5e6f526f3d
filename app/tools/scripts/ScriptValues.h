#pragma once
// The number forms of register scripts. A coupler script and a terminal script read their Value
// texts differently, and stored scripts rely on both forms:
// - coupler: hexadecimal whenever the text reads as hexadecimal (case ignored, one leading "0X" cut
//   off), so "10", "0x10" and "0X10" all mean 16; any other text is decimal ("-5"); an empty text is 0;
// - terminal: hexadecimal only behind a leading lower-case "0x"; any other text is decimal, so
//   "0X10" and "1F" are errors.
// Table numbers and register offsets are decimal in both. White space of any kind around a text
// (blanks, tabs, line breaks of an indented file) is no part of it; inside a number there is none:
// "0x3F FF" or "1 000" is no number, never the number its first digits make. A conversion that
// fails gives nothing.
#include <cstdint>
#include <optional>
#include <QString>

#include "platform/forms/LineBreak.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::tools::scripts {

// What a script may write into a register: a word, or a negative value whose two's complement the
// register takes. Anything beyond stops the run before it is written.
inline constexpr EntryRange kScriptWord{-32768, 65535};

// The form in which a script reads a Value text, so that a refused value is told with its bounds
// as the script reads them: hexadecimal where the reader takes the text as hexadecimal (or, for a
// coupler text that is no number and has no sign or decimal point, would), decimal otherwise.
EntryFormat couplerValueFormat(const QString& text);
EntryFormat terminalValueFormat(const QString& text);
// What a Value read in the form may hold: a hexadecimal text has no sign, so 0x0000 to 0xFFFF; a
// decimal one kScriptWord.
EntryRange scriptValueRange(EntryFormat format);

// White space around it trimmed, an optional sign, then decimal digits only, within the 32-bit range.
std::optional<int32_t> decimalValue(const QString& text);
std::optional<int32_t> couplerValue(const QString& text);
std::optional<int32_t> terminalValue(const QString& text);

// A number with at least `digits` digits, zero-padded behind its sign ("005", "-00001", "1000").
QString paddedNumber(int64_t value, int digits);

// The front of a register's log line, up to and including "Verify : ":
// "Register: 005<TAB>Datum : 01F4 (00500)<TAB>Verify : ".
QString registerLine(int32_t reg, int32_t value);

// The line break of the log texts.
using forms::kCrLf;

} // namespace tvk::tools::scripts
