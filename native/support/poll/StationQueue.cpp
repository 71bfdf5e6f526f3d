#include "native/support/poll/StationQueue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/com/ProcessShared.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::native {

namespace {

// The stations of the process: the graphics and the channel views come from libraries of their own,
// each with its own copy of this code, and share one queue per station, found here.
struct Stations {
    std::mutex mutex;
    std::map<const IHvDeviceObj*, std::weak_ptr<DYN_CStation>> byDevice;
    std::atomic<bool> inlineTransfers{false};
};

Stations& stations()
{
    static auto& s = com::processShared<Stations>("tvk.poll.stations.v1");
    return s;
}

int32_t transferCode(const std::function<int32_t()>& call)
{
    try {
        return call();
    } catch (const ComError& e) {
        return e.number() != ComErrNo ? e.number() : static_cast<int32_t>(ComErrSendTel);
    }
}

} // namespace

void DYN_CReplyBox::send(std::function<void()> fn)
{
    if (DYN_CStation::isInline()) {
        if (m_target)
            fn();
        return;
    }
    // Posted while the target lives: close() waits for a post under way.
    std::lock_guard lock(m_mutex);
    if (m_target)
        QMetaObject::invokeMethod(m_target, std::move(fn), Qt::QueuedConnection);
}

void DYN_CReplyBox::close()
{
    std::lock_guard lock(m_mutex);
    m_target = nullptr;
}

struct DYN_CStation::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::deque<std::function<void()>> first;   // queued ahead of jobs
    bool started = false;
    bool stop = false;
    const void* station = nullptr;   // the device object its jobs go to

    static void run(const std::shared_ptr<Worker>& w)
    {
        devcom::markQueueThread(true);
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(w->mutex);
                w->wake.wait(lock, [&] { return w->stop || !w->jobs.empty() || !w->first.empty(); });
                auto& from = !w->first.empty() ? w->first : w->jobs;
                if (from.empty()) {
                    devcom::markQueueThread(false);
                    return;
                }
                job = std::move(from.front());
                from.pop_front();
            }
            // A port being closed lets no job start: the job runs against it closed (nothing sent).
            devcom::queuedTransferStarts(w->station);
            job();
            // The job's hold on its station ends here, outside the lock: the station may go with it.
            job = nullptr;
            devcom::queuedTransferDone(w->station);
        }
    }
};

std::shared_ptr<DYN_CStation> DYN_CStation::of(const DevComPtr& device)
{
    Stations& s = stations();
    std::lock_guard lock(s.mutex);
    for (auto it = s.byDevice.begin(); it != s.byDevice.end();)
        it = it->second.expired() ? s.byDevice.erase(it) : std::next(it);
    if (auto found = s.byDevice[device.get()].lock())
        return found;
    auto made = std::make_shared<DYN_CStation>(device);
    s.byDevice[device.get()] = made;
    return made;
}

void DYN_CStation::setInline(bool on)
{
    stations().inlineTransfers = on;
}

bool DYN_CStation::isInline()
{
    return stations().inlineTransfers;
}

DYN_CStation::DYN_CStation(DevComPtr device) : m_device(std::move(device)), m_worker(std::make_shared<Worker>())
{
    m_worker->station = m_device.get();
}

DYN_CStation::~DYN_CStation()
{
    // The thread ends once the jobs queued before are done (each of them held the station, so none is).
    std::lock_guard lock(m_worker->mutex);
    m_worker->stop = true;
    m_worker->wake.notify_all();
}

void DYN_CStation::post(Job job)
{
    queue(std::move(job), false);
}

void DYN_CStation::postFirst(Job job)
{
    queue(std::move(job), true);
}

void DYN_CStation::queue(Job job, bool first)
{
    if (isInline()) {
        job(*this);
        return;
    }
    std::lock_guard lock(m_worker->mutex);
    const unsigned ticket = devcom::queuedTransferAdded(m_worker->station);
    (first ? m_worker->first : m_worker->jobs).push_back([self = shared_from_this(), job = std::move(job), ticket] {
        // Whatever device object the job talks to, it sends on the port it was queued for or nowhere.
        const devcom::QueuedJob running(self->m_worker->station, ticket);
        job(*self);
    });
    if (!m_worker->started) {
        m_worker->started = true;
        std::thread(&Worker::run, m_worker).detach();
    }
    m_worker->wake.notify_one();
}

int32_t DYN_CStation::read(int table, int first, int count, uint16_t* words)
{
    if (!m_device || !devcom::queuedJobMaySend())
        return ComErrNotSent;
    const int32_t code = transferCode([&] { return m_device->RegSyncReadReq(0, table, first, count, words); });
    // The station answers in order: a lease request without answer before this one has been dealt with.
    if (code == ComErrNo)
        lease.unanswered = false;
    return code;
}

int32_t DYN_CStation::write(int table, int first, int count, const uint16_t* words)
{
    if (!m_device || !devcom::queuedJobMaySend())
        return ComErrNotSent;
    const int32_t code = transferCode([&] { return m_device->RegSyncWriteReq(0, table, first, count, words); });
    if (code == ComErrNo)
        lease.unanswered = false;
    return code;
}

int DYN_CStation::leaseCommand(uint32_t leaseMs, int attempts, const std::function<void()>& onStep)
{
    if (!m_device)
        return -32763;   // nothing to send it to
    const int table = family::kCommandTable;
    // A transfer the station refused (its answer says so) is no silent line: the lease is refused.
    bool refused = false;
    auto carried = [this, &refused](int32_t code) {
        if (code != ComErrNo)
            lease.error = code;
        if (requestFate(code) == RequestFate::Failed)
            refused = true;
        return code == ComErrNo;
    };
    // A lease request whose answer was lost is noted: no other follows it until the station answered.
    auto leaseRequest = [&](int first, int count, const uint16_t* words) {
        const int32_t code = write(table, first, count, words);
        if (comErrAnswerLost(code))
            lease.unanswered = true;
        return carried(code);
    };
    // While one is noted, an attempt asks the station first (a read, which piles nothing up there).
    auto stationAnswers = [&] {
        if (!lease.unanswered)
            return true;
        uint16_t word = 0;
        return carried(read(table, 0, 1, &word));
    };
    // A transfer that failed has waited its time-out already: it is tried again at once.
    bool ok = false;
    // Whether a write of the command itself may have reached the station: the station may then hold
    // (or have given back) the lease, whatever the answers say.
    bool commandMayHaveGone = false;
    // A close that waited out its bound waits for the attempt under way, not for the others.
    const auto closing = [this] { return m_worker && devcom::queuedTransfersClosing(m_worker->station); };
    for (int attempt = 0; attempt < attempts && !ok && !refused && (attempt == 0 || !closing()); ++attempt) {
        const uint16_t args[2] = {1, static_cast<uint16_t>(leaseMs)};
        const uint16_t command = family::kCmdMonitorLease;
        if (!stationAnswers())
            continue;
        ok = leaseRequest(1, 2, args);
        if (ok && onStep)
            onStep();
        if (ok) {
            const int32_t code = write(table, 0, 1, &command);
            const RequestFate fate = requestFate(code);
            commandMayHaveGone = commandMayHaveGone || fate == RequestFate::Done || fate == RequestFate::AnswerLost;
            if (comErrAnswerLost(code))
                lease.unanswered = true;
            ok = carried(code);
        }
    }
    if (commandMayHaveGone)
        lease.mayHold = true;
    if (refused)
        return kLeaseRefused;
    if (!ok)
        return -32763;
    if (onStep)
        onStep();
    uint16_t answer[3] = {};
    ok = false;
    for (int attempt = 0; attempt < attempts && !ok && !refused && (attempt == 0 || !closing()); ++attempt)
        ok = carried(read(table, 0, 3, answer));
    if (refused)
        return kLeaseRefused;
    if (!ok)
        return -32762;
    if (answer[0] != family::kCmdMonitorLease || answer[1] != 1 || answer[2] != 0)
        return kLeaseRefused;
    if (onStep)
        onStep();
    // Given back and answered: the station holds no lease of this program.
    if (leaseMs == 0)
        lease.mayHold = false;
    return 0;
}

} // namespace tvk::native
