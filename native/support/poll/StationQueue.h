#pragma once
// The transfers of the live views to one station, one after the other on a thread of their own.
// Every polling engine of a station (every live view that monitors it) hands its lease commands,
// polling reads and output writes to the station's one queue: the window's thread never waits for
// the line, no two threads use one line at once, and one back-off holds the whole station while it
// does not answer. What a transfer brings back is handed to its engine on the engine's thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>
#include <vector>
#include <QObject>
#include <QString>

#include "interfaces/DeviceObj.h"
#include "platform/devcom/QueuedTransfers.h"

namespace tvk::native {

class DYN_CMeasure;

// Where the results of transfers go back to: the thread of the object it names, for as long as
// that object lets it. Closed, it hands nothing more over.
class DYN_CReplyBox {
public:
    explicit DYN_CReplyBox(QObject* target) : m_target(target) {}
    // Runs fn on the target's thread (at once when the transfers run inline), unless closed.
    void send(std::function<void()> fn);
    // The target goes: called on its thread before it is destroyed.
    void close();

private:
    std::mutex m_mutex;
    QObject* m_target;
};

class DYN_CStation : public std::enable_shared_from_this<DYN_CStation> {
public:
    using Clock = std::function<uint32_t()>;
    using Job = std::function<void(DYN_CStation& station)>;

    // The queue of the station behind the device object: made for its first engine, shared by every
    // engine of every library of the process, gone with the last one (after its last transfers).
    static std::shared_ptr<DYN_CStation> of(const DevComPtr& device);
    // Tests: the transfers run at once on the thread that hands them over, and their results are
    // handed back at once (as one thread did it all).
    static void setInline(bool on);
    static bool isInline();

    explicit DYN_CStation(DevComPtr device);
    ~DYN_CStation();
    DYN_CStation(const DYN_CStation&) = delete;
    DYN_CStation& operator=(const DYN_CStation&) = delete;

    // Queues a job; it runs on the station's thread after every job queued before it.
    void post(Job job);
    // Queues a job ahead of every job waiting: it runs once the job under way ends, after the jobs
    // queued ahead before it but before any queued by post (a drive's stop, which no polling may hold).
    void postFirst(Job job);

    // ---- on the station's thread (a job's) ----
    // The device error code of a transfer; a call that failed as a call gives its number.
    TVK_NODISCARD int32_t read(int table, int first, int count, uint16_t* words);
    TVK_NODISCARD int32_t write(int table, int first, int count, const uint16_t* words);
    // The lease command (lease 0 gives it back) with up to `attempts` attempts, each the next as
    // soon as the last failed (none once a close of the port has waited out its bound: the close
    // waits for one attempt at most); 0, -32763 (not sent), -32762 (no answer read) or kLeaseRefused.
    // onStep is called between its requests (the consumer's chart goes on meanwhile). A lease
    // request whose answer was lost may still wait at the station (a stalled one handles what reached
    // it once it goes on): until the station has answered any request after it, an attempt sends no
    // lease request but reads the command word, and goes on only when that is answered.
    TVK_NODISCARD int leaseCommand(uint32_t leaseMs, int attempts, const std::function<void()>& onStep);
    static constexpr int kLeaseRefused = -32761;
    // How a lease command with that result ended, for what a view leaves to the station.
    static devcom::LeavingEnd leavingEndOfLease(int result)
    {
        return result == 0 ? devcom::LeavingEnd::Answered
                           : result == -32763 ? devcom::LeavingEnd::NotSent : devcom::LeavingEnd::Unanswered;
    }

    // The station's one lease and one back-off, kept by its jobs.
    struct Lease {
        bool held = false;
        uint32_t last = 0;      // when it was last granted
        int tries = 0;          // failed attempts of the lease command under way
        uint32_t retryAt = 0;   // its next attempt
        int32_t error = 0;      // the device error code of the last request of it that failed
        bool unanswered = false;   // a lease request got no answer, and nothing was answered since
        // The station may hold a lease of this program: set by every lease command that may have
        // been taken (granted, or its answer not read), cleared only by a give-back the station
        // answered. A holder that leaves gives the lease back while this is set, even when it is
        // not known as held.
        bool mayHold = false;
    };
    Lease lease;
    std::atomic<int> backOff{0};   // read from the engines' threads
    // From a read or lease command that failed on the line until a read cycle comes through: every
    // engine of the station hears it, also one whose steps the back-off holds.
    bool failing = false;
    int32_t failure = 0;           // the device error code then
    int skipped = 0;
    uint32_t holdUntil = 0;        // no step before this after a failed attempt
    // A lease look of a view that keeps the lease without polling is queued or under way: the views
    // queue no other meanwhile (one at a time, however long the station leaves it unanswered).
    std::atomic<bool> leaseLookQueued{false};

    // ---- on the engines' thread ----
    // What holds the station's one lease: the engines that monitor it and the views that keep it
    // without polling (DYN_CLeaseHold). Given back when the last of them lets go.
    std::vector<const void*> holders;
    // The engines that monitor the station.
    std::vector<DYN_CMeasure*> engines;

    const DevComPtr& device() const { return m_device; }

private:
    struct Worker;
    void queue(Job job, bool first);
    DevComPtr m_device;
    std::shared_ptr<Worker> m_worker;
};

} // namespace tvk::native
