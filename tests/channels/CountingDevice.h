#pragma once
// Passes every call on to a real device object and counts the opens, closes and register reads.
#include "interfaces/DeviceObj.h"

namespace tvk::test {

class CountingDevice : public IHvDeviceObj {
public:
    explicit CountingDevice(DevComPtr inner) : m_inner(std::move(inner)) {}

    int opens = 0;
    int closes = 0;
    int reads = 0;

    int32_t VbRegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, int32_t* cells) override
    {
        ++reads;
        return m_inner->VbRegSyncReadReq(p, t, f, c, cells);
    }
    int32_t VbRegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t c, const int32_t* cells) override
    {
        return m_inner->VbRegSyncWriteReq(p, t, f, c, cells);
    }
    int32_t PortOpen() override
    {
        ++opens;
        return m_inner->PortOpen();
    }
    int32_t PortClose() override
    {
        ++closes;
        return m_inner->PortClose();
    }
    ILinkParams* GetDeviceParamObj() override { return m_inner->GetDeviceParamObj(); }
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t c, uint16_t* words) override
    {
        ++reads;
        return m_inner->RegSyncReadReq(p, t, f, c, words);
    }
    int32_t RegSyncWriteReq(int32_t p, int32_t t, int32_t f, int32_t c, const uint16_t* words) override
    {
        return m_inner->RegSyncWriteReq(p, t, f, c, words);
    }
    int32_t PortSyncWriteReq(const uint8_t* b, int32_t c) override { return m_inner->PortSyncWriteReq(b, c); }
    int32_t PortSyncReadReq(uint8_t* b, int32_t c) override { return m_inner->PortSyncReadReq(b, c); }

private:
    DevComPtr m_inner;
};

} // namespace tvk::test
