#pragma once
// The device-access channel's device object: registers and the byte channel through the
// device-access protocol (NelmFrame.h) on TCP, addressed by NetId and Port. PortOpen resolves the net
// id (NelmRoutes.h) and connects; it returns 1 when connected and 0 otherwise. A connection that
// breaks is made again at the next request.
//
// Device error codes: those of the station's reply (register access), or for the transport
//   ComErrNotSent       nothing was sent: port not open, no route, no connection, or the router
//                       knows no such port
//   ComErrSendTel       the connection broke under way
//   ComErrTimeout1      no reply within Timeout; ComErrTimeout2 a reply began but did not complete
//   ComErrStartPattern  bytes arrived, but no reply frame among them
//   ComErrCRC           the reply's CRC fails
//   ComErrIdent         the reply comes from another net id or port than the one addressed
//   ComErrOtherAnswer   the reply answers another request
//   ComErrRegResponse   the station refused the request
//   ComErrDataLength    the reply's data do not fit the request
#include <cstdint>
#include <vector>
#include <QString>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceObjBase.h"
#include "platform/devcom/NelmLink.h"
#include "interfaces/Discard.h"

namespace tvk::devcom {

class NelmLinkParams : public INelmLinkParams {
public:
    void setTimeout(int32_t milliseconds) override { m_timeout = milliseconds; }
    int32_t timeout() const override { return m_timeout; }
    void setPort(int32_t port) override { m_port = port; }
    int32_t port() const override { return m_port; }
    void setNetId(const QString& netId) override { m_netId = netId; }
    QString netId() const override { return m_netId; }
    int effectiveTimeout() const { return m_timeout < 1 ? 1 : m_timeout; }

private:
    int32_t m_timeout = 500;
    int32_t m_port = family::kNelmRegisterPort;
    QString m_netId = QStringLiteral("127.0.0.1.1.1");
};

class NelmDeviceObj : public DeviceObjBase {
public:
    NelmDeviceObj();
    ~NelmDeviceObj() override = default;

    TVK_NODISCARD int32_t PortOpen() override;
    TVK_NODISCARD int32_t PortClose() override;
    ILinkParams* GetDeviceParamObj() override { return &m_params; }

    NelmLinkParams& params() { return m_params; }
    bool isOpen() const { return m_portOpened; }
    // Why the last PortOpen failed (empty after success).
    QString lastOpenError() const { return m_openError; }

    // One request of any index group to the addressed station (the GxNelmDll functions do the same
    // on their own ports). Returns a NelmErr code or the station's result.
    TVK_NODISCARD int32_t syncRequest(uint8_t command, uint32_t indexGroup, uint32_t indexOffset, const QByteArray& writeData,
                        uint32_t readLength, QByteArray* readData);

    // Members of the control panel link that the panel views call by name (NelmPanelMembers.cpp,
    // wire format in PanelLinkFrame.h). They throw ComError when the call fails; the panel's own
    // codes (mailbox) are returned; a mailbox port or flag outside 0..65535 is refused with the
    // mailbox's argument code before anything is sent.
    TVK_NODISCARD bool MbxSupport();
    TVK_NODISCARD bool PLCIntfSupport();
    TVK_NODISCARD int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                        std::vector<uint8_t>& bytes);
    TVK_NODISCARD int32_t PLCIntfRead(int16_t zero, int16_t table, int16_t firstRegister, int16_t count,
                        std::vector<uint16_t>& words);
    TVK_NODISCARD int32_t MbxRead(QString& netId, int32_t port, int32_t& flag, int32_t& offset, int32_t length,
                    std::vector<uint8_t>& buffer);
    TVK_NODISCARD int32_t MbxWrite(const QString& netId, int32_t port, int32_t indexGroup, int32_t& indexOffset, int32_t length,
                     const std::vector<uint8_t>& block);
    TVK_NODISCARD QString PexilNetId();
    void setPexilNetId(const QString& netId);
    TVK_NODISCARD int16_t UpsDelay();
    void setUpsDelay(int16_t index);
    TVK_NODISCARD int32_t PLCIntfCouplerReset();
    TVK_NODISCARD int32_t PLCIntfYBusReset();
    TVK_NODISCARD int32_t PLCIntfWriteProtection(bool on);
    TVK_NODISCARD int32_t PLCIntfVendorSettings();

protected:
    TVK_NODISCARD int32_t readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words) override;
    TVK_NODISCARD int32_t writeRegisters(int position, int tableOrChannel, int first, int count,
                           const uint16_t* words) override;
    int maxRegistersPerTransfer() const override { return 1024; }
    TVK_NODISCARD int32_t writeBytes(const uint8_t* buffer, int count) override;
    TVK_NODISCARD int32_t readBytes(uint8_t* buffer, int count) override;

protected:
    // One request of the panel link; throws ComError naming member when it fails as a call or the
    // station refuses it. Returns the reply's data.
    QByteArray panelCall(const char* member, uint8_t command, uint32_t indexGroup, uint32_t indexOffset,
                         const QByteArray& writeData = {}, uint32_t readLength = 0);

private:
    // Sends one request to the addressed station; a transport failure gives its device error code.
    TVK_NODISCARD int32_t exchange(nelm::Frame& request, int timeoutMs, nelm::Frame& reply);

    NelmLinkParams m_params;
    NelmLink m_link;
    nelm::Address m_target;
    nelm::Address m_source;
    QString m_openError;
    bool m_portOpened = false;
    QString m_openedAs;   // the net id and port of the last PortOpen
};

// The device error code for a station's result of a register or byte request.
int32_t comErrFromResult(uint32_t result);

} // namespace tvk::devcom
