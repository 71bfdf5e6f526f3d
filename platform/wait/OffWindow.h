#pragma once
// Station requests of a window's handler, made on a thread of their own. A handler that must have
// an answer before it goes on (a view's Read, a port write) hands the request here: it runs on a
// worker while the window's thread keeps its events going (painting and timers, without the user's
// input, which waits until the request has ended), so a station that stalls never holds the window.
// On any other thread, or without an application, the request runs in place.
#include <functional>

namespace tvk::wait {

// Whether the calling thread is the window's (the application's own thread).
bool onWindowThread();

// Runs call as said above and returns once it has ended; an exception the call raised is raised
// again on the calling thread.
void offWindowThread(const std::function<void()>& call);

// The same for a call with a result.
template <class F>
auto offWindowThreadResult(F&& call) -> decltype(call())
{
    decltype(call()) result{};
    offWindowThread([&] { result = call(); });
    return result;
}

} // namespace tvk::wait
