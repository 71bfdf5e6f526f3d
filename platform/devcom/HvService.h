#pragma once
// The coupler service object. Every request is a command of the coupler's command table 99
// (DeviceFamily.h: the block R0..R3 = command, argument, guard word, 0 is written; the status in R4
// and the results in R5/R6 are read back), carried over the device object, so it works on every
// channel. Results: 0 success; the device error code of the write or read that failed; for a
// command the coupler did not carry out, kServiceStatusBase + the coupler's status (unknown
// command, wrong guard word, refused); E_POINTER when there is no device object; the number of a
// device object call that failed as a call.
// Called on the window's thread, a request runs on a worker while the window's events go on
// (platform/wait/OffWindow.h): the coupler's busy time and a stalled line never hold the window.
#include <cstdint>

#include "interfaces/Service.h"
#include "interfaces/Discard.h"

namespace tvk::devcom {

inline constexpr int32_t kServiceStatusBase = 100;
// The coupler stayed busy with a command for longer than kServiceBusyWaitMs.
inline constexpr int32_t kServiceBusy = kServiceStatusBase + 1;
inline constexpr int kServiceBusyWaitMs = 2000;
// How often the status is looked at again while the coupler is busy.
inline constexpr int kServiceBusyStepMs = 10;

class HvService : public IService {
public:
    TVK_NODISCARD int32_t ResetSoftwareReq(IHvDeviceObj* dev) override;
    TVK_NODISCARD int32_t WriteProtectionReq(IHvDeviceObj* dev, int32_t flag) override;
    TVK_NODISCARD int32_t FactorySettingsReq(IHvDeviceObj* dev) override;
    TVK_NODISCARD int32_t ChecksumReq(IHvDeviceObj* dev, int32_t& checksum) override;
    TVK_NODISCARD int32_t ResetTerminalBusReq(IHvDeviceObj* dev) override;
    TVK_NODISCARD int32_t ReadStationIdReq(IHvDeviceObj* dev, int32_t& stationId) override;
    TVK_NODISCARD int32_t ReadStationId2Req(IHvDeviceObj* dev, int32_t& stationId) override;
    TVK_NODISCARD int32_t CycleTimeMeasurementReq(IHvDeviceObj* dev, int32_t flag) override;
    TVK_NODISCARD int32_t CycleTimeMeasurementStateReq(IHvDeviceObj* dev, bool& state) override;
    TVK_NODISCARD int32_t ReadEthernetBlockReq(IHvDeviceObj* dev, int32_t* block) override;
    TVK_NODISCARD int32_t ReadEthernetValueReq(IHvDeviceObj* dev, int32_t& value) override;
    // Makes the coupler leave its firmware for the boot loader (no reply follows).
    TVK_NODISCARD int32_t FirmwareEntryReq(IHvDeviceObj* dev);

private:
    // Writes the command block; with awaitStatus it then reads the status and the result.
    TVK_NODISCARD int32_t command(IHvDeviceObj* dev, uint16_t code, uint16_t argument, uint16_t guard, bool awaitStatus,
                    int32_t* result = nullptr);
    // The same on the calling thread.
    int32_t commandHere(IHvDeviceObj* dev, uint16_t code, uint16_t argument, uint16_t guard, bool awaitStatus,
                        int32_t* result);
};

} // namespace tvk::devcom
