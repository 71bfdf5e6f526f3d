// The project's online state: login with its test reads, logout with the write protection, as a
// table of cases over the in-process simulated station.
#include <functional>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "LoginSupport.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/station/clsProject.h"
#include "sim/lib/SimDeviceObj.h"

using namespace tvk;
using namespace tvk::app;
using tvk::sim::SimDeviceObj;

namespace {

// Puts clsProject through one login or logout per table row and compares the state, events,
// service calls, port calls and report lines it leaves. The fixture hangs a simulated device, a
// recording service, the report box and the access level into the shared objects, and a handler
// writes each state event into the trace the service also uses. The test first reaches the start
// state, then wipes that history and injects the row's failures, so only the transition under test
// is judged. Port calls come from the device's own log.
struct OnlineCase {
    const char* name;
    bool startOnline;
    bool target;
    int accessLevel;
    std::function<void(SimDeviceObj&)> prepare;   // failures to inject after the start state
    // Drops only the global pointer; the fixture keeps its own, so the call log can still be read
    // afterwards.
    bool noDevice;
    // Expected.
    bool online;
    QStringList trace;        // events ("event(1)"), service and port calls, in order
    QStringList boxLines;     // the report box's lines, a "*" ending one matches any rest
    // Counts failed reads too: one injected failure followed by an answer gives 2.
    int testReads;
};

class ProjectOnline : public testing::TestWithParam<OnlineCase> {
protected:
    void SetUp() override
    {
        dev = SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
        Globals& g = globals();
        g.gobjDevCom = dev;
        g.gobjService = std::make_shared<test::RecordingService>(trace);
        g.gtxtLogBox = &box;
        clsCommon::instance().setAccessLevel(GetParam().accessLevel);
        QObject::connect(&clsProject::instance(), &clsProject::ProjectStateChangeOnline, &clsProject::instance(),
                         [this](bool online) {
                             trace << QStringLiteral("event(%1)").arg(online ? 1 : 0);
                             // Read inside the handler to show whether the state had already
                             // switched when the event went out.
                             onlineSeenByHandler = clsProject::instance().Online();
                             // 0 means no close had been tried when the handler ran; -1 remains if
                             // no event came.
                             closesAtEvent = static_cast<int>(dev->callsOf(QStringLiteral("PortClose")).size());
                         });
    }

    test::LoginEnvironment env;
    std::shared_ptr<SimDeviceObj> dev;
    QPlainTextEdit box;
    QStringList trace;
    bool onlineSeenByHandler = false;
    int closesAtEvent = -1;
};

// Found by GoogleTest through argument-dependent lookup, so a failing row prints its name and not
// the raw bytes of the struct.
void PrintTo(const OnlineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Keeps opens and closes in call order and marks one that threw with "!", so a failed attempt
// differs from a successful one.
QStringList portCalls(const SimDeviceObj& dev)
{
    QStringList calls;
    for (const SimDeviceObj::Call& c : dev.calls()) {
        if (c.method == QLatin1String("PortOpen") || c.method == QLatin1String("PortClose"))
            calls << c.method + (c.threw ? QStringLiteral("!") : QString());
    }
    return calls;
}

TEST_P(ProjectOnline, Transition)
{
    const OnlineCase& c = GetParam();
    clsProject& project = clsProject::instance();
    if (c.startOnline) {
        project.setOnline(true);
        ASSERT_TRUE(project.Online());
    }
    // A row that starts online has just logged in; without this its PortOpen, event(1) and test
    // read would count towards the logout.
    dev->clearCalls();
    trace.clear();
    box.clear();
    if (c.prepare)
        c.prepare(*dev);
    if (c.noDevice)
        globals().gobjDevCom.reset();

    project.setOnline(c.target);

    int events = 0;
    for (const QString& t : trace)
        events += t.startsWith(QLatin1String("event")) ? 1 : 0;
    EXPECT_EQ(project.Online(), c.online);
    // Without an event the two handler fields hold older values, so they are compared only when
    // one came.
    if (events > 0) {
        EXPECT_EQ(onlineSeenByHandler, c.target) << "the state changes before the event";
        EXPECT_EQ(closesAtEvent, 0) << "the port is closed only after the handler has run";
    }

    // The trace of events and service calls, and the port calls of the device object.
    QStringList expectedTrace, expectedPorts;
    // Splits {"event(0)", "PortClose"} into one entry for each list. The order between the lists
    // is lost here; closesAtEvent covers the close.
    for (const QString& t : c.trace)
        (t.startsWith(QLatin1String("Port")) ? expectedPorts : expectedTrace) << t;
    EXPECT_EQ(trace, expectedTrace);
    EXPECT_EQ(portCalls(*dev), expectedPorts);
    EXPECT_EQ(static_cast<int>(dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size()), c.testReads);

    const QStringList lines = test::boxLines(&box);
    // Must stop on a mismatch, as the loop indexes the expected lines by the actual count.
    ASSERT_EQ(lines.size(), c.boxLines.size()) << box.toPlainText().toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        const QString& want = c.boxLines[i];
        if (want.endsWith(QLatin1Char('*')))
            EXPECT_TRUE(lines[i].startsWith(want.chopped(1))) << lines[i].toStdString();
        else
            EXPECT_EQ(lines[i], want);
    }
}

void failReads(SimDeviceObj& d, int times)
{
    d.addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, -1, times, false, ComErrTimeout1});
}

// Each failed read writes a line numbered from 0, so two failures give "0 Timeout", "1 Timeout"
// and 3 reads. After the fourth failure the login gives up, closes the port and raises no event.
const OnlineCase kCases[] = {
    {"AnswersFirstTry", false, true, 2, nullptr, false, true, {"PortOpen", "event(1)"}, {}, 1},
    {"AnswersSecondTry", false, true, 2, [](SimDeviceObj& d) { failReads(d, 1); }, false, true,
     {"PortOpen", "event(1)"}, {"0 Timeout"}, 2},
    {"ReadFailsAsACall", false, true, 2,
     [](SimDeviceObj& d) {
         d.addFailure({QStringLiteral("VbRegSyncReadReq"), -1, -1, -1, 2, true, ComErrSendTel});
     },
     false, true, {"PortOpen", "event(1)"}, {"0 Timeout", "1 Timeout"}, 3},
    {"NeverAnswersClosesThePort", false, true, 2, [](SimDeviceObj& d) { failReads(d, -1); }, false, false,
     {"PortOpen", "PortClose"}, {"0 Timeout", "1 Timeout", "2 Timeout", "3 Timeout", "Login: *"}, 4},
    {"PortOpenFailsStaysOffline", false, true, 2,
     [](SimDeviceObj& d) { d.throwNext(QStringLiteral("PortOpen"), ComErrSendTel); }, false, false,
     {"PortOpen!", "PortClose"}, {"Login: *"}, 0},
    {"NoDeviceObjectStaysOffline", false, true, 2, nullptr, true, false, {}, {"Login: *"}, 0},
    {"LoginWhenOnline", true, true, 1, nullptr, false, true, {}, {}, 0},
    {"LogoutWhenOffline", false, false, 1, nullptr, false, false, {}, {}, 0},
    {"LogoutProduction", true, false, 2, nullptr, false, false, {"event(0)", "PortClose"}, {}, 0},
    {"LogoutDeveloper", true, false, 1, nullptr, false, false,
     {"WriteProtectionReq(-1)", "event(0)", "PortClose"}, {}, 0},
    {"LogoutClosesAFailingPort", true, false, 2,
     [](SimDeviceObj& d) { d.throwNext(QStringLiteral("PortClose"), ComErrSendTel); }, false, false,
     {"event(0)", "PortClose!"}, {}, 0},
};

// The row name becomes part of the test name, so it must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProjectOnline, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OnlineCase>& info) { return std::string(info.param.name); });

} // namespace
