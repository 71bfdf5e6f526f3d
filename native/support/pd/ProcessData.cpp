/*
 * Reads the process data of a station document into plain structs. PD_ParseProcessData walks the
 * channels of a device, rd_sPD_Channel the variables of a channel and rd_sVariable the attributes
 * of a variable; an incomplete part is reported upwards, but what was read is kept.
 * PD_ParseProcessDataGlobal reads the byte order of the whole station separately.
 */
#include "native/support/pd/ProcessData.h"

#include "native/support/pd/VarTables.h"

namespace tvk::native {

namespace {

// Leaves out untouched on failure, so callers keep their preset -1. Negative, empty and
// non-numeric texts fail, as do values above the range of int.
bool scanUnsigned(const QString& text, int& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    if (!ok || v > 0x7fffffffULL)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// Completeness is about attributes being present. An unknown Dir or Type name or a malformed
// Offset leaves -1 in its field and the result still true, so users of a single field have to
// check it themselves.
bool rd_sVariable(const xml::Node& variable, CVarType& out)
{
    // Every attribute is read on its own, so that a variable lacking one still tells the others.
    out = CVarType();
    bool complete = true;
    if (variable.hasAttribute(QStringLiteral("Name")))
        out.name = variable.attribute(QStringLiteral("Name"));
    else
        complete = false;
    if (variable.hasAttribute(QStringLiteral("Dir"))) {
        out.direction = varDirByName(variable.attribute(QStringLiteral("Dir")));
        out.output = outputFlagOf(out.direction);
    } else {
        complete = false;
    }
    if (variable.hasAttribute(QStringLiteral("Type")))
        out.type = varTypeByName(variable.attribute(QStringLiteral("Type")));
    else
        complete = false;
    if (variable.hasAttribute(QStringLiteral("Offset"))) {
        const QString offset = variable.attribute(QStringLiteral("Offset"));
        const int dot = offset.indexOf(QLatin1Char('.'));
        int reg = 0;
        int bit = 0;
        // "12.3" gives 12 * 16 + 3 = 195. The register limit keeps the product within int:
        // 0x7ffffff * 16 + 15 is exactly 0x7fffffff.
        if (dot > 0 && scanUnsigned(offset.left(dot), reg) && scanUnsigned(offset.mid(dot + 1), bit) && bit <= 15
            && reg <= 0x7ffffff)
            out.offset = reg * 16 + bit;
    } else {
        complete = false;
    }
    int table = -1;
    if (variable.hasAttribute(QStringLiteral("Table")) && scanUnsigned(variable.attribute(QStringLiteral("Table")), table))
        out.table = table;
    else
        complete = false;
    return complete;
}

bool rd_sPD_Channel(const xml::Node& channel, PD_CChannel& out)
{
    out = PD_CChannel();
    bool complete = scanUnsigned(channel.attribute(QStringLiteral("Number")), out.number);
    if (!complete)
        out.number = -1;
    // Variables are taken at any depth below the channel, not just as its direct children.
    const xml::NodeList vars = channel.selectNodes(QStringLiteral(".//Variable"));
    for (const xml::Node& v : vars) {
        CVarType var;
        if (!rd_sVariable(v, var))
            complete = false;
        out.variables.push_back(std::move(var));
    }
    return complete;
}

int PD_ParseProcessData(const xml::Node& device, std::vector<PD_CChannel>& out, LOG_CReport& log)
{
    // Cleared first, so result 2 leaves an empty list and not the channels of an earlier device.
    out.clear();
    const xml::Node pd = device.selectSingleNode(QStringLiteral("./ProcessData"));
    if (pd.isNull()) {
        log.Put("<Device> without <ProcessData> found\n");
        return 2;
    }
    bool failed = false;
    for (const xml::Node& child : pd.childElements(QStringLiteral("Channel"))) {
        PD_CChannel channel;
        if (!rd_sPD_Channel(child, channel)) {
            log.Put("rd_sPD_Channel: scan failed\n");
            failed = true;
        }
        out.push_back(std::move(channel));
    }
    if (failed) {
        log.Put("Scan of <ProcessData> failed.\n");
        return 1;
    }
    return 0;
}

// The name is stored before Pos is checked, so out may be partly filled after -1. The channels are
// not touched here; PD_ParseProcessData fills such a list.
int PD_ParseDevice(const xml::Node& device, PD_CDevice& out)
{
    if (!device.hasAttribute(QStringLiteral("Name")))
        return -1;
    out.name = device.attribute(QStringLiteral("Name"));
    int pos = -1;
    if (!scanUnsigned(device.attribute(QStringLiteral("Pos")), pos) || pos > 255)
        return -1;
    out.position = pos;
    return 0;
}

ProcessDataGlobal PD_ParseProcessDataGlobal(const xml::Node& anyNode, LOG_CReport& log)
{
    log.Put("PD: parse <ProcessDataGlobal> ... ");
    // The line is still open at this point; flushing gets its beginning out before the parse, and
    // the message completes it at the end.
    log.Flush();
    ProcessDataGlobal g;
    g.message = QStringLiteral("Mapping data not available");
    const xml::Document doc = anyNode.ownerDocument();
    // The path starts at the document root, so any node of the station document will do as
    // anyNode.
    const xml::Node global = doc.selectSingleNode(QStringLiteral("/Station/Devices/ProcessDataGlobal"));
    if (!global.isNull()) {
        g.found = true;
        // An unknown byte order leaves status at -32768 and endian unread although found is true.
        const QString endian = global.attribute(QStringLiteral("EndianFormat"));
        if (endian == QLatin1String("INTEL") || endian == QLatin1String("MOTOROLA")) {
            g.endian = endian == QLatin1String("INTEL") ? kEndianIntel : kEndianMotorola;
            g.status = 0;
            g.message = QStringLiteral("OK");
        }
        // A description replaces the message, even "OK", but leaves status as it is; success has
        // to be judged by status, not by the text.
        const xml::Node description = global.selectSingleNode(QStringLiteral("Result/Description"));
        if (!description.isNull())
            g.message = description.text();
    }
    log.Put(g.message + QLatin1Char('\n'));
    return g;
}

// The pointer leads into channel.variables and is valid only as long as that vector is neither
// changed nor destroyed.
const CVarType* PD_FirstProcessVariable(const PD_CChannel& channel, LOG_CReport& log)
{
    for (const CVarType& v : channel.variables)
        if (v.direction == 1 || v.direction == 2)
            return &v;
    if (!channel.variables.empty()) {
        log.Put("No Process Variables. First Variable returned\n");
        return &channel.variables.front();
    }
    log.Put("No Variable found.\n");
    return nullptr;
}

} // namespace tvk::native
