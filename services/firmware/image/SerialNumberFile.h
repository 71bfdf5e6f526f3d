#pragma once
// The per-device-code serial-number file "VK%04X.ini": one line "SerialNumber=%d" with the last
// serial number given to a device of that code. It lives in the user's data folder.
#include <cstdint>
#include <QString>

namespace tvk::firmware {

QString serialNumberFileName(uint16_t deviceCode);

// The last number of the file (0 when there is no file or no such line). A value that is not a
// plain decimal number of at most ten digits within 32 bits makes the file unusable: false.
bool readLastSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t& value);
// Rewrites the file with the one line; a file that cannot be written is skipped (false) and keeps
// the number it held.
bool writeSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t number);

} // namespace tvk::firmware
