#include "platform/devcom/QueuedTransfers.h"

#include "interfaces/DevErr.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tvk::devcom {

namespace {

struct Station {
    long pending = 0;    // queued, also those under way
    long running = 0;    // under way
    int closing = 0;     // its port is being closed: no job of it starts
    unsigned opening = 0;   // the port's opening the jobs queued now belong to
};

constexpr int kLeavingKinds = 5;

struct Queued {
    std::mutex mutex;
    std::condition_variable idle;
    std::map<const void*, Station> stations;
    std::set<std::thread::id> queueThreads;
    // The leaving transfers of this count (mark): queued and not yet done, and done unanswered.
    unsigned mark = 0;
    int leavingQueued[kLeavingKinds] = {};
    int leavingUnanswered[kLeavingKinds] = {};
    int leavingNotSent[kLeavingKinds] = {};
    std::function<void()> listener;
};

// Lives until the process ends: a queue's thread may still finish a job while the statics go.
Queued& queued()
{
    static Queued* q = new Queued();
    return *q;
}

// The stations a close (or an open) on this thread closes (opens) besides its own (ClosingAs).
std::vector<const void*>& closingAs()
{
    thread_local std::vector<const void*> keys;
    return keys;
}

// The queued job this thread runs (QueuedJob): its station and the ticket it was queued under.
struct RunningJob {
    const void* station = nullptr;
    unsigned ticket = 0;
    bool running = false;
};
RunningJob& runningJob()
{
    thread_local RunningJob job;
    return job;
}

int slot(Leaving what)
{
    switch (what) {
    case Leaving::Zeros: return 0;
    case Leaving::IdleZeros: return 1;
    case Leaving::GiveBack: return 2;
    case Leaving::DriveStop: return 3;
    case Leaving::Keys: return 4;
    }
    return 0;
}

// Under q.mutex: the counts of one kind as the outcome tells them.
LeavingCount countOf(const Queued& q, Leaving what, bool queuedAsNotSent)
{
    const int i = slot(what);
    return {q.leavingUnanswered[i], q.leavingNotSent[i] + (queuedAsNotSent ? q.leavingQueued[i] : 0)};
}

LeavingOutcome outcomeOf(const Queued& q, bool queuedAsNotSent)
{
    LeavingOutcome outcome;
    outcome.zeros = countOf(q, Leaving::Zeros, queuedAsNotSent);
    outcome.idleZeros = countOf(q, Leaving::IdleZeros, queuedAsNotSent);
    outcome.giveBacks = countOf(q, Leaving::GiveBack, queuedAsNotSent);
    outcome.stops = countOf(q, Leaving::DriveStop, queuedAsNotSent);
    outcome.keys = countOf(q, Leaving::Keys, queuedAsNotSent);
    return outcome;
}

// Under q.mutex: whether any of the stations has a job pending / under way.
bool anyPending(Queued& q, const std::vector<const void*>& keys)
{
    for (const void* key : keys)
        if (const auto it = q.stations.find(key); it != q.stations.end() && it->second.pending > 0)
            return true;
    return false;
}

bool anyRunning(Queued& q, const std::vector<const void*>& keys)
{
    for (const void* key : keys)
        if (const auto it = q.stations.find(key); it != q.stations.end() && it->second.running > 0)
            return true;
    return false;
}

// Under q.mutex: a station left without jobs and not closing is forgotten (no job holds a ticket of
// it then).
void tidy(Queued& q, const void* key)
{
    const auto it = q.stations.find(key);
    if (it != q.stations.end() && it->second.pending == 0 && it->second.running == 0 && it->second.closing == 0)
        q.stations.erase(it);
}

} // namespace

unsigned queuedTransferAdded(const void* station)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    Station& s = q.stations[station];
    ++s.pending;
    return s.opening;
}

bool queuedTransferMaySend(const void* station, unsigned ticket)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    const auto it = q.stations.find(station);
    return it != q.stations.end() && it->second.opening == ticket;
}

bool queuedTransfersClosing(const void* station)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    const auto it = q.stations.find(station);
    return it != q.stations.end() && it->second.closing > 0;
}

void queuedTransfersOpeningEnds(const void* station)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    std::vector<const void*> keys = closingAs();
    keys.push_back(station);
    for (const void* key : keys) {
        ++q.stations[key].opening;
        tidy(q, key);
    }
}

QueuedJob::QueuedJob(const void* station, unsigned ticket)
{
    runningJob() = {station, ticket, true};
}

QueuedJob::~QueuedJob()
{
    runningJob() = {};
}

bool queuedJobMaySend()
{
    const RunningJob& job = runningJob();
    return !job.running || queuedTransferMaySend(job.station, job.ticket);
}

void queuedTransferStarts(const void* station)
{
    Queued& q = queued();
    std::unique_lock lock(q.mutex);
    q.idle.wait(lock, [&q, station] { return q.stations[station].closing == 0; });
    ++q.stations[station].running;
}

void queuedTransferDone(const void* station)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    Station& s = q.stations[station];
    if (s.pending > 0)
        --s.pending;
    if (s.running > 0)
        --s.running;
    tidy(q, station);
    q.idle.notify_all();
}

void markQueueThread(bool on)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    if (on)
        q.queueThreads.insert(std::this_thread::get_id());
    else
        q.queueThreads.erase(std::this_thread::get_id());
}

bool queuedTransfersPending(const void* station)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    std::vector<const void*> keys = closingAs();
    keys.push_back(station);
    return anyPending(q, keys);
}

bool queuedTransfersPending()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    for (const auto& [key, s] : q.stations)
        if (s.pending > 0)
            return true;
    return false;
}

ClosingAs::ClosingAs(const void* station)
{
    closingAs().push_back(station);
}

ClosingAs::~ClosingAs()
{
    closingAs().pop_back();
}

bool closeAfterQueuedTransfers(const void* station, int timeoutMs, const std::function<void()>& close)
{
    Queued& q = queued();
    std::unique_lock lock(q.mutex);
    if (q.queueThreads.count(std::this_thread::get_id()) != 0) {
        // A job closes the port itself: it is the job under way.
        lock.unlock();
        close();
        queuedTransfersOpeningEnds(station);
        return true;
    }
    std::vector<const void*> keys = closingAs();
    keys.push_back(station);
    const bool settled = q.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                                         [&q, &keys] { return !anyPending(q, keys); });
    // No job of the station starts from here on; the one under way ends whole.
    for (const void* key : keys)
        ++q.stations[key].closing;
    q.idle.wait(lock, [&q, &keys] { return !anyRunning(q, keys); });
    lock.unlock();
    close();
    lock.lock();
    // What is still queued was counted as not sent: it sends nothing, whatever is opened next.
    for (const void* key : keys) {
        --q.stations[key].closing;
        ++q.stations[key].opening;
        tidy(q, key);
    }
    q.idle.notify_all();
    return settled;
}

unsigned leavingTransferQueued(Leaving what)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    ++q.leavingQueued[slot(what)];
    return q.mark;
}

LeavingEnd leavingEndOf(int32_t code)
{
    switch (requestFate(code)) {
    case RequestFate::Done: return LeavingEnd::Answered;
    case RequestFate::NotSent: return LeavingEnd::NotSent;
    default: return LeavingEnd::Unanswered;
    }
}

void leavingTransferDone(Leaving what, LeavingEnd end, unsigned mark)
{
    std::function<void()> listener;
    {
        Queued& q = queued();
        std::lock_guard lock(q.mutex);
        if (mark != q.mark)
            return;   // counted already, as not sent
        int& waiting = q.leavingQueued[slot(what)];
        if (waiting > 0)
            --waiting;
        if (end == LeavingEnd::Unanswered)
            ++q.leavingUnanswered[slot(what)];
        else if (end == LeavingEnd::NotSent)
            ++q.leavingNotSent[slot(what)];
        // The listener hears the last of them to end, when any went unanswered or unsent.
        int queuedLeft = 0;
        int lost = 0;
        for (int i = 0; i < kLeavingKinds; ++i) {
            queuedLeft += q.leavingQueued[i];
            lost += q.leavingUnanswered[i] + q.leavingNotSent[i];
        }
        if (queuedLeft > 0 || lost == 0)
            return;
        listener = q.listener;
    }
    if (listener)
        listener();
}

LeavingOutcome takeLeavingOutcome()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    const LeavingOutcome outcome = outcomeOf(q, true);
    ++q.mark;
    for (int i = 0; i < kLeavingKinds; ++i)
        q.leavingQueued[i] = q.leavingUnanswered[i] = q.leavingNotSent[i] = 0;
    return outcome;
}

LeavingOutcome takeEndedLeavingOutcome()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    for (int n : q.leavingQueued)
        if (n > 0)
            return {};   // told with the rest once they have ended
    const LeavingOutcome outcome = outcomeOf(q, false);
    for (int i = 0; i < kLeavingKinds; ++i)
        q.leavingUnanswered[i] = q.leavingNotSent[i] = 0;
    return outcome;
}

void setLeavingListener(std::function<void()> listener)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    q.listener = std::move(listener);
}

} // namespace tvk::devcom
