#pragma once
#include <cstdint>

#include "interfaces/DeviceObj.h"
#include "interfaces/HResult.h"

namespace tvk {

// The coupler service object (HvService). Every operation takes the device object first and returns
// 0 on success; every call returns a result, also when the device object is empty.
class IService {
public:
    virtual ~IService() = default;
    TVK_NODISCARD virtual int32_t ResetSoftwareReq(IHvDeviceObj* dev) = 0;
    // flag: 0 abolishes, -1 sets the write protection of the coupler's parameter tables.
    TVK_NODISCARD virtual int32_t WriteProtectionReq(IHvDeviceObj* dev, int32_t flag) = 0;
    TVK_NODISCARD virtual int32_t FactorySettingsReq(IHvDeviceObj* dev) = 0;
    TVK_NODISCARD virtual int32_t ChecksumReq(IHvDeviceObj* dev, int32_t& checksum) = 0;
    TVK_NODISCARD virtual int32_t ResetTerminalBusReq(IHvDeviceObj* dev) = 0;
    TVK_NODISCARD virtual int32_t ReadStationIdReq(IHvDeviceObj* dev, int32_t& stationId) = 0;
    TVK_NODISCARD virtual int32_t ReadStationId2Req(IHvDeviceObj* dev, int32_t& stationId) = 0;
    // flag: -1 switches the PLC cycle-time measurement of a controller on (the values in its
    // table 98), 0 switches it off.
    TVK_NODISCARD virtual int32_t CycleTimeMeasurementReq(IHvDeviceObj* dev, int32_t flag) = 0;
    // state: whether the measurement runs; left unchanged when the request fails.
    TVK_NODISCARD virtual int32_t CycleTimeMeasurementStateReq(IHvDeviceObj* dev, bool& state) = 0;
    // Ethernet couplers and controllers. block: seven cells, cells 0..5 the bytes of the MAC
    // address (cell 5 shown first), cell 6 unused; left unchanged when the request fails.
    TVK_NODISCARD virtual int32_t ReadEthernetBlockReq(IHvDeviceObj* /*dev*/, int32_t* /*block*/) { return E_NOTIMPL; }
    // value: the device's address switches (bit 8 DIP switch 9, bit 9 DIP switch 10, bits 0..7
    // switches 1..8); left unchanged when the request fails.
    TVK_NODISCARD virtual int32_t ReadEthernetValueReq(IHvDeviceObj* /*dev*/, int32_t& /*value*/) { return E_NOTIMPL; }
};

} // namespace tvk
