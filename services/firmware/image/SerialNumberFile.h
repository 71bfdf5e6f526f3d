#pragma once
// The per-device-code serial-number file "VK%04X.ini": one line "SerialNumber=%d" with the last
// serial number given to a device of that code. It lives in the user's data folder.
#include <cstdint>
#include <QString>

namespace tvk::firmware {

QString serialNumberFileName(uint16_t deviceCode);
// The file's path in that folder.
QString serialNumberFilePath(const QString& folder, uint16_t deviceCode);

// The last number of the file (0 when there is no file or no such line). A value that is not a
// plain decimal number of at most ten digits within 32 bits makes the file unusable: false. So does a
// file that is there but cannot be read (why, when given, says why without the file's name): its number is not known, and
// counting again from 1 would give numbers already given.
bool readLastSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t& value, QString* why = nullptr);
// Replaces the file whole with the one line; a file that cannot be written keeps the number it held
// (false, with the system's reason in error).
bool writeSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t number, QString* error = nullptr);

} // namespace tvk::firmware
