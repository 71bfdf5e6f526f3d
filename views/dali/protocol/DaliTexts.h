#pragma once
// Texts of the DALI protocol layer: the addressing log's line per command, arc power levels as
// percentages, and the byte conversions the sub-views show.
#include <cstdint>
#include <QDateTime>
#include <QString>

namespace tvk::dali {

// The log line of one command: date and time, the address text, the command text and, for the
// commands that carry a value, "    --> 0x" and the value; ends with CR LF.
QString CreateDALICommandString(int16_t commandId, uint8_t data, int16_t addrType, int16_t addr,
                                const QDateTime& when = QDateTime::currentDateTime());
// The command text alone ("add to group 5", "<unkown command> 9").
QString commandText(int16_t commandId, uint8_t data);
// The log text of a receive result ("timeout", "corrupt frame", "collision", ...).
QString resultLogText(int16_t result);

// The arc power level as a percentage of the logarithmic dimming curve: "0" for 0, "MASK" for 255.
QString LevelToPercentText(int16_t level);

// " 0101 0011" for 0x53: a blank, the four high bits, a blank, the four low bits.
QString fByteToBin(int32_t value);
// Two upper-case hexadecimal digits of the low byte.
QString fByteToHex2(int32_t value);
int32_t fShiftLeft(int32_t value, int16_t n);

// The date and time of log lines.
QString logTime(const QDateTime& when = QDateTime::currentDateTime());

} // namespace tvk::dali
