#pragma once
// The mapping of a station as the report shows, prints and exports it: the devices after the
// coupler with their process data, and the rows of the report with their totals.
#include <vector>
#include <QString>

#include "native/support/pd/ProcessData.h"

namespace tvk::native {

struct MappingModel {
    std::vector<PD_CDevice> devices;
    int endian = kEndianNotRead;

    // 0 with the model filled; otherwise the status of ProcessDataGlobal with its message. global,
    // when given, receives ProcessDataGlobal as read.
    static int build(const xml::Node& anyNode, MappingModel& out, QString& message, LOG_CReport& log,
                     ProcessDataGlobal* global = nullptr);
};

struct ReportRow {
    enum Kind { Device, Channel, Variable, Total } kind = Device;
    QString type;        // column "Type"
    QString pos;         // column "Pos"
    QString cells[4];    // I-Address, Bitsize, O-Address, Bitsize
    int indent = 0;
    int icon = -1;
    int addressIcon = -1;   // 125 Intel, 126 Motorola for 16-bit values
};

struct MappingReport {
    std::vector<ReportRow> rows;
    unsigned inputBits = 0;
    unsigned outputBits = 0;

    static MappingReport of(const MappingModel& model, int language);
};

// "byte.bit" of a bit offset.
QString byteAddress(int bitOffset);

} // namespace tvk::native
