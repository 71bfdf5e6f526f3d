#pragma once
// The firmware download over UDP to an Ethernet coupler: a start request, the erase the coupler
// asks for and the polling of its state, then the unchanged sector download, whose byte stream is
// cut into Download datagrams (framing) while the per-sector answers the download expects are
// produced here (every sector is acknowledged locally; the coupler's answer to a datagram is
// checked when the datagram goes out).
//
// Every reply is awaited with poll() and a time-out on the one socket; the socket is closed only by
// the thread that uses it. A reply counts only when it comes from the coupler's address and port;
// an empty datagram, a foreign one, a time-out or an erase that never finishes is a failure.
#include <cstdint>
#include <vector>

#include "services/firmware/loader/FirmwareLoader.h"
#include "services/firmware/udp/UdpDatagram.h"

namespace tvk::firmware {

class UdpFirmwareLoader : public FirmwareLoader {
public:
    UdpFirmwareLoader(FlashImage& image, LoaderPort& port);
    ~UdpFirmwareLoader() override;

    // couplerIp in host order; port the coupler's firmware port. headerParameter 2 or 5: every
    // sector header carries a prefix byte.
    int32_t DownloadOverUdp(const QString& path, uint32_t couplerIp, uint16_t udpPort, const uint16_t startWords[4],
                            int headerParameter, int initialBlockSize);

    void setReplyTimeout(int milliseconds) { m_replyTimeoutMs = milliseconds; }
    int phase() const { return m_phase; }
    int blockSize() const { return m_blockSize; }
    uint16_t sequenceNumber() const { return m_sequence; }
    // Download datagrams sent in the last transfer.
    int framesSent() const { return m_framesSent; }

protected:
    int32_t sendBytes(const uint8_t* buffer, int count) override;
    int32_t receiveBytes(uint8_t* buffer, int count) override;
    void onTransferStart(uint32_t total, uint32_t sectorSize) override;
    // The sectors of the frames the coupler has answered (the loader's replies are local).
    uint32_t sectorsConfirmed() const override { return m_confirmedSectors; }
    int32_t writeRegisterBlockHook(int, int, int, int, int, const uint16_t*) override { return 0; }

private:
    enum class Wait { Ok, Failed };
    // Sends a request and awaits its reply; 0 or failure (the phase code).
    int32_t exchange(const std::vector<uint8_t>& request, int minimumBytes, uint16_t command, int32_t failure,
                     udp::Reply* reply = nullptr, std::vector<uint8_t>* raw = nullptr);
    bool sendDatagram(const uint8_t* bytes, int length);
    // One reply from the coupler into buffer; its length, or -1 on time-out, error or 1000 empty
    // or foreign datagrams in a row.
    // The length of the coupler's reply, or -1 when none came (silence, the user's cancel, an error
    // of the socket); emptyOnly then tells whether the coupler sent empty datagrams.
    int awaitReply(std::vector<uint8_t>& buffer, bool* emptyOnly = nullptr);
    int32_t sendFrame();
    // One byte of a sector header or of its data, gathered into the Download datagrams.
    int32_t takeByte(uint8_t b);
    void closeSocket();

    int m_socket = -1;
    uint32_t m_ip = 0;
    uint16_t m_port = 0;
    int m_replyTimeoutMs = 3000;
    int m_phase = 0;
    int m_blockSize = 1024;

    // Framing.
    uint16_t m_pendingReply = 0xFFFF;
    int m_headerIndex = 0;
    int m_headerLength = 3;
    uint32_t m_sectorAddress = 0;    // segment << 16 | offset
    uint32_t m_sectorBytes = 0;
    uint32_t m_frameBytes = 0;
    uint32_t m_frameAddress = 0;
    uint32_t m_lastSectorAddress = 0;
    bool m_haveLastSector = false;
    uint32_t m_sectorSize = 128;
    uint16_t m_sequence = 0;
    bool m_frameFailed = false;
    int m_framesSent = 0;
    uint32_t m_confirmedSectors = 0;
    std::vector<uint8_t> m_send;
    std::vector<uint8_t> m_receive;
};

} // namespace tvk::firmware
