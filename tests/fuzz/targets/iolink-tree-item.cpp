// The host's description of an IO-Link master: any bytes as the tree item's XML are read back into
// the master object and written anew; never a crash, a write that succeeds hands back a document
// with four port elements, and a port read back from it keeps what was written (a string's bytes
// that are no text included).
#include <cstdint>
#include <cstdlib>

#include "ext/iolink/master/GxExtPP.h"
#include "ext/iolink/master/ValueCodec.h"
#include "interfaces/ComError.h"

using namespace tvk;
using namespace tvk::iolink;

namespace {

class TreeItem : public IGxSmTreeItem {
public:
    int32_t ProduceXml(int32_t, QString* xml) override
    {
        *xml = text;
        return S_OK;
    }
    int32_t ConsumeXml(const QString& xml) override
    {
        text = xml;
        return S_OK;
    }
    QString text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TreeItem item;
    item.text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CGxExtPP master;
    master.hostMode = true;
    master.hostTreeItem = &item;
    master.ReadTreeItemXml();
    for (IOLINKDEVICEDESCRIPTION& d : master.ports)
        d.portSetting |= port::portChanged;
    try {
        master.WriteTreeItemXml();
    } catch (const ComError&) {
        return 0;   // no TreeItem to write into
    }
    xml::Document doc;
    if (!doc.loadXML(item.text) || doc.selectNodes(QStringLiteral("TreeItem/Xml/Port")).size() != 4)
        std::abort();
    CGxExtPP again;
    again.hostMode = true;
    again.hostTreeItem = &item;
    again.ReadTreeItemXml();
    for (size_t n = 0; n < 4; ++n)
        if (again.ports[n].productName != master.ports[n].productName
            || again.ports[n].variables.size() != master.ports[n].variables.size()
            || again.ports[n].deviceId != master.ports[n].deviceId)
            std::abort();
    // A value that can be sent gives the same bytes after the host's copy; a string the same text
    // (its bytes that are no text, blanks and carriage returns included).
    for (size_t n = 0; n < 4; ++n)
        for (size_t v = 0; v < master.ports[n].variables.size(); ++v)
            for (size_t i = 0; i < master.ports[n].variables[v].items.size(); ++i) {
                const IOLINKDATAITEM& before = master.ports[n].variables[v].items[i];
                const IOLINKDATAITEM& after = again.ports[n].variables.at(v).items.at(i);
                if (!unencodable(before).isEmpty())
                    continue;
                if (encodeItem(before) != encodeItem(after)
                    || (before.typeName == QLatin1String("String") && before.value != after.value))
                    std::abort();
            }
    return 0;
}
