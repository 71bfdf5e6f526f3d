// The offline station's archive (kept in the registry): any bytes are read or refused with a
// reason, and a station that was read writes out to an archive that reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/offline/archive/StationArchive.h"

using namespace tvk::offline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ArchiveReadResult first = readStationArchive(bytes);
    if (first.status == ArchiveReadResult::Malformed && first.reason.isEmpty())
        std::abort();
    if (first.status != ArchiveReadResult::Ok)
        return 0;
    const ArchiveReadResult again = readStationArchive(writeStationArchive(first.station));
    bool same = again.status == ArchiveReadResult::Ok && again.station.couplerType == first.station.couplerType
        && again.station.terminals.size() == first.station.terminals.size();
    for (size_t i = 0; same && i < first.station.terminals.size(); ++i) {
        const OfflineTerminal& a = first.station.terminals[i];
        const OfflineTerminal& b = again.station.terminals[i];
        // Order numbers are kept as 8-bit text: characters beyond it come back as '?'.
        same = a.layout == b.layout && a.typeWord == b.typeWord && a.bitTerm == b.bitTerm
            && a.channelCount == b.channelCount && a.sizeIn == b.sizeIn && a.sizeOut == b.sizeOut
            && a.abbreviation.size() == b.abbreviation.size();
    }
    if (!same) {
        std::fprintf(stderr, "the archive does not read back\n");
        std::abort();
    }
    return 0;
}
