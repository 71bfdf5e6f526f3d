#pragma once
// The device object of the panel-link channel: the device-access channel's object (registers, byte
// channel, the panel members called by name) that also answers IPanelLink, so that the panel views
// reach the control panel of the addressed station. Net id and port come from INelmLinkParams.
#include "interfaces/PanelLink.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/PanelLinkFrame.h"

namespace tvk::devcom {

class PanelLinkDeviceObj : public NelmDeviceObj, public IPanelLink {
public:
    [[nodiscard]] bool AkkuCharged() override { return status("AkkuCharged").akkuCharged; }
    [[nodiscard]] bool AkkuCharging() override { return status("AkkuCharging").akkuCharging; }
    [[nodiscard]] bool AkkuNotPresent() override { return status("AkkuNotPresent").akkuNotPresent; }
    [[nodiscard]] bool AkkuVoltageOK() override { return status("AkkuVoltageOK").akkuVoltageOK; }
    [[nodiscard]] bool AkkuWaiting() override { return status("AkkuWaiting").akkuWaiting; }
    [[nodiscard]] bool ConfErr() override { return status("ConfErr").confErr; }
    [[nodiscard]] bool ComErr() override { return status("ComErr").comErr; }
    [[nodiscard]] bool DisplayOff() override { return status("DisplayOff").displayOff; }
    void setDisplayOff(bool off) override { writeFlag("DisplayOff", panel::PanelSetting::DisplayOff, off); }
    [[nodiscard]] bool EnableUPS() override { return status("EnableUPS").enableUPS; }
    void setEnableUPS(bool on) override { writeFlag("EnableUPS", panel::PanelSetting::EnableUPS, on); }
    [[nodiscard]] bool ExtVoltageOK() override { return status("ExtVoltageOK").extVoltageOK; }
    [[nodiscard]] bool KbdOff() override { return status("KbdOff").kbdOff; }
    void setKbdOff(bool off) override { writeFlag("KbdOff", panel::PanelSetting::KbdOff, off); }
    [[nodiscard]] bool YBusErr() override { return status("YBusErr").yBusErr; }
    [[nodiscard]] bool PDLenErr() override { return status("PDLenErr").pdLenErr; }
    [[nodiscard]] int16_t IdentSwitch() override { return static_cast<int16_t>(status("IdentSwitch").identSwitch); }
    [[nodiscard]] QString Firmware() override { return status("Firmware").firmware; }
    [[nodiscard]] int16_t PDCycles() override { return static_cast<int16_t>(status("PDCycles").pdCycles); }
    [[nodiscard]] int32_t Address() override { return static_cast<int32_t>(status("Address").address); }
    [[nodiscard]] int16_t InputLength() override { return static_cast<int16_t>(status("InputLength").inputLength); }
    [[nodiscard]] int16_t OutputLength() override { return static_cast<int16_t>(status("OutputLength").outputLength); }

    void ReadDpramByte(int32_t address, uint8_t& value) override;
    void WriteDpramByte(int32_t address, uint8_t value) override;
    void ReadDpramBytes(int32_t address, int32_t count, uint8_t* bytes) override;

    void PanelReset() override;
    void AutoConfig(int32_t& result) override;

    [[nodiscard]] bool MbxSupport() override { return NelmDeviceObj::MbxSupport(); }
    [[nodiscard]] bool PLCIntfSupport() override { return NelmDeviceObj::PLCIntfSupport(); }
    [[nodiscard]] int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                        std::vector<uint8_t>& bytes) override
    {
        return NelmDeviceObj::PLCIntfRead(zero, table, firstRegister, count, bytes);
    }
    [[nodiscard]] int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                        std::vector<uint16_t>& words) override
    {
        return NelmDeviceObj::PLCIntfRead(zero, table, firstRegister, count, words);
    }
    [[nodiscard]] int32_t MbxRead(QString& netId, int32_t port, int32_t& flag, int32_t& offset, int32_t length,
                    std::vector<uint8_t>& buffer) override
    {
        return NelmDeviceObj::MbxRead(netId, port, flag, offset, length, buffer);
    }
    [[nodiscard]] int32_t MbxWrite(const QString& netId, int32_t port, int32_t indexGroup, int32_t& indexOffset, int32_t length,
                     const std::vector<uint8_t>& block) override
    {
        return NelmDeviceObj::MbxWrite(netId, port, indexGroup, indexOffset, length, block);
    }
    [[nodiscard]] QString PexilNetId() override { return NelmDeviceObj::PexilNetId(); }
    void setPexilNetId(const QString& netId) override { NelmDeviceObj::setPexilNetId(netId); }
    [[nodiscard]] int16_t UpsDelay() override { return NelmDeviceObj::UpsDelay(); }
    void setUpsDelay(int16_t index) override { NelmDeviceObj::setUpsDelay(index); }
    [[nodiscard]] int32_t PLCIntfCouplerReset() override { return NelmDeviceObj::PLCIntfCouplerReset(); }
    [[nodiscard]] int32_t PLCIntfYBusReset() override { return NelmDeviceObj::PLCIntfYBusReset(); }
    [[nodiscard]] int32_t PLCIntfWriteProtection(bool on) override { return NelmDeviceObj::PLCIntfWriteProtection(on); }
    [[nodiscard]] int32_t PLCIntfVendorSettings() override { return NelmDeviceObj::PLCIntfVendorSettings(); }

private:
    panel::PanelStatus status(const char* member);
    void writeFlag(const char* member, panel::PanelSetting setting, bool value);
};

} // namespace tvk::devcom
