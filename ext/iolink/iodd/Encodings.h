#pragma once
// The byte encodings of an IO-Link device's communication profile as the catalogue stores them,
// and the unit symbols of the IODD's unit codes.
#include <cstdint>
#include <optional>
#include <QString>

namespace tvk::iolink {

// The minimum cycle time in microseconds as its time code: time base 0 in steps of 0.1 ms, base 1
// from 6.4 ms in steps of 0.4 ms, base 2 from 32 ms in steps of 1.6 ms, base 3 from 134.4 ms in steps
// of 6.4 ms; 23 (2.3 ms) for no time. Nothing from 544 ms on, where the multiplier would run into
// the time-base bits.
std::optional<uint8_t> minCycleTimeCode(uint64_t microseconds);
// The code of an IODD's "minCycleTime" text, an unsigned decimal number of microseconds (blanks
// around it and a leading "+" allowed); nothing for a text that is no such number (a negative one,
// say) or a time beyond the codes.
std::optional<uint8_t> minCycleTimeCodeOfText(const QString& text);
// The process-data length code of a bit length: the length itself up to 16 bits, else 0x80 + the
// octets minus one; or'ed with the SIO flag 0x40 when sio is set. Nothing above 256 bits, which the
// length field cannot hold.
std::optional<uint8_t> processDataLengthCode(int64_t bits, bool sio);
// The revision byte of an "iolinkRevision" text such as "V1.1" (0x11); nothing unless it has four
// characters.
std::optional<uint8_t> revisionByte(const QString& text);
// The unit symbol of a unit code text (decimal or hexadecimal), or an empty text.
QString UnitTextFromCode(const QString& code);

} // namespace tvk::iolink
