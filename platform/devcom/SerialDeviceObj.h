#pragma once
// The serial channel's device object: the register protocol of SerialFrame.h over a serial line.
// COM port n is the device path that serialDevicePath(n) gives. PortOpen returns 1 when the port
// opened and 0 otherwise; requests on a port that is not open return ComErrNotSent. A line that
// breaks (the device is unplugged, the other end of a pseudo-terminal closes) is opened again at the
// next request, which waits up to the time-out for it to come back.
//
// Device error codes of a register request:
//   ComErrTimeout1      no byte of a response within Timeout
//   ComErrTimeout2      a response began but was not complete in time
//   ComErrStartPattern  bytes arrived, but no start pattern of a response among them
//   ComErrCRC           the response's CRC fails
//   ComErrIdent         the response carries another identification word
//   ComErrMultipoint    the response comes from another multipoint address
//   ComErrOtherAnswer   the response answers another request (function, position, table, register)
//   ComErrRegResponse   the station refused the request
//   ComErrDataLength    the response's data length does not fit the request
//   ComErrSendTel       the request could not be written whole, or the line broke under way
//   ComErrNotSent       nothing was sent: the port is not open (or could not be opened again), or
//                       MultiPoint is outside 0..255
//   ComErrTargetNr, ComErrTableNr, ComErrOffset, ComErrDataLength: the station's answer to an
//                       address it does not have (or an address that cannot be sent at all)
//   ComErrDataBuff      no buffer
#include <cstdint>
#include <QString>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceObjBase.h"
#include "platform/devcom/SerialFrame.h"
#include "platform/devcom/SerialLine.h"
#include "interfaces/Discard.h"

namespace tvk::devcom {

class SerialLinkParams : public ISerialLinkParams {
public:
    void setPort(int32_t comPort) override { m_port = comPort; }
    int32_t port() const override { return m_port; }
    void setBaud(int32_t baud) override { m_baud = baud; }
    int32_t baud() const override { return m_baud; }
    void setTimeout(int32_t milliseconds) override { m_timeout = milliseconds; }
    int32_t timeout() const override { return m_timeout; }
    void setMultiPoint(int32_t address) override { m_multiPoint = address; }
    int32_t multiPoint() const override { return m_multiPoint; }
    void setIdentWord(int32_t ident) override { m_ident = ident; }
    int32_t identWord() const override { return m_ident; }
    // Transfer mode the firmware service sets (0 boot-strap load, 2 update through the running
    // firmware). The byte channel is raw in every mode, so the mode changes nothing on this line.
    void setMode(int32_t mode) override { m_mode = mode; }
    int32_t mode() const override { return m_mode; }

    // The time-out in use: Timeout, at least 1 ms.
    int effectiveTimeout() const { return m_timeout < 1 ? 1 : m_timeout; }

private:
    int32_t m_port = 1;
    int32_t m_baud = 19200;
    int32_t m_timeout = 500;
    int32_t m_multiPoint = 0;
    int32_t m_ident = family::kIdentWord;
    int32_t m_mode = 2;
};

class SerialDeviceObj : public DeviceObjBase {
public:
    SerialDeviceObj() = default;
    ~SerialDeviceObj() override = default;

    TVK_NODISCARD int32_t PortOpen() override;
    TVK_NODISCARD int32_t PortClose() override;
    ILinkParams* GetDeviceParamObj() override { return &m_params; }

    SerialLinkParams& params() { return m_params; }
    bool isOpen() const { return m_line.isOpen(); }
    // The device path of the last PortOpen and why it failed (empty after success).
    QString devicePath() const { return m_path; }
    QString lastOpenError() const { return m_openError; }
    // Whether the last PortOpen failed because another program holds the port.
    bool portHeldElsewhere() const { return !m_portOpened && m_line.heldElsewhere(); }

protected:
    TVK_NODISCARD int32_t readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words) override;
    TVK_NODISCARD int32_t writeRegisters(int position, int tableOrChannel, int first, int count,
                           const uint16_t* words) override;
    int maxRegistersPerTransfer() const override { return serial::kMaxRegisters; }
    TVK_NODISCARD int32_t writeBytes(const uint8_t* buffer, int count) override;
    TVK_NODISCARD int32_t readBytes(uint8_t* buffer, int count) override;

private:
    // Opens a line that broke again: at once or not at all on the window's thread, elsewhere for up
    // to the time-out, looking again every kReopenStepMs.
    TVK_NODISCARD bool ensureOpen();
    static constexpr int kReopenStepMs = 20;
    // Milliseconds that size bytes take on the line at the set baud rate.
    int transferTime(int size) const;
    // The time-out plus the line time of size bytes: what a transfer of them may take. Worked out in
    // 64 bits, so that every time-out the channel takes gives a deadline ahead.
    qint64 allowance(int size) const;
    TVK_NODISCARD int32_t transact(serial::Frame& request, serial::Frame& response);

    SerialLinkParams m_params;
    SerialLine m_line;
    QString m_path;
    QString m_openError;
    bool m_portOpened = false;
    uint8_t m_sequence = 0;
};

// How a COM port answers an open that only tries it, on a line of its own (the channel's device
// object is left alone): it opens (and is closed again at once), another opener holds it (another
// program, or a device object of this one that has it open), or it does not open.
enum class PortProbe { Opens, HeldElsewhere, Fails };
PortProbe probeSerialPort(int comPort, int baud);

} // namespace tvk::devcom
