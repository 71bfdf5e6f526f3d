#pragma once
// What both device objects (and the in-process simulated one) share: the checks of the register
// address, the 32-bit cell and 16-bit word forms, and the splitting of long register blocks into
// transfers. A read fills the caller's buffer only when the whole block was read; a count of 0
// sends nothing and gives ComErrNo. A 32-bit cell written to a register must hold what a 16-bit
// register holds (checkCells): nothing of a block is sent when one of its cells does not.
// A device object may be used from more than one thread (the live views' transfers run on a thread
// of their own): its transfers, and the opening and closing of its port, take turns, one at a time.
#include <cstdint>
#include <mutex>

#include "interfaces/DeviceObj.h"

namespace tvk::devcom {

class DeviceObjBase : public IHvDeviceObj {
public:
    TVK_DEVICE_OBJ_REGISTER_REQUESTS;
    TVK_DEVICE_OBJ_BYTE_REQUESTS;

    // The device error code of a register address that cannot be sent: position outside 0..255
    // (ComErrTargetNr), table or channel outside 0..255 (ComErrTableNr), first register outside
    // 0..65535 (ComErrOffset), a negative count or one that runs past register 65535
    // (ComErrDataLength), no buffer for a positive count (ComErrDataBuff); ComErrNo when it is sound.
    static int32_t checkAddress(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                                const void* buffer);
    // The device error code of count 32-bit cells handed over as register values: ComErrValueRange
    // when one lies outside -32768..65535 (a negative value is a signed register's two's complement),
    // ComErrNo otherwise. Every device object checks the cells of a write with it before it sends
    // anything, so that no value is cut to its low 16 bits on the way.
    static int32_t checkCells(const int32_t* cells, int32_t count);
    static constexpr int32_t kLowestCell = -32768;
    static constexpr int32_t kHighestCell = 65535;

protected:
    // Held for one transfer (or an opening or closing of the port): another thread waits its turn.
    std::unique_lock<std::recursive_mutex> transferTurn() const { return std::unique_lock(m_turn); }
    // One transfer of at most maxRegistersPerTransfer() registers; the address is checked.
    TVK_NODISCARD virtual int32_t readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words) = 0;
    TVK_NODISCARD virtual int32_t writeRegisters(int position, int tableOrChannel, int first, int count,
                                   const uint16_t* words) = 0;
    virtual int maxRegistersPerTransfer() const { return 256; }
    // The byte channel; count >= 1 and the buffer is given.
    TVK_NODISCARD virtual int32_t writeBytes(const uint8_t* buffer, int count) = 0;
    TVK_NODISCARD virtual int32_t readBytes(uint8_t* buffer, int count) = 0;

private:
    // The device error code of a byte transfer that cannot be made: a negative count
    // (ComErrDataLength), no buffer for a positive count (ComErrDataBuff); ComErrNo otherwise.
    static int32_t checkBytes(const void* buffer, int32_t count);
    TVK_NODISCARD int32_t readBlock(int32_t position, int32_t table, int32_t first, int32_t count, uint16_t* words);
    TVK_NODISCARD int32_t writeBlock(int32_t position, int32_t table, int32_t first, int32_t count, const uint16_t* words);

    mutable std::recursive_mutex m_turn;
};

} // namespace tvk::devcom
