// Every shipped station file, read the way the mapping's caller reads a coupler, is mapped.
#include <QDir>
#include <gtest/gtest.h>

#include "MappingFixture.h"
#include "interfaces/HResult.h"
#include "services/mapping/model/CouplerDef.h"

using namespace tvk;
using namespace tvk::mapping;

namespace {

// Reads a coupler table as far as the table directory says it reaches (at most 256 registers);
// without a directory, all 256 registers or nothing.
uint16_t readTable(IHvDeviceObj& device, int table, std::array<uint16_t, 256>& words)
{
    // Table 127 serves as the directory: its entry n is the length of table n. 128 entries cover
    // the highest table asked for here, 119.
    uint16_t directory[128] = {};
    if (device.RegSyncReadReq(0, 127, 0, 128, directory) != 0)
        return device.RegSyncReadReq(0, table, 0, 256, words.data()) == 0 ? 256 : 0;
    // The cap keeps the read inside words: an entry of 1000 would still read 256 registers.
    const int length = std::min<int>(directory[table], 256);
    // An empty table and a failed read both give length 0, so the mapping is told that the table
    // has no registers.
    if (length == 0 || device.RegSyncReadReq(0, table, 0, length, words.data()) != 0)
        return 0;
    return static_cast<uint16_t>(length);
}

// What one mapping call gave back. Only the first count entries of records are filled, and count
// is negative when the mapping fails; terminals is counted from table 9 alone, independently of
// the mapping, so that it can serve as a bound.
struct StationRun {
    int32_t hr = 0;
    int32_t count = 0;
    int terminals = 0;
    std::vector<MapInfo> records;
};

StationRun mapStation(const QString& file, HvIntf& intf)
{
    StationRun run;
    auto device = sim::SimDeviceObj::fromFile(file);
    // The fixture's tables only provide the storage; their lengths are replaced by what the device
    // reports.
    test::CouplerTables t;
    t.n0 = readTable(*device, 0, t.t0);
    t.n1 = readTable(*device, 1, t.t1);
    t.n6 = readTable(*device, 6, t.t6);
    t.n9 = readTable(*device, 9, t.t9);
    t.n119 = readTable(*device, 119, t.t119);
    // Entry 0 is not a terminal, so terminals start at 1, and the first zero word ends the list.
    // The index p is also the position under which the terminal's own registers are read below.
    for (int p = 1; p < t.n9 && t.t9[static_cast<size_t>(p)] != 0; ++p) {
        ++run.terminals;
        const uint16_t type = t.t9[static_cast<size_t>(p)];
        RegInfo info;
        info.position = static_cast<uint32_t>(p);
        // Some types need register contents besides the type word: either register 32 as feature1,
        // or registers 34 and 35 as feature2 and feature3. Other types get no entry in regInfo.
        if (type == 1751 || type == 5551) {
            EXPECT_EQ(device->RegSyncReadReq(p, 0, 32, 1, &info.feature1), 0);
            t.regInfo.push_back(info);
        } else if (type == 6551 || type == 6581 || type == 6501) {
            uint16_t words[2] = {};
            EXPECT_EQ(device->RegSyncReadReq(p, 0, 34, 2, words), 0);
            info.feature2 = words[0];
            info.feature3 = words[1];
            t.regInfo.push_back(info);
        }
    }
    // The size must match the capacity of 2048 passed in the call below.
    run.records.resize(2048);
    const DevComPtr dev = device;
    run.hr = intf.CreateTerminals2(dev, 1033, 2048, run.records.data(), t.t0.data(), t.n0, t.t1.data(), t.n1, nullptr,
                                   0, nullptr, 0, t.t6.data(), t.n6, t.t9.data(), t.n9, t.t119.data(), t.n119,
                                   t.regInfo.data(), static_cast<uint16_t>(t.regInfo.size()), &run.count);
    return run;
}

class Stations : public test::MappingTest {};

TEST_F(Stations, EveryShippedStationFileIsMapped)
{
    // Couplers whose class word the mapping does not know answer -3 ("Register 246 unbekannt").
    const std::map<QString, int32_t> unknownClass = {
        {QStringLiteral("box-naming.xml"), -3}, {QStringLiteral("couplers-nj.xml"), -3},
        {QStringLiteral("couplers-vk.xml"), -3},
        {QStringLiteral("ethernet-nj9550.xml"), -3},
    };
    const QDir dir(QStringLiteral(TVK_RESOURCES_DIR "/stations"));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // With an empty directory the loop would check nothing and the test would still pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const StationRun run = mapStation(dir.filePath(file), *m_intf);
        const QString trace = QString::fromLatin1(m_intf->lastTrace());
        // The failure cases end here, because count is then an error code and there are no records
        // to look at.
        if (auto it = unknownClass.find(file); it != unknownClass.end()) {
            EXPECT_EQ(run.count, it->second) << trace.toStdString();
            EXPECT_EQ(run.hr, E_FAIL);
            continue;
        }
        EXPECT_EQ(run.hr, S_OK) << trace.toStdString();
        ASSERT_GE(run.count, 0);
        ASSERT_NE(m_intf->coupler(), nullptr);
        // A coupler without terminals may still have one terminal in the model, hence the lower
        // limit of 1 for the bound.
        EXPECT_LE(m_intf->coupler()->terminalCount(), std::max(run.terminals, 1));
        for (int i = 0; i < run.count; ++i) {
            const MapInfo& m = run.records[static_cast<size_t>(i)];
            // terminalNo counts from 0, while the positions in table 9 count from 1.
            EXPECT_LT(m.terminalNo, static_cast<uint32_t>(m_intf->coupler()->terminalCount()));
            EXPECT_TRUE(m.table == 110 || m.table == 112 || m.table == 114 || m.table == 116);
            EXPECT_GE(m.varDir, 1u);
            EXPECT_LE(m.varDir, 7u);
            EXPECT_NE(m.varName[0], '\0');
        }
        EXPECT_TRUE(trace.contains(QStringLiteral("Anzahl Mappings = %1").arg(run.count)));
    }
}

// The demo station: its digital terminals are mapped bit by bit after the data of its
// intelligent terminals.
TEST_F(Stations, DemoStationDigitalTerminals)
{
    const StationRun run = mapStation(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"), *m_intf);
    ASSERT_EQ(run.hr, S_OK);
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < run.count; ++i) {
        // Records are counted by terminal number alone, whatever their direction, so an additional
        // record for one of these terminals would change the totals. Terminals 0 and 2 together
        // give 4 + 8 = 12 records, terminal 1 gives 4.
        const MapInfo& m = run.records[static_cast<size_t>(i)];
        if (m.terminalNo == 0 || m.terminalNo == 2)
            ++inputs;
        if (m.terminalNo == 1)
            ++outputs;
    }
    EXPECT_EQ(inputs, 4 + 8);
    EXPECT_EQ(outputs, 4);
}

} // namespace
