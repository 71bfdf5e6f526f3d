#pragma once
// The IO-Link master with its four ports: the state behind the property pages, the path through
// which the master is reached (the host's device-access library, or the registers of the master
// terminal QT6004 in the main program) and the operations that load and store the port
// configuration and read and write device data.
#include <array>
#include <optional>
#include <cstdint>
#include <functional>
#include <QString>

#include "ext/iolink/iodd/DeviceDescription.h"
#include "ext/iolink/master/PortSetting.h"
#include "interfaces/DeviceObj.h"
#include "interfaces/GxSmHost.h"
#include "platform/xml/Xml.h"
#include "platform/devcom/GxNelmDll.h"

class QWidget;

namespace tvk::iolink {

// Index groups of the device-access requests.
inline constexpr uint32_t kGroupParameter = 0xF302;     // ISDU: offset = index << 16 | subindex
inline constexpr uint32_t kGroupIdentification = 0xF500; // port identification, 10 bytes
inline constexpr uint16_t kFirstPortNumber = 0x1000;     // port n of the master: 0x1000 + n
inline constexpr uint16_t kTunnelPort = 40;              // gateway service of tunnelled requests

// The master terminal's page-select register (R4): the register page that R32 to R63 show.
inline constexpr int kRegPage = 4;

// Results of ReadDeviceData and WriteDeviceData besides 0 (success) and the device's error word.
inline constexpr uint32_t kResultNoStatus = 1;           // the terminal gave no usable status
inline constexpr uint32_t kResultNoPort = 0x0A01;        // the library port could not be opened
inline constexpr uint32_t kResultNotThisMaster = 0x0A02; // another net id than the master's ports
inline constexpr uint32_t kResultNotOnRegisters = 0x0A10; // not a port of the master (register mode)
inline constexpr uint32_t kResultTimeout = 0x0A04;       // the terminal kept the request running
inline constexpr uint32_t kResultNoAnswer = 0x0A05;      // the terminal stopped answering after the request
inline constexpr uint32_t kResultNotStarted = 0x0A06;    // the request's set-up was not taken: nothing started
inline constexpr uint32_t kResultErrorUnread = 0x0A07;   // the device refused, its error code unknown
inline constexpr uint32_t kResultShortAnswer = 0x0A08;   // the gateway's answer lacked octets it names

class CGxExtPP {
public:
    CGxExtPP();

    // The host's tree item of the master (host mode only; not owned).
    IGxSmTreeItem* hostTreeItem = nullptr;
    PexilAddress masterAddress;
    std::array<uint8_t, 6> masterNetId{};
    std::array<IOLINKDEVICEDESCRIPTION, 4> ports;
    PexilAddress gatewayNetId;
    int16_t terminalBusMode = 0;
    bool hostMode = false;
    bool registerMode = false;
    DevComPtr deviceObject;
    int16_t position = 0;
    std::array<PortRegisterBlock, 4> lastRead{};
    uint32_t invokeId = 0;

    // Owner of the object's message boxes (may stay null).
    QWidget* messageOwner = nullptr;
    // How long a register request may keep its status at "running" before it counts as failed.
    int statusPollTimeoutMs = 3000;

    // The address of port n (0 to 3) of the master.
    PexilAddress portAddress(int port) const;

    TVK_NODISCARD bool LoadPortConfiguration();
    TVK_NODISCARD bool ApplyPortConfiguration();
    // Why a page need not look at the result of ApplyPortConfiguration: each failure has its box
    // (a host that refused throws).
    static constexpr char kToldByTheMaster[] = "the master tells in a box what it did not write";

    TVK_NODISCARD uint32_t ReadDeviceData(const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset, uint32_t length,
                            uint8_t* buffer);
    TVK_NODISCARD uint32_t WriteDeviceData(const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset, uint32_t length,
                             const uint8_t* data);
    // Why the last ReadDeviceData or WriteDeviceData failed: "Errorcode: 0x8011 (index not
    // available)" with the code the
    // device, the master or the library gave, or, where no code came back, the step that failed
    // ("the master terminal kept the request running for 3000 ms"); empty after a success.
    QString lastFailure() const;
    // The octets the last successful read got from the device (at most the length asked for); 0
    // after any failure. A reply shorter than what was asked for is no zeros for the rest.
    uint32_t lastReplyLength() const { return m_lastReplyLength; }
    // The same for the end of a line that names the request: " Errorcode: 0x8011", or ": " and the
    // step; empty after a success.
    QString lastFailureSuffix() const;

    // Port configuration in the terminal's registers (register mode).
    // False (after the box "No Communication") when a register could not be read, or the direct
    // parameter page that a port without device or vendor id in its registers is asked for lost
    // its answer: the ports then keep what they held. A device that refuses that page has
    // answered; its port keeps the ids of its registers.
    TVK_NODISCARD bool ReadPortRegisters();
    // Writes the changed ports and sizes the terminal-bus interface, only once the configuration
    // was read whole: the registers of a port and the interface are written from what was read (and
    // changed since), never from fields that were not. Every answer is checked: a page select the
    // terminal did not take ends the write (a register written after it would land in another
    // page), a register refused or without answer ends it as well; a port not written whole keeps
    // its change mark and the interface code its old value. False, and the user told what was not
    // written (and what may have taken), when anything was not written.
    TVK_NODISCARD bool WritePortRegisters();
    // Page 2, R32: the interface code; the code is kept as terminalBusMode only when both writes were
    // taken. R32 is not written when the page select was not taken. A write of R32 without a usable
    // answer may have been taken: the code is then not known (terminalBusModeKnown) until it is read
    // again. The first device error code that was not ComErrNo, or E_POINTER without a device object.
    TVK_NODISCARD int32_t SetTerminalBusMode(int16_t code);
    // Whether terminalBusMode is the terminal's code: false after a write of it that may have been
    // taken without an answer, until the code is read again.
    bool terminalBusModeKnown() const { return m_busModeKnown; }
    // Reads the interface code again (page 2, R32) into terminalBusMode; false, with why in the
    // text for a message, when it could not be read (the code stays not known).
    TVK_NODISCARD bool readTerminalBusMode(QString* why = nullptr);
    // What a result of SetTerminalBusMode says for a message ("the QT6004 did not take the page
    // select R4 = 2 (ComErrRegResponse)"); empty for ComErrNo.
    QString terminalBusModeFailure(int32_t result) const;
    // The sentence after such a failure: the code the view counts with ("It counts as code 4 until
    // it is written."), or, after a write that may have been taken, that the code is read again.
    QString terminalBusModeAfter(int16_t before) const;
    // Whether the port configuration was read whole from the terminal's registers (register mode).
    bool portConfigurationRead() const { return m_portsRead; }
    // What a port's mode register (R41) holds as the port setting bits: as read, or as a write of the
    // port that went through whole left it; not known after a write of it whose answer was lost.
    std::optional<int32_t> heldSetting(int port) const;
    // How far the last write of a port got when it stopped: nothing written, some registers written,
    // or every register sent with the answer of the last one lost (the terminal may hold them all).
    enum class PortWrite : uint8_t { None, Part, AllSentLastUnanswered };
    PortWrite portWriteStopped(int port) const { return m_portWrite[static_cast<size_t>(port & 3)]; }
    // Why a register write of the port configuration was not done, for a message, what being "R35"
    // or "the page select R4 = 5": "the QT6004 did not take R35 (ComErrRegResponse)", or "R35: no
    // usable answer (ComErrTimeout1); the station may have taken the write".
    static QString registerWriteFailure(const QString& what, int32_t code);
    // The head of a message on the interface code (to code) after a write that failed: "YBus
    // Interface not changed to code 4", or "perhaps changed" when the write's answer was lost.
    QString terminalBusModeHead(const QString& verb, int16_t code, int32_t result) const;

    // The configuration in the host's tree-item XML (host mode). Without a tree item, or when the
    // host gives no description, these raise a ComError.
    bool WriteTreeItemXml();
    void ReadTreeItemXml();
    xml::Document GetHostDocument();
    bool PutHostDocument(const xml::Document& document);
    // Parameter values of port n in the host's description.
    void UpdateHostValue(int port, const IOLINKVARIABLE& variable, const IOLINKDATAITEM& item);
    void ResetHostValues(int port);

private:
    // Where the last request ended.
    enum class Ended {
        Done,            // success, or a result that came back as a code (device, master, library)
        NoWay,           // neither the host nor the registers reach the master
        PortNotOpened,   // the library port did not open
        NotThisMaster,   // an address of another net id than the master's
        NotOnRegisters,  // not a port of the master: its registers carry no such request
        PageSelect,      // the master terminal did not take the page select (its device error code)
        StillRunning,    // the status stayed at "running" beyond the poll's bound
        NoStatus,        // a status that is neither done nor error
        NoAnswer,        // the request was started, then the terminal's status could not be read
        NotStarted,      // a register of the request's set-up, or its command, was not taken
        AnswerUnread,    // the request was done, but its answer's registers could not all be read
        ErrorUnread,     // the device refused the request; its error code could not be read
        ShortAnswer,     // the gateway's answer to a tunnelled request came with fewer octets than it names
    };
    uint32_t ended(Ended how, uint32_t result, int32_t detail = 0);
    // Whether the last request ended without the device's answer: a register of it not taken or
    // not read, no usable status, or no way to the master. A device's refusal (its error code, or
    // none at all) is an answer.
    bool lastRequestLostItsAnswer() const;
    Ended m_ended = Ended::Done;
    uint32_t m_lastResult = 0;
    bool m_lastWrite = false;   // the request that ended was a write
    int32_t m_lastDetail = 0;   // the page select's device error code, or the status read
    int m_lastRegister = 0;     // the register whose access failed (NotStarted, AnswerUnread, ErrorUnread)
    uint32_t m_lastReplyLength = 0;
    uint32_t m_lastExpectedLength = 0;   // the octets a short answer (ShortAnswer) should have had
    bool m_portsRead = false;
    int m_busWriteRegister = 0;   // the register of SetTerminalBusMode's last write
    bool m_busModeKnown = true;   // terminalBusMode is the terminal's code
    std::array<int32_t, 4> m_heldSetting{};   // heldSetting()
    std::array<bool, 4> m_heldKnown{};
    std::array<PortWrite, 4> m_portWrite{};

    TVK_NODISCARD uint32_t hostRequest(bool write, const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset,
                         uint32_t length, uint8_t* buffer, const uint8_t* data);
    TVK_NODISCARD uint32_t registerRequest(bool write, const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset,
                             uint32_t length, uint8_t* buffer, const uint8_t* data);
    // The register traffic of a request (its set-up, the status polls, the answer): no boxes, so
    // that it can run off the window's thread.
    TVK_NODISCARD uint32_t registerTransfer(bool write, const PexilAddress& address, uint32_t indexGroup, uint32_t indexOffset,
                              uint32_t length, uint8_t* buffer, const uint8_t* data);
    TVK_NODISCARD int32_t writeReg(int reg, uint16_t value);
    // The register's value in value; the device error code of the read.
    TVK_NODISCARD int32_t readReg(int reg, uint16_t& value);
    IHvDeviceObj& device();
    void noCommunication();
};

// The meaning of a device's error code as the IO-Link standard names it ("access denied" for
// 0x8023); empty for a code it does not name.
QString isduErrorMeaning(uint32_t code);

// The terminal-bus interface code that input data of that many bytes need; exceeds is set when
// they are more than the largest interface carries (code 4 is then kept).
int neededTerminalBusCode(int inputBytes, bool optimized, bool* exceeds = nullptr);

} // namespace tvk::iolink
