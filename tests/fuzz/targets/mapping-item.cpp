// Exported items of the configuration model (".gce" files and the clipboard): any bytes are read
// or refused with a reason, and an item that was read writes out to bytes that read back alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/mapping/archive/ItemExchange.h"
#include "services/mapping/catalogue/TermDescriptions.h"
#include "services/mapping/model/IoConfigDoc.h"

using namespace tvk::mapping;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IoConfigDoc doc(std::make_unique<TermDescriptions>());
    doc.initDataTypes();
    ItemReadResult first = readItemBytes(bytes, &doc, 0);
    if (!first.item) {
        if (first.error.isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = exportItemBytes(*first.item);
    IoConfigDoc other(std::make_unique<TermDescriptions>());
    other.initDataTypes();
    ItemReadResult again = readItemBytes(written, &other, 0);
    if (!again.item || again.item->className() != first.item->className() || again.item->name != first.item->name) {
        std::fprintf(stderr, "the item does not read back: %s\n", qPrintable(again.error));
        std::abort();
    }
    return 0;
}
