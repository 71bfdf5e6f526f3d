// The XML layer reading a document from text: any bytes either load or give a parse error, and a
// document that loaded is written as text that loads again.
#include "platform/xml/Xml.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tvk::xml::Document doc;
    if (!doc.loadXML(text))
        return 0;
    const QString written = doc.xml();
    tvk::xml::Document again;
    if (!again.loadXML(written)) {
        std::fprintf(stderr, "a loaded document was written as text that does not load again\n");
        std::abort();
    }
    return 0;
}
