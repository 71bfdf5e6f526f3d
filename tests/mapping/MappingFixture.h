#pragma once
// Mapping calls on register tables built in code, against the shipped catalogue, with an
// in-process simulated station as the device object for the registers the mapping reads.
#include <array>
#include <memory>
#include <vector>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "interfaces/MapInfo.h"
#include "services/mapping/entry/HvIntf.h"
#include "sim/lib/SimDeviceObj.h"

namespace tvk::test {

// The tables a caller hands over; 256 registers each, with the lengths passed.
struct CouplerTables {
    std::array<uint16_t, 256> t0{};
    std::array<uint16_t, 256> t1{};
    std::array<uint16_t, 256> t6{};
    std::array<uint16_t, 256> t9{};
    std::array<uint16_t, 256> t119{};
    uint16_t n0 = 256;
    uint16_t n1 = 0;
    uint16_t n6 = 0;
    uint16_t n9 = 256;
    uint16_t n119 = 0;
    std::vector<mapping::RegInfo> regInfo;

    // A coupler of class cls and own type number, with the terminals' table-9 words from position 1.
    static CouplerTables coupler(uint16_t cls, uint16_t ownType, std::initializer_list<uint16_t> terminals);
    // Table 6 entry of position p: channels x bits per channel.
    void size(int position, int channels, int bits);
};

struct MapResult {
    int32_t hr = 0;
    int32_t count = 0;
    std::vector<mapping::MapInfo> records;   // the whole array handed over
    QString trace;
};

QString shippedCatalogue();
QString goldenPath(const QString& name);
// The record's 68 bytes as upper-case hexadecimal, 4 bytes a group.
std::string recordHex(const mapping::MapInfo& record);
// Bytes from hexadecimal digits in groups separated by blanks ("FF 2C 01").
QByteArray hexBytes(const char* text);
std::string name(const char* field, size_t size);

class MappingTest : public ::testing::Test {
protected:
    void SetUp() override;
    MapResult map(CouplerTables& tables, uint16_t capacity = 2048);
    // A device object over a station of the given terminals (XML of Terminal elements).
    void useStation(const QString& terminalsXml);

    QTemporaryDir m_dir;
    std::unique_ptr<mapping::HvIntf> m_intf;
    std::shared_ptr<sim::SimDeviceObj> m_sim;
};

} // namespace tvk::test
