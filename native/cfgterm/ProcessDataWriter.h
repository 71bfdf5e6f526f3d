#pragma once
// Writes the result of a mapping into the station document: ProcessDataGlobal as the first child
// of Devices, and under every device that received records ProcessData / Channel / Variable, the
// attributes in the order the readers of the saved document rely on. A second mapping of the same
// document replaces what the first one wrote.
#include <vector>
#include <QString>

#include "interfaces/MapInfo.h"
#include "native/support/log/ModuleLog.h"
#include "platform/xml/Xml.h"

namespace tvk::native {

class APD_CDevice {
public:
    APD_CDevice(const xml::Node& device, int index) : m_device(device), m_index(index) {}

    int index() const { return m_index; }   // Pos - 1, the mapping's terminalNo
    void AddVariable(const mapping::MapInfo& record) { m_records.push_back(&record); }
    size_t recordCount() const { return m_records.size(); }
    // Replaces the device's ProcessData by one built from its records (none without records).
    bool WriteProcessData(LOG_CReport& log);

private:
    xml::Node IPD_AppendChannel(xml::Node& processData, int channel);
    bool AppendVariable(xml::Node& channel, const mapping::MapInfo& record);

    xml::Node m_device;
    int m_index;
    std::vector<const mapping::MapInfo*> m_records;
};

struct APD_Devices {
    xml::Node devicesNode;
    xml::Node firstDevice;
    std::vector<APD_CDevice> devices;
};

// The text of a fixed-size name field of a mapping record: up to its first NUL, Latin-1.
QString mapInfoText(const char* bytes, size_t size);

// 0 success; 1 a device without Pos; E_FAIL a Pos that is not a number or no Devices element.
// Nothing is written here.
int32_t APD_ParseDevices(const xml::Node& station, APD_Devices& out, LOG_CReport& log);

// Replaces ProcessDataGlobal: with EndianFormat from the first record when the mapping succeeded,
// else with Result/Description holding the reason; then the devices keep no ProcessData of an
// earlier mapping either. 1 success, 0 failure.
int APD_WriteProcessDataGlobal(const mapping::MapInfo* first, xml::Node& devicesNode, bool success,
                               const QString& errorText, LOG_CReport& log);

// "register.bit" of a bit offset; empty for a negative offset.
QString RCD_CFloatingPointWord_Convert(int64_t bitOffset, LOG_CReport& log);

} // namespace tvk::native
