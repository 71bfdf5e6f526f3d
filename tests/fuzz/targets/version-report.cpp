// The component version report: any previous report gives 33 names (empty where it has none), and
// the names kept are written and read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/shell/ResourceReport.h"

using tvk::app::ResourceReport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList names = ResourceReport::VersionRefresh(text);
    if (names.size() != ResourceReport::kRows)
        std::abort();
    QList<ResourceReport::Row> rows;
    for (const QString& name : names)
        rows << ResourceReport::Row{name, ResourceReport::noInformation()};
    const QString written = ResourceReport::XMLschreiben(rows);
    if (ResourceReport::VersionRefresh(written) != names) {
        std::fprintf(stderr, "names do not read back:\n%s\n", qPrintable(written));
        std::abort();
    }
    return 0;
}
