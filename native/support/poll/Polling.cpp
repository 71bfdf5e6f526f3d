#include "native/support/poll/Polling.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"

namespace tvk::native {

// What a step hands to the station's queue: the ranges to read, and what else the step does.
struct DYN_CMeasure::StepOrder {
    struct Range {
        const DYN_CWatch* watch;
        int table, first, count;
    };
    std::vector<Range> ranges;
    int mode = -32768;
    bool start = false;     // the coupler test, the lease when due and the first read
    bool restart = false;   // the timer starts again: the back-off starts from 0, the lease when due
    bool forced = false;    // a read a write waits for: the back-off does not hold it
    unsigned pauses = 0;    // the engine's pauses when it was handed over
    Clock clock;
};

struct DYN_CMeasure::StepResult {
    enum Kind { Skipped, LeaseRetry, Failed, Read, StartFailed } kind = Skipped;
    bool start = false;
    int mode = -32768;
    int32_t code = 0;         // Failed, StartFailed: the device error code
    bool failedRead = false;  // Failed: a read failed (else the lease command)
    int backOff = 0;
    uint32_t now = 0;
    unsigned pauses = 0;
    std::vector<StepOrder::Range> ranges;                           // as handed over
    std::vector<std::pair<int32_t, std::vector<uint16_t>>> reads;   // Read: per range
};

// ---- the station's thread ----------------------------------------------------------------------

DYN_CMeasure::StepResult DYN_CMeasure::runStep(DYN_CStation& station, const StepOrder& order,
                                               const std::shared_ptr<DYN_CReplyBox>& reply,
                                               const std::function<void()>& onUpdate)
{
    (void)reply;
    StepResult r;
    r.start = order.start;
    r.mode = order.mode;
    r.pauses = order.pauses;
    r.ranges = order.ranges;
    const uint32_t now = order.clock();
    r.now = now;
    auto& lease = station.lease;
    // A read or the lease command failed on the line: the station's back-off grows; no step runs
    // sooner after it than the failed attempt took.
    auto backOff = [&](int32_t code, uint32_t cost, bool failedRead) {
        const int b = station.backOff.load();
        station.backOff = b == 0 ? 1 : std::min(b * 2, kMaxBackOff);
        station.skipped = 0;
        station.holdUntil = order.clock() + cost;
        station.failing = true;
        station.failure = code;
        r.kind = StepResult::Failed;
        r.code = code;
        r.failedRead = failedRead;
        r.backOff = station.backOff;
    };
    auto readAll = [&](bool stopAtFailure) {
        for (const auto& range : order.ranges) {
            std::vector<uint16_t> words(static_cast<size_t>(std::max(range.count, 0)));
            const uint32_t before = order.clock();
            const int32_t code = station.read(range.table, range.first, range.count, words.data());
            r.reads.emplace_back(code, std::move(words));
            if (code != ComErrNo && stopAtFailure) {
                backOff(code, order.clock() - before, true);
                return false;
            }
            if (code == ComErrNo && stopAtFailure)
                station.backOff = station.backOff.load() / 2;
        }
        return true;
    };

    if (order.start) {
        uint16_t feature = 0;
        if (const int32_t code = station.read(0, family::kCouplerRegFeature, 1, &feature); code != ComErrNo) {
            r.kind = StepResult::StartFailed;
            r.code = code;
            r.mode = -32767;
            return r;
        }
        r.mode = feature == family::kOnlineMonitoringWord ? 0 : 1;
    }
    if (order.start || order.restart) {
        station.backOff = 0;
        station.skipped = 0;
        lease.tries = 0;
        if (r.mode == 0 && (!lease.held || now - lease.last >= kLeaseRenewMs)) {
            lease.held = station.leaseCommand(kLeaseMs, kLeaseAttempts, {}) == 0;
            lease.last = order.clock();
        }
        if (order.start) {
            // The first read: a watch that could not be read delivers nothing.
            readAll(false);
            r.kind = StepResult::Read;
        }
        return r;
    }
    // While the line fails, the back-off holds the lease command as it holds the reads: a dead
    // line is tried only at the steps it lets through, each with one attempt, and never sooner
    // after a failed attempt than that attempt took.
    if (!order.forced && station.backOff != 0) {
        // A step held back hears that the station's reads fail.
        auto held = [&] {
            if (station.failing) {
                r.kind = StepResult::Failed;
                r.code = station.failure;
            }
            return r;
        };
        if (station.skipped < station.backOff) {
            ++station.skipped;
            return held();
        }
        if (static_cast<int32_t>(now - station.holdUntil) < 0)
            return held();
        station.skipped = 0;
    }
    if (r.mode == 0 && (!lease.held || now - lease.last >= kLeaseRenewMs)) {
        // The attempts of one lease command lie kLeasePauseMs apart, on steps of their own.
        if (lease.tries > 0 && static_cast<int32_t>(now - lease.retryAt) < 0) {
            r.kind = StepResult::LeaseRetry;
            return r;
        }
        const int result = station.leaseCommand(kLeaseMs, 1, onUpdate);
        // The renewal counts from the end of the command, however long it took.
        const uint32_t after = order.clock();
        if (result == 0) {
            lease.held = true;
            lease.last = after;
            lease.tries = 0;
        } else if (result == kLeaseRefused) {
            // Asked again at the next step; the reads go on.
            lease.held = false;
            lease.tries = 0;
        } else {
            lease.held = false;
            if (++lease.tries < kLeaseAttempts) {
                lease.retryAt = after + kLeasePauseMs;
                r.kind = StepResult::LeaseRetry;
                return r;
            }
            // The line did not carry the command: the reads would not come through either.
            lease.tries = 0;
            backOff(lease.error, after - now, false);
            return r;
        }
    }
    if (readAll(true)) {
        r.kind = StepResult::Read;
        station.failing = false;
    }
    return r;
}

// ---- the engine's thread ---------------------------------------------------------------------------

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
                                         int endian, OnLeave onLeave)
{
    const auto access = DYN_CAccess::Init(reg * 16 + bit, receiver->type(), endian, m_measure.log());
    if (!access)
        return nullptr;
    auto ceil16 = [](int v) { return (v + 15) / 16; };
    const int needed = regCount + std::max(0, ceil16(bit + bits) - ceil16(bits));
    DYN_CWatch* watch = m_measure.AddWatch(this, table, reg, std::min(needed, 256 - reg));
    m_entries.push_back({receiver, watch, *access, receiver->type()});
    if (onLeave == OnLeave::Zero) {
        // The bits the value takes: those a write of all ones puts into the registers.
        RegisterImage bitsOf{};
        LOG_CReport quiet;
        if (DYN_CValue::PutValue(bitsOf, 0xFFFFFFFFu, *access, receiver->type(), quiet) > 0)
            for (size_t r = 0; r < bitsOf.size(); ++r)
                watch->leaveZeros[r] = static_cast<uint16_t>(watch->leaveZeros[r] | bitsOf[r]);
    }
    return watch;
}

void DYN_CDispatcher::WriteValue(const DYN_CEntry& entry, ValueOf value, Done done)
{
    m_measure.queueWrite({entry, std::move(value), std::move(done)});
}

void DYN_CDispatcher::WriteValue(const DYN_CEntry& entry, uint32_t cell, Done done)
{
    WriteValue(entry, [cell](const RegisterImage&) { return cell; }, std::move(done));
}

DYN_CMeasure::DYN_CMeasure(LOG_CReport& log, Clock clock)
    : m_log(log), m_clock(std::move(clock)), m_reply(std::make_shared<DYN_CReplyBox>(this))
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
    // What the queue still does for this engine (the zeros, the lease given back) reaches no one.
    m_reply->close();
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

bool DYN_CMeasure::hasWatch(const DYN_CWatch* watch) const
{
    return std::any_of(m_watches.begin(), m_watches.end(), [watch](const DYN_CWatch& w) { return &w == watch; });
}

DYN_CMeasure::StepOrder DYN_CMeasure::orderOf(bool forced, bool start) const
{
    StepOrder order;
    for (const DYN_CWatch& w : m_watches)
        order.ranges.push_back({&w, w.table, w.first, w.count});
    order.mode = m_mode;
    order.start = start;
    order.forced = forced;
    order.pauses = m_pauses;
    order.clock = m_clock;
    return order;
}

bool DYN_CMeasure::StartMeasure(const DevComPtr& device, DYN_CDispatcher* dispatcher, int intervalMs)
{
    if (!device) {
        m_log.Put("StartMeasure: Invalid IHvDeviceObj passed\n");
        return false;
    }
    if (m_dispatcher == dispatcher) {
        m_log.Put("Dyn: Dispacher is already added\n");
        return false;
    }
    if (m_dispatcher) {
        m_log.Put("Dyn: Only one added Dispatcher allowed\n");
        return false;
    }
    if (m_device != device || !m_station) {
        dropLease();
        m_device = device;
        m_station = DYN_CStation::of(device);
    }
    m_dispatcher = dispatcher;
    m_switchesOutputs = dispatcher->SwitchesOutputs();
    m_log.Put("Dyn: Dispatcher added\n");
    m_interval = intervalMs;
    m_readFailing = false;
    m_startFailure = 0;
    m_running = true;
    m_timer.start(m_interval);
    holdLease();
    ++m_generation;
    ++m_pauses;
    m_current = false;
    m_firstReadDone = false;
    // The coupler test, the lease and the first read, in the station's queue; the timer's steps
    // wait for them.
    m_stepPending = true;
    m_starting = true;
    StepOrder order = orderOf(false, true);
    const unsigned generation = m_generation;
    const auto reply = m_reply;
    m_station->post([this, order = std::move(order), reply, generation](DYN_CStation& station) {
        StepResult result = runStep(station, order, reply, {});
        reply->send([this, result = std::move(result), generation] { stepDone(result, generation); });
    });
    m_starting = false;
    // Transfers that ran at once: a coupler that failed its test did not start.
    return m_dispatcher == dispatcher;
}

void DYN_CMeasure::postStep(bool forced)
{
    if (!m_station)
        return;
    // A step holds the station's lease (again after a focus loss gave it back).
    holdLease();
    m_stepPending = true;
    StepOrder order = orderOf(forced, false);
    const unsigned generation = m_generation;
    const auto reply = m_reply;
    // The lease command's requests let the consumer's chart go on meanwhile.
    std::function<void()> onUpdate = [this, reply] {
        reply->send([this] {
            if (m_dispatcher)
                m_dispatcher->OnUpdate();
        });
    };
    m_station->post([this, order = std::move(order), reply, generation, onUpdate](DYN_CStation& station) {
        StepResult result = runStep(station, order, reply, onUpdate);
        reply->send([this, result = std::move(result), generation] { stepDone(result, generation); });
    });
}

void DYN_CMeasure::stepDone(const StepResult& result, unsigned generation)
{
    if (generation != m_generation)
        return;   // handed over before a stop or a start: what it read is not this run's
    m_stepPending = false;
    if (result.kind == StepResult::StartFailed) {
        // The coupler did not answer its test: polling does not run.
        m_mode = result.mode;
        m_startFailure = result.code != ComErrNo ? result.code : ComErrTimeout1;
        m_running = false;
        m_timer.stop();
        dropLease();
        DYN_CDispatcher* dispatcher = std::exchange(m_dispatcher, nullptr);
        refuseWaiting();
        if (dispatcher && !m_starting) {
            m_log.Put("RD_GoOnline: Can't start Measure.\n");
            dispatcher->m_online = false;
            dispatcher->OnReadFailed(result.code);
        }
        return;
    }
    if (result.start)
        m_mode = result.mode;
    switch (result.kind) {
    case StepResult::Skipped:
        return;
    case StepResult::LeaseRetry:
        // A write waits for this read: the next attempt of the lease command comes after its pause.
        if (!m_waiting.empty())
            QTimer::singleShot(kLeasePauseMs, this, [this] {
                if (!m_stepPending && !m_current)
                    pump();
            });
        return;
    case StepResult::Failed:
        if (result.failedRead)
            m_log.Printf("Read Timeout. failed reads = %i\n", result.backOff);
        m_current = false;
        readFailed(result.code);
        pump();
        return;
    case StepResult::Read:
    case StepResult::StartFailed:
        break;
    }
    if (!m_dispatcher)
        return;
    // The values read become what the watches hold.
    std::vector<const DYN_CWatch*> read;
    int32_t failure = ComErrNo;
    bool whole = true;
    for (size_t i = 0; i < result.reads.size(); ++i) {
        const int32_t code = result.reads[i].first;
        if (code != ComErrNo) {
            if (failure == ComErrNo)
                failure = code;
            whole = false;
            continue;
        }
        // The watches as they were handed over; a range that changed meanwhile waits for the next read.
        if (i >= result.ranges.size()) {
            whole = false;
            continue;
        }
        DYN_CWatch* watch = nullptr;
        for (DYN_CWatch& w : m_watches)
            if (&w == result.ranges[i].watch)
                watch = &w;
        const std::vector<uint16_t>& words = result.reads[i].second;
        if (!watch || watch->first != result.ranges[i].first || watch->count != static_cast<int>(words.size())) {
            whole = false;
            continue;
        }
        const int other = 1 - watch->current;
        std::copy(words.begin(), words.end(), watch->buffers[other].begin() + watch->first);
        watch->current = other;
        watch->unsure = false;
        read.push_back(watch);
    }
    if (read.size() != m_watches.size())
        whole = false;
    if (result.start) {
        m_firstReadDone = true;
        m_thisCycle = result.now;
        for (const DYN_CWatch* w : read)
            deliver(*m_dispatcher, w);
        if (failure != ComErrNo)
            readFailed(failure);
        m_current = whole && result.pauses == m_pauses;
        pump();
        return;
    }
    m_previousCycle = m_thisCycle;
    m_thisCycle = result.now;
    m_current = whole && result.pauses == m_pauses;
    // After failed reads every value is delivered again: what changed meanwhile may lie between
    // two buffers that were never compared, and the consumer shows its values as current again.
    const bool again = m_readFailing;
    m_readFailing = false;
    bool any = again;
    for (const DYN_CWatch* w : read) {
        const RegisterImage& a = w->buffers[0];
        const RegisterImage& b = w->buffers[1];
        if (again || !std::equal(a.begin() + w->first, a.begin() + w->first + w->count, b.begin() + w->first)) {
            any = true;
            deliver(*m_dispatcher, w);
        }
    }
    if (again)
        m_dispatcher->OnReadAgain();
    m_dispatcher->OnDataChanged(any);
    pump();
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
    const bool wasRunning = m_running;
    if (!wasRunning) {
        m_timer.start(m_interval);
        m_running = true;
        holdLease();
        ++m_pauses;
        m_current = false;
    }
    if (!m_station)
        return;
    // The back-off starts from 0; a timer that starts again takes the lease when it is due.
    StepOrder order = orderOf(false, false);
    order.restart = true;
    if (wasRunning)
        order.mode = 1;   // the lease stays as the steps keep it
    m_station->post([order = std::move(order), reply = m_reply](DYN_CStation& station) {
        runStep(station, order, reply, {});
    });
}

void DYN_CMeasure::Tick()
{
    if (!m_running || !m_dispatcher)
        return;
    if (m_tickGate && !m_tickGate()) {
        // Nothing is read while the gate is shut: what was read is no longer current.
        m_current = false;
        return;
    }
    if (m_stepPending)
        return;   // the last step is still in the station's queue
    postStep(false);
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
    // Writes still waiting are dropped with their consumer: closing writes nothing more.
    m_waiting.clear();
    // Every output the dispatcher watched is zeroed once its last user leaves (a consumer that
    // switches none, the trace view, leaves them as they are); no watch outlives all of its users.
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        auto& users = it->users;
        users.erase(std::remove(users.begin(), users.end(), dispatcher), users.end());
        if (users.empty()) {
            if (m_switchesOutputs)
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
