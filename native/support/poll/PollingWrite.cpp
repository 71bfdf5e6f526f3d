// What the polling sends besides its reads: the writes (queued behind a running step, issued in
// order, an output range zeroed) and the station's process-data lease.
#include "native/support/poll/Polling.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::native {

namespace {

bool isOutputTable(int table)
{
    return table >= 110 && table <= 113;
}

} // namespace

void DYN_CMeasure::queueWrite(Waiting write)
{
    m_waiting.push_back(std::move(write));
    pump();
}

void DYN_CMeasure::pump()
{
    // One write at a time: the next is made from the registers as the last one left them.
    while (!m_waiting.empty() && m_writesInFlight == 0) {
        const Waiting& next = m_waiting.front();
        const DYN_CWatch* watch = next.entry.watch;
        int refusal = ComErrNo;
        if (!m_station)
            refusal = ComErrNotSent;
        else if (!watch || !hasWatch(watch))
            refusal = DYN_CDispatcher::kNotWritable;
        else if (m_readFailing || watch->unsure)
            refusal = DYN_CDispatcher::kNotCurrent;
        if (refusal == ComErrNo && !m_current) {
            // Not read since polling (re)started: read first (the lease first where it is due).
            if (!m_stepPending)
                postStep(true);
            return;
        }
        Waiting taken = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (refusal != ComErrNo) {
            if (refusal == DYN_CDispatcher::kNotCurrent)
                m_log.Put("DynWrite: values not current, nothing written\n");
            else
                m_log.Put("DynWrite: Write failed\n");
            if (taken.done)
                taken.done(refusal);
            continue;
        }
        issue(std::move(taken));
    }
}

void DYN_CMeasure::issue(Waiting write)
{
    const DYN_CWatch* watch = write.entry.watch;
    RegisterImage copy = watch->image();
    const uint32_t cell = write.value ? write.value(copy) : 0;
    const int registers = DYN_CValue::PutValue(copy, cell, write.entry.access, write.entry.type, m_log);
    if (registers < 0) {
        if (write.done)
            write.done(DYN_CDispatcher::kNotWritable);
        return;
    }
    const int first = write.entry.access.offset.reg;
    if (first + registers > static_cast<int>(copy.size())) {
        if (write.done)
            write.done(DYN_CDispatcher::kNotWritable);
        return;
    }
    // The value's own bits; the other bits of its registers (another terminal's outputs, a command
    // word) are written as the station holds them when the write goes out, not as last polled.
    RegisterImage own{};
    LOG_CReport quiet;
    (void)DYN_CValue::PutValue(own, 0xFFFFFFFFu, write.entry.access, write.entry.type, quiet);
    std::vector<uint16_t> words(copy.begin() + first, copy.begin() + first + registers);
    std::vector<uint16_t> keep;
    bool switchesOn = false;   // the write switches on an output that a leave zeroes
    for (int r = first; r < first + registers; ++r) {
        const auto i = static_cast<size_t>(r);
        keep.push_back(static_cast<uint16_t>(~own[i]));
        switchesOn = switchesOn || (copy[i] & own[i] & watch->leaveZeros[i]) != 0;
    }
    postWrite(watch->table, first, std::move(words), std::move(keep), [this, watch, switchesOn, done = std::move(write.done)](int code) {
        const RequestFate fate = requestFate(code);
        if (switchesOn && (fate == RequestFate::Done || fate == RequestFate::AnswerLost)) {
            m_switchedOn = true;
            ++m_switchings;
        }
        if (code == ComErrNo && hasWatch(watch))
            deliverWritten(*watch);
        if (done)
            done(code);
    }, false);
}

void DYN_CMeasure::refuseWaiting()
{
    std::list<Waiting> waiting;
    waiting.swap(m_waiting);
    for (Waiting& w : waiting)
        if (w.done)
            w.done(DYN_CDispatcher::kNotCurrent);
}

void DYN_CMeasure::DynWrite(const RegisterImage& buffer, int table, int first, int count, Done done)
{
    const bool inside = first >= 0 && count > 0 && first + count <= 256;
    if (!inside && m_device && m_station) {
        m_log.Put("DynWrite: Write failed\n");
        if (done)
            done(DYN_CDispatcher::kNotWritable);
        return;
    }
    std::vector<uint16_t> words;
    if (inside)
        words.assign(buffer.begin() + first, buffer.begin() + first + count);
    postWrite(table, first, std::move(words), {}, std::move(done), false);
}

void DYN_CMeasure::postWrite(int table, int first, std::vector<uint16_t> words, std::vector<uint16_t> keep, Done done,
                             bool leaving)
{
    const devcom::Leaving kind = m_switchedOn ? devcom::Leaving::Zeros : devcom::Leaving::IdleZeros;
    if (!m_device || !m_station) {
        m_log.Put("DynWrite: Write failed\n");
        if (done)
            done(ComErrNotSent);
        return;
    }
    ++m_writesInFlight;
    const auto reply = m_reply;
    const unsigned mark = leaving ? devcom::leavingTransferQueued(kind) : 0;
    m_station->post([this, reply, table, first, words = std::move(words), keep = std::move(keep), done = std::move(done),
                     leaving, kind, mark](DYN_CStation& station) mutable {
        const int count = static_cast<int>(words.size());
        int32_t code = ComErrNo;
        // Bits written as the station holds them: read just before, in the same job, so that no
        // other transfer of the station comes between.
        if (std::any_of(keep.begin(), keep.end(), [](uint16_t k) { return k != 0; })) {
            std::vector<uint16_t> held(words.size());
            code = station.read(table, first, count, held.data());
            if (code == ComErrNo)
                for (size_t i = 0; i < words.size(); ++i)
                    words[i] = static_cast<uint16_t>((words[i] & ~keep[i]) | (held[i] & keep[i]));
            else
                code = ComErrNotSent;   // nothing was written
        }
        if (code == ComErrNo)
            code = station.write(table, first, count, words.data());
        if (leaving)
            devcom::leavingTransferDone(kind, devcom::leavingEndOf(code), mark);
        reply->send([this, table, first, words = std::move(words), done = std::move(done), code] {
            --m_writesInFlight;
            if (code != ComErrNo)
                m_log.Put("DynWrite: Write failed\n");
            // What the station now holds: the watches over these registers hold it, and a write that
            // may or may not have been taken leaves them unsure until the next read.
            const int count = static_cast<int>(words.size());
            for (DYN_CWatch& w : m_watches) {
                if (w.table != table || first + count <= w.first || first >= w.first + w.count)
                    continue;
                if (code == ComErrNo) {
                    RegisterImage& image = w.buffers[w.current];
                    const int from = std::max(first, w.first);
                    const int to = std::min(first + count, w.first + w.count);
                    std::copy(words.begin() + (from - first), words.begin() + (to - first), image.begin() + from);
                } else if (requestFate(code) == RequestFate::AnswerLost) {
                    w.unsure = true;
                }
            }
            if (done)
                done(code);
            pump();
        });
    });
}

void DYN_CMeasure::zero(const DYN_CWatch& w, const std::function<void(int)>& done)
{
    // A consumer that switches no output (the trace view) holds none on, and zeroes none either.
    if (!m_switchesOutputs || !isOutputTable(w.table) || w.count <= 0)
        return;
    // Per register the bits to zero: the outputs that switch something, less those another live view
    // of the station drives (they stay as they are). Each run of registers with bits to zero is one
    // write; the other bits of its registers are written back as the station holds them.
    const int end = std::min(w.first + w.count, 256);
    auto bitsAt = [&](int reg) {
        return static_cast<uint16_t>(w.leaveZeros[static_cast<size_t>(reg)] & ~drivenByOthers(w.table, reg));
    };
    for (int from = std::max(w.first, 0); from < end;) {
        while (from < end && bitsAt(from) == 0)
            ++from;
        int to = from;
        std::vector<uint16_t> keep;
        while (to < end && bitsAt(to) != 0)
            keep.push_back(static_cast<uint16_t>(~bitsAt(to++)));
        if (to > from) {
            std::vector<uint16_t> zeros(keep.size(), 0);
            Done each = done;
            if (m_switchedOn) {
                // Once every zero since the last switching on was answered, nothing the user switched
                // on through the view is on any more.
                if (!m_switchedZeros || m_switchedZeros->left == 0 || m_switchedZeros->switchings != m_switchings)
                    m_switchedZeros = std::make_shared<SwitchedZeros>(SwitchedZeros{m_switchings});
                auto zeros = m_switchedZeros;
                ++zeros->left;
                each = [this, zeros, done](int code) {
                    zeros->lost = zeros->lost || code != ComErrNo;
                    if (--zeros->left == 0 && !zeros->lost && zeros->switchings == m_switchings)
                        m_switchedOn = false;
                    if (done)
                        done(code);
                };
            }
            postWrite(w.table, from, std::move(zeros), std::move(keep), std::move(each), true);
        }
        from = to;
    }
}

void DYN_CMeasure::holdLease()
{
    if (!m_station)
        return;
    auto& holders = m_station->holders;
    if (std::find(holders.begin(), holders.end(), this) == holders.end())
        holders.push_back(this);
    auto& engines = m_station->engines;
    if (std::find(engines.begin(), engines.end(), this) == engines.end())
        engines.push_back(this);
}

bool DYN_CMeasure::othersHoldLease() const
{
    if (!m_station)
        return false;
    const auto& holders = m_station->holders;
    return std::any_of(holders.begin(), holders.end(), [this](const void* h) { return h != this; });
}

void DYN_CMeasure::dropLease()
{
    if (!m_station)
        return;
    auto& holders = m_station->holders;
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    auto& engines = m_station->engines;
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
}

uint16_t DYN_CMeasure::drivenByOthers(int table, int reg) const
{
    if (!m_station)
        return 0;
    uint16_t bits = 0;
    for (const DYN_CMeasure* other : m_station->engines) {
        if (other == this || !other->running() || !other->m_dispatcher || !other->m_dispatcher->SwitchesOutputs())
            continue;
        for (const DYN_CWatch& w : other->m_watches)
            if (w.table == table && reg >= w.first && reg < w.first + w.count)
                bits = static_cast<uint16_t>(bits | w.leaveZeros[static_cast<size_t>(reg)]);
    }
    return bits;
}

void DYN_CMeasure::postLease(uint32_t leaseMs, std::function<void(int)> done)
{
    if (!m_station) {
        if (done)
            done(-32763);
        return;
    }
    const bool givesBack = leaseMs == 0;
    const unsigned mark = givesBack ? devcom::leavingTransferQueued(devcom::Leaving::GiveBack) : 0;
    m_station->post([leaseMs, clock = m_clock, reply = m_reply, done = std::move(done), givesBack, mark](DYN_CStation& station) {
        const int result = station.leaseCommand(leaseMs, kLeaseAttempts, {});
        if (givesBack)
            devcom::leavingTransferDone(devcom::Leaving::GiveBack, DYN_CStation::leavingEndOfLease(result), mark);
        // Given back, the lease is no longer held whatever the answer: the next step takes it anew.
        station.lease.held = leaseMs != 0 && result == 0;
        station.lease.last = clock();
        if (done)
            reply->send([done, result] { done(result); });
    });
}

int DYN_CMeasure::KeepAlive(uint32_t leaseMs, DYN_CDispatcher* callbacks)
{
    if (!m_device)
        return -32763;   // nothing to send it to
    const std::shared_ptr<DYN_CStation> station = m_station ? m_station : DYN_CStation::of(m_device);
    const auto reply = m_reply;
    std::function<void()> onStep;
    if (callbacks)
        onStep = [reply, callbacks] { reply->send([callbacks] { callbacks->OnUpdate(); }); };
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    station->post([leaseMs, onStep, answer](DYN_CStation& s) { answer->set_value(s.leaseCommand(leaseMs, kLeaseAttempts, onStep)); });
    return result.get();
}

void DYN_CMeasure::StopMeasure()
{
    const bool wasRunning = m_running;
    m_running = false;
    ++m_generation;
    ++m_pauses;
    m_current = false;
    m_stepPending = false;
    if (wasRunning) {
        m_timer.stop();
        if (m_mode == 0) {
            for (const DYN_CWatch& w : m_watches)
                zero(w);
            // The lease is the station's: given back when no other view monitors it.
            if (!othersHoldLease())
                postLease(0, {});
        }
    }
    refuseWaiting();
    dropLease();
}

void DYN_CMeasure::ReleaseLease()
{
    if (!m_running || m_mode != 0)
        return;
    // Nothing is read until the steps go on: the values are not current from now.
    ++m_pauses;
    m_current = false;
    for (const DYN_CWatch& w : m_watches) {
        const DYN_CWatch* watch = &w;
        // The zeros the station took are what its outputs show now.
        zero(w, [this, watch](int code) {
            if (code != ComErrNo || !hasWatch(watch) || watch->unsure || !m_dispatcher || m_readFailing)
                return;
            deliver(*m_dispatcher, watch);
            m_dispatcher->OnDataChanged(true);
        });
    }
    if (!othersHoldLease())
        postLease(0, {});
    dropLease();   // taken again at the next step that runs
}

} // namespace tvk::native
