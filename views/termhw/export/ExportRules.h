#pragma once
// The rules of the terminal register export as plain code: which registers of a terminal channel
// a script records, which terminals have register pages, and the script text itself.
//
// The text is one run without line breaks, in the terminal script format that the terminal script
// run reads back:
//   <Script><!--Build: stamp--><!--Register values from terminal--><Desc>description</Desc>
//   <TerminalType>type</TerminalType>   the terminal type the registers were read from
//   for each channel and, within it, each register page:
//     [<Channel><Number>channel + 1</Number>]   only when more than one channel is exported
//     <Register><Offset>4</Offset><Value>0x000p</Value><Desc>Registerpage p</Desc></Register>
//     <Register><Offset>r</Offset><Value>0xVVVV</Value><Desc></Desc></Register> for each register
//     [</Channel>]
//   </Script>
// German user interface: "<!--erstellt: stamp-->" and "<!--Registerwerte von Klemme-->". The
// terminal script run writes a script that names its type only into terminals of that type, unless
// the user keeps the others in. With one channel the script is flat: the terminal script run writes it; the per-channel form is only
// listed by the run.
#include <cstdint>
#include <utility>
#include <vector>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tvk::termhw {

inline constexpr int kExportMaxChannels = 12;
inline constexpr int kExportMaxPages = 8;
inline constexpr int kExportLastRegister = 63;

// The register pages a terminal type offers through its page-select register R4 (1: page 0 only).
int registerPageCount(int typeNumber);

// The registers of the range first..last that a script records: each of them but the code-word
// register R31, which a script never carries. Empty when the range is empty or leaves 0..63.
std::vector<int> exportedRegisters(int first, int last);

// The values of one register page of one channel, as read.
struct ExportedPage {
    int channel = 0;   // 0-based
    int page = 0;
    std::vector<std::pair<int, uint16_t>> registers;   // register, value; in ascending order
};

// "0x" and four upper-case hexadecimal digits of the value's low 16 bits.
QString scriptHexValue(uint32_t value);

// The date and time of the script's comment: the locale's short date and time, joined by a blank.
QString exportStamp(const QDateTime& when, const QLocale& locale);

// The script text of the pages in their order. perChannel wraps each page in Channel/Number (the
// export does so when more than one channel was chosen); german picks the German comments;
// terminalType (above 0) is the type the script names.
QString exportScriptText(const std::vector<ExportedPage>& pages, const QString& description, const QString& stamp,
                         bool german, bool perChannel, int terminalType = 0);

} // namespace tvk::termhw
