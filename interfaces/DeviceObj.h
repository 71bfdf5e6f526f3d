#pragma once
#include <cstdint>
#include <memory>
#include <QString>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/Discard.h"

namespace tvk {

// The parameter object of a channel; ask it for ISerialLinkParams or INelmLinkParams.
class ILinkParams {
public:
    virtual ~ILinkParams() = default;
};

// Parameters of the serial channel; the next PortOpen uses the values last put.
class ISerialLinkParams : public ILinkParams {
public:
    virtual void setPort(int32_t comPort) = 0;       // COM port number n (1-based)
    virtual int32_t port() const = 0;
    virtual void setBaud(int32_t baud) = 0;
    virtual int32_t baud() const = 0;
    virtual void setTimeout(int32_t milliseconds) = 0;
    virtual int32_t timeout() const = 0;
    virtual void setMultiPoint(int32_t address) = 0;
    virtual int32_t multiPoint() const = 0;
    virtual void setIdentWord(int32_t ident) = 0;    // the device family's 16-bit identification word
    virtual int32_t identWord() const = 0;
    // Transfer mode of the firmware service: 0 boot-strap load, 2 update through the running firmware.
    virtual void setMode(int32_t mode) = 0;
    virtual int32_t mode() const = 0;
};

// Parameters of the device-access channel; the next PortOpen uses them.
class INelmLinkParams : public ILinkParams {
public:
    virtual void setTimeout(int32_t milliseconds) = 0;
    virtual int32_t timeout() const = 0;
    virtual void setPort(int32_t port) = 0;          // port of the device-access protocol
    virtual int32_t port() const = 0;
    virtual void setNetId(const QString& netId) = 0; // six-part net id text "a.b.c.d.e.f"
    virtual QString netId() const = 0;
};

// The device-communication object of a channel (objDevCom). Register cells of the Vb forms are
// 32-bit, one register per cell with the 16-bit value in the low half; the plain forms use 16-bit
// words. Every operation returns the device error code (ComErrNo = success); the compiler refuses a
// caller that drops it (ignoreResult in interfaces/Discard.h names a result deliberately not looked
// at). A call that fails as a call throws ComError.
//
// Address: position 0 is the coupler and the second value one of its tables; position n >= 1 is the
// n-th terminal and the second value a channel index.
class IHvDeviceObj {
public:
    virtual ~IHvDeviceObj() = default;

    TVK_NODISCARD virtual int32_t VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                     int32_t count, int32_t* cells) = 0;
    TVK_NODISCARD virtual int32_t VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                      int32_t count, const int32_t* cells) = 0;
    // Non-zero when the port is open afterwards.
    TVK_NODISCARD virtual int32_t PortOpen() = 0;
    TVK_NODISCARD virtual int32_t PortClose() = 0;
    // The channel's parameter object: ISerialLinkParams or INelmLinkParams.
    virtual ILinkParams* GetDeviceParamObj() = 0;
    TVK_NODISCARD virtual int32_t RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                   int32_t count, uint16_t* words) = 0;
    TVK_NODISCARD virtual int32_t RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                    int32_t count, const uint16_t* words) = 0;
    // Raw bytes of the boot loader's byte channel.
    TVK_NODISCARD virtual int32_t PortSyncWriteReq(const uint8_t* buffer, int32_t count) = 0;
    TVK_NODISCARD virtual int32_t PortSyncReadReq(uint8_t* buffer, int32_t count) = 0;

    // Typed access to the parameter object (null when the channel is of the other kind).
    ISerialLinkParams* serialParams() { return dynamic_cast<ISerialLinkParams*>(GetDeviceParamObj()); }
    INelmLinkParams* nelmParams() { return dynamic_cast<INelmLinkParams*>(GetDeviceParamObj()); }
};

// The register requests (Vb and plain forms) and the byte requests of IHvDeviceObj, declared as
// overrides in a class that implements them.
#define TVK_DEVICE_OBJ_REGISTER_REQUESTS                                                                       \
    TVK_NODISCARD int32_t VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,    \
                                           int32_t count, int32_t* cells) override;                            \
    TVK_NODISCARD int32_t VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,   \
                                            int32_t count, const int32_t* cells) override;                     \
    TVK_NODISCARD int32_t RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,      \
                                         int32_t count, uint16_t* words) override;                             \
    TVK_NODISCARD int32_t RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,     \
                                          int32_t count, const uint16_t* words) override
#define TVK_DEVICE_OBJ_BYTE_REQUESTS                                                                           \
    TVK_NODISCARD int32_t PortSyncWriteReq(const uint8_t* buffer, int32_t count) override;                     \
    TVK_NODISCARD int32_t PortSyncReadReq(uint8_t* buffer, int32_t count) override

// objDevCom: a counted reference that views borrow; empty while offline.
using DevComPtr = std::shared_ptr<IHvDeviceObj>;

} // namespace tvk
