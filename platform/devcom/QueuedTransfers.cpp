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
    long pending = 0;
    std::set<std::thread::id> queueThreads;
};

// Lives until the process ends: a queue's thread may still finish a job while the statics go.
Queued& queued()
{
    static Queued* q = new Queued();
    return *q;
}

} // namespace

void queuedTransferAdded()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    ++q.pending;
}

void queuedTransferDone()
{
    Queued& q = queued();
    std::lock_guard lock(q.mutex);
    if (q.pending > 0)
        --q.pending;
    if (q.pending == 0)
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

} // namespace tvk::devcom
