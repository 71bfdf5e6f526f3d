#pragma once
// The register protocol of the serial line. Requests (host to station) and responses (station to
// host) have the same layout, all numbers little-endian:
//
//   0  2  start pattern: A5 5A in a request, 5A A5 in a response
//   2  2  identification word of the device family
//   4  1  multipoint address
//   5  1  sequence number (the response repeats it)
//   6  1  function: 01 read registers, 02 write registers; bit 7 set in a response
//   7  1  position (0 = coupler, n = n-th terminal)
//   8  1  table (coupler) or channel (terminal)
//   9  1  status: 0 in a request; in a response 0 or the device error code
//  10  2  first register
//  12  2  register count
//  14  2  data length n: 2 x count for a write request and for a successful read response, else 0
//  16  n  register values, two bytes each
//  16+n 2 CRC-16/CCITT-FALSE over bytes 2 .. 15+n
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "platform/devcom/FrameScanner.h"

namespace tvk::devcom::serial {

inline constexpr uint8_t kRequestStart0 = 0xA5;
inline constexpr uint8_t kRequestStart1 = 0x5A;
inline constexpr uint8_t kResponseStart0 = 0x5A;
inline constexpr uint8_t kResponseStart1 = 0xA5;
inline constexpr int kHeaderSize = 16;
inline constexpr int kMaxRegisters = 256;
inline constexpr int kMaxData = 2 * kMaxRegisters;
inline constexpr int kMaxFrame = kHeaderSize + kMaxData + 2;

inline constexpr uint8_t kFnRead = 0x01;
inline constexpr uint8_t kFnWrite = 0x02;
inline constexpr uint8_t kFnResponse = 0x80;

struct Frame {
    bool response = false;
    uint16_t ident = 0;
    uint8_t multipoint = 0;
    uint8_t sequence = 0;
    uint8_t function = 0;   // without the response bit
    uint8_t position = 0;
    uint8_t table = 0;
    uint8_t status = 0;
    uint16_t first = 0;
    uint16_t count = 0;
    QByteArray data;        // register values, two bytes each, low byte first
};

FrameFormat requestFormat();
FrameFormat responseFormat();

QByteArray encode(const Frame& frame);
// Reads the fields of a frame that a FrameScanner delivered.
Frame decode(const QByteArray& bytes, bool response);

// A short text for logs: "read pos 0 table 9 R0..R1".
QString describe(const Frame& frame);

} // namespace tvk::devcom::serial
