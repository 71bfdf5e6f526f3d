// The saved station document as the PLC declaration generator walks it: any document gives rows or
// none; every row names a listed variable, every row gets a name, the declaration text has one line
// per row between its opening and closing keywords, and the duplicate report stays within its bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/xml/Xml.h"
#include "views/plcvars/rules/DeclarationFile.h"
#include "views/plcvars/rules/PlcTable.h"
#include "views/plcvars/rules/StationWalk.h"

using namespace tvk::plcvars;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    tvk::xml::Document doc;
    if (!doc.loadXML(text))
        return 0;
    PlcRows rows = readStationRows(doc, kEnglish);
    int declarable = 0;
    for (const PlcRow& row : rows) {
        if (!isListedVariable(row[ColKind])) {
            std::fprintf(stderr, "a row of a variable that is not listed\n");
            std::abort();
        }
        declarable += isDeclarableType(row[ColType]) ? 1 : 0;
    }
    generateNames(rows, kEnglish);
    for (const PlcRow& row : rows) {
        if (row[ColName].isEmpty() || row[ColComment].isEmpty()) {
            std::fprintf(stderr, "a row without name or comment\n");
            std::abort();
        }
    }
    // Each pair takes at most two row numbers of 10 digits and 5 characters around them.
    const QString report = duplicateReport(rows, textsFor(kEnglish));
    if (report.size() > 2 * (kReportPairLimit * 25 + 200)) {
        std::fprintf(stderr, "the duplicate report is longer than its bound\n");
        std::abort();
    }
    const QString declaration = declarationText(rows);
    if (!declaration.startsWith(QLatin1String("VAR_GLOBAL\r\n\r\n")) || !declaration.endsWith(QLatin1String("\r\nEND_VAR"))
        || declaration.count(QLatin1String("AT%")) < declarable
        || declaration.count(QLatin1String("\r\n")) < static_cast<qsizetype>(rows.size()) + 3) {
        std::fprintf(stderr, "declaration text malformed\n");
        std::abort();
    }
    if (!declarationFileBytes(declaration).endsWith("END_VAR\r\n"))
        std::abort();
    return 0;
}
