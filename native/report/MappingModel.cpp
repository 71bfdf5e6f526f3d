/*
 * Turns a station's XML into a MappingModel and the model into the flat rows of the report.
 * build() reads the global process data first and goes on to the devices only if its status is 0.
 * MappingReport::of() then walks devices, channels and variables in model order, adding a row for
 * each and summing the bits, and closes with the total row.
 */
#include "native/report/MappingModel.h"

#include "native/report/ReportModule.h"
#include "native/support/list/DeviceIcons.h"
#include "native/support/pd/VarTables.h"

namespace tvk::native {

// anyNode only has to belong to the station's document, since the devices are looked up by an
// absolute path. out is cleared first, so a failure leaves no devices of an earlier build; message
// and global are filled even then.
int MappingModel::build(const xml::Node& anyNode, MappingModel& out, QString& message, LOG_CReport& log,
                        ProcessDataGlobal* global)
{
    out = MappingModel();
    const ProcessDataGlobal g = PD_ParseProcessDataGlobal(anyNode, log);
    if (global)
        *global = g;
    message = g.message;
    if (g.status != 0)
        return g.status;
    out.endian = g.endian;
    const xml::Node devices = anyNode.ownerDocument().selectSingleNode(QStringLiteral("/Station/Devices"));
    // A station without a device list is no error: the result is an empty model.
    if (devices.isNull())
        return 0;
    bool first = true;
    for (const xml::Node& d : devices.selectNodes(QStringLiteral(".//Device"))) {
        if (first) {   // the coupler
            first = false;
            continue;
        }
        PD_CDevice device;
        // A device that fails either step is left out and the others stay, with build() still
        // returning 0. Its process data is not parsed once PD_ParseDevice fails.
        if (PD_ParseDevice(d, device) != 0 || PD_ParseProcessData(d, device.channels, log) != 0)
            continue;
        out.devices.push_back(std::move(device));
    }
    return 0;
}

QString byteAddress(int bitOffset)
{
    // A negative offset gives an empty cell. Otherwise bit 21 reads "2.5", byte 2 and bit 5.
    if (bitOffset < 0)
        return QString();
    return QStringLiteral("%1.%2").arg(bitOffset / 8).arg(bitOffset % 8);
}

MappingReport MappingReport::of(const MappingModel& model, int language)
{
    MappingReport r;
    for (const PD_CDevice& d : model.devices) {
        ReportRow row;
        row.kind = ReportRow::Device;
        row.type = d.name;
        row.pos = QString::number(d.position);
        row.icon = deviceIconOf(d.name);
        r.rows.push_back(row);
        for (const PD_CChannel& c : d.channels) {
            ReportRow ch;
            ch.kind = ReportRow::Channel;
            ch.type = reportText(kTxtChannel, language) + QLatin1Char(' ') + QString::number(c.number + 1);
            ch.indent = 1;
            ch.icon = 16;
            r.rows.push_back(ch);
            for (const CVarType& v : c.variables) {
                ReportRow var;
                var.kind = ReportRow::Variable;
                var.type = v.name;
                var.indent = 2;
                const bool output = v.output != 0;
                var.icon = output ? 14 : 12;
                const int bits = bitSizeOf(v.type);
                // Inputs fill cells 0 and 1, outputs cells 2 and 3, so one side of each variable
                // row stays empty.
                const int at = output ? 2 : 0;
                var.cells[at] = byteAddress(v.offset);
                var.cells[at + 1] = QString::number(bits);
                if (bits == 16)
                    var.addressIcon = model.endian == kEndianIntel ? 125 : 126;
                // The lower bound of 0 keeps a negative size from wrapping round in the unsigned
                // sums.
                if (v.output == 1)
                    r.outputBits += static_cast<unsigned>(std::max(bits, 0));
                else if (v.output == 0)
                    r.inputBits += static_cast<unsigned>(std::max(bits, 0));
                r.rows.push_back(var);
            }
        }
    }
    ReportRow total;
    total.kind = ReportRow::Total;
    total.icon = 127;
    // The row shows only the low 16 bits of each sum, so 65544 bits appear as 8; inputBits and
    // outputBits keep the full value.
    total.cells[1] = QString::number(r.inputBits & 0xffffu);
    total.cells[3] = QString::number(r.outputBits & 0xffffu);
    r.rows.push_back(total);
    return r;
}

} // namespace tvk::native
