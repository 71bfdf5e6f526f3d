// The DALI archive reader: any bytes as an archive file (decoded as it declares). Every run ends
// with the grids filled or unchanged; no cell outside the 64 addresses and 16 scenes or groups is
// touched.
#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QString>

#include "views/dali/main/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvk::dali::ArchiveGrids grids;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool ok = tvk::dali::parseArchiveBytes(bytes, grids, &error);
    if (!ok && error.isEmpty())
        std::abort();
    for (const auto& row : grids.scenes)
        for (const QString& cell : row)
            if (!cell.isEmpty() && cell.toInt() > 254)
                std::abort();
    return 0;
}
