#pragma once
// Answers lost one at a time at each request of a step (a view's opening, say): the step runs once
// whole to count its requests, then once for each of them, N = 0, 1, 2, ..., with the answer of its
// N-th request of any kind lost (the request reaches the station and takes effect, nothing comes
// back). What the step left is checked after each run, with the request lost named in the trace
// and the boxes the run showed answered and kept.
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "platform/forms/MsgBox.h"
#include "sim/lib/SimDeviceObj.h"

namespace tvk::test {

// "RegSyncReadReq 1/0/32": the method and the position, table or channel and first register.
inline std::string requestText(const sim::SimDeviceObj::Call& c)
{
    return c.method.toStdString() + " " + std::to_string(c.position) + "/" + std::to_string(c.tableOrChannel) + "/"
        + std::to_string(c.first);
}

// whole: looks at what the step left when every answer came (before the losses).
inline void eachAnswerLost(sim::SimDeviceObj& dev, const std::function<void()>& step, const std::function<void()>& whole,
                           const std::function<void(const sim::SimDeviceObj::Call& lost,
                                                    const forms::ScopedMsgBoxAnswer& boxes)>& check)
{
    dev.clearCalls();
    step();
    const size_t requests = dev.calls().size();
    ASSERT_GT(requests, 0u) << "the step sends no request";
    whole();
    for (size_t n = 0; n < requests; ++n) {
        SCOPED_TRACE(n);
        dev.clearCalls();
        sim::SimDeviceObj::Failure f;
        f.after = static_cast<int>(n);
        f.answerLost = true;
        dev.addFailure(f);
        forms::ScopedMsgBoxAnswer boxes;
        step();
        dev.clearFailures();
        ASSERT_GT(dev.calls().size(), n) << "the step sent fewer requests";
        const sim::SimDeviceObj::Call lost = dev.calls()[n];
        SCOPED_TRACE(requestText(lost));
        check(lost, boxes);
    }
}

} // namespace tvk::test
