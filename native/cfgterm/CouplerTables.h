#pragma once
// The coupler's register tables as the mapping needs them, read through the device object with
// three tries each, and the feature registers of the intelligent terminals (RegInfo).
#include <array>
#include <cstdint>
#include <vector>

#include "interfaces/DeviceObj.h"
#include "interfaces/MapInfo.h"
#include "native/support/log/ModuleLog.h"

namespace tvk::native {

using Table256 = std::array<uint16_t, 256>;

class CouplerTables {
public:
    static constexpr int kMaxRegInfos = 256;

    CouplerTables(IHvDeviceObj& device, LOG_CReport& log) : m_device(device), m_log(log) {}

    // Tables 0, 1, 9, 4, 5, 119 and the RegInfo records; false when table 0, table 9 or a terminal's
    // feature register cannot be read (the mapping cannot go on).
    TVK_NODISCARD bool ReadAll();
    // True when the low byte of one of the table-0 registers 3..6 has bit 0 set and bit 1 clear.
    bool CheckAutoConfiguration() const;
    // Table 6 as read, or built from register 11 of the intelligent terminals; false when a
    // terminal's register 11 cannot be read.
    TVK_NODISCARD bool AcquireTable6();

    Table256 t0{}, t1{}, t4{}, t5{}, t6{}, t9{}, t119{};
    uint16_t n0 = 0, n1 = 0, n4 = 0, n5 = 0, n6 = 0, n9 = 0, n119 = 0;
    int entries9 = 0;   // table-9 entries before the first 0
    std::array<mapping::RegInfo, kMaxRegInfos> regInfo{};
    uint16_t regInfoCount = 0;

    // One register of a terminal (channel 0), three tries; false when none succeeded.
    TVK_NODISCARD bool ReadTerminalRegister(int position, int reg, uint16_t& value);

private:
    // One call; true when both the call and the device succeeded. error: the device error code.
    TVK_NODISCARD bool readOnce(int position, int table, int first, int count, uint16_t* into, int32_t& error);
    TVK_NODISCARD bool ReadTableRange(int table, Table256& buffer, int first, int count, uint16_t& handedOn);
    TVK_NODISCARD bool ScanTable9();
    TVK_NODISCARD bool ARI_RegInfo();
    void dump(int table, const Table256& buffer, int first, int count);

    IHvDeviceObj& m_device;
    LOG_CReport& m_log;
};

} // namespace tvk::native
