/*
 * Answers register requests from an image in memory, as a device on a channel would. The public
 * forms for 16-bit and 32-bit data lead into one read and one write template, which find the
 * table, check the range and leave the sign of the count, the data pointer and the copying to a
 * shared last step. The order of these checks decides which error a call with several faults
 * reports. The interface methods wrap the same calls and return the error code as their result,
 * while the port operations have nothing to work on and refuse.
 */
#include "services/offline/device/OfflineDevice.h"

#include <type_traits>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/DeviceObjBase.h"

namespace tvk::offline {

namespace {

// The end of a read or write whose range is sound: a negative count answers error 3 (ComErrCRC),
// a missing data pointer leaves the error as it was; otherwise move(i) takes cell i across for
// each of the count cells and the error is 0.
template <class Move>
int32_t finishOfflineTransfer(int32_t count, const void* data, int32_t* error, Move move)
{
    // Tested before the data pointer, so a negative count is reported even when the pointer is
    // null.
    if (count < 0) {
        *error = ComErrCRC;
        return S_OK;
    }
    if (!data)
        return S_OK;
    for (int32_t i = 0; i < count; ++i)
        move(i);
    *error = ComErrNo;
    return S_OK;
}

} // namespace

const RegisterTable* OfflineDevice::tableAt(int32_t position, int32_t table) const
{
    // The sign is tested before the cast, since a negative position would turn into a huge size_t.
    // Null covers a missing image as well as an index out of range, and callers do not tell these
    // apart.
    if (!m_image || position < 0 || static_cast<size_t>(position) >= m_image->size())
        return nullptr;
    const DeviceImage& device = (*m_image)[static_cast<size_t>(position)];
    if (table < 0 || static_cast<size_t>(table) >= device.tables.size())
        return nullptr;
    return &device.tables[static_cast<size_t>(table)];
}

template <class Cell>
int32_t OfflineDevice::read(int32_t position, int32_t table, int32_t first, int32_t count, Cell* data,
                            int32_t* error) const
{
    if (!error)
        return S_OK;
    const RegisterTable* t = tableAt(position, table);
    if (!t) {
        *error = ComErrRegResponse;
        return S_OK;
    }
    // This comes before the test of the end, so a first register outside the table gives no error
    // however large the count is.
    if (first < 0 || first >= t->length || count == 0) {
        *error = ComErrNo;
        return S_OK;
    }
    // Unsigned arithmetic keeps the sum defined and sorts negative counts. With first 5, a count
    // of -2 wraps to an end of 3 and goes on to the CRC error, while -6 gives 4294967295 and fails
    // as past the end.
    const uint32_t end = static_cast<uint32_t>(first) + static_cast<uint32_t>(count);
    if (end > static_cast<uint32_t>(t->length)) {
        *error = ComErrRegResponse;
        return S_OK;
    }
    return finishOfflineTransfer(count, data, error, [&](int32_t i) {
        data[i] = static_cast<Cell>(t->cells[static_cast<size_t>(first + i)].value);
    });
}

template <class Cell>
int32_t OfflineDevice::write(int32_t position, int32_t table, int32_t first, int32_t count, const Cell* data,
                             int32_t* error)
{
    if (!error)
        return S_OK;
    // tableAt() is const so that reading can share it. Casting the const away is allowed because
    // the image is held through a pointer to non-const.
    auto* t = const_cast<RegisterTable*>(tableAt(position, table));
    if (!t || first < 0 || first >= t->length || count == 0
        || static_cast<uint32_t>(first) + static_cast<uint32_t>(count) > static_cast<uint32_t>(t->length)) {
        *error = ComErrNo;
        return S_OK;
    }
    // Only 32-bit cells can hold a value too large for a register. All cells are checked before
    // the first is written, so 70000 in the third cell leaves the first two registers unchanged as
    // well. A null pointer or a negative count skips the check and gets its answer from the last
    // step.
    if constexpr (std::is_same_v<Cell, int32_t>) {
        // A whole number that no register holds writes nothing of the block.
        if (count > 0 && data && devcom::DeviceObjBase::checkCells(data, count) != ComErrNo) {
            *error = ComErrValueRange;
            return S_OK;
        }
    }
    return finishOfflineTransfer(count, data, error, [&](int32_t i) {
        // The cast keeps the low 16 bits, so -1 is stored as 65535.
        t->set(first + i, static_cast<uint16_t>(data[i]));   // -32768..-1: two's complement
    });
}

// These four overloads are the way into the private templates, whose bodies stay in this file; the
// type of the data pointer selects the cell width.
int32_t OfflineDevice::readRegisters(int32_t position, int32_t table, int32_t first, int32_t count, uint16_t* data,
                                     int32_t* error) const
{
    return read(position, table, first, count, data, error);
}

int32_t OfflineDevice::readRegisters(int32_t position, int32_t table, int32_t first, int32_t count, int32_t* data,
                                     int32_t* error) const
{
    return read(position, table, first, count, data, error);
}

int32_t OfflineDevice::writeRegisters(int32_t position, int32_t table, int32_t first, int32_t count,
                                      const uint16_t* data, int32_t* error)
{
    return write(position, table, first, count, data, error);
}

int32_t OfflineDevice::writeRegisters(int32_t position, int32_t table, int32_t first, int32_t count,
                                      const int32_t* data, int32_t* error)
{
    return write(position, table, first, count, data, error);
}

int32_t OfflineDevice::portOpen(int32_t* error)
{
    if (!error)
        return E_POINTER;
    *error = -1;
    return E_NOTIMPL;
}

int32_t OfflineDevice::portSyncTransfer(const void* buffer, int32_t length, int32_t* error)
{
    (void)length;
    if (!error)
        return E_POINTER;
    *error = -1;
    return buffer ? E_NOTIMPL : E_POINTER;
}

int32_t OfflineDevice::getDeviceParamObj(ILinkParams** object)
{
    return object ? E_NOTIMPL : E_POINTER;
}

// IHvDeviceObj

int32_t OfflineDevice::VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                        int32_t count, int32_t* cells)
{
    // The result of readRegisters() is ignored because it is S_OK whatever happens; the outcome is
    // in error alone. The start value survives only where the call leaves error untouched.
    int32_t error = ComErrDataBuff;
    readRegisters(position, tableOrChannel, firstRegister, count, cells, &error);
    return error;
}

int32_t OfflineDevice::VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                         int32_t count, const int32_t* cells)
{
    // A range fault comes back as ComErrNo here too, so a result of no error does not prove that
    // anything was written.
    int32_t error = ComErrDataBuff;
    writeRegisters(position, tableOrChannel, firstRegister, count, cells, &error);
    return error;
}

int32_t OfflineDevice::RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                      int32_t count, uint16_t* words)
{
    int32_t error = ComErrDataBuff;
    readRegisters(position, tableOrChannel, firstRegister, count, words, &error);
    return error;
}

int32_t OfflineDevice::RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                       int32_t count, const uint16_t* words)
{
    int32_t error = ComErrDataBuff;
    writeRegisters(position, tableOrChannel, firstRegister, count, words, &error);
    return error;
}

namespace {

// Being noreturn, it lets the port methods end without a return value.
[[noreturn]] void notImplemented(const char* what)
{
    throw ComError(E_NOTIMPL, std::string("The offline device has no port: ") + what, "HvOffline");
}

} // namespace

int32_t OfflineDevice::PortOpen()
{
    notImplemented("PortOpen");
}

int32_t OfflineDevice::PortClose()
{
    notImplemented("PortClose");
}

ILinkParams* OfflineDevice::GetDeviceParamObj()
{
    // Unlike the port methods this one does not throw, so callers have to test the pointer.
    return nullptr;
}

int32_t OfflineDevice::PortSyncWriteReq(const uint8_t*, int32_t)
{
    notImplemented("PortSyncWriteReq");
}

int32_t OfflineDevice::PortSyncReadReq(uint8_t*, int32_t)
{
    notImplemented("PortSyncReadReq");
}

} // namespace tvk::offline
