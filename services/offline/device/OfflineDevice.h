#pragma once
// The offline station as a device object: register reads and writes answered from a register image
// instead of a channel.
//
// The answers are those of the offline device, kept as its clients know them:
// - readRegisters: a null error pointer returns at once. Position or table outside the image:
//   error 13 (ComErrRegResponse). First register outside the table or a count of 0: error 0,
//   nothing copied. first + count (taken unsigned) past the table's length: error 13. A negative
//   count that still ends inside the table: error 3 (ComErrCRC). A null data pointer returns with
//   the error left as the caller set it. Otherwise the cells are copied (unwritten cells read as the
//   value they hold, 0 unless written) and the error is 0.
// - writeRegisters: the same checks, but every range fault (position, table, first, count 0,
//   first + count past the length) answers error 0 and writes nothing; a negative count gives 3 and
//   a null data pointer leaves the error as it was. 32-bit cells that a register cannot hold
//   (outside -32768..65535) answer ComErrValueRange and write nothing. A write marks its cells as
//   written.
// - Both always return S_OK; only the error out-value reports.
// - portOpen/portClose/portSyncRead/portSyncWrite: E_POINTER for a null error pointer, else error -1
//   and E_NOTIMPL (a null buffer of the port transfers gives E_POINTER after the error is set).
// - getDeviceParamObj: E_POINTER for a null out-pointer, else E_NOTIMPL with the out-pointer untouched.
//
// Through IHvDeviceObj (which reports the error code as its result) the same rules hold; the error
// starts as ComErrDataBuff there, which is what a call with a null data pointer answers. The port
// operations throw ComError(E_NOTIMPL) and GetDeviceParamObj gives null.
#include <cstdint>

#include "interfaces/DeviceObj.h"
#include "interfaces/HResult.h"
#include "services/offline/model/RegisterImage.h"

namespace tvk::offline {

class OfflineDevice : public IHvDeviceObj {
public:
    // The image belongs to the caller and must outlive the device; null answers as an empty image.
    explicit OfflineDevice(RegisterImage* image = nullptr) : m_image(image) {}
    void setImage(RegisterImage* image) { m_image = image; }

    // The device's own forms: data in 16-bit words or 32-bit cells (the low 16 bits carry the value).
    int32_t readRegisters(int32_t position, int32_t table, int32_t first, int32_t count, uint16_t* data,
                          int32_t* error) const;
    int32_t readRegisters(int32_t position, int32_t table, int32_t first, int32_t count, int32_t* data,
                          int32_t* error) const;
    int32_t writeRegisters(int32_t position, int32_t table, int32_t first, int32_t count, const uint16_t* data,
                           int32_t* error);
    int32_t writeRegisters(int32_t position, int32_t table, int32_t first, int32_t count, const int32_t* data,
                           int32_t* error);
    static int32_t portOpen(int32_t* error);
    static int32_t portClose(int32_t* error) { return portOpen(error); }
    static int32_t portSyncTransfer(const void* buffer, int32_t length, int32_t* error);
    static int32_t getDeviceParamObj(ILinkParams** object);

    // IHvDeviceObj
    TVK_DEVICE_OBJ_REGISTER_REQUESTS;
    TVK_DEVICE_OBJ_BYTE_REQUESTS;
    TVK_NODISCARD int32_t PortOpen() override;
    TVK_NODISCARD int32_t PortClose() override;
    ILinkParams* GetDeviceParamObj() override;

private:
    template <class Cell>
    int32_t read(int32_t position, int32_t table, int32_t first, int32_t count, Cell* data, int32_t* error) const;
    template <class Cell>
    int32_t write(int32_t position, int32_t table, int32_t first, int32_t count, const Cell* data, int32_t* error);
    const RegisterTable* tableAt(int32_t position, int32_t table) const;

    RegisterImage* m_image;
};

} // namespace tvk::offline
