/*
 * Checks register and byte requests and passes them to the virtual transfer functions of the
 * concrete device object. The 32-bit cell requests convert to or from 16-bit words and then meet
 * the word requests in readBlock and writeBlock, which cut a block into transfers. Both hold the
 * turn for the whole block, so another thread's request cannot slip in between its parts. The
 * first error ends a request and is returned unchanged.
 */
#include "platform/devcom/DeviceObjBase.h"

#include <algorithm>
#include <vector>

#include "platform/devcom/QueuedTransfers.h"

namespace tvk::devcom {

// The checks run in argument order and the first that fails decides the code.
int32_t DeviceObjBase::checkAddress(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                    int32_t count, const void* buffer)
{
    if (position < 0 || position > 255)
        return ComErrTargetNr;
    if (tableOrChannel < 0 || tableOrChannel > 255)
        return ComErrTableNr;
    if (firstRegister < 0 || firstRegister > 0xFFFF)
        return ComErrOffset;
    // The sum is formed in 64 bits, as a large count would overflow 32. First register 65535 with
    // count 1 gives 65536 and passes; count 2 is refused.
    if (count < 0 || static_cast<int64_t>(firstRegister) + count > 0x10000)
        return ComErrDataLength;
    if (count > 0 && !buffer)
        return ComErrDataBuff;
    return ComErrNo;
}

int32_t DeviceObjBase::checkCells(const int32_t* cells, int32_t count)
{
    // Null cells pass: DeviceObjForwarder calls this before any address check and leaves a missing
    // buffer to the object behind it.
    for (int32_t i = 0; cells && i < count; ++i) {
        if (cells[i] < kLowestCell || cells[i] > kHighestCell)
            return ComErrValueRange;
    }
    return ComErrNo;
}

int32_t DeviceObjBase::readBlock(int32_t position, int32_t table, int32_t first, int32_t count, uint16_t* words)
{
    // The turn is taken before queuedJobMaySend is asked, because another thread may close or
    // reopen the port while this one waits.
    const auto turn = transferTurn();
    const int32_t check = checkAddress(position, table, first, count, words);
    if (check != ComErrNo || count == 0)
        return check;
    // A job queued for the port opened before goes out on that port or nowhere.
    if (!queuedJobMaySend())
        return ComErrNotSent;
    // The parts are collected here, so a failure in a later part leaves the caller's words
    // untouched.
    std::vector<uint16_t> buffer(static_cast<size_t>(count));
    // At least 1, or an override giving 0 would keep the loop from ever advancing.
    const int step = std::max(1, maxRegistersPerTransfer());
    for (int32_t done = 0; done < count; done += step) {
        // With 600 registers and a step of 256 the parts are 256, 256 and 88, starting at first,
        // first + 256 and first + 512.
        const int n = std::min<int32_t>(step, count - done);
        const int32_t err = readRegisters(position, table, first + done, n, buffer.data() + done);
        if (err != ComErrNo)
            return err;
    }
    std::copy(buffer.begin(), buffer.end(), words);
    return ComErrNo;
}

int32_t DeviceObjBase::writeBlock(int32_t position, int32_t table, int32_t first, int32_t count,
                                  const uint16_t* words)
{
    const auto turn = transferTurn();
    const int32_t check = checkAddress(position, table, first, count, words);
    if (check != ComErrNo || count == 0)
        return check;
    // A job queued for the port opened before goes out on that port or nowhere.
    if (!queuedJobMaySend())
        return ComErrNotSent;
    const int step = std::max(1, maxRegistersPerTransfer());
    for (int32_t done = 0; done < count; done += step) {
        const int n = std::min<int32_t>(step, count - done);
        // Nothing is rolled back: if the third part of 600 registers fails, the first 512 have
        // already been sent.
        const int32_t err = writeRegisters(position, table, first + done, n, words + done);
        if (err != ComErrNo)
            return err;
    }
    return ComErrNo;
}

int32_t DeviceObjBase::VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                        int32_t count, int32_t* cells)
{
    // Checked before the vector is sized, since a negative count would turn into a huge size_t.
    // readBlock checks again with its own buffer.
    const int32_t check = checkAddress(position, tableOrChannel, firstRegister, count, cells);
    if (check != ComErrNo || count == 0)
        return check;
    std::vector<uint16_t> words(static_cast<size_t>(count));
    const int32_t err = readBlock(position, tableOrChannel, firstRegister, count, words.data());
    if (err == ComErrNo) {
        // Words are widened without a sign: a register written as -1 reads back as 65535.
        for (int32_t i = 0; i < count; ++i)
            cells[i] = words[static_cast<size_t>(i)];
    }
    return err;
}

int32_t DeviceObjBase::VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                         int32_t count, const int32_t* cells)
{
    int32_t check = checkAddress(position, tableOrChannel, firstRegister, count, cells);
    // A bad address is reported ahead of a bad cell, and the cells are only read once the buffer
    // is known to be there.
    if (check == ComErrNo)
        check = checkCells(cells, count);
    if (check != ComErrNo || count == 0)
        return check;
    std::vector<uint16_t> words(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        words[static_cast<size_t>(i)] = static_cast<uint16_t>(cells[i]);   // -32768..-1: two's complement
    return writeBlock(position, tableOrChannel, firstRegister, count, words.data());
}

int32_t DeviceObjBase::RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                      int32_t count, uint16_t* words)
{
    return readBlock(position, tableOrChannel, firstRegister, count, words);
}

int32_t DeviceObjBase::RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                       int32_t count, const uint16_t* words)
{
    return writeBlock(position, tableOrChannel, firstRegister, count, words);
}

int32_t DeviceObjBase::checkBytes(const void* buffer, int32_t count)
{
    if (count < 0)
        return ComErrDataLength;
    if (count > 0 && !buffer)
        return ComErrDataBuff;
    return ComErrNo;
}

int32_t DeviceObjBase::PortSyncWriteReq(const uint8_t* buffer, int32_t count)
{
    // Unlike the block functions, a refused or empty byte request returns without waiting for the
    // turn.
    const int32_t err = checkBytes(buffer, count);
    if (err != ComErrNo || count == 0)
        return err;
    const auto turn = transferTurn();
    if (!queuedJobMaySend())
        return ComErrNotSent;
    return writeBytes(buffer, count);
}

int32_t DeviceObjBase::PortSyncReadReq(uint8_t* buffer, int32_t count)
{
    const int32_t err = checkBytes(buffer, count);
    if (err != ComErrNo || count == 0)
        return err;
    const auto turn = transferTurn();
    if (!queuedJobMaySend())
        return ComErrNotSent;
    // The bytes go straight into the caller's buffer, without the intermediate copy readBlock
    // makes, so its content after an error depends on readBytes.
    return readBytes(buffer, count);
}

} // namespace tvk::devcom
