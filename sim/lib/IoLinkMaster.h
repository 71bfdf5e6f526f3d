#pragma once
// The IO-Link master terminal QT6004 (type 6004, one channel) with four ports and the simulated
// IO-Link devices behind them.
//
// Registers R32..R47 are paged by R4 and are written without the R31 code word, as this terminal
// takes them: page 2 R32 the terminal-bus interface code; page 4 + n the register block of port n
// (R32..R41, R41 the port mode; R47 the terminal's cycle-time override, read only); pages 8 and up
// the command interface: R32 command (1 start, 2 end, (n+1)*0x10 read a parameter, (n+1)*0x100
// write one, (n+1)*0x1000 read the port identification), R33 status (1 running, 2 done, 3 error),
// R34 index, R35 length << 8 | subindex (the reply length in its high byte after a read), data from
// R36 of page 8 on, two bytes a register, the first in the low half. An error leaves the device's
// error word in the first four data bytes (R36 low word, R37 high word).
//
// Station-file options of the terminal: "port<N>" (N = 1..4) "iolink", "di", "do" or "none";
// "port<N>.vendorId", "port<N>.deviceId"; "port<N>.stuck" = "true" keeps every request of that port
// running; "port<N>.cycleOverride" the value of R47 of its page; "port<N>.identLength" the octets of
// the port identification the master answers (fewer than 10 for a master that cuts it short);
// "busCode" page 2 R32; "gatewayCut" the octets the gateway's answer to a tunnelled request lacks
// at its end (an answer cut short on its way back).
// Without options port 1 and port 3 hold IO-Link devices, port 2 a digital input, port 4 nothing.
// Port 1's sensor "Sim Sensor S1" holds every parameter of the IODD the program ships for it
// (resources/files/IOLink/SimDevices-SimSensorS1-IODD1.1.xml), with its lengths, its read-only and
// write-only indexes, record items and array elements by subindex, and the commands on index 2.
//
// Over the device-access protocol the station also serves the master's ports 0x1000 + n: index
// group 0xF302 (parameters, offset index << 16 | subindex; the device's error word as the result)
// and 0xF500 (port identification); and port 40, index group 1 offset 2, the gateway that carries
// a tunnelled request (a 44-byte header and the data of a write) to one of these ports.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include <QByteArray>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class Station;

struct SimIoLinkDevice {
    uint8_t mode = 0;            // the port mode: 0 none, 1 digital in, 2 digital out, 3 IO-Link
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint8_t revision = 0x11;
    uint8_t capability = 0x01;   // bit 0: indexed parameters
    uint8_t minCycleTime = 23;
    uint8_t pdIn = 0;
    uint8_t pdOut = 0;
    bool stuck = false;
    // Parameters by index << 8 | subindex; subindex 0 is the whole variable.
    std::map<uint32_t, QByteArray> parameters;
    std::set<uint16_t> readOnly;
    std::set<uint16_t> writeOnly;   // read: access denied
    // Indexes whose writes must have this many bytes (more or fewer: the device refuses them).
    std::map<uint16_t, int> lengths;
    // Subindices that lie in the whole variable of an index (record items and array elements read
    // and written by subindex): the bits they take.
    struct Field {
        uint8_t subindex = 0;
        int bitOffset = 0;   // from the least significant bit of the last byte
        int bitLength = 0;
    };
    std::map<uint16_t, std::vector<Field>> fields;
    // What the command "Restore factory settings" (130 written to index 2) puts back.
    std::map<uint32_t, QByteArray> factory;
    // Indexes the device refuses, read or written, with the error word it gives: 0 stands for a
    // refusal whose error word names no code, as some devices and masters report one.
    std::map<uint16_t, uint32_t> refusals;
    // The octets of the direct parameter page (index 0) the device answers: fewer than its 16 for
    // a device that cuts it short.
    int directPageLength = 16;
    // The octets of the port identification the master answers: fewer than its 10 for a master that
    // cuts it short.
    int identificationLength = 10;
    // The coupler restarts while the device takes a write (the write is taken): the master
    // terminal comes back with its page select and the request gone, its status 0.
    bool restartOnWrite = false;

    bool communicates() const { return mode == 3 || (mode >= 5 && mode <= 7); }
    // 0 or the error word of the device.
    uint32_t read(uint16_t index, uint8_t subindex, QByteArray& out) const;
    uint32_t write(uint16_t index, uint8_t subindex, const QByteArray& data);
    QByteArray directParameterPage() const;   // index 0: 16 bytes
    QByteArray identification() const;        // 10 bytes of the port identification
};

// Error words of the devices.
inline constexpr uint32_t kIsduIndexNotAvailable = 0x8011;
inline constexpr uint32_t kIsduSubindexNotAvailable = 0x8012;
inline constexpr uint32_t kIsduAccessDenied = 0x8023;
inline constexpr uint32_t kIsduLengthOverrun = 0x8033;
inline constexpr uint32_t kIsduLengthUnderrun = 0x8034;
inline constexpr uint32_t kIsduNoDevice = 0x8000;

class IoLinkMasterTerminal : public TerminalBehaviour {
public:
    explicit IoLinkMasterTerminal(Terminal& t);

    std::array<SimIoLinkDevice, 4> devices;
    // The octets the gateway's answer to a tunnelled request lacks at its end.
    int gatewayCut = 0;
    // R32..R47 of each page.
    std::map<int, std::array<uint16_t, 16>> pages;
    int commandsRun = 0;

    void beforeRead(Terminal& t, int channel, int first, int count) override;
    bool writeRegister(Terminal& t, int channel, int reg, uint16_t value) override;
    void reset(Terminal& t) override;

private:
    // Runs a command; true when the coupler restarted under it (restartOnWrite).
    bool execute(uint16_t command);
    void initPorts();
    std::array<uint16_t, 16>& page(int number) { return pages[number]; }
    QByteArray commandData(int length);
    void putReply(const QByteArray& data);

    std::map<QString, QString> m_options;
};

// The first IO-Link master terminal of the station, or null.
IoLinkMasterTerminal* findIoLinkMaster(Station& station);

} // namespace tvk::sim
