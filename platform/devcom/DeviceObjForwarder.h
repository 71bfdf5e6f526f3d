#pragma once
// A device object that passes every call on to another one (not owned). Without that object every
// call fails as a call (tvk::ComError with ComErrSendTel) and there is no parameter object.
// Subclasses override the calls they watch and pass them on through the base.
#include "interfaces/DeviceObj.h"

namespace tvk::devcom {

class DeviceObjForwarder : public IHvDeviceObj {
public:
    explicit DeviceObjForwarder(IHvDeviceObj* inner) : m_inner(inner) {}

    int32_t VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                             int32_t* cells) override;
    int32_t VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                              const int32_t* cells) override;
    int32_t PortOpen() override;
    int32_t PortClose() override;
    ILinkParams* GetDeviceParamObj() override;
    int32_t RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                           uint16_t* words) override;
    int32_t RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                            const uint16_t* words) override;
    int32_t PortSyncWriteReq(const uint8_t* buffer, int32_t count) override;
    int32_t PortSyncReadReq(uint8_t* buffer, int32_t count) override;

protected:
    // The object the calls go to; null when there is none.
    IHvDeviceObj* innerObj() const { return m_inner; }
    // The object the calls go to; throws ComError (ComErrSendTel) when there is none.
    IHvDeviceObj& inner() const;

private:
    IHvDeviceObj* m_inner;
};

} // namespace tvk::devcom
