#pragma once
// The UDP firmware peer of a simulated Ethernet coupler: answers the start, erase, erase-state and
// Download requests of the UDP firmware protocol on a loopback port and writes the datagrams' data
// into the coupler's flash (SimFirmware.h). It runs on a thread of its own with a bounded poll loop
// and stops when it is destroyed.
//
// Faults (setFault): noanswer (no reply at all), badsum (replies name another command), writeerror
// (the Download reply after faultAfter datagrams names another command), erasenever (the erase
// state never reports finished), otheraddress (replies come from another port), empty (empty
// datagrams instead of the start reply), stall (after faultAfter datagrams the coupler takes and
// answers no more Download datagrams).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <QStringList>
#include <thread>
#include <QString>

#include "sim/lib/SimFirmware.h"

namespace tvk::sim {

class SimFirmwarePeer {
public:
    explicit SimFirmwarePeer(std::shared_ptr<SimFlash> flash);
    ~SimFirmwarePeer();
    SimFirmwarePeer(const SimFirmwarePeer&) = delete;
    SimFirmwarePeer& operator=(const SimFirmwarePeer&) = delete;

    // Binds 127.0.0.1:port (0: a free port) and starts serving.
    bool start(uint16_t port, QString* error);
    void stop();
    uint16_t port() const { return m_port; }

    void setFault(const QString& fault, int after = 0);
    void setEraseRequest(uint16_t request) { m_eraseRequest = request; }
    void setBlockSize(uint16_t size) { m_blockSize = size; }
    // Delays every reply as a link of this many bits per second would carry request and reply.
    void setLinkRate(int64_t bitsPerSecond) { m_linkRate = bitsPerSecond; }

    int downloadFrames() const { return m_frames; }
    int startRequests() const { return m_starts; }
    bool finished() const { return m_finished; }
    std::shared_ptr<SimFlash> flash() const { return m_flash; }

private:
    void run();
    void answer(const uint8_t* bytes, int length, const void* from, unsigned fromLength);
    void reply(const std::vector<uint16_t>& words, const void* to, unsigned toLength, int requestBytes);

    std::shared_ptr<SimFlash> m_flash;
    int m_socket = -1;
    int m_foreign = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_received;   // when the request being answered arrived
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QString m_fault;
    int m_faultAfter = 0;
    std::atomic<uint16_t> m_eraseRequest{2};
    std::atomic<uint16_t> m_blockSize{1024};
    std::atomic<int64_t> m_linkRate{0};
    std::atomic<int> m_frames{0};
    std::atomic<int> m_starts{0};
    std::atomic<bool> m_finished{false};
    std::chrono::steady_clock::time_point m_eraseDone{};
    bool m_erasing = false;
};

} // namespace tvk::sim

namespace tvk::sim {

// Console commands of the firmware simulation; nothing when the words are none of them:
//   bootstrap                      the coupler waits in boot-strap mode for a firmware load
//   firmware-fault KIND [after N]  a fault of the boot loader and the UDP peer (none to clear)
std::optional<QString> firmwareConsoleCommand(Station& station, SimFirmwarePeer* peer, const QStringList& words);

// Starts the UDP peer of a station whose coupler has a flash; its line for the console output
// ("firmware-udp: 127.0.0.1:PORT", or why there is none).
std::unique_ptr<SimFirmwarePeer> startFirmwarePeer(Station& station, uint16_t port, QString& line);

} // namespace tvk::sim
