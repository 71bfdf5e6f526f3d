#pragma once
// The per-device-code serial-number file "VK%04X.ini": one line "SerialNumber=%d" with the last
// serial number given to a device of that code. It lives in the user's data folder.
#include <cstdint>
#include <QString>

namespace tvk::firmware {

QString serialNumberFileName(uint16_t deviceCode);
// The file's path in that folder.
QString serialNumberFilePath(const QString& folder, uint16_t deviceCode);

// Why a serial-number file that is there cannot be used.
enum class SerialFileFault {
    None,
    NotRegular,   // no regular file, or larger than a file of one line can be
    Unreadable,   // the system refused the read (why says why)
    NoLine,       // no line "SerialNumber=" (an empty file, another spelling of the key)
    TwoLines,     // more than one such line: which one is the last number is not known
    NoNumber,     // the line's value is no plain decimal number of at most ten digits within 32 bits
};

// The last number of the file: 0 when there is no file. A file that is there but cannot be used
// (fault says why; why, for an unreadable file, gives the system's reason) makes false: its number is
// not known, and counting again from 1 would give numbers already given.
bool readLastSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t& value, QString* why = nullptr,
                          SerialFileFault* fault = nullptr);
// Replaces the file whole with the one line; a file that cannot be written keeps the number it held
// (false, with the system's reason in error).
bool writeSerialNumber(const QString& folder, uint16_t deviceCode, uint32_t number, QString* error = nullptr);

} // namespace tvk::firmware
