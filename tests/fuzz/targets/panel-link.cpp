// The panel link's records and requests: the status record and mailbox header as the device object
// decodes them, and every request of the panel's index groups as the simulated panel serves it.
// The first byte chooses: 0 status record, 1 mailbox header, otherwise a request laid out as
// command (1), group index (1, into the panel's six groups), index offset (4), read length (4),
// data (the rest). A decoded status must encode to the same bytes; a reply never exceeds the dual-
// port memory, the key or the read length asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/devcom/FrameScanner.h"
#include "platform/devcom/PanelLinkFrame.h"
#include "sim/lib/SimPanel.h"
#include "sim/lib/Station.h"

using namespace tvk;
using namespace tvk::devcom;

namespace {

sim::Station& station()
{
    static std::unique_ptr<sim::Station> s = [] {
        QString error;
        auto st = sim::Station::fromXml(QStringLiteral("<Station name='fuzz'><Coupler type='3880'>"
                                                       "<Option name='panel' value='VD9590'/>"
                                                       "<Option name='panelKey' value='2048'/></Coupler>"
                                                       "<Terminal word='0x8401'/></Station>"),
                                        &error);
        if (!st)
            std::abort();
        return st;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] == 0) {
        // Reserved bits and bytes are not kept, so the record read, written and read again must give
        // the same record (not necessarily the same bytes as the panel sent).
        if (const auto status = panel::decodeStatus(rest)) {
            const QByteArray written = panel::encodeStatus(*status);
            const auto again = panel::decodeStatus(written);
            if (!again || panel::encodeStatus(*again) != written)
                std::abort();
        }
        return 0;
    }
    if (data[0] == 1) {
        (void)panel::decodeMailboxHeader(rest);
        (void)nelm::parseNetId(QString::fromLatin1(rest));
        return 0;
    }
    if (rest.size() < 10)
        return 0;
    static const uint32_t groups[] = {panel::kGroupPanelDpram,   panel::kGroupPanelStatus,  panel::kGroupPanelSetting,
                                      panel::kGroupPanelPlcIntf, panel::kGroupPanelCommand, panel::kGroupPanelMailbox};
    sim::NelmServiceRequest r;
    r.command = static_cast<uint8_t>(rest[0]);
    r.indexGroup = groups[static_cast<uint8_t>(rest[1]) % 6];
    r.indexOffset = getLe32(rest, 2);
    r.readLength = getLe32(rest, 6);
    r.data = rest.mid(10);
    sim::SimPanel* p = sim::SimPanel::of(station());
    if (!p)
        std::abort();
    QByteArray reply;
    const uint32_t result = p->serve(r, reply);
    if (result == 0 && r.indexGroup != panel::kGroupPanelStatus && r.indexGroup != panel::kGroupPanelCommand
        && static_cast<uint32_t>(reply.size()) > r.readLength)
        std::abort();
    if (result != 0 && !reply.isEmpty() && r.indexGroup != panel::kGroupPanelCommand)
        std::abort();
    return 0;
}
