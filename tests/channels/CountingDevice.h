#pragma once
// Passes every call on to a real device object and counts the opens, closes and register reads.
#include "interfaces/DeviceObj.h"
#include "platform/devcom/DeviceObjForwarder.h"

namespace tvk::test {

class CountingDevice : public devcom::DeviceObjForwarder {
public:
    explicit CountingDevice(DevComPtr inner) : DeviceObjForwarder(inner.get()), m_owned(std::move(inner)) {}

    int opens = 0;
    int closes = 0;
    int reads = 0;

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, int32_t* cells) override
    {
        ++reads;
        return DeviceObjForwarder::VbRegSyncReadReq(p, t, f, c, cells);
    }
    int32_t PortOpen() override
    {
        ++opens;
        return DeviceObjForwarder::PortOpen();
    }
    int32_t PortClose() override
    {
        ++closes;
        return DeviceObjForwarder::PortClose();
    }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, uint16_t* words) override
    {
        ++reads;
        return DeviceObjForwarder::RegSyncReadReq(p, t, f, c, words);
    }

private:
    DevComPtr m_owned;   // keeps the object the calls go to alive
};

} // namespace tvk::test
