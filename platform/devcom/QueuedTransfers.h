#pragma once
// Transfers queued for the device objects on threads of their own (the live views' station
// queues). They are counted here by the device object they go to (the station), so that closing its
// port lets what was queued for it before reach the device first: a view that closed just before a
// log-out or the program's end has its outputs zeroed and its lease given back, not dropped by a port
// closed under them. A port is never closed in the middle of a queued job of its station: once the
// wait is over no job of it starts until the port is closed, and the job under way ends whole first
// (a lease command is sent whole or not at all). Closing one port waits for its own station only.
#include <cstdint>
#include <functional>

namespace tvk::devcom {

// A transfer job for the station behind the device object `station` was queued / has ended (every
// queued one ends, also one that failed). Queued, a job gets the ticket of the port's opening it was
// queued under.
unsigned queuedTransferAdded(const void* station);
void queuedTransferDone(const void* station);
// Whether a job of that ticket may still send: not once the port was closed or opened on another
// port (or another address) since it was queued, so that a write queued for one port never goes out
// on another, nor after a close that counted it as not sent.
bool queuedTransferMaySend(const void* station, unsigned ticket);
// The device object opens another port than the one it had open: what was queued before sends
// nothing (a close ends the opening by itself). So does every station an open on this thread opens
// besides its own (ClosingAs).
void queuedTransfersOpeningEnds(const void* station);
// While it lives, the calling thread runs a job queued for `station` under `ticket`: whatever device
// object the job talks to, its transfers go out only while that ticket may send.
class QueuedJob {
public:
    QueuedJob(const void* station, unsigned ticket);
    ~QueuedJob();
    QueuedJob(const QueuedJob&) = delete;
    QueuedJob& operator=(const QueuedJob&) = delete;
};
// False on a thread that runs a queued job whose port was closed, or opened on another port, since
// the job was queued (a device object then sends nothing and gives ComErrNotSent); true elsewhere.
bool queuedJobMaySend();
// Whether a close of the station's port has waited out its bound and now waits for the job under
// way: a job that repeats an attempt (a lease command's) makes no further one.
bool queuedTransfersClosing(const void* station);
// A queued job starts on its queue's thread (waits while the station's port is being closed); it ends
// with queuedTransferDone().
void queuedTransferStarts(const void* station);
// The calling thread runs queued transfers (on) or has stopped doing so (off): a port closed on
// such a thread does not wait for them.
void markQueueThread(bool on);
// Whether queued transfers of the station (of any station) are waiting or under way.
bool queuedTransfersPending(const void* station);
bool queuedTransfersPending();
// Waits for the station's queued transfers for up to timeoutMs, then for its job under way to end
// (no other of it starts meanwhile), and calls close before any job of it starts again; false when
// jobs were left. The station is the device object closing, and every device object that passes its
// close on to it from this thread (ClosingAs).
bool closeAfterQueuedTransfers(const void* station, int timeoutMs, const std::function<void()>& close);
// While it lives, a close (or an open) on this thread closes (opens) the port of `station` as well: a
// device object that passes its calls on to another one (the station's queue knows the outer one)
// holds one around the inner one's close and open.
class ClosingAs {
public:
    explicit ClosingAs(const void* station);
    ~ClosingAs();
    ClosingAs(const ClosingAs&) = delete;
    ClosingAs& operator=(const ClosingAs&) = delete;
};
// How long closing a port waits for the transfers queued before it: the process-data lease's own
// length.
inline constexpr int kCloseSettleMs = 3000;

// What a view leaves to the station as it goes: the zeros of its outputs (of outputs switched on
// through the view, or of a view in which nothing was switched on), the lease given back, the stop and
// disable of a drive it drove, the writes of a panel's keys still queued. Each is noted when it is
// queued (or, for what a view queued before it closed, when it closes; the mark it gets is handed
// back when it ends) and when it ended: answered, not answered (sent, or refused by the station), or
// not sent at all.
enum class Leaving { Zeros, IdleZeros, GiveBack, DriveStop, Keys };
enum class LeavingEnd { Answered, Unanswered, NotSent };
// How a transfer with that device error code ended.
LeavingEnd leavingEndOf(int32_t code);
unsigned leavingTransferQueued(Leaving what);
void leavingTransferDone(Leaving what, LeavingEnd end, unsigned mark);
struct LeavingCount {
    int unanswered = 0;   // sent and not answered, or refused
    int notSent = 0;      // never sent (still queued when the port closed, or nothing went out)
    bool any() const { return unanswered > 0 || notSent > 0; }
};
struct LeavingOutcome {
    LeavingCount zeros;       // zero writes of outputs switched on through a view
    LeavingCount idleZeros;   // zero writes of a view in which nothing was switched on
    LeavingCount giveBacks;   // lease give-backs
    LeavingCount stops;       // drive stops
    LeavingCount keys;        // panel key writes
    bool any() const { return zeros.any() || idleZeros.any() || giveBacks.any() || stops.any() || keys.any(); }
};
// At a port's close: what became of them since the last call; those still queued count as not sent
// (a port closed before them sends nothing of them) and are not counted again when they end. The
// count starts again.
LeavingOutcome takeLeavingOutcome();
// While the port stays open: those that ended unanswered or unsent since the last call, once none is
// queued any more (nothing while some still are: a closing view's are told together).
LeavingOutcome takeEndedLeavingOutcome();
// Called on the thread that ended the last one queued, when any went unanswered (empty: nobody is
// called). The program tells them.
void setLeavingListener(std::function<void()> listener);

} // namespace tvk::devcom
