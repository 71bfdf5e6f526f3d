#include "native/support/poll/Polling.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/com/ProcessShared.h"

namespace tvk::native {

namespace {

// The device error code of a call; a call that failed as a call gives its number.
int32_t transferCode(const std::function<int32_t()>& call)
{
    try {
        return call();
    } catch (const ComError& e) {
        return e.number() != ComErrNo ? e.number() : static_cast<int32_t>(ComErrSendTel);
    }
}

bool transfer(const std::function<int32_t()>& call)
{
    return transferCode(call) == ComErrNo;
}

bool isOutputTable(int table)
{
    return table >= 110 && table <= 113;
}

} // namespace

// The station's one process-data lease, shared by every engine (every live view) that monitors it:
// taken and renewed by whichever engine's step finds it due, given back when the last one stops.
struct DYN_CMeasure::StationLease {
    std::vector<DYN_CMeasure*> holders;
    uint32_t last = 0;   // when it was last granted (the engines' clock)
    bool held = false;
};

std::map<const IHvDeviceObj*, DYN_CMeasure::StationLease>& DYN_CMeasure::stationLeases()
{
    // The graphics and the channel views come from libraries of their own, each with its own copy
    // of this code: the leases are the process's, found by name.
    static auto& leases =
        com::processShared<std::map<const IHvDeviceObj*, StationLease>>("tvk.poll.stationLeases.v1");
    return leases;
}

DYN_CMeasure::StationLease& DYN_CMeasure::holdLease()
{
    StationLease& lease = stationLeases()[m_device.get()];
    if (std::find(lease.holders.begin(), lease.holders.end(), this) == lease.holders.end())
        lease.holders.push_back(this);
    return lease;
}

bool DYN_CMeasure::othersHoldLease() const
{
    const auto it = stationLeases().find(m_device.get());
    if (it == stationLeases().end())
        return false;
    return std::any_of(it->second.holders.begin(), it->second.holders.end(),
                       [this](const DYN_CMeasure* m) { return m != this; });
}

void DYN_CMeasure::dropLease()
{
    auto& leases = stationLeases();
    for (auto it = leases.begin(); it != leases.end();) {
        auto& holders = it->second.holders;
        holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
        it = holders.empty() ? leases.erase(it) : std::next(it);
    }
}

bool DYN_CMeasure::drivenByOthers(int table, int reg) const
{
    const auto it = stationLeases().find(m_device.get());
    if (it == stationLeases().end())
        return false;
    for (const DYN_CMeasure* other : it->second.holders) {
        if (other == this || !other->running())
            continue;
        for (const DYN_CWatch& w : other->m_watches)
            if (w.table == table && reg >= w.first && reg < w.first + w.count)
                return true;
    }
    return false;
}

DYN_CDispatcher::~DYN_CDispatcher()
{
    if (m_online)
        m_measure.RemoveDispatcher(this);
    else
        m_measure.ForgetWatches(this);
}

bool DYN_CDispatcher::RD_GoOnline(const DevComPtr& device, int intervalMs)
{
    if (!m_measure.StartMeasure(device, this, intervalMs)) {
        m_measure.log().Put("RD_GoOnline: Can't start Measure.\n");
        return false;
    }
    m_online = true;
    return true;
}

DYN_CWatch* DYN_CDispatcher::AddVariable(DYN_CNotify* receiver, int reg, int bit, int regCount, int bits, int table,
                                         int endian)
{
    const auto access = DYN_CAccess::Init(reg * 16 + bit, receiver->type(), endian, m_measure.log());
    if (!access)
        return nullptr;
    auto ceil16 = [](int v) { return (v + 15) / 16; };
    const int needed = regCount + std::max(0, ceil16(bit + bits) - ceil16(bits));
    DYN_CWatch* watch = m_measure.AddWatch(this, table, reg, std::min(needed, 256 - reg));
    m_entries.push_back({receiver, watch, *access, receiver->type()});
    return watch;
}

int DYN_CDispatcher::WriteValue(const DYN_CEntry& entry, uint32_t cell)
{
    if (m_measure.readFailing() || entry.watch->unsure) {
        m_measure.log().Put("DynWrite: values not current, nothing written\n");
        return kNotCurrent;
    }
    RegisterImage copy = entry.watch->image();
    const int registers = DYN_CValue::PutValue(copy, cell, entry.access, entry.type, m_measure.log());
    if (registers < 0)
        return kNotWritable;
    const int code = m_measure.DynWrite(copy, entry.watch->table, entry.access.offset.reg, registers);
    if (code == ComErrNo)
        m_measure.deliverWritten(*entry.watch);
    return code;
}

DYN_CMeasure::DYN_CMeasure(LOG_CReport& log, Clock clock) : m_log(log), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] {
            return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
        };
    connect(&m_timer, &QTimer::timeout, this, &DYN_CMeasure::Tick);
}

DYN_CMeasure::~DYN_CMeasure()
{
    if (m_dispatcher)
        RemoveDispatcher(m_dispatcher);
    StopMeasure();
    dropLease();
}

DYN_CWatch* DYN_CMeasure::AddWatch(DYN_CDispatcher* dispatcher, int table, int first, int count)
{
    DYN_CWatch* found = nullptr;
    for (DYN_CWatch& w : m_watches)
        if (w.table == table) {
            found = &w;
            break;
        }
    if (found) {
        if (std::find(found->users.begin(), found->users.end(), dispatcher) == found->users.end()) {
            m_log.Put("Dispatcher don't match Watch\n");
            found->users.push_back(dispatcher);
        }
        if (first < found->first) {
            found->count = std::max(found->count + (found->first - first), count);
            found->first = first;
        }
        if (first + count > found->first + found->count)
            found->count = first - found->first + count;
    } else {
        m_watches.push_back(DYN_CWatch());
        found = &m_watches.back();
        found->users.push_back(dispatcher);
        found->table = table;
        found->first = first;
        found->count = count;
    }
    m_log.Printf("Dyn: Table=%u Offset=%u Size=%u\n", static_cast<unsigned>(found->table),
                 static_cast<unsigned>(found->first), static_cast<unsigned>(found->count));
    return found;
}

bool DYN_CMeasure::StartMeasure(const DevComPtr& device, DYN_CDispatcher* dispatcher, int intervalMs)
{
    if (!device) {
        m_log.Put("StartMeasure: Invalid IHvDeviceObj passed\n");
        return false;
    }
    m_device = device;
    uint16_t feature = 0;
    if (!transfer([&] { return m_device->RegSyncReadReq(0, 0, family::kCouplerRegFeature, 1, &feature); })) {
        m_mode = -32767;
        return false;
    }
    m_mode = feature == family::kOnlineMonitoringWord ? 0 : 1;
    if (m_dispatcher == dispatcher) {
        m_log.Put("Dyn: Dispacher is already added\n");
        return false;
    }
    if (m_dispatcher) {
        m_log.Put("Dyn: Only one added Dispatcher allowed\n");
        return false;
    }
    m_dispatcher = dispatcher;
    m_log.Put("Dyn: Dispatcher added\n");
    m_interval = intervalMs;
    m_readFailing = false;
    startTimer();
    m_thisCycle = m_clock();
    // A watch that could not be read delivers nothing: its buffer holds no value of the station.
    int32_t failure = ComErrNo;
    std::vector<const DYN_CWatch*> unread;
    for (DYN_CWatch& w : m_watches) {
        if (const int32_t code = readWatch(w); code != ComErrNo) {
            unread.push_back(&w);
            if (failure == ComErrNo)
                failure = code;
        }
    }
    for (const DYN_CWatch& w : m_watches)
        if (std::find(unread.begin(), unread.end(), &w) == unread.end())
            deliver(*m_dispatcher, &w);
    if (failure != ComErrNo)
        readFailed(failure);
    return true;
}

void DYN_CMeasure::readFailed(int32_t code)
{
    if (m_readFailing || !m_dispatcher)
        return;
    m_readFailing = true;
    m_dispatcher->OnReadFailed(code);
}

void DYN_CMeasure::startTimer()
{
    if (!m_running) {
        m_timer.start(m_interval);
        m_running = true;
        if (m_mode == 0) {
            StationLease& lease = holdLease();
            if (!lease.held || m_clock() - lease.last >= kLeaseRenewMs) {
                lease.held = KeepAlive(kLeaseMs, nullptr) == 0;
                lease.last = m_clock();
            }
        }
    }
    m_backOff = 0;
    m_skipped = 0;
    m_leaseTries = 0;
}

void DYN_CMeasure::Tick()
{
    if (!m_running || !m_dispatcher)
        return;
    if (m_tickGate && !m_tickGate())
        return;
    const uint32_t now = m_clock();
    // While the line fails, the back-off holds the lease command as it holds the reads: a dead
    // line blocks only the steps it lets through, each with one attempt, and never sooner after a
    // failed attempt than that attempt took.
    if (m_backOff != 0) {
        if (m_skipped < m_backOff) {
            ++m_skipped;
            return;
        }
        if (static_cast<int32_t>(now - m_holdUntil) < 0)
            return;
        m_skipped = 0;
    }
    if (m_mode == 0) {
        StationLease& lease = holdLease();
        if (!lease.held || now - lease.last >= kLeaseRenewMs) {
            // The attempts of one lease command lie kLeasePauseMs apart, on steps of their own.
            if (m_leaseTries > 0 && static_cast<int32_t>(now - m_leaseRetryAt) < 0)
                return;
            const int result = leaseCommand(kLeaseMs, m_dispatcher, 1);
            // The renewal counts from the end of the command, however long it blocked.
            const uint32_t after = m_clock();
            if (result == 0) {
                lease.held = true;
                lease.last = after;
                m_leaseTries = 0;
            } else if (result == kLeaseRefused) {
                // Asked again at the next step; the reads go on.
                lease.held = false;
                m_leaseTries = 0;
            } else {
                lease.held = false;
                if (++m_leaseTries < kLeaseAttempts) {
                    m_leaseRetryAt = after + kLeasePauseMs;
                    return;
                }
                // The line did not carry the command: the reads would not come through either.
                m_leaseTries = 0;
                backOff(m_leaseError, after - now, false);
                return;
            }
        }
    }
    for (DYN_CWatch& w : m_watches) {
        const uint32_t before = m_clock();
        if (const int32_t code = readWatch(w); code != ComErrNo) {
            backOff(code, m_clock() - before, true);
            return;
        }
        m_backOff /= 2;
    }
    m_previousCycle = m_thisCycle;
    m_thisCycle = now;
    // After failed reads every value is delivered again: what changed meanwhile may lie between
    // two buffers that were never compared, and the consumer shows its values as current again.
    const bool again = m_readFailing;
    m_readFailing = false;
    bool any = again;
    for (DYN_CWatch& w : m_watches) {
        const RegisterImage& a = w.buffers[0];
        const RegisterImage& b = w.buffers[1];
        if (again || !std::equal(a.begin() + w.first, a.begin() + w.first + w.count, b.begin() + w.first)) {
            any = true;
            deliver(*m_dispatcher, &w);
        }
    }
    if (again)
        m_dispatcher->OnReadAgain();
    m_dispatcher->OnDataChanged(any);
}

void DYN_CMeasure::backOff(int32_t code, uint32_t cost, bool failedRead)
{
    m_backOff = m_backOff == 0 ? 1 : std::min(m_backOff * 2, kMaxBackOff);
    if (failedRead)
        m_log.Printf("Read Timeout. failed reads = %i\n", m_backOff);
    m_skipped = 0;
    m_holdUntil = m_clock() + cost;
    readFailed(code);
}

int32_t DYN_CMeasure::readWatch(DYN_CWatch& w)
{
    const int other = 1 - w.current;
    const int32_t code =
        transferCode([&] { return m_device->RegSyncReadReq(0, w.table, w.first, w.count, w.buffers[other].data() + w.first); });
    if (code == ComErrNo) {
        w.current = other;
        w.unsure = false;
    }
    return code;
}

void DYN_CMeasure::deliver(DYN_CDispatcher& dispatcher, const DYN_CWatch* only)
{
    for (const DYN_CEntry& e : dispatcher.m_entries) {
        if (only && e.watch != only)
            continue;
        e.receiver->VDeliverValue(DYN_CValue::ReadValue(e.watch->image(), e.access, e.type, m_log));
    }
}

void DYN_CMeasure::deliverWritten(const DYN_CWatch& watch)
{
    if (!m_dispatcher || m_readFailing)
        return;
    deliver(*m_dispatcher, &watch);
    m_dispatcher->OnDataChanged(true);
}

void DYN_CMeasure::DeliverAll()
{
    if (m_dispatcher)
        deliver(*m_dispatcher, nullptr);
}

int DYN_CMeasure::DynWrite(const RegisterImage& buffer, int table, int first, int count)
{
    if (!m_device) {
        m_log.Put("DynWrite: Write failed\n");
        return ComErrNotSent;
    }
    if (first < 0 || count <= 0 || first + count > 256) {
        m_log.Put("DynWrite: Write failed\n");
        return DYN_CDispatcher::kNotWritable;
    }
    const int32_t code =
        transferCode([&] { return m_device->RegSyncWriteReq(0, table, first, count, buffer.data() + first); });
    if (code != ComErrNo)
        m_log.Put("DynWrite: Write failed\n");
    // What the station now holds: the watches over these registers hold it, and a write that may
    // or may not have been taken leaves them unsure until the next read.
    const bool taken = code == ComErrNo;
    for (DYN_CWatch& w : m_watches) {
        if (w.table != table || first + count <= w.first || first >= w.first + w.count)
            continue;
        if (taken) {
            RegisterImage& image = w.buffers[w.current];
            const int from = std::max(first, w.first);
            const int to = std::min(first + count, w.first + w.count);
            std::copy(buffer.begin() + from, buffer.begin() + to, image.begin() + from);
        } else if (requestFate(code) == RequestFate::AnswerLost) {
            w.unsure = true;
        }
    }
    return code;
}

void DYN_CMeasure::zero(const DYN_CWatch& w)
{
    if (!isOutputTable(w.table) || w.count <= 0)
        return;
    // The outputs another live view of the station drives stay as they are.
    const int end = w.first + w.count;
    for (int from = w.first; from < end;) {
        while (from < end && drivenByOthers(w.table, from))
            ++from;
        int to = from;
        while (to < end && !drivenByOthers(w.table, to))
            ++to;
        if (to > from)
            DynWrite(RegisterImage{}, w.table, from, to - from);
        from = to;
    }
}

int DYN_CMeasure::KeepAlive(uint32_t leaseMs, DYN_CDispatcher* callbacks)
{
    return leaseCommand(leaseMs, callbacks, kLeaseAttempts);
}

int DYN_CMeasure::leaseCommand(uint32_t leaseMs, DYN_CDispatcher* callbacks, int attempts)
{
    if (!m_device)
        return -32763;   // nothing to send it to
    const int table = family::kCommandTable;
    // The device error code of the last transfer that failed, for the consumer.
    // A transfer the station refused (its answer says so) is no silent line: the lease is refused.
    bool refused = false;
    auto carried = [this, &refused](const std::function<int32_t()>& call) {
        const int32_t code = transferCode(call);
        if (code != ComErrNo)
            m_leaseError = code;
        if (requestFate(code) == RequestFate::Failed)
            refused = true;
        return code == ComErrNo;
    };
    // A transfer that failed has waited its time-out already: it is tried again at once, never with
    // a pause on the window's thread.
    bool ok = false;
    for (int attempt = 0; attempt < attempts && !ok && !refused; ++attempt) {
        const uint16_t args[2] = {1, static_cast<uint16_t>(leaseMs)};
        const uint16_t command = family::kCmdMonitorLease;
        ok = carried([&] { return m_device->RegSyncWriteReq(0, table, 1, 2, args); });
        if (ok && callbacks)
            callbacks->OnUpdate();
        ok = ok && carried([&] { return m_device->RegSyncWriteReq(0, table, 0, 1, &command); });
    }
    if (refused)
        return kLeaseRefused;
    if (!ok)
        return -32763;
    if (callbacks)
        callbacks->OnUpdate();
    uint16_t answer[3] = {};
    ok = false;
    for (int attempt = 0; attempt < attempts && !ok && !refused; ++attempt) {
        ok = carried([&] { return m_device->RegSyncReadReq(0, table, 0, 3, answer); });
    }
    if (refused)
        return kLeaseRefused;
    if (!ok)
        return -32762;
    if (answer[0] != family::kCmdMonitorLease || answer[1] != 1 || answer[2] != 0)
        return kLeaseRefused;
    if (callbacks)
        callbacks->OnUpdate();
    return 0;
}

void DYN_CMeasure::StopMeasure()
{
    const bool wasRunning = m_running;
    m_running = false;
    if (wasRunning) {
        m_timer.stop();
        if (m_mode == 0) {
            for (const DYN_CWatch& w : m_watches)
                zero(w);
            // The lease is the station's: given back when no other view monitors it.
            if (!othersHoldLease())
                KeepAlive(0, nullptr);
        }
    }
    dropLease();
}

void DYN_CMeasure::ReleaseLease()
{
    if (!m_running || m_mode != 0)
        return;
    for (const DYN_CWatch& w : m_watches) {
        zero(w);
        // The zeros the station took are what its outputs show now.
        if (isOutputTable(w.table) && !w.unsure && m_dispatcher && !m_readFailing)
            deliver(*m_dispatcher, &w);
    }
    if (m_dispatcher)
        m_dispatcher->OnDataChanged(true);
    if (!othersHoldLease())
        KeepAlive(0, nullptr);
    dropLease();   // taken again at the next step that runs
}

bool DYN_CMeasure::RestartMeasure()
{
    if (!m_device || !m_dispatcher)
        return false;
    startTimer();
    return true;
}

void DYN_CMeasure::ForgetWatches(DYN_CDispatcher* dispatcher)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        auto& users = it->users;
        users.erase(std::remove(users.begin(), users.end(), dispatcher), users.end());
        it = users.empty() ? m_watches.erase(it) : std::next(it);
    }
}

void DYN_CMeasure::RemoveDispatcher(DYN_CDispatcher* dispatcher)
{
    if (!m_dispatcher) {
        m_log.Put("Dyn: No Dispatcher available for Remove\n");
        return;
    }
    if (m_dispatcher != dispatcher) {
        m_log.Put("Dyn: Invalid Dispatcher\n");
        return;
    }
    // Every output the dispatcher watched is zeroed once its last user leaves; no watch outlives
    // all of its users.
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        auto& users = it->users;
        users.erase(std::remove(users.begin(), users.end(), dispatcher), users.end());
        if (users.empty()) {
            zero(*it);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
    m_dispatcher = nullptr;
    m_readFailing = false;
    dispatcher->m_online = false;
    m_log.Put("Dyn: Dispatcher removed\n");
    StopMeasure();
}

} // namespace tvk::native
