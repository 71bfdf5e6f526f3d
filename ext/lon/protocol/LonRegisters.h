#pragma once
// The register protocol of the LON terminal: identification (page 2), slot table and commands
// (page 16), and the slot transfer, one register pair per step.
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

#include "ext/lon/model/LonProject.h"
#include "interfaces/DeviceObj.h"

namespace tvk::lon {

inline constexpr int kSlotCount = 8;

// Command words, written to R48 with the parameter in R49.
enum LonCommand : uint16_t {
    kCmdResetNeuron = 0x80E0,
    kCmdServicePin = 0x80F0,
    kCmdFactorySettings = 0x0401,
    kCmdSetActive = 0xCC55,
    kCmdStartUpload = 0xCC0A,
    kCmdStartDownload = 0xCC00,
    kCmdEndDownload = 0xCCFF,
};

// Error codes of the view (their texts: errorText).
enum LonError : int {
    kErrNone = 0,
    kErrCodeWord = 1,   // the code word that opens the data registers was not taken
    kErrPage = 2,
    kErrStartDownload = 3,
    kErrDownloadTimeout = 4,
    kErrUploadTimeout = 5,
    kErrSlotReadOnly = 7,
    kErrSlotInvalid = 8,
    kErrNotSaved = 9,
    kErrNoFile = 10,
    kErrSlotRead = 13,
    kErrProjectEmpty = 14,
    kErrCancelled = 15,
    kErrNoName = 18,
    kErrNoProjectInSlot = 19,
    kErrStartUpload = 20,
    kErrSlotActive = 22,
    kErrEndDownload = 23,
    kErrNoSnvtList = 256,
    kErrNoHelp = 512,
};
QString errorText(int code);
// The text of an error of a transfer whose last write got no answer (deviceCode, comErrAnswerLost):
// the start and the end of a download may have been taken by the terminal; other codes keep
// errorText.
QString transferErrorText(int code, int32_t deviceCode);
// True for the codes that also show the connection message.
inline bool isConnectionError(int code) { return (code >= 2 && code <= 5) || code == kErrEndDownload; }

// 320 pairs (the image) for firmware below B1xx and for B1FF, else 576 (the image and the names).
int transferPairs(uint16_t firmware);
// Firmware of at least B100: all features.
inline bool firmwareCurrent(uint16_t firmware) { return (firmware >> 8) >= 0xB1; }
inline bool neuronIdShown(uint16_t firmware) { return firmwareCurrent(firmware) && firmware != 0xB1FF && firmware != 0xB1FE; }

struct LonIdentity {
    uint16_t firmware = 0;
    ProgramId programId{};
    std::array<uint8_t, 6> neuronId{};
};

struct SlotTable {
    std::array<uint16_t, kSlotCount> words{};
    int active = -1;   // no slot when the terminal names one outside 0..7
    // The words were read from the terminal (a table whose read failed says nothing of its slots).
    bool known = false;

    bool holdsProject(int slot) const { return words[static_cast<size_t>(slot)] >= 0x0400 && words[static_cast<size_t>(slot)] <= 0x04FF; }
};

class LonRegisters {
public:
    LonRegisters(DevComPtr device, int position) : m_device(std::move(device)), m_position(position) {}

    // Device error codes (0 success). A request made on the window's thread runs on a thread of
    // its own while the window goes on (wait/OffWindow.h), unless the view is closing.
    TVK_NODISCARD int32_t write(int first, std::initializer_list<uint16_t> words);
    TVK_NODISCARD int32_t read(int first, int count, uint16_t* words);
    // Off (a view being destroyed, whose events must not run any more): requests run in place.
    void setOffWindow(bool on) { m_offWindow = on; }

    enum class IdentStep { None, Page, Firmware, ProgramId, NeuronId };
    // The step that failed, or None.
    TVK_NODISCARD IdentStep readIdentity(LonIdentity& out);
    // 0, or kErrSlotRead when a read failed; pageFailed tells that the page write failed.
    TVK_NODISCARD int readSlots(SlotTable& out, bool& pageFailed);
    // Page 16 and the command: the device error code of the command write; pageError the page's.
    // A page select not taken sends no command (its code is returned then).
    TVK_NODISCARD int32_t command(uint16_t command, uint16_t parameter, int32_t& pageError);

    int position() const { return m_position; }

private:
    DevComPtr m_device;
    int m_position;
    bool m_offWindow = true;
};

// One slot transfer, advanced one step per timer tick.
class TransferTask {
public:
    struct Hooks {
        std::function<void(bool upload, int k, int pairs)> progress;   // before each data step
        std::function<void(const QString& line)> dump;                 // the running dump line
        std::function<void(uint16_t checksum, bool upload)> checksum;  // at the end of a transfer
        std::function<void()> uploaded;                                // the buffer holds a slot's image
        std::function<void()> downloaded;
        // The code word's clearing at the end of a transfer got no answer or was refused (its
        // device error code): the data registers may still be open.
        std::function<void(int32_t code)> codeWordLeft;
    };

    TransferTask();

    int state() const { return m_state; }
    bool busy() const { return m_busy; }
    int step() const { return m_k; }
    int pairs() const { return m_pairs; }
    int slot() const { return m_slot; }
    QByteArray& buffer() { return m_buffer; }
    const QByteArray& buffer() const { return m_buffer; }
    uint16_t checksum() const { return m_checksum; }

    // Arms a transfer (state 1); the caller has built the image for a download.
    void startUpload(int slot, int pairs);
    void startDownload(int slot, int pairs, bool slotActive);

    // One step; 0 or an error code. After an error the task is stopped (state 0, not busy yet:
    // the next step runs state 0) and the code word has been cleared.
    TVK_NODISCARD int stepOnce(LonRegisters& regs, const SlotTable& table, const Hooks& hooks);
    // State 0: idle, not busy.
    void stop() { m_state = 0; }
    // Ends a transfer where it stands (its view goes away): nothing more is transferred and the
    // code word, when this transfer opened it or a clearing before was not answered as done, is
    // cleared as at every other end of a transfer. The device error code of that clearing (0 when
    // it was taken or nothing was to be cleared).
    TVK_NODISCARD int32_t abandon(LonRegisters& regs);
    // The code word opened the data registers and no end of the transfer has cleared it yet.
    bool codeWordOpen() const { return m_codeWordOpen; }
    // The device error code of the write that ended the last step with an error (0 when none):
    // a lost answer (comErrAnswerLost) means the terminal may have taken that write.
    int32_t deviceCode() const { return m_deviceCode; }

private:
    TVK_NODISCARD int run(LonRegisters& regs, const SlotTable& table, const Hooks& hooks);
    void dumpLine(const Hooks& hooks);

    int m_state = 0;
    bool m_busy = false;
    bool m_uploadRequested = false;
    bool m_downloadRequested = false;
    bool m_slotActive = false;
    bool m_codeWordOpen = false;
    int32_t m_deviceCode = 0;
    int m_slot = 0;
    int m_pairs = 320;
    int m_k = 0;
    int m_dump = 0;
    uint16_t m_checksum = 0;
    QByteArray m_buffer;
};

} // namespace tvk::lon
