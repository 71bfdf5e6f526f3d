// The panel-link members of the device-access channel's device object (wire format in
// PanelLinkFrame.h).
#include <string>

#include "interfaces/HResult.h"
#include "interfaces/PanelLink.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/PanelLinkFrame.h"

namespace tvk::devcom {

namespace {

// Puts the member's name before the reason, as in "UpsDelay: no delay with the index 16". It never
// returns, so callers may rely on the tested condition in the lines after it.
[[noreturn]] void fail(const char* member, int32_t number, const QString& why)
{
    throw ComError(number, std::string(member) + ": " + why.toStdString(), "NelmDeviceObj");
}

// Gives the decoded record or throws, so the callers can take a field from the result directly.
panel::PanelStatus statusOf(const char* member, const QByteArray& data)
{
    const auto status = panel::decodeStatus(data);
    if (!status)
        fail(member, E_FAIL, QStringLiteral("the panel's status record is malformed"));
    return *status;
}

// The number a failed request is thrown with: a lost answer and a request that never left are told
// apart from the panel's refusal.
int32_t failureNumber(int32_t result)
{
    // After a lost answer the panel may already have acted on the request; after one that was not
    // sent it cannot have. A caller that thinks of repeating a command needs this difference.
    if (panel::linkAnswerLost(result))
        return kPanelAnswerLost;
    return panel::linkNotSent(result) ? kPanelNotSent : E_FAIL;
}

// A port or flag of the mailbox header, which carries 16 bits of each.
bool fitsHeader(int32_t value)
{
    // Checked before the cast to 16 bits, which would turn -1 into 65535 and 65536 into 0.
    return value >= 0 && value <= 0xFFFF;
}

} // namespace

// Runs the request through syncRequest and throws on a non-zero result, so callers get data only
// from a request the station accepted. A port that is not open ends in an exception as well, since
// syncRequest gives NelmErrNoPort for it.
QByteArray NelmDeviceObj::panelCall(const char* member, uint8_t command, uint32_t indexGroup, uint32_t indexOffset,
                                    const QByteArray& writeData, uint32_t readLength)
{
    QByteArray data;
    const int32_t result = syncRequest(command, indexGroup, indexOffset, writeData, readLength, &data);
    if (result != 0)
        fail(member, failureNumber(result), QStringLiteral("the panel link failed with code 0x%1").arg(result, 0, 16));
    // Reads must bring exactly the length asked for, which lets callers copy without a check of
    // their own. Status reads are left out: they ask for 256 bytes, and decodeStatus judges
    // whatever length arrives.
    if (readLength > 0 && command != nelm::kCmdWrite && static_cast<uint32_t>(data.size()) != readLength
        && indexGroup != panel::kGroupPanelStatus)
        fail(member, E_FAIL, QStringLiteral("the panel answered %1 bytes for %2").arg(data.size()).arg(readLength));
    return data;
}

// Nothing is cached: each call fetches the status record from the panel, so it costs a full turn
// on the link and can throw.
bool NelmDeviceObj::MbxSupport()
{
    return statusOf("MbxSupport", panelCall("MbxSupport", nelm::kCmdRead, panel::kGroupPanelStatus, 0, {}, 256))
        .mbxSupport;
}

// Reads the same status record as MbxSupport in a request of its own, so the two answers may come
// from different moments.
bool NelmDeviceObj::PLCIntfSupport()
{
    return statusOf("PLCIntfSupport", panelCall("PLCIntfSupport", nelm::kCmdRead, panel::kGroupPanelStatus, 0, {}, 256))
        .plcIntfSupport;
}

// The first argument is ignored. Table 2 and first register 5 give the offset 0x00020005. The
// bytes are stored as they come, low byte of each register first, and elements beyond 2 * count
// keep their values.
int32_t NelmDeviceObj::PLCIntfRead(int16_t, int16_t table, int16_t firstRegister, int16_t count,
                                   std::vector<uint8_t>& bytes)
{
    // Negative numbers have to stop here: widened to 32 bits, a first register of -1 would
    // overwrite the table half of the offset too.
    if (table < 0 || firstRegister < 0 || count <= 0 || bytes.size() < static_cast<size_t>(2 * count))
        fail("PLCIntfRead", E_INVALIDARG, QStringLiteral("the array does not hold %1 registers").arg(count));
    const QByteArray data = panelCall("PLCIntfRead", nelm::kCmdRead, panel::kGroupPanelPlcIntf,
                                      (static_cast<uint32_t>(table) << 16) | static_cast<uint32_t>(firstRegister), {},
                                      static_cast<uint32_t>(2 * count));
    // panelCall has made sure that data holds exactly 2 * count bytes, which the test above found
    // room for.
    for (qsizetype i = 0; i < data.size(); ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(data[i]);
    return 0;
}

// Sends the same request as the byte version but joins each pair of bytes into one value. The
// array is measured in registers here: 10 registers need 10 words, against 20 elements in the byte
// version.
int32_t NelmDeviceObj::PLCIntfRead(int16_t, int16_t table, int16_t firstRegister, int16_t count,
                                   std::vector<uint16_t>& words)
{
    if (table < 0 || firstRegister < 0 || count <= 0 || words.size() < static_cast<size_t>(count))
        fail("PLCIntfRead", E_INVALIDARG, QStringLiteral("the array does not hold %1 registers").arg(count));
    const QByteArray data = panelCall("PLCIntfRead", nelm::kCmdRead, panel::kGroupPanelPlcIntf,
                                      (static_cast<uint32_t>(table) << 16) | static_cast<uint32_t>(firstRegister), {},
                                      static_cast<uint32_t>(2 * count));
    for (int i = 0; i < count; ++i)
        words[static_cast<size_t>(i)] = getLe16(data, 2 * i);
    return 0;
}

// Throws only for a length, offset or buffer that does not fit. A bad net id, port or flag gives a
// mailbox code, and a failed request gives the code from syncRequest, transport failures included.
// netId, flag and offset are references but are not changed.
int32_t NelmDeviceObj::MbxRead(QString& netId, int32_t port, int32_t& flag, int32_t& offset, int32_t length,
                               std::vector<uint8_t>& buffer)
{
    if (length <= 0 || length > nelm::kMaxData || offset < 0 || buffer.size() < static_cast<size_t>(length))
        fail("MbxRead", E_INVALIDARG, QStringLiteral("the buffer does not hold %1 bytes").arg(length));
    const auto id = nelm::parseNetId(netId);
    if (!id)
        return static_cast<int32_t>(panel::kMailboxErrorNetId);
    if (!fitsHeader(port) || !fitsHeader(flag))
        return static_cast<int32_t>(panel::kMailboxErrorArgument);
    panel::MailboxHeader header{*id, static_cast<uint16_t>(port), static_cast<uint16_t>(flag)};
    QByteArray data;
    // Write then read: the mailbox header goes out as data, and the bytes read come back in the
    // same reply.
    const int32_t result = syncRequest(nelm::kCmdReadWrite, panel::kGroupPanelMailbox, static_cast<uint32_t>(offset),
                                       panel::encodeMailboxHeader(header), static_cast<uint32_t>(length), &data);
    if (result != 0)
        return result;
    // Protects the loop below, which reads length bytes; buffer is untouched until this has
    // passed.
    if (data.size() != length)
        return static_cast<int32_t>(panel::kMailboxErrorArgument);
    for (int i = 0; i < length; ++i)
        buffer[static_cast<size_t>(i)] = static_cast<uint8_t>(data[i]);
    return 0;
}

// The index group and offset given by the caller travel inside the data, behind the mailbox header
// and before the block; the frame's own group names the mailbox and its offset stays 0. Failures
// are reported as in MbxRead.
int32_t NelmDeviceObj::MbxWrite(const QString& netId, int32_t port, int32_t indexGroup, int32_t& indexOffset,
                                int32_t length, const std::vector<uint8_t>& block)
{
    // The block may have at most 65472 bytes, because the mailbox header and two four-byte numbers
    // share the frame with it. A length of 0 is allowed and sends those alone.
    if (length < 0 || length > nelm::kMaxData - 64 || block.size() < static_cast<size_t>(length))
        fail("MbxWrite", E_INVALIDARG, QStringLiteral("the block does not hold %1 bytes").arg(length));
    const auto id = nelm::parseNetId(netId);
    if (!id)
        return static_cast<int32_t>(panel::kMailboxErrorNetId);
    if (!fitsHeader(port))
        return static_cast<int32_t>(panel::kMailboxErrorArgument);
    QByteArray data = panel::encodeMailboxHeader({*id, static_cast<uint16_t>(port), 0});
    putLe32(data, static_cast<uint32_t>(indexGroup));
    putLe32(data, static_cast<uint32_t>(indexOffset));
    data.append(reinterpret_cast<const char*>(block.data()), length);
    return syncRequest(nelm::kCmdWrite, panel::kGroupPanelMailbox, 0, data, 0, nullptr);
}

QString NelmDeviceObj::PexilNetId()
{
    return nelm::formatNetId(
        statusOf("PexilNetId", panelCall("PexilNetId", nelm::kCmdRead, panel::kGroupPanelStatus, 0, {}, 256)).pexilNetId);
}

// The text is checked before anything is sent. The id goes out as six raw bytes in written order,
// so "1.2.3.4.5.6" becomes 01 02 03 04 05 06.
void NelmDeviceObj::setPexilNetId(const QString& netId)
{
    const auto id = nelm::parseNetId(netId);
    if (!id)
        fail("PexilNetId", E_INVALIDARG, QStringLiteral("not a net id: \"%1\"").arg(netId));
    panelCall("PexilNetId", nelm::kCmdWrite, panel::kGroupPanelSetting,
              static_cast<uint32_t>(panel::PanelSetting::PexilNetId),
              QByteArray(reinterpret_cast<const char*>(id->data()), 6));
}

int16_t NelmDeviceObj::UpsDelay()
{
    return static_cast<int16_t>(
        statusOf("UpsDelay", panelCall("UpsDelay", nelm::kCmdRead, panel::kGroupPanelStatus, 0, {}, 256)).upsDelay);
}

// Takes an index from 0 to 15, not a time. It is sent as two bytes, low byte first: index 3
// becomes 03 00.
void NelmDeviceObj::setUpsDelay(int16_t index)
{
    if (index < 0 || index > 15)
        fail("UpsDelay", E_INVALIDARG, QStringLiteral("no delay with the index %1").arg(index));
    QByteArray data;
    putLe16(data, static_cast<uint16_t>(index));
    panelCall("UpsDelay", nelm::kCmdWrite, panel::kGroupPanelSetting, static_cast<uint32_t>(panel::PanelSetting::UpsDelay),
              data);
}

// The command is told by the index offset alone, and the write carries no data. Failures leave as
// exceptions from panelCall, so 0 is the only value returned.
int32_t NelmDeviceObj::PLCIntfCouplerReset()
{
    panelCall("PLCIntfCouplerReset", nelm::kCmdWrite, panel::kGroupPanelCommand,
              static_cast<uint32_t>(panel::PanelCommand::CouplerReset));
    return 0;
}

int32_t NelmDeviceObj::PLCIntfYBusReset()
{
    panelCall("PLCIntfYBusReset", nelm::kCmdWrite, panel::kGroupPanelCommand,
              static_cast<uint32_t>(panel::PanelCommand::YBusReset));
    return 0;
}

// On and off are two separate commands, not one command with a value, so the request has no data
// in either case.
int32_t NelmDeviceObj::PLCIntfWriteProtection(bool on)
{
    panelCall("PLCIntfWriteProtection", nelm::kCmdWrite, panel::kGroupPanelCommand,
              static_cast<uint32_t>(on ? panel::PanelCommand::WriteProtectionOn : panel::PanelCommand::WriteProtectionOff));
    return 0;
}

// Works like the resets: an empty write whose offset selects the command, 0 on success and an
// exception otherwise.
int32_t NelmDeviceObj::PLCIntfVendorSettings()
{
    panelCall("PLCIntfVendorSettings", nelm::kCmdWrite, panel::kGroupPanelCommand,
              static_cast<uint32_t>(panel::PanelCommand::VendorSettings));
    return 0;
}

} // namespace tvk::devcom
