#pragma once
// The DALI protocol layer: DALI forward frames and DSI frames handed to the DALI master terminal
// through its four process-image words in the coupler (control byte, status byte, data-out word,
// data-in word), backward frames read back, and the per-command lines of the addressing log.
//
// Output side, by OUTPUT's bit: word placement (bit 0) the control byte is the low or high byte of
// register CONTROL.offset and the data-out word the whole next register; byte placement (bit not 0)
// the control byte is the low byte of OUTPUT.offset, the data-out word's low byte its high byte and
// its high byte the low byte of OUTPUT.offset + 1. The input side likewise by INPUT's bit. With the
// Motorola byte order the two bytes of the data words are swapped.
//
// Every wait goes through the link's sleeper, so that a view can keep its window painted while an
// exchange waits and tests can let the time pass at once.
//
// An answer belongs to its frame: the terminal copies the toggle of the frame it took into its
// status byte when it shows that frame's outcome, so the data-in word is read as an answer only
// while the status byte shows the toggle of the frame last handed over. A frame is handed over only
// when the terminal has shown the outcome of the one before (else the status byte could not tell
// the two apart). An answer that comes after its frame's waits is therefore never taken for the
// answer of a later frame, whether the line answered late or the station held the requests back.
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>
#include <QTextStream>

#include "interfaces/DeviceObj.h"

namespace tvk::dali {

// Result codes.
enum Result : int16_t {
    kOk = 0,
    kErrorShown = 1,       // a failed call; its error box was shown
    kOffline = 2,          // no device object: nothing was sent or read
    kCollision = 256,      // status bit 0x02
    kCorruptFrame = 257,   // status bit 0x04
    kNoAnswer = 258,
    kBadAddrType = 259,
    kBadAddress = 260,     // short address out of range, or an identifier without a frame
    kBadGroup = 261,
    kNoAcknowledge = 262,  // the terminal did not acknowledge the toggle / did not confirm a start;
                           // from ReceiveDALIData: it has not shown the outcome of the frame sent
    kDeviceError = 263,    // a register call returned a device error code
};

// Whether a result tells nothing about the ballasts: the station did not answer or refused the call
// (a device error code, a failed call whose error box was shown) or the terminal did not take the
// frame. An operation that reads the line stops on it; it is never "no ballast answered".
inline bool stationSilent(int16_t result)
{
    return result == kErrorShown || result == kDeviceError || result == kNoAcknowledge;
}

// What became of a command that changes a device: done; not sent (the device keeps what it held);
// or not known (its frame was handed to the terminal, so it may have gone out on the line, but
// nothing confirms it: what the device holds is not known until it is read again).
enum class SendFate { Done, NotSent, NotKnown };
inline SendFate sendFate(int16_t result, bool handedOver)
{
    if (result == kOk)
        return SendFate::Done;
    return handedOver ? SendFate::NotKnown : SendFate::NotSent;
}

// Address types.
enum AddrType : int16_t { kShort = 0, kGroup = 1, kBroadcast = 2 };

// Command identifiers used by name.
namespace cmd {
inline constexpr int16_t DirectArcPower = -1;
inline constexpr int16_t Off = 0;
inline constexpr int16_t RecallMax = 5;
inline constexpr int16_t RecallMin = 6;
inline constexpr int16_t GoToScene = 16;
inline constexpr int16_t Reset = 32;
inline constexpr int16_t StoreActualInDtr = 33;
inline constexpr int16_t StoreDtrAsMax = 42;
inline constexpr int16_t StoreDtrAsMin = 43;
inline constexpr int16_t StoreDtrAsSystemFailure = 44;
inline constexpr int16_t StoreDtrAsPowerOn = 45;
inline constexpr int16_t StoreDtrAsFadeTime = 46;
inline constexpr int16_t StoreDtrAsFadeRate = 47;
inline constexpr int16_t StoreDtrAsScene = 64;
inline constexpr int16_t RemoveFromScene = 80;
inline constexpr int16_t AddToGroup = 96;
inline constexpr int16_t RemoveFromGroup = 112;
inline constexpr int16_t StoreDtrAsShortAddress = 128;
inline constexpr int16_t QueryStatus = 144;
inline constexpr int16_t QueryBallast = 145;
inline constexpr int16_t QueryLampFailure = 146;
inline constexpr int16_t QueryActualLevel = 160;
inline constexpr int16_t QueryMaxLevel = 161;
inline constexpr int16_t QueryMinLevel = 162;
inline constexpr int16_t QueryPowerOnLevel = 163;
inline constexpr int16_t QuerySystemFailureLevel = 164;
inline constexpr int16_t QueryFadeTimeRate = 165;
inline constexpr int16_t QuerySceneLevel = 176;
inline constexpr int16_t QueryGroups0to7 = 192;
inline constexpr int16_t QueryGroups8to15 = 193;
inline constexpr int16_t QueryRandomH = 194;
inline constexpr int16_t QueryRandomM = 195;
inline constexpr int16_t QueryRandomL = 196;
inline constexpr int16_t Terminate = 256;
inline constexpr int16_t Dtr = 257;
inline constexpr int16_t Initialise = 258;
inline constexpr int16_t Randomise = 259;
inline constexpr int16_t Compare = 260;
inline constexpr int16_t Withdraw = 261;
inline constexpr int16_t SearchAddrH = 264;
inline constexpr int16_t SearchAddrM = 265;
inline constexpr int16_t SearchAddrL = 266;
inline constexpr int16_t ProgramShortAddress = 267;
inline constexpr int16_t VerifyShortAddress = 268;
inline constexpr int16_t QueryShortAddress = 269;
inline constexpr int16_t PhysicalSelection = 270;
} // namespace cmd

// Whether the devices answer the command with a backward frame (the queries, COMPARE, VERIFY and
// QUERY SHORT ADDRESS): a collision or a corrupt frame after it is their answers meeting, not a
// command that may not have reached them.
inline bool answeredCommand(int16_t id)
{
    return (id >= 144 && id <= 255) || id == cmd::Compare || id == cmd::VerifyShortAddress || id == cmd::QueryShortAddress;
}

// Control and status bits.
inline constexpr uint16_t kCtrlToggle = 0x01;
inline constexpr uint16_t kCtrlFirmwareClear = 0x02;
inline constexpr uint16_t kCtrlFirmwareAddressing = 0x08;
inline constexpr uint16_t kStatusToggle = 0x01;
inline constexpr uint16_t kStatusCollision = 0x02;
inline constexpr uint16_t kStatusCorrupt = 0x04;
inline constexpr uint16_t kStatusFirmwareAddressing = 0x08;
inline constexpr uint16_t kAnswerPresent = 0x100;

// Where one of the four words lies in the coupler's process image.
struct ProcessVariable {
    int32_t table = -1;
    int32_t offset = -1;   // register index
    int32_t bit = -1;      // 0: the low byte, else the high byte
};

enum PiIndex { kStatus = 0, kInput = 1, kControl = 2, kOutput = 3 };

// The frame of a command: the address byte in the high byte, the command byte in the low byte.
// Returns a result code; 0 with the frame filled, else the reason nothing would be sent. nData is
// rewritten for the scene and group commands (the scene or group the frame carries).
int16_t buildFrame(int16_t commandId, uint8_t& data, int16_t addrType, int16_t addr, uint16_t& frame);

// The text of the DALI views' error box: "Error: <procedure>: <description>", then the lines
// "Source: <source>" and "Number: <number>".
QString errorBoxText(const QString& procedure, const QString& description, const QString& source, int32_t number);

class DaliLink {
public:
    using Sleeper = std::function<void(int milliseconds)>;
    using ErrorReport = std::function<void(const QString& procedure, const QString& description,
                                           const QString& source, int32_t number)>;

    DaliLink();

    // The shared state that the main view fills in RefreshData.
    DevComPtr device;
    ProcessVariable image[4];
    bool motorola = false;
    int32_t firmwareVersion = 0;
    int32_t operationMode = 0;   // 0 DALI, 1 DSI

    // How the link waits (default: a plain sleep) and reports a failed call (default: the error box).
    void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }
    void setErrorReport(ErrorReport report) { m_report = std::move(report); }
    // How a register call of the device object is made (default: in place); a view hands its calls
    // to a thread other than the window's.
    using Caller = std::function<void(const std::function<void()>& call)>;
    void setCaller(Caller caller) { m_caller = std::move(caller); }
    // One register call of the device object (32-bit cells) through the caller; the device error code.
    TVK_NODISCARD int32_t deviceRead(int32_t position, int32_t tableOrChannel, int32_t first, int32_t count, int32_t* cells);
    TVK_NODISCARD int32_t deviceWrite(int32_t position, int32_t tableOrChannel, int32_t first, int32_t count, const int32_t* cells);

    bool online() const { return device != nullptr; }
    // A pause between commands (the addressing methods' blinks and starts).
    void pause(int milliseconds) { sleep(milliseconds); }
    // True when OUTPUT names a high byte: the control byte and data-out word share registers.
    bool bytePlacement() const { return image[kOutput].bit != 0; }

    TVK_NODISCARD int16_t SendDALICommand(int16_t commandId, uint8_t& data, int16_t addrType, int16_t addr, QTextStream* log);
    // Whether the last send came as far as the toggle write that hands the frame to the terminal:
    // only then may the frame have gone out on the line when the send failed.
    bool frameHandedOver() const { return m_inFlight.has_value(); }
    TVK_NODISCARD int16_t SendDSICommand(uint8_t data);
    TVK_NODISCARD int16_t ReceiveDALIData(uint8_t& data, QTextStream* log);
    // The handshake of one frame. Throws ComError on a failed call.
    TVK_NODISCARD int16_t SendCommand(uint16_t frame);

    // The terminal's own random addressing (the terminals whose firmware runs it).
    TVK_NODISCARD int16_t StartRandomAddressing();
    TVK_NODISCARD int16_t WriteDataOut(uint16_t value);
    TVK_NODISCARD int16_t ReadDataIn(uint16_t& value);
    TVK_NODISCARD int16_t ReadStatusByte(uint8_t& status);

private:
    // One register access; a device error code becomes kDeviceError in m_deviceError.
    void readRegs(const ProcessVariable& v, int count, uint16_t* out);
    void writeRegs(const ProcessVariable& v, int count, const uint16_t* in);
    uint16_t readStatus();
    uint16_t readControl();
    uint16_t readDataWord();
    // The output pair (control byte and data-out word) as the placement has it.
    const ProcessVariable& outputPair() const;
    void placeFrame(uint16_t frame, uint16_t regs[2]) const;
    void sleep(int ms) { if (m_sleep) m_sleep(ms); }
    void report(const char* procedure, const std::exception& e);
    // The toggle bit in the first register of the output pair.
    uint16_t toggleMask() const;
    // Waits (2 × 20 ms) for the status byte to show the toggle; false when it does not.
    TVK_NODISCARD bool statusShows(bool toggle);

    Sleeper m_sleep;
    ErrorReport m_report;
    Caller m_caller;
    bool m_deviceError = false;
    // The status toggle that shows the outcome of the frame last handed to the terminal; nothing
    // when the last send handed none over (refused, offline, failed before the toggle).
    std::optional<bool> m_inFlight;
    int16_t m_lastSend = kOk;
};

} // namespace tvk::dali
