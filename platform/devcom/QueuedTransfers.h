#pragma once
// Transfers queued for the device objects on threads of their own (the live views' station
// queues). They are counted here, so that closing a port lets what was queued before it reach the
// device first: a view that closed just before a log-out or the program's end has its outputs
// zeroed and its lease given back, not dropped by a port closed under them.
namespace tvk::devcom {

// A transfer job was queued / has ended (every queued one ends, also one that failed).
void queuedTransferAdded();
void queuedTransferDone();
// The calling thread runs queued transfers (on) or has stopped doing so (off): a port closed on
// such a thread does not wait for them.
void markQueueThread(bool on);
// Waits until no queued transfer is left, for up to timeoutMs; false when the time ran out first.
bool settleQueuedTransfers(int timeoutMs);
// How long closing a port waits for the transfers queued before it: the process-data lease's own
// length, after which the station gives the outputs up anyway.
inline constexpr int kCloseSettleMs = 3000;

} // namespace tvk::devcom
