// The XML layer reading a text: no input may crash it or run away with memory, and a document it
// accepted it writes back as a text it accepts again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/xml/Xml.h"

using namespace tvk::xml;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Document doc;
    if (!doc.loadXML(text)) {
        if (doc.parseError().ok || !doc.isEmpty())
            std::abort();   // a refused text leaves an empty document and says why
        return 0;
    }
    // Walk what was read the ways the program does.
    for (const Node& n : doc.selectNodes(QStringLiteral("//node()|//@*"))) {
        (void)n.nodeName();
        (void)n.nodeValue();
    }
    (void)doc.documentElement().text();
    (void)doc.documentElement().cloneNode().xml();

    const QString written = doc.xml();
    Document again;
    if (!again.loadXML(written)) {
        std::fprintf(stderr, "written text is refused: %s\n", qPrintable(again.parseError().text()));
        std::abort();
    }
    return 0;
}
