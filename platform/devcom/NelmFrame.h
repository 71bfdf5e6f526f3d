#pragma once
// The device-access protocol on TCP. Requests and replies have the same layout, all numbers
// little-endian:
//
//   0  2  start pattern D5 4E
//   2  1  protocol version (1)
//   3  1  command: 1 read, 2 write, 3 write then read; bit 7 set in a reply
//   4  4  invoke id (the reply repeats it)
//   8  6  target net id
//  14  2  target port
//  16  6  source net id
//  22  2  source port
//  24  4  index group
//  28  4  index offset
//  32  4  read length: bytes asked for (read, write then read); 0 otherwise
//  36  4  result: 0 in a request; in a reply 0 or an error code
//  40  4  data length n
//  44  n  data: the bytes written (request) or read (reply)
//  44+n 2 CRC-16/CCITT-FALSE over bytes 2 .. 43+n
//
// A reply comes from the request's target and goes to its source. Register access and the raw byte
// channel of the device objects are two index groups (see below); stations may serve more.
#include <array>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

#include "platform/devcom/FrameScanner.h"

namespace tvk::devcom::nelm {

inline constexpr uint8_t kStart0 = 0xD5;
inline constexpr uint8_t kStart1 = 0x4E;
inline constexpr uint8_t kVersion = 1;
inline constexpr int kHeaderSize = 44;
inline constexpr int kMaxData = 65536;

inline constexpr uint8_t kCmdRead = 1;
inline constexpr uint8_t kCmdWrite = 2;
inline constexpr uint8_t kCmdReadWrite = 3;
inline constexpr uint8_t kCmdReply = 0x80;

// Registers: offset = position << 24 | table-or-channel << 16 | first register; the data are the
// register values, two bytes each, low byte first; the reply's result is the device error code.
inline constexpr uint32_t kGroupRegisters = 0x5100;
// Raw bytes of the device's byte channel: a write hands bytes to the device; a read returns up to
// the read length of the bytes the device sent, waiting at most offset milliseconds (at most
// kMaxRawWaitMs) for that many.
inline constexpr uint32_t kGroupRawBytes = 0x5101;
inline constexpr uint32_t kMaxRawWaitMs = 10000;

// Error codes of the protocol and of the GxNelmDll functions (0 = success).
enum NelmErr : int32_t {
    NelmOk = 0,
    NelmErrNoPort = 0x0A01,         // no library port is open
    NelmErrNoRoute = 0x0A02,        // the net id is not local and no route names it
    NelmErrConnect = 0x0A03,        // the station's address does not accept the connection
    NelmErrTimeout = 0x0A04,        // no reply within the time-out
    NelmErrLinkLost = 0x0A05,       // the connection closed
    NelmErrBadReply = 0x0A06,       // the bytes received are no reply frame
    NelmErrCrc = 0x0A07,            // the reply's CRC fails
    NelmErrWrongSource = 0x0A08,    // the reply comes from another address
    NelmErrArgument = 0x0A09,       // missing buffer, length beyond the bound
    NelmErrPartialReply = 0x0A0A,   // the reply began but did not complete within the time-out
    NelmErrMismatch = 0x0A0B,       // the reply does not answer the request
    NelmErrUnknownPort = 0x0A10,    // the station serves no such port
    NelmErrUnknownGroup = 0x0A11,   // no such index group
    NelmErrBadOffset = 0x0A12,      // no such index offset
    NelmErrBadLength = 0x0A13,      // the length does not fit the index group or offset
    NelmErrRefused = 0x0A14,        // the station refuses the request in its state
    NelmErrUnknownCommand = 0x0A15, // no such command
};

using NetId = std::array<uint8_t, 6>;

struct Address {
    NetId netId{};
    uint16_t port = 0;
    bool operator==(const Address& o) const { return netId == o.netId && port == o.port; }
};

// "a.b.c.d.e.f" with six whole numbers 0..255; nullopt otherwise.
std::optional<NetId> parseNetId(const QString& text);
QString formatNetId(const NetId& id);

struct Frame {
    bool reply = false;
    uint8_t command = 0;   // without the reply bit
    uint32_t invokeId = 0;
    Address target;
    Address source;
    uint32_t indexGroup = 0;
    uint32_t indexOffset = 0;
    uint32_t readLength = 0;
    uint32_t result = 0;
    QByteArray data;
};

FrameFormat frameFormat();
QByteArray encode(const Frame& frame);
Frame decode(const QByteArray& bytes);
QString describe(const Frame& frame);

inline uint32_t registerOffset(int position, int tableOrChannel, int first)
{
    return (static_cast<uint32_t>(position & 0xFF) << 24) | (static_cast<uint32_t>(tableOrChannel & 0xFF) << 16)
        | static_cast<uint32_t>(first & 0xFFFF);
}

} // namespace tvk::devcom::nelm
