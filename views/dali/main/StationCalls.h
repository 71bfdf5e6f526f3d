#pragma once
// The DALI view's requests to its station, made in the station's one queue of transfers
// (native/support/poll/StationQueue.h) on the station's thread, never on the window's: the line's
// handshakes of the protocol layer, the opening reads, the option writes and the watchdog's lease.
// A request whose answer the view needs before it goes on waits for it while the window's events go
// on (painting and timers; the user's input waits until the request has ended), so a station that
// stalls never holds the window. Off the window's thread, without a device, or with the queue's
// transfers inline (tests), a request runs in place.
#include <functional>
#include <memory>
#include <QObject>

#include "interfaces/DeviceObj.h"

namespace tvk::native {
class DYN_CStation;
class DYN_CReplyBox;
} // namespace tvk::native

namespace tvk::dali {

class StationCalls {
public:
    // Answers of queued requests come back to the view's thread, while the view lets them (close()).
    explicit StationCalls(QObject* view);
    ~StationCalls();
    StationCalls(const StationCalls&) = delete;
    StationCalls& operator=(const StationCalls&) = delete;

    // The station behind the device (none: every request runs in place).
    void attach(const DevComPtr& device);
    // Runs call on the station's thread and returns once it has run; an exception it raised is
    // raised again here.
    void run(const std::function<void()>& call);
    // Queues call for the station's thread and returns at once; done runs on the view's thread after
    // it, unless the view has closed.
    void post(std::function<void(const DevComPtr& device)> call, std::function<void()> done);
    // The view goes: nothing comes back to it any more; what is queued still goes out.
    void close();

private:
    DevComPtr m_device;
    std::shared_ptr<native::DYN_CStation> m_station;
    std::shared_ptr<native::DYN_CReplyBox> m_reply;
};

} // namespace tvk::dali
