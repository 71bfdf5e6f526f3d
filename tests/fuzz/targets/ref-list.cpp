// The name reference list ("RefList.xml"): any text is read or refused, and a refused text leaves
// the list as it was.
#include <cstdint>
#include <cstdlib>

#include "app/station/RefList.h"

using tvk::station::RefList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    RefList list;
    const bool read = list.loadXml(text);
    if (!read && list.count() != 0)
        std::abort();
    for (const char* name : {"QT3052-0000", "", "HV9550"}) {
        const QString n = QString::fromLatin1(name);
        if (list.nameCompID2(n).isEmpty() && !list.find(n))
            std::abort();   // a name the list lacks has its fallback
        (void)list.nameCompID3(n);
    }
    return 0;
}
