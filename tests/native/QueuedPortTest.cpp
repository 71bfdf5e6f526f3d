// A transfer queued in a station's queue goes out on the port it was queued for or nowhere: when the
// device object was opened on another port before the transfer's turn came (a dialog trying the
// ports, a login to another one), the transfer is not sent; opened again on the same port, it goes
// out.
#include <atomic>
#include <functional>
#include <future>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaces/DevErr.h"
#include "native/support/poll/StationQueue.h"
#include "platform/devcom/QueuedTransfers.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"

using namespace tvk;
using namespace tvk::native;

TEST(QueuedPort, ATransferQueuedForOnePortNeverGoesOutOnAnother)
{
    DYN_CStation::setInline(false);
    test::SimProcess first(QStringLiteral("demo.xml"));
    test::SimProcess other(QStringLiteral("demo.xml"));
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    std::shared_ptr<devcom::SerialDeviceObj> serial;
    ASSERT_TRUE(test::openSerialTo(other, 22, 500, serial));
    ASSERT_TRUE(test::openSerialTo(first, 21, 500, serial));

    // A job writes through the station's own calls, or (as the drive, panel and lighting views do)
    // through the device object itself.
    const auto throughStation = [](DYN_CStation& s, const uint16_t* on) { return s.write(110, 4, 1, on); };
    const auto throughDevice = [](DYN_CStation& s, const uint16_t* on) {
        return s.device()->RegSyncWriteReq(0, 110, 4, 1, on);
    };
    const struct {
        const char* name;
        std::function<int32_t(DYN_CStation&, const uint16_t*)> write;
        bool closedBetween;
        int reopenedOn;
        bool sent;
    } cases[] = {
        {"station, opened again on the same port", throughStation, false, 21, true},
        {"station, opened on another port", throughStation, false, 22, false},
        {"device object, opened again on the same port", throughDevice, false, 21, true},
        {"device object, opened on another port", throughDevice, false, 22, false},
        {"device object, closed, then opened on another port", throughDevice, true, 22, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (test::SimProcess* sim : {&first, &other})
            ASSERT_TRUE(sim->command(QStringLiteral("poke 0 110 4 0")).startsWith(QLatin1String("ok")));
        serial->params().setPort(21);
        ASSERT_EQ(serial->PortOpen(), 1);
        if (c.closedBetween)
            ASSERT_EQ(serial->PortClose(), ComErrNo);
        const std::shared_ptr<DYN_CStation> station = DYN_CStation::of(serial);
        // The queue is busy with a job of its own while the object is opened anew; an output's write
        // waits behind it.
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        station->post([opened](DYN_CStation&) { opened.wait(); });
        std::atomic<int32_t> code{-1};
        station->post([&code, write = c.write](DYN_CStation& s) {
            const uint16_t on = 0x0100;
            code = write(s, &on);
        });
        serial->params().setPort(c.reopenedOn);
        ASSERT_EQ(serial->PortOpen(), 1);
        gate.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&code] { return code != -1; }, 5000));
        EXPECT_EQ(code, c.sent ? ComErrNo : ComErrNotSent);
        EXPECT_EQ(first.peek(0, 110, 4), c.sent ? 0x0100 : 0);
        EXPECT_EQ(other.peek(0, 110, 4), 0) << "nothing went out on the other port";
        EXPECT_TRUE(QTest::qWaitFor([&serial] { return !devcom::queuedTransfersPending(serial.get()); }, 5000));
        // A transfer outside the queue goes out on the port open now.
        const uint16_t now = 0x0200;
        EXPECT_EQ(serial->RegSyncWriteReq(0, 110, 4, 1, &now), ComErrNo);
        EXPECT_EQ((c.reopenedOn == 21 ? first : other).peek(0, 110, 4), 0x0200);
    }
    EXPECT_EQ(serial->PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_21");
    qunsetenv("TARVIK_SERIAL_DEVICE_22");
    DYN_CStation::setInline(true);
}

// A lease given back while the station stalls is under way when a close waits out its bound: the
// close waits for its attempt under way, not for every attempt the command would make.
TEST(QueuedPort, AClosesWaitForAGiveBackEndsWithItsAttemptUnderWay)
{
    DYN_CStation::setInline(false);
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    std::shared_ptr<devcom::SerialDeviceObj> serial;
    constexpr int kTimeoutMs = 300;
    ASSERT_TRUE(test::openSerialTo(sim, 23, kTimeoutMs, serial));
    ASSERT_TRUE(sim.command(QStringLiteral("stall 30000")).startsWith(QLatin1String("ok")));
    const std::shared_ptr<DYN_CStation> station = DYN_CStation::of(serial);
    constexpr int kAttempts = 8;
    std::atomic<bool> started{false};
    std::atomic<int> result{1};
    station->post([&](DYN_CStation& s) {
        started = true;
        result = s.leaseCommand(0, kAttempts, {});
    });
    ASSERT_TRUE(QTest::qWaitFor([&started] { return started.load(); }, 5000)) << "the give-back is under way";
    constexpr int kBoundMs = 100;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(devcom::closeAfterQueuedTransfers(serial.get(), kBoundMs, [] {}));
    EXPECT_LT(clock.elapsed(), kBoundMs + 2 * kTimeoutMs + 300 * test::kTimeAllowance)
        << "the bound and the attempt under way, not " << kAttempts << " attempts";
    ASSERT_TRUE(QTest::qWaitFor([&serial] { return !devcom::queuedTransfersPending(serial.get()); }, 5000));
    EXPECT_EQ(result, -32763) << "not given back";
    EXPECT_EQ(serial->PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_23");
    DYN_CStation::setInline(true);
}
