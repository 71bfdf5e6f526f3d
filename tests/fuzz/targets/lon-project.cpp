// The LON project record (".hlc" files) and an uploaded terminal image: whatever the bytes, a
// record that opens saves and opens again unchanged, and an image that is taken over gives a
// project of at most 62 variables whose names and types stay within their fields.
#include <cstdint>
#include <cstdlib>
#include <QByteArray>

#include "ext/lon/model/NvImage.h"
#include "ext/lon/model/ProjectFile.h"
#include "ext/lon/model/SnvtList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tvk::lon;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    LonProject p;
    if (readProjectRecord(bytes, p) == OpenResult::Ok) {
        if (p.count > kMaxNv)
            abort();
        LonProject saved = p;
        saved.magic = kMagicChecked;
        saved.checksum = 0;
        saved.checksum = ProjectChecksum(saved.toBytes());
        LonProject back;
        if (readProjectRecord(saved.toBytes(), back) != OpenResult::Ok || !(back == saved))
            abort();
    }

    SnvtList list;
    list.setEntries({{95, QStringLiteral("SNVT_switch"), 2}, {39, QStringLiteral("SNVT_temp"), 2}});
    QByteArray image = bytes.left(kBufferSize);
    image.resize(kBufferSize, '\0');
    LonProject up;
    if (TakeOverImage(image, list, size % 2 == 0, up)) {
        if (up.count == 0 || up.count > kMaxNv)
            abort();
        for (const NvRecord& r : up.used())
            if (r.snvtIndex != kUnknownSnvt && !list.at(r.snvtIndex))
                abort();
        // What was taken over builds into an image again when its types are known.
        if (allTypesKnown(up, list)) {
            QByteArray again(kBufferSize, '\0');
            BuildImage(up, list, again, true);
            if (static_cast<uint8_t>(again[1053]) != up.count)
                abort();
        }
    }
    return 0;
}
