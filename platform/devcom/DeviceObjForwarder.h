#pragma once
// A device object that passes every call on to another one (not owned). Without that object every
// call fails as a call (tvk::ComError with ComErrNotSent) and there is no parameter object. A
// whole-number write whose cells no register holds is refused here (DeviceObjBase::checkCells),
// whatever object stands behind.
// Subclasses override the calls they watch and pass them on through the base.
#include "interfaces/DeviceObj.h"

namespace tvk::devcom {

class DeviceObjForwarder : public IHvDeviceObj {
public:
    explicit DeviceObjForwarder(IHvDeviceObj* inner) : m_inner(inner) {}

    TVK_DEVICE_OBJ_REGISTER_REQUESTS;
    TVK_DEVICE_OBJ_BYTE_REQUESTS;
    TVK_NODISCARD int32_t PortOpen() override;
    TVK_NODISCARD int32_t PortClose() override;
    ILinkParams* GetDeviceParamObj() override;

protected:
    // The object the calls go to; null when there is none.
    IHvDeviceObj* innerObj() const { return m_inner; }
    // The object the calls go to; throws ComError (ComErrNotSent) when there is none.
    IHvDeviceObj& inner() const;

private:
    IHvDeviceObj* m_inner;
};

} // namespace tvk::devcom
