#pragma once
// Waits that end when their time is up. Every wait, pause and time-out that is cut into steps, or
// whose rest is worked out again after other work, takes that rest from restMs: it never turns
// negative (which, cast to an unsigned sleep, would last for ever) and never grows beyond the wait,
// however long the work between two steps took.
#include <QEventLoop>
#include <QtGlobal>

namespace tvk::wait {

// Milliseconds left of a wait of totalMs once elapsedMs have passed: 0 when the time is up (also
// long after), never more than totalMs; a wait of 0 or less has nothing left.
int restMs(qint64 totalMs, qint64 elapsedMs);

// The next step of a wait taken in steps of at most stepMs: the rest, but no more than stepMs
// (at least 1 ms while anything is left); 0 when the time is up.
int nextStepMs(qint64 totalMs, qint64 elapsedMs, int stepMs);

// Blocks the calling thread for milliseconds; nothing for 0 or less. For threads without a window.
void sleepFor(int milliseconds);

// Waits milliseconds on the calling thread while its events run (flags: ExcludeUserInputEvents
// keeps the window painted without taking clicks). The thread sleeps in its event loop, not in
// slices of its own. Returns once the time is up, whatever the events took: an event handler that
// outlasts the wait ends it as soon as it returns. Nothing for 0 or less.
void pumpFor(int milliseconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

} // namespace tvk::wait
