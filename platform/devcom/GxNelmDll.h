#pragma once
// The functions of the device-access protocol library: requests of any index group to a station
// addressed by net id and port, over the protocol of NelmFrame.h. NelmPortOpen gives a port number
// (0 on failure) and makes it the current port; the request functions go through the current port,
// NelmPortClose closes it (ports nest: the one opened before becomes current again). The request
// functions return 0 on success, a nelm::NelmErr code for a failure of the library or the
// transport, or the station's own result.
#include <cstdint>
#include "interfaces/Discard.h"

namespace tvk {

struct PexilAddress {
    uint8_t netId[6] = {0, 0, 0, 0, 0, 0};
    uint16_t port = 0;
};

TVK_NODISCARD int32_t NelmPortOpen();
TVK_NODISCARD int32_t NelmPortClose();
// The local net id (DeviceFamilySettings.h) and the current port's number.
TVK_NODISCARD int32_t NelmGetLocalAddress(PexilAddress* address);
// Reads length bytes; a station that answers with fewer leaves the rest of data zero.
TVK_NODISCARD int32_t NelmSyncReadReq(const PexilAddress* address, uint32_t indexGroup, uint32_t indexOffset, uint32_t length,
                        void* data);
TVK_NODISCARD int32_t NelmSyncWriteReq(const PexilAddress* address, uint32_t indexGroup, uint32_t indexOffset, uint32_t length,
                         const void* data);
TVK_NODISCARD int32_t NelmSyncReadWriteReq(const PexilAddress* address, uint32_t indexGroup, uint32_t indexOffset,
                             uint32_t readLength, void* readData, uint32_t writeLength, const void* writeData);
// The time-out of the requests in milliseconds (default 1000); the previous value is returned.
int32_t NelmSetTimeout(int32_t milliseconds);
// The number of bytes the last successful read of this thread's calls delivered.
uint32_t NelmLastReadLength();

} // namespace tvk
