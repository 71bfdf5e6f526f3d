#pragma once
// The walk of the saved station document ("test2b.xml") that lists its mapped process-data
// variables: every terminal after the coupler, its channels and their variables, one row for each
// variable named "Output", "Data Out", "Input" or "Data In". Elements are found by their names, so
// whitespace or comments in a hand-edited file do not move the walk.
//
// How many channels and variables of a terminal are looked at follows from its name:
// - channels: 1 for QT3976-0000; 16, 32, 64 for the QV25x2/QV15x2, QV25x4/QV15x4, QV25x8/QV15x8
//   terminals; otherwise the 6th character of the name;
// - variables per channel: 8 for QT5801-0000 and QT5871-0000, 7 for QT3976-0000, 4 when the 3rd
//   character of the name is 3 or 4 (analog terminals), else 1.
// A name whose 6th (3rd) character is no digit keeps the count of the terminal before it (0 before
// the first). A channel or variable the document does not hold is skipped.
#include "platform/xml/Xml.h"
#include "views/plcvars/rules/PlcTable.h"

namespace tvk::plcvars {

// The variable names that become rows.
bool isListedVariable(const QString& name);

// The rows of a station document, in bus, channel and variable order. Columns 0 to 5 are filled:
// "Pos n", terminal name, channel number (1-based; left empty for a language other than 0 or 1),
// variable name, type and offset. A document without Station/Devices gives no rows.
PlcRows readStationRows(const xml::Document& document, int language);

} // namespace tvk::plcvars
