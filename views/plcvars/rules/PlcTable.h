#pragma once
// The table of the PLC declaration generator as plain data, and the rules that work on it: the texts
// by language, the duplicate report, the generated variable names and the declaration text. The
// grid of the control is the one working copy; it hands its rows to these functions and takes back
// what they change.
#include <array>
#include <cstdint>
#include <vector>
#include <QString>

namespace tvk::plcvars {

// Columns of the grid.
enum Column {
    ColPosition = 0,   // "Pos 3"
    ColTerminal = 1,   // terminal name
    ColChannel = 2,    // channel number (1-based) or what was typed
    ColKind = 3,       // "Output", "Input", "Data Out", "Data In", "Memory"
    ColType = 4,       // "BIT", "UINT8", "INT16", ...
    ColAddress = 5,    // "register.bit"
    ColName = 6,       // variable name
    ColComment = 7,
    ColumnCount = 8
};

using PlcRow = std::array<QString, ColumnCount>;
using PlcRows = std::vector<PlcRow>;

// Languages as the registry value "Language" gives them.
inline constexpr int kGerman = 0;
inline constexpr int kEnglish = 1;
inline bool isKnownLanguage(int language) { return language == kGerman || language == kEnglish; }
// The language a registry value "Language" gives: a string value the whole number it holds (German
// when it holds none), a DWORD value its low 16 bits taken as a signed number.
int languageOfText(const QString& text);
int languageOfDWord(uint32_t value);

// Texts that depend on the language; every text is empty for a language other than 0 or 1.
struct LanguageTexts {
    QString doubleAddress;   // prefix of the duplicate-address report
    QString doubleName;      // prefix of the duplicate-name report
    QString menuAdd;         // context menu entry 1
    QString menuGenerate;    // context menu entry 2
    QString addRow;          // kept with the others, shown nowhere
    QString menuDelete;      // context menu entry 4
    QString noComment;       // comment of generated rows without one
    QString morePairs;       // the report's last line when it is cut: "%1" the pairs not listed
};
LanguageTexts textsFor(int language);

// Header of a column: German for every language but English.
QString columnHeader(int column, int language);
// Widths of the columns in twips.
int columnWidthTwips(int column);

// The report of duplicate addresses (same address and same kind) and duplicate names (same non-empty
// name): "<prefix>  i-->j  j-->i", rows numbered from 1, each pair once in each direction. Both
// reports are joined by CR LF, the name report first; empty when there is nothing to report.
// Rows are grouped on the compared columns, so the work grows with the rows and the pairs listed,
// not with the square of the rows. Each report lists at most maxPairs pairs; the pairs beyond are
// counted on one line of their own after it ("... and 12 more pairs").
inline constexpr int kReportPairLimit = 500;
QString duplicateReport(const PlcRows& rows, const LanguageTexts& texts, int maxPairs = kReportPairLimit);

// Fills empty names and comments ("b"/"i" prefix, "Pos", position number, six characters of the
// terminal, I/Q/M, "Ch", channel). Names and comments already there are left alone; a language
// other than 0 or 1 changes nothing.
void generateNames(PlcRows& rows, int language);

// The data types the declaration knows: "BIT", "UINT8" and "INT16" (exact spelling).
bool isDeclarableType(const QString& type);
// What the bit-size field takes, for the messages: "BIT, UINT8 oder INT16" / "BIT, UINT8 or INT16".
QString declarableTypesText(int language);

// The declaration text of all rows: "VAR_GLOBAL", CR LF, CR LF, one line per row, CR LF, "END_VAR".
QString declarationText(const PlcRows& rows, int language = kEnglish);
// The line of one row, CR LF included. A row with a declarable type gives its located declaration;
// any other row gives the same line as a comment that says its type has no PLC type (German for
// every language but English), so that no row is left out without a word.
QString declarationLine(const PlcRow& row, int language = kEnglish);

} // namespace tvk::plcvars
