/*
 * Joins the device-access object with the panel interface in one class. Members that depend on the
 * status record or the panel's memory are built on status, writeFlag and the calls in the source
 * file, while the mailbox, PLC interface and remaining settings are handed to NelmDeviceObj. The
 * class adds no fields, so it keeps no copy of the panel's state between calls.
 */
#pragma once
// The device object of the panel-link channel: the device-access channel's object (registers, byte
// channel, the panel members called by name) that also answers IPanelLink, so that the panel views
// reach the control panel of the addressed station. Net id and port come from INelmLinkParams.
#include "interfaces/PanelLink.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/PanelLinkFrame.h"
#include "interfaces/Discard.h"

namespace tvk::devcom {

// Both bases declare members of the same names. A function inherited from NelmDeviceObj does not
// by itself override its namesake in the sibling base IPanelLink, hence the forwarding overrides
// further down.
class PanelLinkDeviceObj : public NelmDeviceObj, public IPanelLink {
public:
    TVK_NODISCARD PanelState State() override;
    // Each of these getters fetches and decodes a whole status record for one field, and throws if
    // the record is malformed. Code that needs several fields should call State once. The text
    // passed along is the member name used in error messages.
    TVK_NODISCARD bool AkkuCharged() override { return status("AkkuCharged").akkuCharged; }
    TVK_NODISCARD bool AkkuCharging() override { return status("AkkuCharging").akkuCharging; }
    TVK_NODISCARD bool AkkuNotPresent() override { return status("AkkuNotPresent").akkuNotPresent; }
    TVK_NODISCARD bool AkkuVoltageOK() override { return status("AkkuVoltageOK").akkuVoltageOK; }
    TVK_NODISCARD bool AkkuWaiting() override { return status("AkkuWaiting").akkuWaiting; }
    TVK_NODISCARD bool ConfErr() override { return status("ConfErr").confErr; }
    TVK_NODISCARD bool ComErr() override { return status("ComErr").comErr; }
    TVK_NODISCARD bool DisplayOff() override { return status("DisplayOff").displayOff; }
    // Only sends the new value. Nothing is stored here, so a later DisplayOff call takes its
    // answer from a status record again.
    void setDisplayOff(bool off) override { writeFlag("DisplayOff", panel::PanelSetting::DisplayOff, off); }
    TVK_NODISCARD bool EnableUPS() override { return status("EnableUPS").enableUPS; }
    void setEnableUPS(bool on) override { writeFlag("EnableUPS", panel::PanelSetting::EnableUPS, on); }
    TVK_NODISCARD bool ExtVoltageOK() override { return status("ExtVoltageOK").extVoltageOK; }
    TVK_NODISCARD bool KbdOff() override { return status("KbdOff").kbdOff; }
    void setKbdOff(bool off) override { writeFlag("KbdOff", panel::PanelSetting::KbdOff, off); }
    TVK_NODISCARD bool YBusErr() override { return status("YBusErr").yBusErr; }
    TVK_NODISCARD bool PDLenErr() override { return status("PDLenErr").pdLenErr; }
    // The 16-bit value is reinterpreted as signed, as in State: 40000 in the record is returned as
    // -25536.
    TVK_NODISCARD int16_t IdentSwitch() override { return static_cast<int16_t>(status("IdentSwitch").identSwitch); }
    TVK_NODISCARD QString Firmware() override { return status("Firmware").firmware; }
    TVK_NODISCARD int16_t PDCycles() override { return static_cast<int16_t>(status("PDCycles").pdCycles); }
    // Narrowed from an unsigned 32-bit field, so values from 0x80000000 up come out negative.
    TVK_NODISCARD int32_t Address() override { return static_cast<int32_t>(status("Address").address); }
    TVK_NODISCARD int16_t InputLength() override { return static_cast<int16_t>(status("InputLength").inputLength); }
    TVK_NODISCARD int16_t OutputLength() override { return static_cast<int16_t>(status("OutputLength").outputLength); }

    void ReadDpramByte(int32_t address, uint8_t& value) override;
    void WriteDpramByte(int32_t address, uint8_t value) override;
    // Start and length must lie within the panel's memory as a whole; a range that runs past the
    // end is refused, not shortened.
    void ReadDpramBytes(int32_t address, int32_t count, uint8_t* bytes) override;

    void PanelReset() override;
    void AutoConfig(int32_t& result) override;

    // The qualified name matters in all the forwarders below: an unqualified call would find this
    // override again and recurse without end.
    TVK_NODISCARD bool MbxSupport() override { return NelmDeviceObj::MbxSupport(); }
    TVK_NODISCARD bool PLCIntfSupport() override { return NelmDeviceObj::PLCIntfSupport(); }
    // The element type of the vector selects the overload. Both must be declared here, since
    // declaring one name in this class hides all of NelmDeviceObj's overloads of it.
    TVK_NODISCARD int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                        std::vector<uint8_t>& bytes) override
    {
        return NelmDeviceObj::PLCIntfRead(zero, table, firstRegister, count, bytes);
    }
    TVK_NODISCARD int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                        std::vector<uint16_t>& words) override
    {
        return NelmDeviceObj::PLCIntfRead(zero, table, firstRegister, count, words);
    }
    // Net id, flag and offset are passed on by reference, so whatever the base writes to them
    // reaches the caller.
    TVK_NODISCARD int32_t MbxRead(QString& netId, int32_t port, int32_t& flag, int32_t& offset, int32_t length,
                    std::vector<uint8_t>& buffer) override
    {
        return NelmDeviceObj::MbxRead(netId, port, flag, offset, length, buffer);
    }
    TVK_NODISCARD int32_t MbxWrite(const QString& netId, int32_t port, int32_t indexGroup, int32_t& indexOffset, int32_t length,
                     const std::vector<uint8_t>& block) override
    {
        return NelmDeviceObj::MbxWrite(netId, port, indexGroup, indexOffset, length, block);
    }
    TVK_NODISCARD QString PexilNetId() override { return NelmDeviceObj::PexilNetId(); }
    void setPexilNetId(const QString& netId) override { NelmDeviceObj::setPexilNetId(netId); }
    // Goes through the base's own member, unlike State, which takes its upsDelay from the status
    // record.
    TVK_NODISCARD int16_t UpsDelay() override { return NelmDeviceObj::UpsDelay(); }
    void setUpsDelay(int16_t index) override { NelmDeviceObj::setUpsDelay(index); }
    TVK_NODISCARD int32_t PLCIntfCouplerReset() override { return NelmDeviceObj::PLCIntfCouplerReset(); }
    TVK_NODISCARD int32_t PLCIntfYBusReset() override { return NelmDeviceObj::PLCIntfYBusReset(); }
    TVK_NODISCARD int32_t PLCIntfWriteProtection(bool on) override { return NelmDeviceObj::PLCIntfWriteProtection(on); }
    TVK_NODISCARD int32_t PLCIntfVendorSettings() override { return NelmDeviceObj::PLCIntfVendorSettings(); }

private:
    // Shared by State and the single getters, so that the request and the check for a malformed
    // record exist once.
    panel::PanelStatus status(const char* member);
    // Serves the settings whose data is one byte, 0 or 1; the UPS delay and the net id have other
    // data and go through the base.
    void writeFlag(const char* member, panel::PanelSetting setting, bool value);
};

} // namespace tvk::devcom
