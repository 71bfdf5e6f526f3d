#pragma once
// A device object that passes every call on to another and records the requests that the link
// lost, by the one rule of interfaces/DevErr.h: an answer lost (none, a broken one, one for another
// request or from another station) or a request not sent (a port that is not open), and a call that
// failed as a call. Answers in which the station itself reports an
// error about the request (no such table, offset or length) are the station's answers, not link
// failures. The scan reads through it, so that a station that
// stops answering in the middle of a scan is told apart from a complete scan.
//
// Once kGiveUpAfter requests in a row were lost, the link counts as gone: the register requests
// that follow are not sent any more and fail at once as the last one did (returned or thrown
// alike), so that a scan of a station that went away ends in moments rather than waiting out the
// time-out of every remaining request.
#include <cstdint>

#include "interfaces/DeviceObj.h"
#include "platform/devcom/DeviceObjForwarder.h"

namespace tvk::station {

struct LinkFailures {
    // Lost requests in a row after which the link counts as gone.
    static constexpr int kGiveUpAfter = 3;

    int count = 0;                  // requests sent (or meant to be) that got no valid answer
    int notSent = 0;                // requests not sent at all once the link counted as gone
    int firstPosition = -1;         // the position the first lost request was for
    int32_t firstCode = ComErrNo;   // its device error code (ComErrNotSent without a device object)
    int inARow = 0;                 // lost requests since the last answer
    int32_t lastCode = ComErrNo;    // the code of the last lost request
    bool lastThrew = false;         // the last lost request failed as a call

    bool any() const { return count > 0; }
    // The link was gone when the requests ended: the last kGiveUpAfter requests were all lost.
    bool linkGone() const { return inARow >= kGiveUpAfter; }
};

class LinkFailureRecorder : public devcom::DeviceObjForwarder {
public:
    static constexpr int kGiveUpAfter = LinkFailures::kGiveUpAfter;

    // inner may be null: every request then fails as a call.
    LinkFailureRecorder(IHvDeviceObj* inner, LinkFailures& failures) : DeviceObjForwarder(inner), m_failures(failures) {}

    // True for the codes that mean the request or its answer was lost on the link.
    static bool isLinkFailure(int32_t code);

    // The register requests are watched; the port, the parameter object and the byte channel are
    // passed on unwatched (the scan uses none of them).
    TVK_DEVICE_OBJ_REGISTER_REQUESTS;

private:
    // Runs one call of the inner object for a position, recording a lost request; a failed call is
    // recorded and thrown on.
    template <typename Call>
    int32_t watch(int32_t position, Call call);
    void record(int32_t position, int32_t code, bool threw);

    LinkFailures& m_failures;
};

} // namespace tvk::station
