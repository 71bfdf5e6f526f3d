// Terminal and coupler views opened while the station stalls, over the serial line to the simulated
// station: the opening stops at its first lost answer, so the window is held one time-out at most,
// not one for each of its reads.
#include <QTimer>
#include <QTest>

#include "TermViewFixture.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "support/SimProcess.h"
#include "support/SimSerial.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

// Serves both as the port's time-out and as the base of the allowed lateness; if the two differed,
// the limit would no longer mean one time-out.
constexpr int kTimeoutMs = 500;

struct StalledView {
    const char* stationFile;
    const char* progId;
    const char* deviceName;
    int position;
    bool coupler;
};

const StalledView kStalledViews[] = {
    {"analog.xml", "TvkTerm.clsQT4264", "QT4264-0000", 2, false},
    {"analog.xml", "TvkTerm.clsQT3552", "QT3552-0000", 7, false},
    {"serial.xml", "TvkTerm.clsQT6551", "QT6551-0000", 1, false},
    {"coupler-hv5850.xml", "TvkTerm.clsSpecificHV5850", "HV5850-0000", 0, true},
    {"coupler-hv3580.xml", "TvkTerm.clsSpecificHV3580", "HV3580-0000", 0, true},
};

class OpeningStall : public TermViewTest {
protected:
    xml::Node nodeOf(const StalledView& v)
    {
        Opening o;
        o.progId = QLatin1String(v.progId);
        o.position = v.position;
        o.deviceName = QLatin1String(v.deviceName);
        xml::Node d = deviceNode(o);
        // Only the coupler views get a Tables element, with table 100 of length 256; the same flag
        // later puts "100" instead of "0" into the parameter text.
        if (v.coupler) {
            xml::Node t = d.appendElement(QStringLiteral("Tables")).appendElement(QStringLiteral("Table"));
            t.setAttribute(QStringLiteral("Number"), QStringLiteral("100"));
            t.setAttribute(QStringLiteral("Length"), QStringLiteral("256"));
        }
        return d;
    }
};

} // namespace

TEST_F(OpeningStall, AViewOpenedInAStallHoldsTheWindowOneTimeOutAtMost)
{
    for (const StalledView& v : kStalledViews) {
        SCOPED_TRACE(v.progId);
        SimProcess sim(QLatin1String(v.stationFile));
        ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
        std::shared_ptr<devcom::SerialDeviceObj> serial;
        ASSERT_TRUE(openSerialTo(sim, 7, kTimeoutMs, serial));
        xml::Node node = nodeOf(v);
        // The stall begins after the port is open, since opening it must succeed. At 2000 ms it
        // outlasts several time-outs of 500 ms, so a view that went on to a second read would be
        // held about 1000 ms and exceed the limit.
        ASSERT_TRUE(sim.command(QStringLiteral("stall 2000")).startsWith(QLatin1String("ok")));

        forms::ScopedMsgBoxAnswer answers;
        WindowLateness lateness;
        bool opened = false;
        // The opening runs from the event loop that qWaitFor turns, so its blocking falls between
        // the making of lateness and stop().
        QTimer::singleShot(20, [&] {
            hostView(QLatin1String(v.progId), node, DevComPtr(serial),
                     paramsText(7, QLatin1String(v.coupler ? "100" : "0")), QSize(900, 600));
            opened = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 15000));
        lateness.stop();
        EXPECT_LT(static_cast<double>(lateness.worstMs()), kTimeoutMs + WindowLateness::allowedMs())
            << lateness.describe();
        // Guards against an empty pass: a view whose reads were answered would also be quick, but
        // its frame would be enabled.
        EXPECT_FALSE(ctl(QStringLiteral("Frame_0"))->isEnabled()) << "nothing was read";
        // The view was given this port as its device, so it goes before the port is closed.
        m_view.reset();
        EXPECT_EQ(serial->PortClose(), ComErrNo);
    }
    qunsetenv("TARVIK_SERIAL_DEVICE_7");
}

} // namespace tvk::test
