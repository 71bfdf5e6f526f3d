#pragma once
// The process data of the station document as the native views read it: ProcessDataGlobal with
// its byte order, and per device ProcessData / Channel / Variable.
#include <memory>
#include <vector>
#include <QString>

#include "native/support/log/ModuleLog.h"
#include "platform/xml/Xml.h"

namespace tvk::native {

struct CVarType {
    int type = -1;
    QString name;
    int direction = -1;
    int table = -1;
    int offset = -1;   // bit offset in the table: register x 16 + bit; -1 when unset
    int output = -1;   // output flag of the direction
};

struct PD_CChannel {
    int number = -1;
    std::vector<CVarType> variables;
};

struct PD_CDevice {
    QString name;
    int position = -1;
    std::vector<PD_CChannel> channels;
};

// Endian formats of ProcessDataGlobal.
enum EndianFormat { kEndianNotRead = 0, kEndianIntel = 1, kEndianMotorola = 2 };

// A Variable element; false when it is incomplete (a missing attribute, a Table that is not a
// number). out holds whatever could be read either way; what could not stays unset (-1, empty).
bool rd_sVariable(const xml::Node& variable, CVarType& out);
// A Channel element with all its variables; false when the Number is missing or not a number
// (number -1) or a variable is incomplete. out holds what could be read either way.
bool rd_sPD_Channel(const xml::Node& channel, PD_CChannel& out);
// 0 success, 1 scan failed, 2 no ProcessData. Every Channel element gives a channel, also one that
// failed, so that a reader who needs less than all attributes (the direction and offset of one
// variable, say) still finds it; readers who need complete process data take only a result of 0.
int PD_ParseProcessData(const xml::Node& device, std::vector<PD_CChannel>& out, LOG_CReport& log);
// Name and Pos (0..255); 0 or -1.
int PD_ParseDevice(const xml::Node& device, PD_CDevice& out);

struct ProcessDataGlobal {
    int status = -32768;
    QString message;
    int endian = kEndianNotRead;
    bool found = false;   // the station document holds a ProcessDataGlobal element
};
ProcessDataGlobal PD_ParseProcessDataGlobal(const xml::Node& anyNode, LOG_CReport& log);

// The first INPUT or OUTPUT variable, else the first variable, else null.
const CVarType* PD_FirstProcessVariable(const PD_CChannel& channel, LOG_CReport& log);

} // namespace tvk::native
