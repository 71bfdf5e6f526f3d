#include "native/support/poll/LeaseHold.h"

#include <algorithm>
#include <chrono>

#include "native/support/poll/Polling.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::native {

namespace {

// The lease when it is due (not held, or held for 2.5 s), in the station's queue; whether it is held.
bool leaseWhenDue(DYN_CStation& station, const DYN_CLeaseHold::Clock& clock)
{
    auto& lease = station.lease;
    const uint32_t now = clock();
    if (lease.held && now - lease.last < DYN_CMeasure::kLeaseRenewMs)
        return true;
    // A station the polling engines back off from is left alone until they try it again.
    if (station.backOff != 0 && static_cast<int32_t>(now - station.holdUntil) < 0)
        return lease.held;
    lease.held = station.leaseCommand(DYN_CMeasure::kLeaseMs, DYN_CMeasure::kLeaseAttempts, {}) == 0;
    lease.last = clock();
    return lease.held;
}

} // namespace

DYN_CLeaseHold::DYN_CLeaseHold(Clock clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_reply(std::make_shared<DYN_CReplyBox>(this))
{
    if (!m_clock)
        m_clock = &DYN_CLeaseHold::steadyMs;
}

uint32_t DYN_CLeaseHold::steadyMs()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

DYN_CLeaseHold::~DYN_CLeaseHold()
{
    release();
    m_reply->close();
}

void DYN_CLeaseHold::take(const DevComPtr& device, std::function<void(bool granted)> granted)
{
    release();
    if (!device) {
        if (granted)
            granted(false);
        return;
    }
    m_station = DYN_CStation::of(device);
    m_station->holders.push_back(this);
    m_station->post([clock = m_clock, reply = m_reply, granted = std::move(granted)](DYN_CStation& station) {
        const bool held = leaseWhenDue(station, clock);
        if (granted)
            reply->send([granted, held] { granted(held); });
    });
}

void DYN_CLeaseHold::look()
{
    if (!m_station)
        return;
    // A running polling engine of the station renews the lease at its steps.
    const auto& engines = m_station->engines;
    if (std::any_of(engines.begin(), engines.end(), [](const DYN_CMeasure* m) { return m->running(); }))
        return;
    // One look at a time: while the station leaves one unanswered, the steps queue no other.
    if (m_station->leaseLookQueued.exchange(true))
        return;
    m_station->post([clock = m_clock](DYN_CStation& station) {
        leaseWhenDue(station, clock);
        station.leaseLookQueued = false;
    });
}

void DYN_CLeaseHold::release()
{
    if (!m_station)
        return;
    auto& holders = m_station->holders;
    holders.erase(std::remove(holders.begin(), holders.end(), static_cast<const void*>(this)), holders.end());
    if (holders.empty()) {
        const unsigned mark = devcom::leavingTransferQueued(devcom::Leaving::GiveBack);
        m_station->post([mark](DYN_CStation& station) {
            if (!station.lease.held && !station.lease.mayHold) {
                // Never taken (or given back with an answer): nothing to give back.
                devcom::leavingTransferDone(devcom::Leaving::GiveBack, devcom::LeavingEnd::Answered, mark);
                return;
            }
            // Not held any more in either case; a give-back not answered leaves mayHold set, so the
            // next holder to leave gives it back again.
            const int result = station.leaseCommand(0, DYN_CMeasure::kLeaseAttempts, {});
            devcom::leavingTransferDone(devcom::Leaving::GiveBack, DYN_CStation::leavingEndOfLease(result), mark);
            station.lease.held = false;
        });
    }
    m_station.reset();
}

} // namespace tvk::native
