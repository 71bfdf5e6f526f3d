/*
 * Turns mapping records into elements of the station document. APD_ParseDevices collects the
 * devices first, the caller then hands out records through AddVariable, and WriteProcessData
 * builds the elements of one device from them. The devices store only pointers, so the records
 * must outlive the writing. Both writers remove the elements of an earlier run before adding new
 * ones, which makes a repeated run replace and not accumulate.
 */
#include "native/cfgterm/ProcessDataWriter.h"

#include <algorithm>

#include "interfaces/HResult.h"
#include "native/support/pd/VarTables.h"

namespace tvk::native {

QString mapInfoText(const char* bytes, size_t size)
{
    // The length is bounded by the field size, so a name that fills its field without a NUL is not
    // read beyond its end.
    return QString::fromLatin1(bytes, static_cast<qsizetype>(strnlen(bytes, size)));
}

QString RCD_CFloatingPointWord_Convert(int64_t bitOffset, LOG_CReport& log)
{
    if (bitOffset < 0) {
        log.Put("RCD_CFloatingPointWord::Convert: exceed\n");
        return QString();
    }
    // Registers have 16 bits: offset 35 becomes "2.3".
    return QStringLiteral("%1.%2").arg(bitOffset / 16).arg(bitOffset % 16);
}

int32_t APD_ParseDevices(const xml::Node& station, APD_Devices& out, LOG_CReport& log)
{
    out = APD_Devices();
    // The path is absolute, so station serves only to reach its document; any node of that
    // document gives the same result.
    out.devicesNode = station.ownerDocument().selectSingleNode(QStringLiteral("/Station/Devices"));
    if (out.devicesNode.isNull())
        return E_FAIL;
    const xml::NodeList devices = out.devicesNode.selectNodes(QStringLiteral(".//Device"));
    log.Printf("<Device>(s): %d\n", static_cast<int>(devices.size()));
    for (const xml::Node& d : devices) {
        if (out.firstDevice.isNull())
            out.firstDevice = d;
        // This return and the next one leave out partly filled, so its device list is complete
        // only after S_OK.
        if (!d.hasAttribute(QStringLiteral("Pos")))
            return S_FALSE;
        bool ok = false;
        const int pos = d.attribute(QStringLiteral("Pos")).trimmed().toInt(&ok);
        if (!ok)
            return E_FAIL;
        // A Pos of 0 or below is skipped without an error; Pos 1 becomes index 0.
        if (pos > 0)
            out.devices.emplace_back(d, pos - 1);
    }
    return S_OK;
}

bool APD_CDevice::WriteProcessData(LOG_CReport& log)
{
    // A station mapped before keeps no stale process data beside (or instead of) the new one.
    for (const xml::Node& old : m_device.childElements(QStringLiteral("ProcessData")))
        m_device.removeChild(old);
    // Tested only after the removal above, so a device that no longer gets records loses its old
    // data too.
    if (m_records.empty())
        return true;
    xml::Node pd = m_device.appendElement(QStringLiteral("ProcessData"));
    if (pd.isNull())
        return false;
    std::vector<uint32_t> channels;
    for (const mapping::MapInfo* r : m_records)
        channels.push_back(r->channelNo);
    // unique drops only neighbouring duplicates, hence the sort: channel numbers 2, 1, 2 become 1,
    // 2, with one Channel element each in ascending order.
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    for (uint32_t c : channels) {
        xml::Node channel = IPD_AppendChannel(pd, static_cast<int>(c));
        if (channel.isNull()) {
            log.Put("APD_CDevice::IPD_AppendChannel() failed\n");
            // Only the variables of this channel are lost; the remaining channels are still
            // written.
            continue;
        }
        // Walks the records in the order they were added, which becomes the order of the variables
        // within a channel.
        for (const mapping::MapInfo* r : m_records)
            if (r->channelNo == c)
                AppendVariable(channel, *r);
    }
    (void)log;
    return true;
}

xml::Node APD_CDevice::IPD_AppendChannel(xml::Node& processData, int channel)
{
    xml::Node c = processData.appendElement(QStringLiteral("Channel"));
    if (!c.isNull())
        c.setAttribute(QStringLiteral("Number"), QString::number(channel));
    return c;
}

bool APD_CDevice::AppendVariable(xml::Node& channel, const mapping::MapInfo& r)
{
    xml::Node v = channel.appendElement(QStringLiteral("Variable"));
    if (v.isNull())
        return false;
    const VarDirRow* dir = varDirByCode(static_cast<int>(r.varDir));
    const VarTypeRow* type = varTypeByCode(static_cast<int>(r.varType));
    LOG_CReport quiet;
    v.setAttribute(QStringLiteral("Name"), mapInfoText(r.varName, sizeof r.varName));
    // An unknown code does not drop the variable; the attribute then holds the error text.
    v.setAttribute(QStringLiteral("Dir"), dir ? QLatin1String(dir->name) : QStringLiteral("not found error"));
    v.setAttribute(QStringLiteral("Type"), type ? QLatin1String(type->name) : QStringLiteral("not found error"));
    // An offset with bit 31 set turns negative in the cast and gives an empty attribute. The
    // message about it goes to the local log object, since this method is not handed the caller's.
    v.setAttribute(QStringLiteral("Offset"), RCD_CFloatingPointWord_Convert(static_cast<int32_t>(r.offset), quiet));
    v.setAttribute(QStringLiteral("Table"), QString::number(static_cast<uint16_t>(r.table)));
    return true;
}

int APD_WriteProcessDataGlobal(const mapping::MapInfo* first, xml::Node& devicesNode, bool success,
                               const QString& errorText, LOG_CReport& log)
{
    (void)log;
    for (const xml::Node& old : devicesNode.childElements(QStringLiteral("ProcessDataGlobal")))
        devicesNode.removeChild(old);
    xml::Node global = xml::Document::createElement(QStringLiteral("ProcessDataGlobal"));
    const xml::Node firstChild = devicesNode.firstChild();
    // insertBefore needs an existing child, so an empty Devices element takes the append path;
    // either way the new element comes first.
    global = firstChild.isNull() ? devicesNode.appendChild(global) : devicesNode.insertBefore(global, firstChild);
    if (global.isNull())
        return 0;
    if (success) {
        // A successful mapping without a first record falls to INTEL.
        global.setAttribute(QStringLiteral("EndianFormat"),
                            first && first->motorolaFormat != 0 ? QStringLiteral("MOTOROLA") : QStringLiteral("INTEL"));
        return 1;
    }
    // No mapping: the process data of an earlier one would place the devices' variables wrongly
    // (the coupler's settings changed), so none is kept.
    for (const xml::Node& old : devicesNode.selectNodes(QStringLiteral(".//Device/ProcessData")))
        old.parentNode().removeChild(old);
    xml::Node result = global.appendElement(QStringLiteral("Result"));
    if (result.isNull())
        return 0;
    return result.appendElement(QStringLiteral("Description"), errorText).isNull() ? 0 : 1;
}

} // namespace tvk::native
