#include "platform/devcom/QueuedTransfers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tvk::devcom {

namespace {

struct Queued {
    std::mutex mutex;
    std::condition_variable idle;
    long pending = 0;    // queued, also those under way
    long running = 0;    // under way
    int closing = 0;     // ports being closed: no job starts
    std::set<std::thread::id> queueThreads;
    // The leaving transfers of this count (mark): queued and not yet done, and done unanswered.
    unsigned mark = 0;
    int leavingQueued[2] = {0, 0};
    int leavingUnanswered[2] = {0, 0};
};

// Lives until the process ends: a queue's thread may still finish a job while the statics go.
Queued& queued()
{
    static Queued* q = new Queued();
    return *q;
}

int slot(Leaving what)
{
    return what == Leaving::Zeros ? 0 : 1;
}

} // namespace

void queuedTransferAdded()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    ++q.pending;
}

void queuedTransferStarts()
{
    Queued& q = queued();
    std::unique_lock lock(q.mutex);
    q.idle.wait(lock, [&q] { return q.closing == 0; });
    ++q.running;
}

void queuedTransferDone()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    if (q.pending > 0)
        --q.pending;
    if (q.running > 0)
        --q.running;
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

bool settleQueuedTransfers(int timeoutMs)
{
    Queued& q = queued();
    std::unique_lock lock(q.mutex);
    if (q.queueThreads.count(std::this_thread::get_id()) != 0)
        return q.pending == 0;
    return q.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), [&q] { return q.pending == 0; });
}

bool queuedTransfersPending()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    return q.pending > 0;
}

bool closeAfterQueuedTransfers(int timeoutMs, const std::function<void()>& close)
{
    Queued& q = queued();
    std::unique_lock lock(q.mutex);
    if (q.queueThreads.count(std::this_thread::get_id()) != 0) {
        // A job closes the port itself: it is the job under way.
        lock.unlock();
        close();
        return true;
    }
    const bool settled =
        q.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), [&q] { return q.pending == 0; });
    // No job starts from here on; the one under way ends whole.
    ++q.closing;
    q.idle.wait(lock, [&q] { return q.running == 0; });
    lock.unlock();
    close();
    lock.lock();
    --q.closing;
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

void leavingTransferDone(Leaving what, bool answered, unsigned mark)
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    if (mark != q.mark)
        return;   // counted already, as not answered
    int& waiting = q.leavingQueued[slot(what)];
    if (waiting > 0)
        --waiting;
    if (!answered)
        ++q.leavingUnanswered[slot(what)];
}

LeavingOutcome takeLeavingOutcome()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    LeavingOutcome outcome;
    outcome.zerosUnanswered = q.leavingUnanswered[0] + q.leavingQueued[0];
    outcome.giveBacksUnanswered = q.leavingUnanswered[1] + q.leavingQueued[1];
    ++q.mark;
    q.leavingQueued[0] = q.leavingQueued[1] = 0;
    q.leavingUnanswered[0] = q.leavingUnanswered[1] = 0;
    return outcome;
}

} // namespace tvk::devcom
