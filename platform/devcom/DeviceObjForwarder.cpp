#include "platform/devcom/DeviceObjForwarder.h"

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/DeviceObjBase.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::devcom {

IHvDeviceObj& DeviceObjForwarder::inner() const
{
    if (!m_inner)
        throw ComError(ComErrNotSent, "no device object");
    return *m_inner;
}

int32_t DeviceObjForwarder::VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                             int32_t count, int32_t* cells)
{
    return inner().VbRegSyncReadReq(position, tableOrChannel, firstRegister, count, cells);
}

int32_t DeviceObjForwarder::VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                              int32_t count, const int32_t* cells)
{
    // Whatever object stands behind, a value no register holds goes no further.
    IHvDeviceObj& target = inner();
    if (const int32_t check = DeviceObjBase::checkCells(cells, count); check != ComErrNo)
        return check;
    return target.VbRegSyncWriteReq(position, tableOrChannel, firstRegister, count, cells);
}

int32_t DeviceObjForwarder::PortOpen()
{
    // What the live views' queue holds for this object goes out on the port it was queued for only.
    const ClosingAs outer(this);
    return inner().PortOpen();
}

int32_t DeviceObjForwarder::PortClose()
{
    // The live views' queue may know this object as the station: closing the inner port closes its too.
    const ClosingAs outer(this);
    return inner().PortClose();
}

ILinkParams* DeviceObjForwarder::GetDeviceParamObj()
{
    return m_inner ? m_inner->GetDeviceParamObj() : nullptr;
}

int32_t DeviceObjForwarder::RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                           int32_t count, uint16_t* words)
{
    return inner().RegSyncReadReq(position, tableOrChannel, firstRegister, count, words);
}

int32_t DeviceObjForwarder::RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                            int32_t count, const uint16_t* words)
{
    return inner().RegSyncWriteReq(position, tableOrChannel, firstRegister, count, words);
}

int32_t DeviceObjForwarder::PortSyncWriteReq(const uint8_t* buffer, int32_t count)
{
    return inner().PortSyncWriteReq(buffer, count);
}

int32_t DeviceObjForwarder::PortSyncReadReq(uint8_t* buffer, int32_t count)
{
    return inner().PortSyncReadReq(buffer, count);
}

} // namespace tvk::devcom
