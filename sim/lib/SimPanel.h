#pragma once
// A control panel on the simulated station, reached through the panel link (index groups of
// platform/devcom/PanelLinkFrame.h on the station's device-access address): its 1024-byte dual-port
// memory with keys and LEDs, the status and UPS settings, the PLC interface, the mailbox and the
// data key. A station has the panel when its coupler carries <Option name="panel" value="TYPE"/>;
// further coupler options set its start values:
//   panelFirmware TEXT, panelAddress N, panelIdentSwitch N, panelNetId a.b.c.d.e.f,
//   panelErrors conf,com,ybus,pdlen (any of them), panelUps akku state words (charged, charging,
//   notpresent, voltageok, waiting, extvoltageok), panelUpsDelay N, panelLengths IN,OUT,
//   panelMailbox on|off, panelPlcIntf on|off, panelKey N (key size in bytes, 0 = no key),
//   panelDpram ADDR=VALUE,... (start bytes of the dual-port memory)
#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/devcom/PanelLinkFrame.h"
#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class Station;

class SimPanel : public CouplerBehaviour {
public:
    // The panel of the station, or null when the station has none.
    static SimPanel* of(Station& station);

    // One request of the panel link; the reply's result (0 or a NelmErr or mailbox code).
    uint32_t serve(const NelmServiceRequest& request, QByteArray& replyData);

    std::array<uint8_t, devcom::panel::kDpramSize> dpram{};
    devcom::panel::PanelStatus status;
    std::vector<uint8_t> key;         // the data key's bytes; empty: no key
    uint32_t dpramWrites = 0;         // bytes written by the master
    uint32_t dpramReads = 0;          // read requests of the dual-port memory, however long
    uint32_t statusReads = 0;         // read requests of the status record
    bool refuseLongReads = false;     // a panel that answers only one byte a read
    uint32_t couplerResets = 0, yBusResets = 0, vendorSettings = 0, panelResets = 0, autoConfigs = 0;
    int writeProtection = -1;         // last PLCIntfWriteProtection: 1 on, 0 off, -1 none
    QByteArray lastMailboxWrite;      // index group, index offset (32-bit each) and block
    int mailboxWrites = 0;            // the mailbox writes taken

private:
    void configure(Station& station);
    uint32_t serveMailbox(const NelmServiceRequest& request, QByteArray& replyData);
    uint32_t servePlcIntf(Station& station, const NelmServiceRequest& request, QByteArray& replyData);
    bool m_configured = false;
    bool m_present = false;
    Station* m_station = nullptr;
};

// Console commands of the panel; nothing when the words are none of them:
//   panel key ADDR BIT on|off   a key of the panel pressed or released (its input bit)
//   panel peek ADDR / panel poke ADDR VALUE   a byte of the dual-port memory
//   panel get NAME / panel set NAME VALUE     status values, settings and counters
std::optional<QString> panelConsoleCommand(Station& station, const QStringList& words);

} // namespace tvk::sim
