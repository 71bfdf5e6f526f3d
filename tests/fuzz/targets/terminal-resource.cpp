// The terminal view catalogue ("TerminalResource.xml"): any text is read or refused, and a refused
// text leaves the table as it was.
#include <cstdint>
#include <cstdlib>

#include "app/station/TerminalResource.h"

using tvk::station::TerminalResource;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TerminalResource catalogue;
    catalogue.loadXml(QStringLiteral("<TerminalResource><TermTyp Terminal=\"1\"/></TerminalResource>"));
    if (!catalogue.loadXml(text)) {
        if (catalogue.glngTermResCount() != 1)
            std::abort();
        return 0;
    }
    for (const auto& row : catalogue.rows())
        (void)catalogue.matchingRows(row.terminal.toInt(), row.extension.toInt());
    (void)catalogue.matchingRows(3052, 0);
    return 0;
}
