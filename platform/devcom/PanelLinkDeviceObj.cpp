/*
 * Carries out the panel members as requests through panelCall, choosing an index group and offset
 * for each. Status reads fetch the whole record and decode it, settings go out as one byte, and
 * memory access is range-checked before a request is made. Bad arguments and malformed records are
 * raised as ComError with the member's name in the text.
 */
#include "platform/devcom/PanelLinkDeviceObj.h"

#include <string>

#include "interfaces/HResult.h"

namespace tvk::devcom {

namespace {

void checkRange(const char* member, int32_t address, int32_t count)
{
    // Testing count first keeps the subtraction from overflowing, which address + count could do.
    // With 1024 bytes, address 1020 with count 4 passes (1020 > 1020 is false) and 1021 with count
    // 4 is refused.
    if (address < 0 || count < 1 || address > panel::kDpramSize - count)
        throw ComError(E_INVALIDARG,
                       std::string(member) + ": no dual-port address " + std::to_string(address)
                           + (count > 1 ? " (" + std::to_string(count) + " bytes)" : std::string()),
                       "PanelLinkDeviceObj");
}

} // namespace

panel::PanelStatus PanelLinkDeviceObj::status(const char* member)
{
    // 256 is the upper limit asked for, not the record's size: the longest record decodeStatus
    // accepts is 27 + 64 = 91 bytes.
    const QByteArray data = panelCall(member, nelm::kCmdRead, panel::kGroupPanelStatus, 0, {}, 256);
    const auto s = panel::decodeStatus(data);
    if (!s)
        throw ComError(E_FAIL, std::string(member) + ": the panel's status record is malformed", "PanelLinkDeviceObj");
    return *s;
}

PanelState PanelLinkDeviceObj::State()
{
    // One request fills all the fields, so they belong to the same record; calling the single
    // getters one after another could mix different moments.
    const panel::PanelStatus s = status("State");
    PanelState st;
    st.confErr = s.confErr;
    st.comErr = s.comErr;
    st.yBusErr = s.yBusErr;
    st.pdLenErr = s.pdLenErr;
    st.akkuCharged = s.akkuCharged;
    st.akkuCharging = s.akkuCharging;
    st.akkuNotPresent = s.akkuNotPresent;
    st.akkuVoltageOK = s.akkuVoltageOK;
    st.akkuWaiting = s.akkuWaiting;
    st.extVoltageOK = s.extVoltageOK;
    st.displayOff = s.displayOff;
    st.enableUPS = s.enableUPS;
    st.kbdOff = s.kbdOff;
    st.mbxSupport = s.mbxSupport;
    st.plcIntfSupport = s.plcIntfSupport;
    // The record's numbers are unsigned and the interface's are signed: 0xFFFF arrives here as -1.
    st.identSwitch = static_cast<int16_t>(s.identSwitch);
    st.address = static_cast<int32_t>(s.address);
    st.pdCycles = static_cast<int16_t>(s.pdCycles);
    st.inputLength = static_cast<int16_t>(s.inputLength);
    st.outputLength = static_cast<int16_t>(s.outputLength);
    st.upsDelay = static_cast<int16_t>(s.upsDelay);
    st.firmware = s.firmware;
    return st;
}

void PanelLinkDeviceObj::writeFlag(const char* member, panel::PanelSetting setting, bool value)
{
    panelCall(member, nelm::kCmdWrite, panel::kGroupPanelSetting, static_cast<uint32_t>(setting),
              QByteArray(1, value ? '\1' : '\0'));
}

void PanelLinkDeviceObj::ReadDpramByte(int32_t address, uint8_t& value)
{
    // A single byte takes the block path, so both share the range check and report errors as
    // "ReadDpramByte".
    ReadDpramBytes(address, 1, &value);
}

void PanelLinkDeviceObj::ReadDpramBytes(int32_t address, int32_t count, uint8_t* bytes)
{
    // The caller's buffer must hold count bytes; it is left untouched when the range is refused.
    checkRange("ReadDpramByte", address, count);
    const QByteArray data = panelCall("ReadDpramByte", nelm::kCmdRead, panel::kGroupPanelDpram,
                                      static_cast<uint32_t>(address), {}, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(data[i]);
}

void PanelLinkDeviceObj::WriteDpramByte(int32_t address, uint8_t value)
{
    checkRange("WriteDpramByte", address, 1);
    panelCall("WriteDpramByte", nelm::kCmdWrite, panel::kGroupPanelDpram, static_cast<uint32_t>(address),
              QByteArray(1, static_cast<char>(value)));
}

void PanelLinkDeviceObj::PanelReset()
{
    panelCall("PanelReset", nelm::kCmdWrite, panel::kGroupPanelCommand, static_cast<uint32_t>(panel::PanelCommand::PanelReset));
}

void PanelLinkDeviceObj::AutoConfig(int32_t& result)
{
    // A read-write request is used because the command returns a value: no data goes out, and four
    // bytes are asked back, read as a little-endian signed number.
    const QByteArray data = panelCall("AutoConfig", nelm::kCmdReadWrite, panel::kGroupPanelCommand,
                                      static_cast<uint32_t>(panel::PanelCommand::AutoConfig), {}, 4);
    result = static_cast<int32_t>(getLe32(data, 0));
}

} // namespace tvk::devcom
