// The register data file of the table synchroniser: any bytes of a file are read (decoded as the
// file declares) or refused with a message, and a saved station that was read writes out to a file
// that reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/offline/tablesync/RegisterDataFile.h"

using namespace tvk::offline::sync;

namespace {

// What the program answers for a file without a coupler type: the online coupler's record.
std::optional<tvk::offline::RegisterTable> onlineCouplerType()
{
    tvk::offline::RegisterTable record(SavedStation::kCouplerTypeLength);
    record.set(245, 0);
    record.set(246, 1);
    record.set(247, 0);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SavedStation first;
    const auto reading = RegisterDataFile::fromBytes(bytes, first, onlineCouplerType);
    if (reading.outcome == RegisterDataFile::Outcome::Failed && reading.message.isEmpty())
        std::abort();
    if (reading.outcome != RegisterDataFile::Outcome::Ok)
        return 0;
    SavedStation again;
    const auto back = RegisterDataFile::fromBytes(RegisterDataFile::toText(first).toUtf8(), again, onlineCouplerType);
    if (back.outcome != RegisterDataFile::Outcome::Ok || !again.sameDevices(first)) {
        std::fprintf(stderr, "the register data file does not read back: %s\n", qPrintable(back.message));
        std::abort();
    }
    return 0;
}
