// Compiled by the result rule's checks only (never built into a program): as it stands every station
// call below is named through tvk::ignoreResult and the file compiles; with DROP_RESULTS each call
// drops its result and the build must refuse every one of them. Each call stands for one layer that
// talks to a station; the check reads them from the "#ifdef DROP_RESULTS // Name" lines (the call
// that drops its result is the line after).
#include <cstdint>
#include <vector>
#include <QString>

#include "ext/iolink/master/GxExtPP.h"
#include "ext/lon/protocol/LonRegisters.h"
#include "interfaces/Discard.h"
#include "interfaces/DeviceObj.h"
#include "interfaces/FirmwareService.h"
#include "interfaces/PanelLink.h"
#include "interfaces/Service.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/GxNelmDll.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "sim/lib/SimDeviceObj.h"
#include "views/dali/protocol/DaliProtocol.h"

namespace tvk::test {

void resultProbe(IHvDeviceObj& dev, IPanelLink& panel, IService& service, IFirmwareService& firmware,
                 devcom::NelmDeviceObj& nelm, sim::SimDeviceObj& simulated, dali::DaliLink& dali,
                 lon::LonRegisters& lon, iolink::CGxExtPP& master, native::DYN_CStation& station)
{
    int32_t cell = 0;
    uint16_t word = 0;
    uint8_t data = 0;
    int32_t ret = 0;
    const PexilAddress address{};

#ifdef DROP_RESULTS // VbRegSyncWriteReq
    dev.VbRegSyncWriteReq(1, 0, 32, 1, &cell);
#else
    ignoreResult(dev.VbRegSyncWriteReq(1, 0, 32, 1, &cell), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // RegSyncReadReq
    dev.RegSyncReadReq(0, 0, 0, 1, &word);
#else
    ignoreResult(dev.RegSyncReadReq(0, 0, 0, 1, &word), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // PortClose
    dev.PortClose();
#else
    ignoreResult(dev.PortClose(), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // PLCIntfCouplerReset
    panel.PLCIntfCouplerReset();
#else
    ignoreResult(panel.PLCIntfCouplerReset(), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // State
    panel.State();
#else
    ignoreResult(panel.State(), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // ResetSoftwareReq
    service.ResetSoftwareReq(&dev);
#else
    ignoreResult(service.ResetSoftwareReq(&dev), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // SrvFirmwareUpdate
    firmware.SrvFirmwareUpdate(&dev, QString(), 0, 0, -1, 0, &ret);
#else
    ignoreResult(firmware.SrvFirmwareUpdate(&dev, QString(), 0, 0, -1, 0, &ret), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // RegSyncWriteReq
    nelm.RegSyncWriteReq(0, 0, 0, 1, &word);
#else
    ignoreResult(nelm.RegSyncWriteReq(0, 0, 0, 1, &word), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // VbRegSyncReadReq
    simulated.VbRegSyncReadReq(1, 0, 0, 1, &cell);
#else
    ignoreResult(simulated.VbRegSyncReadReq(1, 0, 0, 1, &cell), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // NelmSyncReadReq
    NelmSyncReadReq(&address, 0, 0, 1, &data);
#else
    ignoreResult(NelmSyncReadReq(&address, 0, 0, 1, &data), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // SendDALICommand
    dali.SendDALICommand(dali::cmd::Off, data, dali::kBroadcast, 0, nullptr);
#else
    ignoreResult(dali.SendDALICommand(dali::cmd::Off, data, dali::kBroadcast, 0, nullptr), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // deviceWrite
    dali.deviceWrite(1, 0, 32, 1, &cell);
#else
    ignoreResult(dali.deviceWrite(1, 0, 32, 1, &cell), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // write
    lon.write(48, {0, 0});
#else
    ignoreResult(lon.write(48, {0, 0}), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // WriteDeviceData
    master.WriteDeviceData(master.portAddress(0), iolink::kGroupParameter, 0, 1, &data);
#else
    ignoreResult(master.WriteDeviceData(master.portAddress(0), iolink::kGroupParameter, 0, 1, &data),
                 "the probe drops another call");
#endif
#ifdef DROP_RESULTS // SetTerminalBusMode
    master.SetTerminalBusMode(4);
#else
    ignoreResult(master.SetTerminalBusMode(4), "the probe drops another call");
#endif
#ifdef DROP_RESULTS // write
    station.write(0, 0, 1, &word);
#else
    ignoreResult(station.write(0, 0, 1, &word), "the probe drops another call");
#endif
}

} // namespace tvk::test
