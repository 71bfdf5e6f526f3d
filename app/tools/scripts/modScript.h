#pragma once
// Applying register scripts to the station, as plain code that works on the device object and
// writes its log through a function:
// - a coupler script (root Script, Table elements with Nummer and Register/Offset/Value/Desc) is
//   written register by register into the coupler's tables, each read back and compared;
// - a terminal script (root Script, Register elements) is written into every channel of every
//   intelligent terminal of a range of positions, each channel between setting and clearing its
//   code word in R31. Register elements inside Channel elements are only listed (and the run says
//   they were not written).
// The log texts are the system's own, line breaks as CR LF.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <QString>

#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"

namespace tvk::tools::scripts {

using LogSink = std::function<void(const QString&)>;

// The description: empty first; false for a null script node; else the text of its Desc child
// (empty without one) and true.
bool fGetScriptDesc(const xml::Node& script, QString& description);

// The Script element of a loaded document (null when the root is not Script).
xml::Node scriptElement(const xml::Document& document);

// Every entry of a script is checked before the first register is written: an entry whose table
// number, register number or value is missing, is no number or lies outside what a coupler table,
// a terminal channel or a register holds cannot be written, and then nothing is. These say whether
// every entry can be written; when one cannot, the log names each such entry and why (in the
// language, 7 or 9), that nothing was written, and the run's abort line. A null script has no
// entries and passes.
bool fCheckCouplerScript(const xml::Node& script, const LogSink& log, int32_t languageId = 7);
bool fCheckTerminalScript(const xml::Node& script, const LogSink& log, int32_t languageId = 7);

// Writes, reads back and verifies every register of the coupler script at position 0. True when
// every register was verified; false when the run stopped (a mismatch, a missing script node, a
// device call that failed as a call) or did not start because an entry cannot be written (see
// fCheckCouplerScript: then nothing is written).
bool fRunCouplerScript(const xml::Node& script, IHvDeviceObj* dev, const LogSink& log, int32_t languageId = 7);

// The coupler's terminal type list (table 9): cell n the entry of position n; cell 255 stays 0.
using TypeList = std::array<int32_t, 256>;
// Reads 255 registers of table 9 into the list; returns the device error code (the list keeps its
// cells where the read did not fill them). A call that fails as a call leaves the list as it was.
TVK_NODISCARD int32_t readTypeList(IHvDeviceObj* dev, TypeList& list);
// An intelligent terminal: an entry that is not 0, not 0xFFFF and has bit 15 clear.
bool isIntelligent(int32_t entry);
// The default last position of a run: counting from position 1 up to the first entry 0 or 0xFFFF,
// the last intelligent terminal's position (1 when there is none).
int defaultLastPosition(const TypeList& list);

// The terminal type a script names (its TerminalType element, as the register export writes it): a
// whole number from 1 to 0x7FFF; nothing for a script that names none (or no number there).
std::optional<int> scriptTerminalType(const xml::Node& script);
// The intelligent terminals of the range first..last whose type is not the given one.
std::vector<int> otherTypePositions(const TypeList& types, int first, int last, int type);
// The intelligent terminals of the range first..last.
std::vector<int> intelligentPositions(const TypeList& types, int first, int last);
// What is said before Start of a script that names no terminal type: it goes into every
// intelligent terminal of the range, and these are they (or none).
QString untypedScriptText(const TypeList& types, const std::vector<int>& positions, int32_t languageId);

struct TerminalRun {
    int firstPosition = 1;
    int lastPosition = 1;
    // A script that names its type is written only into terminals of that type, unless the user
    // keeps the others in; the run says which it left out. A script without a type is written into
    // every intelligent terminal of the range, and the run says so once.
    std::optional<int> scriptType;
    bool otherTypesKept = false;
    bool resumeOnIgnore = false;   // go on after a mismatch
    uint16_t codeWord = 0;         // written to R31 around each channel
    int32_t languageId = 7;        // of the lines that say why nothing or not all was written
};

// The line that names the terminals of another type than the script's in a run's range: left out,
// or written as well when the user kept them in.
QString otherTypesText(const TypeList& types, const std::vector<int>& positions, int scriptType, bool kept,
                       int32_t languageId);

// Applies the terminal script to the range. True when it reached the end of the range and wrote
// all the script holds; a range that held no intelligent terminal ends with a line that says so.
// Register elements inside Channel elements (a script per channel) are listed each with its
// channel, offset, value and description, never written; a run of such a script ends with a line
// that says how many were not written, and false. A script with an entry that
// cannot be written writes nothing (see fCheckTerminalScript). A run stopped by a mismatch clears
// R31 of the channel it was writing before it returns, so no code word stays behind.
// A run in which a code word's clearing write was not answered as done returns false, as the code
// word may stay set. What a run leaves behind, for the caller that asks: the channels whose code
// word may still be set.
struct TerminalRunOutcome {
    std::vector<std::pair<int, int>> openChannels;   // (position, 0-based channel)
};
bool fScriptInitTerminal(const xml::Node& script, IHvDeviceObj* dev, const TypeList& types,
                         const TerminalRun& run, const LogSink& log, TerminalRunOutcome* outcome = nullptr);

// A step of the write bracket (a code word set or cleared, the protection lifted or set) as the
// log tells it: its name when it was done, else what became of it by the one rule (refused, not
// sent, or an answer lost: may have taken).
QString stepText(const QString& step, int32_t code, int32_t languageId);
// The line that ends a run: the state the station may be left in (the write protection and the
// code words).
QString stationStateText(const TerminalRunOutcome* outcome, int32_t protectionCode, int32_t languageId);

} // namespace tvk::tools::scripts
