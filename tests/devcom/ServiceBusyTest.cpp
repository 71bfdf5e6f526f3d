// The coupler service while the coupler stays busy with a command: the service looks at the status
// until the outcome comes or its wait is up, and a request made on the window's thread never holds
// the window meanwhile.
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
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

// The station program stalls while service requests are made on the window's thread over the serial
// line: each request waits out its time-out beside the window, tells its answer as lost, and the
// window answered all the while, whichever request it was (every caller of the service).
TEST(ServiceBusy, AStalledStationNeverHoldsTheWindowForAnyRequest)
{
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    std::shared_ptr<devcom::SerialDeviceObj> serial;
    ASSERT_TRUE(openSerialTo(sim, 9, 500, serial));
    test::ThreadNotingDevice dev{DevComPtr(serial)};
    devcom::HvService service;
    int32_t value = 0;
    const struct {
        const char* name;
        std::function<int32_t()> request;
    } requests[] = {
        {"write protection", [&] { return service.WriteProtectionReq(&dev, -1); }},
        {"checksum", [&] { return service.ChecksumReq(&dev, value); }},
        {"station id", [&] { return service.ReadStationIdReq(&dev, value); }},
        {"terminal bus reset", [&] { return service.ResetTerminalBusReq(&dev); }},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(sim.command(QStringLiteral("stall 1500")).startsWith(QLatin1String("ok")));
        const qint64 from = dev.now();
        test::WindowLateness lateness;
        const int32_t result = r.request();
        test::expectWindowAnswered(lateness, "a service request in a stall");
        EXPECT_TRUE(comErrAnswerLost(result)) << result;
        EXPECT_EQ(dev.onWindowThreadSince(from), 0) << "a request ran on the window's thread";
        ASSERT_TRUE(sim.command(QStringLiteral("stall 0")).startsWith(QLatin1String("ok")));
        QTest::qWait(100);   // the late answers come and are left behind
    }
    EXPECT_EQ(serial->PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_9");
}
