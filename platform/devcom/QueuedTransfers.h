#pragma once
// Transfers queued for the device objects on threads of their own (the live views' station
// queues). They are counted here, so that closing a port lets what was queued before it reach the
// device first: a view that closed just before a log-out or the program's end has its outputs
// zeroed and its lease given back, not dropped by a port closed under them. A port is never closed
// in the middle of a queued job: once the wait is over no job starts until the port is closed, and
// the job under way ends whole first (a lease command is sent whole or not at all).
#include <functional>

namespace tvk::devcom {

// A transfer job was queued / has ended (every queued one ends, also one that failed).
void queuedTransferAdded();
void queuedTransferDone();
// A queued job starts on its queue's thread (waits while a port is being closed); it ends with
// queuedTransferDone().
void queuedTransferStarts();
// The calling thread runs queued transfers (on) or has stopped doing so (off): a port closed on
// such a thread does not wait for them.
void markQueueThread(bool on);
// Waits until no queued transfer is left, for up to timeoutMs; false when the time ran out first.
bool settleQueuedTransfers(int timeoutMs);
// Whether queued transfers are waiting or under way.
bool queuedTransfersPending();
// Waits for the queued transfers for up to timeoutMs, then for the job under way to end (no other
// starts meanwhile), and calls close before any job starts again; false when jobs were left.
bool closeAfterQueuedTransfers(int timeoutMs, const std::function<void()>& close);
// How long closing a port waits for the transfers queued before it: the process-data lease's own
// length, after which the station gives the outputs up anyway.
inline constexpr int kCloseSettleMs = 3000;

// What a view leaves to the station as it goes: the zeros of the outputs it switched, the lease
// given back. Each is noted when it is queued (the mark it gets is handed back when it ends) and
// when the station answered it or not.
enum class Leaving { Zeros, GiveBack };
unsigned leavingTransferQueued(Leaving what);
void leavingTransferDone(Leaving what, bool answered, unsigned mark);
struct LeavingOutcome {
    int zerosUnanswered = 0;      // zero writes not answered, refused or never sent
    int giveBacksUnanswered = 0;  // lease give-backs likewise
    bool any() const { return zerosUnanswered > 0 || giveBacksUnanswered > 0; }
};
// What became of them since the last call: those still queued count as unanswered (a port closed
// before them sends nothing of them) and are not counted again when they end; the count starts
// again.
LeavingOutcome takeLeavingOutcome();

} // namespace tvk::devcom
