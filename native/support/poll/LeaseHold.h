#pragma once
// A view that keeps the station's process-data lease without polling it (the stepper page drives its
// motor through the process image) holds the station's one lease with every live view of the
// station: taken or joined through the station's queue, renewed there when it is due while no
// polling engine of the station renews it (the view looks at its own timer's steps, kLookMs
// apart), and let go with the view; the last holder gives it back.
#include <functional>
#include <memory>
#include <QObject>

#include "interfaces/DeviceObj.h"
#include "native/support/poll/StationQueue.h"

namespace tvk::native {

class DYN_CLeaseHold : public QObject {
public:
    // How often the view looks whether the lease is due (it is renewed every 2.5 s).
    static constexpr int kLookMs = 250;

    using Clock = std::function<uint32_t()>;
    // clock: milliseconds, the polling engines' steady clock by default (one clock for every holder
    // of a station).
    explicit DYN_CLeaseHold(Clock clock = {}, QObject* parent = nullptr);
    ~DYN_CLeaseHold() override;

    // Takes the lease of the station behind the device, or joins it where another view holds it;
    // granted hears on this thread whether the station holds it for the view.
    void take(const DevComPtr& device, std::function<void(bool granted)> granted);
    // Lets go of the lease: given back (through the queue) when no other view holds it.
    void release();
    bool holding() const { return m_station != nullptr; }
    // A step of the view's timer: the lease is renewed when it is due and no polling engine of the
    // station runs (that renews it at its own steps).
    void look();
    // The polling engines' clock.
    static uint32_t steadyMs();

private:

    Clock m_clock;
    std::shared_ptr<DYN_CStation> m_station;
    std::shared_ptr<DYN_CReplyBox> m_reply;
};

} // namespace tvk::native
