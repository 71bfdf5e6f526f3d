#pragma once
// The panel link of a control panel: the interface through which the panel views read the panel's
// status and dual-port memory and call its functions. The device object of the panel-link channel
// answers it beside IHvDeviceObj; a view asks objDevCom for it (panelLinkOf) and keeps the result.
// Every member throws ComError when the call fails (no link, no answer, a refused request).
#include <cstdint>
#include <memory>
#include <vector>
#include <QString>

#include "interfaces/DeviceObj.h"

namespace tvk {

// Every status and UPS value of the panel, as one read of its status record gives them.
struct PanelState {
    bool confErr = false, comErr = false, yBusErr = false, pdLenErr = false;
    bool akkuCharged = false, akkuCharging = false, akkuNotPresent = false, akkuVoltageOK = false,
         akkuWaiting = false, extVoltageOK = false;
    bool displayOff = false, enableUPS = false, kbdOff = false;
    bool mbxSupport = false, plcIntfSupport = false;
    int16_t identSwitch = 0;
    int32_t address = 0;
    int16_t pdCycles = 0;
    int16_t inputLength = 0;
    int16_t outputLength = 0;
    int16_t upsDelay = 0;
    QString firmware;
};

class IPanelLink {
public:
    virtual ~IPanelLink() = default;

    // Every value below in one read of the panel's status record (a page reads it once, not once a value).
    TVK_NODISCARD virtual PanelState State() = 0;

    // Status and UPS properties.
    TVK_NODISCARD virtual bool AkkuCharged() = 0;
    TVK_NODISCARD virtual bool AkkuCharging() = 0;
    TVK_NODISCARD virtual bool AkkuNotPresent() = 0;
    TVK_NODISCARD virtual bool AkkuVoltageOK() = 0;
    TVK_NODISCARD virtual bool AkkuWaiting() = 0;
    TVK_NODISCARD virtual bool ConfErr() = 0;
    TVK_NODISCARD virtual bool ComErr() = 0;
    TVK_NODISCARD virtual bool DisplayOff() = 0;
    virtual void setDisplayOff(bool off) = 0;
    TVK_NODISCARD virtual bool EnableUPS() = 0;
    virtual void setEnableUPS(bool on) = 0;
    TVK_NODISCARD virtual bool ExtVoltageOK() = 0;
    TVK_NODISCARD virtual bool KbdOff() = 0;
    virtual void setKbdOff(bool off) = 0;
    TVK_NODISCARD virtual bool YBusErr() = 0;
    TVK_NODISCARD virtual bool PDLenErr() = 0;
    TVK_NODISCARD virtual int16_t IdentSwitch() = 0;
    TVK_NODISCARD virtual QString Firmware() = 0;
    TVK_NODISCARD virtual int16_t PDCycles() = 0;
    TVK_NODISCARD virtual int32_t Address() = 0;
    TVK_NODISCARD virtual int16_t InputLength() = 0;
    TVK_NODISCARD virtual int16_t OutputLength() = 0;

    // One byte of the panel's 1024-byte dual-port memory (addresses 0 to 1023).
    virtual void ReadDpramByte(int32_t address, uint8_t& value) = 0;
    virtual void WriteDpramByte(int32_t address, uint8_t value) = 0;
    // count bytes from address in one transfer (the same as count single reads, but quicker).
    virtual void ReadDpramBytes(int32_t address, int32_t count, uint8_t* bytes) = 0;

    virtual void PanelReset() = 0;
    virtual void AutoConfig(int32_t& result) = 0;

    // The members of the same object that the views call by name.
    TVK_NODISCARD virtual bool MbxSupport() = 0;
    TVK_NODISCARD virtual bool PLCIntfSupport() = 0;
    // (0, table, first register, count): count registers of a table of the PLC interface; bytes
    // receive two bytes a register, low byte first (the net id: table 0, registers 33..35), words
    // one value a register. The array must hold them; the elements after them stay as they are.
    TVK_NODISCARD virtual int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                                std::vector<uint8_t>& bytes) = 0;
    TVK_NODISCARD virtual int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                                std::vector<uint16_t>& words) = 0;
    // Reads length bytes of the data key from offset into buffer[0..length-1]; the result is 0 or
    // the mailbox's error code (above 0).
    TVK_NODISCARD virtual int32_t MbxRead(QString& netId, int32_t port, int32_t& flag, int32_t& offset, int32_t length,
                            std::vector<uint8_t>& buffer) = 0;
    TVK_NODISCARD virtual int32_t MbxWrite(const QString& netId, int32_t port, int32_t indexGroup, int32_t& indexOffset,
                             int32_t length, const std::vector<uint8_t>& block) = 0;
    TVK_NODISCARD virtual QString PexilNetId() = 0;
    virtual void setPexilNetId(const QString& netId) = 0;
    TVK_NODISCARD virtual int16_t UpsDelay() = 0;
    virtual void setUpsDelay(int16_t index) = 0;
    TVK_NODISCARD virtual int32_t PLCIntfCouplerReset() = 0;
    TVK_NODISCARD virtual int32_t PLCIntfYBusReset() = 0;
    TVK_NODISCARD virtual int32_t PLCIntfWriteProtection(bool on) = 0;
    TVK_NODISCARD virtual int32_t PLCIntfVendorSettings() = 0;
};

// The number of the ComError a member throws when its request got no usable answer: the panel may
// have carried it out (a write or a command), and nothing of a read can be taken. kPanelNotSent: the
// request did not leave (no connection). Any other number is a refusal, or an answer that does not fit.
inline constexpr int32_t kPanelAnswerLost = static_cast<int32_t>(0x80040A04u);
inline constexpr int32_t kPanelNotSent = static_cast<int32_t>(0x80040A03u);

// objDevCom asked for the panel link: null when it is empty or does not answer it. The result
// shares ownership with objDevCom.
inline std::shared_ptr<IPanelLink> panelLinkOf(const DevComPtr& objDevCom)
{
    return std::dynamic_pointer_cast<IPanelLink>(objDevCom);
}

} // namespace tvk
