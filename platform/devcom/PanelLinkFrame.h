#pragma once
// The panel link on the device-access protocol (NelmFrame.h): a control panel is served by its
// station on the station's net id and port in the index groups below. All numbers little-endian.
//
//   kGroupPanelDpram    read: readLength bytes from the address in the index offset;
//                       write: the data bytes from that address (the memory holds kDpramSize bytes)
//   kGroupPanelStatus   read (offset 0): the status record (PanelStatus)
//   kGroupPanelSetting  write: the setting named by the offset (PanelSetting), data as told there
//   kGroupPanelPlcIntf  read: offset = table << 16 | first register, readLength = 2 x count; the
//                       registers of the panel's PLC interface, two bytes each
//   kGroupPanelCommand  write (no data): the command named by the offset (PanelCommand); the reply's
//                       data, when any, is a 32-bit result
//   kGroupPanelMailbox  read-write (MbxRead): offset = key offset, data = MailboxHeader, readLength =
//                       bytes of the key; write (MbxWrite): data = MailboxHeader, index group and index
//                       offset (32-bit each), then the block. The reply's result is 0 or the mailbox's
//                       error code (kMailboxError...).
#include <array>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

#include "platform/devcom/NelmFrame.h"

namespace tvk::devcom::panel {

inline constexpr uint32_t kGroupPanelDpram = 0x5200;
inline constexpr uint32_t kGroupPanelStatus = 0x5201;
inline constexpr uint32_t kGroupPanelSetting = 0x5202;
inline constexpr uint32_t kGroupPanelPlcIntf = 0x5203;
inline constexpr uint32_t kGroupPanelCommand = 0x5204;
inline constexpr uint32_t kGroupPanelMailbox = 0x5205;

inline constexpr int kDpramSize = 1024;
inline constexpr int kMaxFirmwareText = 64;

// Mailbox error codes of the panel.
inline constexpr uint32_t kMailboxErrorNetId = 0x0702;     // the mailbox net id is not the panel's
inline constexpr uint32_t kMailboxErrorRange = 0x0701;     // the key holds no such offset
inline constexpr uint32_t kMailboxErrorNoKey = 0x0703;     // no data key inserted
inline constexpr uint32_t kMailboxErrorArgument = 0x0704;  // a malformed mailbox request

// A result of the panel link (a request's, or MbxRead's and MbxWrite's) that says the request got no
// usable answer: the panel may have carried it out.
inline bool linkAnswerLost(int32_t code)
{
    switch (code) {
    case nelm::NelmErrTimeout:
    case nelm::NelmErrLinkLost:
    case nelm::NelmErrBadReply:
    case nelm::NelmErrCrc:
    case nelm::NelmErrWrongSource:
    case nelm::NelmErrPartialReply:
    case nelm::NelmErrMismatch:
        return true;
    default:
        return false;
    }
}

// A result that says the request never left: nothing reached the panel.
inline bool linkNotSent(int32_t code)
{
    return code == nelm::NelmErrNoPort || code == nelm::NelmErrNoRoute || code == nelm::NelmErrConnect;
}

enum class PanelSetting : uint32_t {
    EnableUPS = 1,     // data: one byte, 0 or 1
    DisplayOff = 2,    // data: one byte, 0 or 1
    KbdOff = 3,        // data: one byte, 0 or 1
    UpsDelay = 4,      // data: 16-bit index 0..15
    PexilNetId = 5,    // data: six bytes
};

enum class PanelCommand : uint32_t {
    PanelReset = 1,
    AutoConfig = 2,
    CouplerReset = 3,
    YBusReset = 4,
    WriteProtectionOn = 5,
    WriteProtectionOff = 6,
    VendorSettings = 7,
};

using NetIdBytes = nelm::NetId;

// The panel's status as one record.
struct PanelStatus {
    bool confErr = false, comErr = false, yBusErr = false, pdLenErr = false;
    bool akkuCharged = false, akkuCharging = false, akkuNotPresent = false, akkuVoltageOK = false,
         akkuWaiting = false, extVoltageOK = false;
    bool displayOff = false, enableUPS = false, kbdOff = false;
    bool mbxSupport = false, plcIntfSupport = false;
    uint16_t identSwitch = 0;
    uint32_t address = 0;
    uint16_t pdCycles = 0;
    uint16_t inputLength = 0;
    uint16_t outputLength = 0;
    uint16_t upsDelay = 0;
    NetIdBytes pexilNetId{};
    QString firmware;   // Latin-1, at most kMaxFirmwareText characters

    bool operator==(const PanelStatus&) const = default;
};

QByteArray encodeStatus(const PanelStatus& status);
// nullopt when the bytes are not a whole status record.
std::optional<PanelStatus> decodeStatus(const QByteArray& bytes);

// The fixed part of a mailbox request.
struct MailboxHeader {
    NetIdBytes netId{};
    uint16_t port = 0;
    uint16_t flag = 0;
};
inline constexpr int kMailboxHeaderSize = 10;

QByteArray encodeMailboxHeader(const MailboxHeader& header);
std::optional<MailboxHeader> decodeMailboxHeader(const QByteArray& bytes);

// The net id text of six bytes ("5.1.200.7.1.1") and back: nelm::formatNetId and nelm::parseNetId.

} // namespace tvk::devcom::panel
