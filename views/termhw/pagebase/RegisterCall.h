#pragma once
// One register of a terminal channel read or written through the device object, as every page
// of the library calls it: the device error code (0 on success), with its text in why; an error
// the device object raises counts as a failed call, never as success.
#include <cstdint>
#include <QString>

#include "interfaces/DeviceObj.h"

namespace tvk::termhw {

TVK_NODISCARD int32_t registerCall(const DevComPtr& devCom, bool write, int32_t position, int channel, int reg, int32_t& value,
                     QString& why);
// A block of count registers from first (cells: one register each, in the low 16 bits).
TVK_NODISCARD int32_t registerCall(const DevComPtr& devCom, bool write, int32_t position, int tableOrChannel, int first, int count,
                     int32_t* cells, QString& why);

} // namespace tvk::termhw
