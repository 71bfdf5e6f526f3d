/*
 * Turns service requests into command blocks written to the coupler's command table and, where
 * asked, polls the status until the coupler has finished. The public requests choose code,
 * argument and guard word; command decides on which thread the exchange runs, and commandHere
 * carries it out. The class keeps no state between calls, and output arguments are set only when a
 * request succeeds.
 */
#include "platform/devcom/HvService.h"

#include <QElapsedTimer>

#include "interfaces/DeviceFamily.h"
#include "interfaces/EthernetCommands.h"
#include "interfaces/HResult.h"
#include "platform/wait/OffWindow.h"
#include "platform/wait/Wait.h"

namespace tvk::devcom {

using namespace tvk::family;

int32_t HvService::command(IHvDeviceObj* dev, uint16_t code, uint16_t argument, uint16_t guard, bool awaitStatus,
                           int32_t* result)
{
    if (!dev)
        return E_POINTER;
    // A command holds the line for its write, its status reads and the pauses between them: on the
    // window's thread it runs on a worker while the window's events go on.
    if (wait::onWindowThread())
        return wait::offWindowThreadResult([&] { return commandHere(dev, code, argument, guard, awaitStatus, result); });
    return commandHere(dev, code, argument, guard, awaitStatus, result);
}

int32_t HvService::commandHere(IHvDeviceObj* dev, uint16_t code, uint16_t argument, uint16_t guard, bool awaitStatus,
                               int32_t* result)
{
    try {
        const uint16_t block[4] = {code, argument, guard, 0};
        int32_t err = dev->RegSyncWriteReq(0, kCommandTable, kCmdRegCode, 4, block);
        // Without awaitStatus, ComErrNo means only that the block was written, not that the
        // coupler carried it out.
        if (err != ComErrNo || !awaitStatus)
            return err;
        QElapsedTimer timer;
        timer.start();
        uint16_t status[3] = {0, 0, 0};   // R4 status, R5 result low, R6 result high
        for (;;) {
            // Status and result come from one request, so a finished status is read together with
            // its result. The first look comes before any pause, so a quick command costs no
            // delay.
            err = dev->RegSyncReadReq(0, kCommandTable, kCmdRegStatus, 3, status);
            if (err != ComErrNo)
                return err;
            if (status[0] != kCmdStatusBusy)
                break;
            // The pause before the next look never reaches past the wait's end; none is left: busy.
            const int pause = wait::nextStepMs(kServiceBusyWaitMs, timer.elapsed(), kServiceBusyStepMs);
            if (pause == 0)
                return kServiceBusy;
            wait::sleepFor(pause);
        }
        if (status[0] != kCmdStatusDone)
            return kServiceStatusBase + status[0];
        // R5 = 0x5678 and R6 = 0x1234 give 0x12345678. The words are joined unsigned, so a high
        // word with its top bit set is not shifted into a sign bit.
        if (result)
            *result = static_cast<int32_t>(static_cast<uint32_t>(status[1]) | (static_cast<uint32_t>(status[2]) << 16));
        return ComErrNo;
    } catch (const ComError& e) {
        // A DeviceObjForwarder with no object behind it throws, for example; callers get the
        // number as an ordinary result code.
        return e.number();
    }
}

int32_t HvService::ResetSoftwareReq(IHvDeviceObj* dev)
{
    return command(dev, kCmdSoftwareReset, 0, 0, false);
}

int32_t HvService::WriteProtectionReq(IHvDeviceObj* dev, int32_t flag)
{
    // Any flag other than 0 is sent as 1.
    return command(dev, kCmdWriteProtection, flag == 0 ? 0 : 1, 0, true);
}

int32_t HvService::FactorySettingsReq(IHvDeviceObj* dev)
{
    return command(dev, kCmdFactorySettings, 0, kFactoryGuardWord, true);
}

int32_t HvService::ChecksumReq(IHvDeviceObj* dev, int32_t& checksum)
{
    return command(dev, kCmdChecksum, 0, 0, true, &checksum);
}

int32_t HvService::ResetTerminalBusReq(IHvDeviceObj* dev)
{
    return command(dev, kCmdTerminalBusReset, 0, 0, true);
}

int32_t HvService::ReadStationIdReq(IHvDeviceObj* dev, int32_t& stationId)
{
    return command(dev, kCmdReadStationId, 0, 0, true, &stationId);
}

int32_t HvService::ReadStationId2Req(IHvDeviceObj* dev, int32_t& stationId)
{
    return command(dev, kCmdReadStationId2, 0, 0, true, &stationId);
}

int32_t HvService::CycleTimeMeasurementReq(IHvDeviceObj* dev, int32_t flag)
{
    return command(dev, kCmdCycleTimeMeasurement, flag == 0 ? 0 : 1, 0, true);
}

int32_t HvService::CycleTimeMeasurementStateReq(IHvDeviceObj* dev, bool& state)
{
    // A local takes the raw result, so state keeps its old value when the command fails.
    int32_t result = 0;
    const int32_t err = command(dev, kCmdCycleTimeMeasurementState, 0, 0, true, &result);
    if (err == ComErrNo)
        state = result != 0;
    return err;
}

int32_t HvService::ReadEthernetBlockReq(IHvDeviceObj* dev, int32_t* block)
{
    if (!block)
        return E_POINTER;
    // The seven bytes exceed one 32-bit result, so argument 0 fetches the first four and argument
    // 1 the other three. Both must succeed before block, which needs room for seven values, is
    // touched.
    int32_t low = 0;
    int32_t high = 0;
    int32_t err = command(dev, kCmdReadEthernetBlock, 0, 0, true, &low);
    if (err == ComErrNo)
        err = command(dev, kCmdReadEthernetBlock, 1, 0, true, &high);
    if (err != ComErrNo)
        return err;
    // Byte 0 is the lowest: low = 0x04030201 fills block[0..3] with 1, 2, 3, 4, and high =
    // 0x00070605 fills block[4..6] with 5, 6, 7. The top byte of high is ignored.
    const auto u = [](int32_t v, int byte) { return static_cast<int32_t>((static_cast<uint32_t>(v) >> (8 * byte)) & 0xFF); };
    for (int i = 0; i < 4; ++i)
        block[i] = u(low, i);
    for (int i = 0; i < 3; ++i)
        block[4 + i] = u(high, i);
    return ComErrNo;
}

int32_t HvService::ReadEthernetValueReq(IHvDeviceObj* dev, int32_t& value)
{
    int32_t result = 0;
    const int32_t err = command(dev, kCmdReadEthernetValue, 0, 0, true, &result);
    if (err == ComErrNo)
        value = result;
    return err;
}

int32_t HvService::FirmwareEntryReq(IHvDeviceObj* dev)
{
    // No status is awaited, since the firmware that would report it is being left.
    return command(dev, kCmdFirmwareEntry, 1, kEraseGuardWord, false);
}

} // namespace tvk::devcom
