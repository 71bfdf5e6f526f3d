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

// Whether a handler on the window's thread waits in a loop of its own (a request handed here, a
// responsive pause of wait::pumpFor): it is below on the window's stack and goes on once the wait
// ends. What would tear down its objects on an event that is no input of the user (the program's
// window closed by the desktop) waits until this is false.
bool handlerWaits();

// Counts a handler's wait from its start to its end (only on the window's thread).
class HandlerWait {
public:
    HandlerWait();
    ~HandlerWait();
    HandlerWait(const HandlerWait&) = delete;
    HandlerWait& operator=(const HandlerWait&) = delete;

private:
    bool m_counted;
};

// The same for a call with a result.
template <class F>
auto offWindowThreadResult(F&& call) -> decltype(call())
{
    decltype(call()) result{};
    offWindowThread([&] { result = call(); });
    return result;
}

} // namespace tvk::wait
