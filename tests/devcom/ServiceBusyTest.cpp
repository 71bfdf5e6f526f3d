// The coupler service while the coupler stays busy with a command: the service looks at the status
// until the outcome comes or its wait is up, and a request made on the window's thread never holds
// the window meanwhile.
#include <memory>

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/ThreadNotingDevice.h"
#include "support/WindowLateness.h"

using namespace tvk;
using namespace tvk::family;

namespace {

std::shared_ptr<sim::SimDeviceObj> coupler(int busyMs)
{
    QString error;
    std::shared_ptr<sim::Station> s(
        sim::Station::fromXml(QStringLiteral("<Station name=\"busy\"><Coupler type=\"8550\" commandBusyMs=\"%1\"/>"
                                             "<Terminal word=\"0x8401\"/></Station>")
                                  .arg(busyMs),
                              &error)
            .release());
    EXPECT_TRUE(s) << error.toStdString();
    return std::make_shared<sim::SimDeviceObj>(s);
}

} // namespace

TEST(ServiceBusy, TheWaitForABusyCouplerEndsWithItsOutcomeOrWhenItsTimeIsUp)
{
    const struct {
        int busyMs;
        int32_t expected;   // 0: the checksum came
        qint64 atLeastMs;   // the request lasted at least / less than
        qint64 belowMs;
    } cases[] = {
        {0, 0, 0, 200},
        {400, 0, 400, devcom::kServiceBusyWaitMs},
        {devcom::kServiceBusyWaitMs + 2000, devcom::kServiceBusy, devcom::kServiceBusyWaitMs,
         devcom::kServiceBusyWaitMs + 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.busyMs);
        const std::shared_ptr<sim::SimDeviceObj> sim = coupler(c.busyMs);
        test::ThreadNotingDevice dev{DevComPtr(sim)};
        devcom::HvService service;
        int32_t checksum = -1;

        test::WindowLateness lateness;
        QElapsedTimer took;
        took.start();
        const int32_t result = service.ChecksumReq(&dev, checksum);
        const qint64 ms = took.elapsed();
        test::expectWindowAnswered(lateness, "while the coupler was busy");

        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(checksum, c.expected == 0 ? static_cast<int32_t>(sim->station().checksum()) : -1)
            << "a checksum only from an outcome that came";
        EXPECT_GE(ms, c.atLeastMs);
        EXPECT_LT(static_cast<double>(ms), static_cast<double>(c.belowMs) + test::WindowLateness::allowedMs());
        EXPECT_EQ(dev.onWindowThreadSince(0), 0) << "no request on the window's thread";
        EXPECT_GE(dev.requests(), 2);
    }
}
