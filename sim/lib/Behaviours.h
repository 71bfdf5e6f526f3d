#pragma once
// Hooks through which terminals, couplers and services of the device-access protocol get behaviour
// beyond the plain register store of the station model. A behaviour is registered under a key once
// (a static Registration object in its source file is enough) and attached when a station file is
// loaded: a terminal gets the behaviour named by its "behaviour" attribute, else the one registered
// under its type number ("2752"); the coupler likewise.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>

namespace tvk::sim {

class Station;
class Terminal;

class TerminalBehaviour {
public:
    virtual ~TerminalBehaviour() = default;
    // Before the master reads registers of a channel; may bring them up to date.
    virtual void beforeRead(Terminal&, int /*channel*/, int /*first*/, int /*count*/) {}
    // One register written by the master, in ascending order within a block. Return true when the
    // behaviour took care of it; false lets the standard rules apply (code-word guard and so on).
    virtual bool writeRegister(Terminal&, int /*channel*/, int /*reg*/, uint16_t /*value*/) { return false; }
    virtual void afterWrite(Terminal&, int /*channel*/, int /*first*/, int /*count*/) {}
    // Time passes (milliseconds).
    virtual void advance(Terminal&, int /*milliseconds*/) {}
    // Terminal-bus reset and coupler restart, after the registers were set back.
    virtual void reset(Terminal&) {}
    // True when the terminal keeps its own words of the process images (the live inputs leave them).
    virtual bool ownsProcessImage() const { return false; }
};

class CouplerBehaviour {
public:
    virtual ~CouplerBehaviour() = default;
    virtual void beforeRead(Station&, int /*table*/, int /*first*/, int /*count*/) {}
    // A write of a coupler table before it is stored. Return a device error code other than 0 to
    // refuse it, or set handled to take care of the storing yourself.
    virtual int32_t beforeWrite(Station&, int /*table*/, int /*first*/, int /*count*/, const uint16_t* /*values*/,
                                bool& /*handled*/)
    {
        return 0;
    }
    virtual void afterWrite(Station&, int /*table*/, int /*first*/, int /*count*/) {}
    // A command of table 99 that the station model does not know; return true with the status (and
    // result) when this coupler knows it.
    virtual bool command(Station&, uint16_t /*code*/, uint16_t /*argument*/, uint16_t /*guard*/,
                         uint16_t& /*status*/, uint32_t& /*result*/)
    {
        return false;
    }
    virtual void advance(Station&, int /*milliseconds*/) {}
    virtual void restart(Station&) {}
};

// The coupler's byte channel while it is not running its firmware (boot loader): every byte the
// master sends goes to input(); what it answers is collected by takeOutput().
class RawHandler {
public:
    virtual ~RawHandler() = default;
    virtual void input(const QByteArray& bytes) = 0;
    virtual QByteArray takeOutput() = 0;
    virtual void advance(int /*milliseconds*/) {}
    // True when the coupler runs its firmware again (the station then leaves the raw mode).
    virtual bool finished() const { return false; }
};

// A request of the device-access protocol for an index group that the station model does not
// serve itself (registers and the byte channel).
struct NelmServiceRequest {
    uint8_t command = 0;   // nelm::kCmdRead, kCmdWrite or kCmdReadWrite
    uint16_t port = 0;
    uint32_t indexGroup = 0;
    uint32_t indexOffset = 0;
    uint32_t readLength = 0;
    QByteArray data;
};
// Returns the reply's result (0 or a nelm::NelmErr code) and fills the reply data.
using NelmService = std::function<uint32_t(Station&, const NelmServiceRequest&, QByteArray& replyData)>;

using TerminalBehaviourFactory = std::function<std::unique_ptr<TerminalBehaviour>(Terminal&)>;
using CouplerBehaviourFactory = std::function<std::unique_ptr<CouplerBehaviour>(Station&)>;
using RawHandlerFactory = std::function<std::unique_ptr<RawHandler>(Station&)>;

void registerTerminalBehaviour(const QString& key, TerminalBehaviourFactory factory);
void registerCouplerBehaviour(const QString& key, CouplerBehaviourFactory factory);
// A behaviour that every station carries beside its coupler behaviour (process images, cycle-time
// measurement); each station gets one instance of every registered extension when it is made.
void registerStationExtension(CouplerBehaviourFactory factory);
std::vector<CouplerBehaviourFactory> stationExtensions();
// The boot loader that the firmware-entry command starts.
void registerBootLoader(RawHandlerFactory factory);
void registerNelmService(uint32_t indexGroup, NelmService service);
// Ports of the device-access protocol besides the station's own that a behaviour serves (with the
// index groups it registered), e.g. the ports of an IO-Link master.
using NelmPortFilter = std::function<bool(const Station&, uint16_t port)>;
void registerNelmPorts(NelmPortFilter serves);
bool servesNelmPort(const Station& station, uint16_t port);

TerminalBehaviourFactory findTerminalBehaviour(const QString& key);
CouplerBehaviourFactory findCouplerBehaviour(const QString& key);
RawHandlerFactory bootLoader();
NelmService findNelmService(uint32_t indexGroup);

// Registers a terminal behaviour when the library is loaded:
//   static tvk::sim::TerminalRegistration reg("2752", [](Terminal& t) { return std::make_unique<Pwm>(t); });
struct TerminalRegistration {
    TerminalRegistration(const QString& key, TerminalBehaviourFactory f) { registerTerminalBehaviour(key, std::move(f)); }
};
struct StationExtensionRegistration {
    explicit StationExtensionRegistration(CouplerBehaviourFactory f) { registerStationExtension(std::move(f)); }
};
struct CouplerRegistration {
    CouplerRegistration(const QString& key, CouplerBehaviourFactory f) { registerCouplerBehaviour(key, std::move(f)); }
};

} // namespace tvk::sim
