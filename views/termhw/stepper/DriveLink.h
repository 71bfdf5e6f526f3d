#pragma once
// The stepper page's transfers to its drive, in the station's one queue of transfers
// (native/support/poll/StationQueue.h) on its own thread, as the live views' go: the output words
// of the process image, the input words and the terminal's registers R0..R9 that the refresh reads,
// and the registers a command writes (R2/R3, R7). The window's thread hands them over and never
// waits for the line; what a transfer brought back is handed to the page on its thread.
//
// A stop goes ahead of everything queued for the station, so that no polling holds it back. Output
// words never overtake: words handed over before a newer set that has gone out already are not sent
// (done hears kSuperseded), so nothing older than a stop reaches the drive after it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QObject>

#include "interfaces/DeviceObj.h"

namespace tvk::native {
class DYN_CStation;
class DYN_CReplyBox;
} // namespace tvk::native

namespace tvk::termhw::stepper {

// What one reading of the drive brought back: the device error code and the cells of each read.
struct DriveReading {
    int32_t inputsCode = 0;
    std::array<int32_t, 3> inputs{};
    int32_t registersCode = 0;
    std::array<int32_t, 10> registers{};
};

class DriveLink {
public:
    // The code of output words not sent because newer ones went out first.
    static constexpr int32_t kSuperseded = -32760;
    using Done = std::function<void(int32_t code)>;
    using Read = std::function<void(const DriveReading& reading)>;

    // Answers come back to the page's thread, while the page lets them (close()).
    explicit DriveLink(QObject* page);
    ~DriveLink();
    DriveLink(const DriveLink&) = delete;
    DriveLink& operator=(const DriveLink&) = delete;

    // The station behind the device; the table and word of the output and of the input words (a table
    // below 0: the inputs are not read); the terminal's position. Without a device nothing is sent and
    // every transfer is heard as not sent.
    void attach(const DevComPtr& device, int outputTable, int outputWord, int inputTable, int inputWord,
                int32_t terminal);

    // The three output words. stop: ahead of every transfer queued for the station. leaving: the stop
    // and disable the page leaves to the station as it closes, counted until it ends (also after the
    // page has gone) and told by the program when the station did not answer it
    // (platform/devcom/QueuedTransfers.h).
    void writeOutputs(const std::array<uint16_t, 3>& words, bool stop, Done done, bool leaving = false);
    // The three output words as the coupler holds them (the drive as it was left).
    using OutputsRead = std::function<void(int32_t code, const std::array<int32_t, 3>& words)>;
    void readOutputs(OutputsRead done);
    // Registers of the terminal's channel 0, from first on.
    void writeRegisters(int first, const std::vector<int32_t>& cells, Done done);
    // The three input words, then R0..R9 of the terminal's channel 0, each a transfer of its own (a
    // stop handed over meanwhile goes between them).
    void read(Read done);

    // Transfers handed over whose answers have not come back to the page.
    int pending() const { return m_pending; }
    // The page goes: nothing comes back to it any more; what is queued still goes out.
    void close();

private:
    // A transfer on the station's thread; done hears its code on the page's thread.
    void post(bool first, std::function<int32_t(const DevComPtr& device)> transfer, Done done);

    std::shared_ptr<native::DYN_CStation> m_station;
    std::shared_ptr<native::DYN_CReplyBox> m_reply;
    // The output words handed over (numbered) and the newest of them that went out, on the station's thread.
    struct Outputs {
        std::atomic<uint64_t> handedOver{0};
        std::atomic<uint64_t> sent{0};
    };
    std::shared_ptr<Outputs> m_outputs = std::make_shared<Outputs>();
    int m_outputTable = -1, m_outputWord = -1, m_inputTable = -1, m_inputWord = -1;
    int32_t m_terminal = -1;
    int m_pending = 0;
};

} // namespace tvk::termhw::stepper
