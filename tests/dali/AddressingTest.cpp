// The scan and the addressing methods as plain state machines against a simulated line.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "DaliFixture.h"
#include "viewkit/ReportLine.h"
#include "views/dali/main/Addressing.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::test {

using namespace tvk::dali;

class DaliAddressing : public DaliLinkTest {
public:
    using DaliLinkTest::line;
    void SetUp() override
    {
        dali::setEnglish(true);
        m_ctx.link = &m_link;
        m_ctx.devices = &m_devices;
        m_ctx.status = [this](const QString& s) { m_status = s; };
        m_ctx.addRow = [this](int count, int address) { m_rows.push_back({count, address}); };
        m_ctx.message = [this](const QString& text, const QString&, forms::MsgBox::Icon icon) {
            m_messages << text;
            m_icons.push_back(icon);
        };
        m_ctx.rebuild = [this] { ++m_rebuilds; };
    }
    // Steps until finished; false when it did not finish within the limit.
    static bool runToEnd(const std::function<bool()>& step, int limit = 5000)
    {
        for (int i = 0; i < limit; ++i)
            if (step())
                return true;
        return false;
    }
    std::vector<int> lineAddresses()
    {
        std::vector<int> out;
        for (const sim::SimBallast& b : line().ballasts)
            out.push_back(b.shortAddress);
        return out;
    }
    std::vector<int> known()
    {
        std::vector<int> out;
        for (const clsDevice& d : m_devices.list())
            out.push_back(d.m_nShortAddress);
        return out;
    }

    KnownDevices m_devices;
    AddressingContext m_ctx;
    QString m_status;
    std::vector<std::pair<int, int>> m_rows;
    QStringList m_messages;
    std::vector<forms::MsgBox::Icon> m_icons;
    int m_rebuilds = 0;
};

TEST_F(DaliAddressing, TheScanRecordsEveryAnsweringAddressAndMarksSharedOnes)
{
    // Two ballasts share address 4: their answers come garbled (a device there, in conflict) or
    // as a collision, which the scan takes for no device.
    struct Case {
        const char* name;
        const char* options;
        std::vector<int> known;
    };
    const Case cases[] = {
        {"garbled answers", "", {4, 9}},
        {"colliding answers", "<Option name=\"multiAnswer\" value=\"collision\"/>", {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("4:1;4:2;9:3"), {"byte", false, false}, QString::fromLatin1(c.options));
        m_devices.clear();
        m_devices.add(KnownDevices::at(30));
        m_rebuilds = 0;
        DeviceScan scan(m_ctx);   // a scan that reads every address replaces the list (30 is gone)
        EXPECT_EQ(scan.step(true, false), 0);
        int steps = 0;
        int result = 0;
        while ((result = scan.step(false, false)) == 0 && steps < 100)
            ++steps;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(steps, 64) << "one step per address, then the end";
        EXPECT_EQ(known(), c.known);
        if (m_devices.find(4))
            EXPECT_TRUE(m_devices.find(4)->m_bDALIConflict);
        EXPECT_FALSE(m_devices.find(9)->m_bDALIConflict);
        EXPECT_EQ(m_rebuilds, 1);
    }
}

TEST_F(DaliAddressing, CancellingTheScanKeepsWhatWasFound)
{
    open(QStringLiteral("2:1;40:3"));
    DeviceScan scan(m_ctx);
    scan.step(true, false);
    for (int i = 0; i < 21; ++i)
        scan.step(false, false);
    EXPECT_EQ(scan.step(false, true), 1);
    EXPECT_EQ(known(), (std::vector<int>{2}));
    EXPECT_EQ(scan.state(), 0);
}

// A station that stops answering during a scan is no line of empty addresses: the scan ends at
// once, saying so; what was found before stays, nothing after it is recorded.
TEST_F(DaliAddressing, AStationThatStopsAnsweringEndsTheScan)
{
    open(QStringLiteral("3:1;40:3"));
    DeviceScan scan(m_ctx);
    scan.step(true, false);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(scan.step(false, false), 0);
    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    EXPECT_EQ(scan.step(false, false), -1);
    EXPECT_EQ(scan.state(), 0);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("The station does not answer: the operation was stopped; nothing after this "
                                            "was read from the DALI line or sent to it."));
    EXPECT_EQ(m_icons[0], forms::MsgBox::Icon::Critical);
    m_sim->clearFailures();
    EXPECT_EQ(scan.step(false, true), 1);   // the view ends it so
    EXPECT_EQ(known(), (std::vector<int>{3}));

    // A new scan finds the line as it is.
    m_messages.clear();
    m_devices.clear();
    scan.step(true, false);
    while (scan.step(false, false) == 0) {
    }
    EXPECT_EQ(known(), (std::vector<int>{3, 40}));
    EXPECT_TRUE(m_messages.isEmpty());
}

// Every addressing method that reads the line stops when the station does not answer, says so
// once, and records nothing it did not read: a silent station is never a free address, a missing
// answer to COMPARE or a lamp put back.
TEST_F(DaliAddressing, AddressingStopsWhenTheStationDoesNotAnswer)
{
    struct Case {
        const char* name;
        int callsBefore;   // register calls answered before the station stops
        std::function<bool(DaliAddressing&)> run;
    };
    auto random = [](DaliAddressing& t) {
        RandomAddressing run(t.m_ctx);
        run.options.newInstallation = false;
        run.step(true, false);
        const bool ended = runToEnd([&] { return run.step(false, false); });
        run.step(false, true);
        return ended;
    };
    auto physical = [](DaliAddressing& t) {
        PhysicalSelection run(t.m_ctx);
        run.step(true, false);
        t.line().ballasts[0].lampRemoved = true;
        const bool ended = runToEnd([&] { return run.step(false, false); }, 100);
        run.step(false, true);
        return ended;
    };
    auto change = [](DaliAddressing& t) {
        t.m_devices.clear();
        clsDevice d = KnownDevices::at(3);
        d.m_nNewShortAddress = 7;
        t.m_devices.add(d);
        ChangeAddresses run(t.m_ctx);
        run.step(true, false);
        return runToEnd([&] { return run.step(false, false); }, 100);
    };
    const Case cases[] = {
        {"random addressing", 400, random},
        {"physical selection", 200, physical},
        {"address change", 60, change},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("3:1;-:0x200000"));
        m_messages.clear();
        m_devices.clear();
        m_devices.add(KnownDevices::at(3));
        m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1, c.callsBefore});
        EXPECT_TRUE(c.run(*this));
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("The station does not answer")));
        for (const clsDevice& d : m_devices.list())
            EXPECT_NE(line().byShortAddress(d.m_nShortAddress), nullptr) << "a device recorded that is not there";
    }

    // Single assignment: the list stays as it was.
    open(QStringLiteral("3:1"));
    m_messages.clear();
    m_devices.clear();
    m_devices.add(KnownDevices::at(3));
    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    singleAssignment(m_ctx, 9);
    EXPECT_EQ(known(), (std::vector<int>{3}));
    EXPECT_EQ(m_messages.size(), 1);

    // Its answers lost from the store on, the line may have taken the address: that is said.
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        open(QStringLiteral("3:1"));
        m_messages.clear();
        m_devices.clear();
        m_devices.add(KnownDevices::at(3));
        sim::SimDeviceObj::Failure lost{QString(), -1, -1, -1, -1, false, ComErrTimeout1, k};
        lost.answerLost = true;
        m_sim->addFailure(lost);
        singleAssignment(m_ctx, 9);
        m_sim->clearFailures();
        if (m_messages.isEmpty()) {
            EXPECT_GT(k, 10) << "the run went through";
            break;
        }
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_EQ(known(), (std::vector<int>{3}));
        // Whenever the ballast took the address, the stop says it may have.
        if (line().ballasts[0].shortAddress == 9)
            EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Every device of the line may now answer at 9")))
                << m_messages[0].toStdString();
    }
}

// A stop once a frame was handed to the terminal (the answer of its toggle lost) says that the frame
// may have gone out, and that nothing went after it; a stop before it (the first read of the run
// lost) that nothing was sent after it. Both in the box and in the report box.
TEST_F(DaliAddressing, AStopSaysWhetherItsLastFrameMayHaveGoneOutAndTellsTheReportBox)
{
    const struct {
        const char* method;
        int after;
    } cases[] = {{"VbRegSyncWriteReq", 1}, {"VbRegSyncReadReq", 0}};
    for (const auto& c : cases) {
        const char* method = c.method;
        SCOPED_TRACE(method);
        open(QStringLiteral("3:1;-:0x200000"));
        m_messages.clear();
        m_devices.clear();
        m_devices.add(KnownDevices::at(3));
        sim::SimDeviceObj::Failure f;
        f.method = QLatin1String(method);
        f.after = c.after;
        f.answerLost = true;
        m_sim->addFailure(f);
        ScopedReportCapture report;
        RandomAddressing run(m_ctx);
        run.options.newInstallation = false;
        run.step(true, false);
        EXPECT_TRUE(runToEnd([&] { return run.step(false, false); }));
        run.step(false, true);
        ASSERT_EQ(m_messages.size(), 1);
        const bool write = QLatin1String(method) == QLatin1String("VbRegSyncWriteReq");
        EXPECT_EQ(m_messages[0].contains(QStringLiteral("may have gone out on the DALI line")), write)
            << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(write ? QStringLiteral("nothing after it was read from the DALI line or sent to it")
                                                 : QStringLiteral("nothing after this was read from the DALI line or sent to it")))
            << m_messages[0].toStdString();
        ASSERT_EQ(report.lines().size(), 1);
        EXPECT_TRUE(report.lines()[0].endsWith(m_messages[0])) << report.lines()[0].toStdString();
    }
}

// A new installation forgets the known devices only once the command that deletes their short
// addresses went out: a station silent before it, or a firmware run that does not start, leaves the
// list as it was (the view would otherwise store every known ballast as absent).
TEST_F(DaliAddressing, ANewInstallationThatDeletedNothingKeepsTheKnownDevices)
{
    const struct {
        const char* name;
        int callsBefore;   // register calls answered before the station stops; -1: it does not
        std::function<void()> run;
        std::vector<int> known;
    } cases[] = {
        {"random addressing, silent from the start", 0,
         [this] {
             RandomAddressing run(m_ctx);
             run.options.newInstallation = true;
             run.step(true, false);
             runToEnd([&] { return run.step(false, false); });
         },
         {3, 9}},
        {"physical selection, silent from the start", 0,
         [this] {
             PhysicalSelection run(m_ctx);
             run.options.newInstallation = true;
             run.step(true, false);
             runToEnd([&] { return run.step(false, false); }, 100);
         },
         {3, 9}},
        {"a firmware run that does not start", -1,
         [this] {
             FirmwareRandomAddressing run(m_ctx);
             run.options.newInstallation = true;
             m_link.image[kStatus] = {115, 3, 0};   // a status byte nobody sets
             run.step(true, false, false);
         },
         {3, 9}},
        {"random addressing that deleted the addresses", -1,
         [this] {
             RandomAddressing run(m_ctx);
             run.options.newInstallation = true;
             run.step(true, false);
             runToEnd([&] { return run.step(false, false); });
         },
         {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("3:0x100000;9:0x200000"), {"byte", false, false}, {}, QStringLiteral("1M"));
        m_devices.clear();
        m_devices.add(KnownDevices::at(3));
        m_devices.add(KnownDevices::at(9));
        if (c.callsBefore >= 0)
            m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1, c.callsBefore});
        c.run();
        EXPECT_EQ(known(), c.known);
    }
}

// A new installation stopped by the station anywhere: once the run removed (or may have removed) the
// short addresses, the stop says that every device it did not address has none, and that a new run
// without a new installation addresses them; that run meets what the first left and addresses every
// device without moving those the first one addressed. Stopped before that, the stop says nothing of it.
TEST_F(DaliAddressing, ANewInstallationStoppedSaysWhereTheDevicesStand)
{
    int told = 0;
    int untold = 0;
    for (int k = 0; k < 700; k += 9) {
        SCOPED_TRACE(k);
        open(QStringLiteral("3:0x100000;9:0x200000"));
        m_messages.clear();
        m_devices.clear();
        sim::SimDeviceObj::Failure lost{QString(), -1, -1, -1, -1, false, ComErrTimeout1, k};
        lost.answerLost = true;
        m_sim->addFailure(lost);
        RandomAddressing first(m_ctx);
        first.options.newInstallation = true;
        first.step(true, false);
        runToEnd([&] { return first.step(false, false); });
        m_sim->clearFailures();
        if (m_messages.isEmpty())
            break;   // the run went through
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join(QLatin1Char('\n')).toStdString();
        const bool someWithout = std::any_of(line().ballasts.begin(), line().ballasts.end(),
                                             [](const sim::SimBallast& b) { return b.shortAddress == 0xFF; });
        const bool says = m_messages[0].contains(QStringLiteral("removed the short address of every device"));
        if (someWithout) {
            EXPECT_TRUE(says) << m_messages[0].toStdString();
            EXPECT_TRUE(m_messages[0].contains(QStringLiteral("A new addressing without \"complete new installation\"")));
        }
        (says ? told : untold) += 1;
        // Every device recorded answers where the list has it.
        std::map<int, int> addressed;
        for (const clsDevice& d : m_devices.list()) {
            ASSERT_NE(line().byShortAddress(d.m_nShortAddress), nullptr);
            addressed[d.m_nShortAddress] = static_cast<int>(line().byShortAddress(d.m_nShortAddress)->randomAddress);
        }

        // The second try, as the stop says: every device gets an address, those of the first keep theirs.
        m_messages.clear();
        RandomAddressing second(m_ctx);
        second.options.newInstallation = false;
        second.step(true, false);
        EXPECT_TRUE(runToEnd([&] { return second.step(false, false); }));
        second.step(false, true);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
        for (const sim::SimBallast& b : line().ballasts)
            EXPECT_NE(b.shortAddress, 0xFF);
        for (const auto& [address, random] : addressed)
            EXPECT_EQ(static_cast<int>(line().byShortAddress(static_cast<uint8_t>(address))->randomAddress), random);
    }
    EXPECT_GT(told, 0);
    EXPECT_GT(untold, 0);
}

TEST_F(DaliAddressing, RandomAddressingGivesTheFreeAddressesToTheUnaddressedDevices)
{
    open(QStringLiteral("3:0x0A0000;-:0x200000;-:0x7F1234;-:0xC00001"));
    RandomAddressing run(m_ctx);
    run.options.newInstallation = false;
    run.options.startAddress = 2;
    EXPECT_FALSE(run.step(true, false));
    ASSERT_TRUE(runToEnd([&] { return run.step(false, false); }));
    run.step(false, true);
    std::vector<int> addresses = lineAddresses();
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<int>{2, 3, 4, 5})) << "3 was in use and skipped";
    EXPECT_EQ(known(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(m_rows.size(), 3u);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(line().frames.back(), 0xA100) << "the stop terminates";
}

TEST_F(DaliAddressing, ANewInstallationReaddressesEveryDeviceFromTheStartAddress)
{
    open(QStringLiteral("3:1;7:2;-:3"));
    m_devices.add(KnownDevices::at(7));
    RandomAddressing run(m_ctx);
    run.options.newInstallation = true;
    run.options.deleteGroups = true;
    line().ballasts[0].groups = 0xFFFF;
    run.step(true, false);
    ASSERT_TRUE(runToEnd([&] { return run.step(false, false); }));
    std::vector<int> addresses = lineAddresses();
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(known(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(line().ballasts[0].groups, 0);
}

// A command without answer that the line garbled (a collision, a corrupt frame) stops the run and is
// told with the command: the broadcast remove from group 3 did not reach the devices, which keep the
// group, and no store goes on to build on it.
TEST_F(DaliAddressing, ACommandTheLineGarbledStopsTheRunAndSaysSo)
{
    for (const auto& [bits, said] : {std::pair{uint8_t{0x02}, "The DALI line reported a collision"},
                                     std::pair{uint8_t{0x04}, "The DALI line reported a corrupt frame"}}) {
        SCOPED_TRACE(said);
        open(QStringLiteral("3:1;7:2;-:3"));
        m_messages.clear();
        line().ballasts[0].groups = 0xFFFF;
        uint16_t frame = 0;
        uint8_t group = 3;
        ASSERT_EQ(buildFrame(cmd::RemoveFromGroup, group, kBroadcast, 0, frame), kOk);
        sim::findDaliMaster(m_sim->station())->lineFaults[frame] = bits;
        RandomAddressing run(m_ctx);
        run.options.newInstallation = false;
        run.options.deleteGroups = true;
        run.step(true, false);
        ASSERT_TRUE(runToEnd([&] { return run.step(false, false); }));
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
        EXPECT_TRUE(m_messages[0].startsWith(QString::fromLatin1(said))) << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("the run stops here"))) << m_messages[0].toStdString();
        EXPECT_EQ(line().ballasts[0].groups & 0x0008, 0x0008) << "the garbled remove reached the device";
        EXPECT_EQ(line().ballasts[0].groups & 0x0010, 0x0010) << "the run went on after it";
        EXPECT_EQ(line().ballasts[2].shortAddress, 0xFF) << "nothing was addressed after it";
    }
}

TEST_F(DaliAddressing, RandomAddressingStopsAtTheAddressLimit)
{
    open(QStringLiteral("62:1;63:2;-:3"));
    RandomAddressing run(m_ctx);
    run.options.newInstallation = false;
    run.options.startAddress = 62;
    run.step(true, false);
    ASSERT_TRUE(runToEnd([&] { return run.step(false, false); }));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("The maximal address (63) was reached!\r\nThe addressing will be terminate."));
    EXPECT_EQ(line().ballasts[2].shortAddress, 0xFF) << "nothing was programmed";
}

TEST_F(DaliAddressing, ALineWithoutTakingPartDevicesEndsAtTheFirstCompare)
{
    open(QStringLiteral("1:1"));
    RandomAddressing run(m_ctx);
    run.options.newInstallation = false;
    m_devices.add(KnownDevices::at(1));
    run.step(true, false);
    EXPECT_TRUE(run.step(false, false));
    EXPECT_TRUE(m_rows.empty());
    EXPECT_EQ(known(), (std::vector<int>{1}));
}

TEST_F(DaliAddressing, TheSearchHalvesWithRoundingToEven)
{
    EXPECT_EQ(RandomAddressing::middle(0, 0xFFFFFF), 0x800000u);
    EXPECT_EQ(RandomAddressing::middle(0x200000, 0xFFFFFF), 0x900000u);
    EXPECT_EQ(RandomAddressing::middle(0, 1), 0u);    // 0.5 goes to 0
    EXPECT_EQ(RandomAddressing::middle(0, 3), 2u);    // 1.5 goes to 2
}

TEST_F(DaliAddressing, PhysicalSelectionAddressesTheDeviceWhoseLampIsTakenOut)
{
    open(QStringLiteral("-:1;-:2"));
    PhysicalSelection run(m_ctx);
    run.options.startAddress = 10;
    run.step(true, false);
    for (int i = 0; i < 20; ++i)
        run.step(false, false);
    EXPECT_EQ(run.state(), 30) << "waits for a removed lamp";
    line().ballasts[1].lampRemoved = true;
    for (int i = 0; i < 20 && run.state() != 50; ++i)
        run.step(false, false);
    ASSERT_EQ(run.state(), 50) << "programmed, waits for the lamp";
    EXPECT_EQ(line().ballasts[1].shortAddress, 10);
    for (int i = 0; i < 10; ++i)
        run.step(false, false);
    EXPECT_EQ(run.state(), 50);
    line().ballasts[1].lampRemoved = false;
    for (int i = 0; i < 10 && run.state() != 30; ++i)
        run.step(false, false);
    EXPECT_EQ(run.state(), 30) << "and waits for the next lamp";
    EXPECT_EQ(m_rows, (std::vector<std::pair<int, int>>{{1, 10}}));
    EXPECT_EQ(known(), (std::vector<int>{10}));
    EXPECT_EQ(line().ballasts[1].actualLevel, 1) << "the next cycle dims it again";
    EXPECT_EQ(line().ballasts[0].shortAddress, 0xFF);
    run.step(false, true);
    EXPECT_EQ(line().frames.back(), 0xA100);
}

// A lamp that is never taken out, or never put back, ends the run after a bounded wait.
TEST_F(DaliAddressing, PhysicalSelectionWaitsForALampOnlySoLong)
{
    struct Case {
        const char* name;
        bool removeLamp;     // taken out (and never put back)
        int waitingState;
        QString message;
        int address;         // the programmed short address, or 0xFF
    };
    const Case cases[] = {
        {"no lamp is taken out", false, 30,
         QStringLiteral("No lamp was removed in time!\r\nThe addressing will be terminate."), 0xFF},
        {"the lamp is not put back", true, 50,
         QStringLiteral("The lamp was not reinserted in time!\r\nThe addressing will be terminate."), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("-:1"));
        m_messages.clear();
        line().ballasts[0].lampRemoved = c.removeLamp;
        PhysicalSelection run(m_ctx);
        run.step(true, false);
        int steps = 0;
        while (!run.step(false, false) && steps < 2 * PhysicalSelection::kMaxPolls)
            ++steps;
        EXPECT_LT(steps, 2 * PhysicalSelection::kMaxPolls) << "the wait ends";
        EXPECT_GE(steps, PhysicalSelection::kMaxPolls);
        EXPECT_EQ(m_messages, QStringList{c.message});
        EXPECT_EQ(run.state(), 0);
        EXPECT_EQ(line().ballasts[0].shortAddress, c.address);
        EXPECT_TRUE(m_rows.empty());
        EXPECT_TRUE(known().empty());
    }
}

TEST_F(DaliAddressing, SingleAssignmentRecordsWhatAnswersEvenWhenSeveralDo)
{
    struct Case {
        const char* name;
        const char* ballasts;
        const char* options;
        int address;
        std::vector<int> known;
        bool conflict;
        uint8_t answer = 0xFF;   // what the ballasts answer QUERY BALLAST
    };
    const Case cases[] = {
        {"one device", "1:1", "", 5, {5}, false},
        {"garbled answers", "1:1;2:2", "", 5, {5}, true},
        {"colliding answers", "1:1;2:2", "<Option name=\"multiAnswer\" value=\"collision\"/>", 5, {5}, true},
        {"an answer that is not YES", "1:1", "", 5, {}, false, 0x00},
        {"mask", "1:1;2:2", "", 255, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QString::fromLatin1(c.ballasts), {"byte", false, false}, QString::fromLatin1(c.options));
        for (sim::SimBallast& b : line().ballasts)
            b.queryBallastAnswer = c.answer;
        m_devices.clear();
        m_devices.add(KnownDevices::at(40));
        singleAssignment(m_ctx, c.address);
        EXPECT_EQ(known(), c.known);
        if (!c.known.empty())
            EXPECT_EQ(m_devices.find(c.address)->m_bDALIConflict, c.conflict);
        for (int a : lineAddresses())
            EXPECT_EQ(a, c.address);
    }
}

TEST_F(DaliAddressing, AddressChangeSwapsThroughAFreeAddressAndKeepsConflictFlags)
{
    open(QStringLiteral("1:1;2:2;5:3;5:4"));
    m_devices.add(KnownDevices::at(1));
    m_devices.add(KnownDevices::at(2));
    m_devices.add(KnownDevices::at(5, true));
    m_devices.find(1)->m_nNewShortAddress = 2;
    m_devices.find(2)->m_nNewShortAddress = 1;
    ChangeAddresses run(m_ctx);
    EXPECT_FALSE(run.step(true, false));
    ASSERT_TRUE(runToEnd([&] { return run.step(false, false); }, 100));
    EXPECT_EQ(lineAddresses(), (std::vector<int>{2, 1, 5, 5}));
    EXPECT_EQ(known(), (std::vector<int>{1, 2, 5}));
    EXPECT_TRUE(m_devices.find(5)->m_bDALIConflict);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("All addresses were changed!")});
    // The three moves of the swap went through 63.
    std::vector<uint16_t> dtr;
    for (uint16_t f : line().frames)
        if ((f >> 8) == 0xA3)
            dtr.push_back(f & 0xFF);
    EXPECT_EQ(dtr, (std::vector<uint16_t>{127, 3, 5}));
}

TEST_F(DaliAddressing, AddressChangeRefusesDuplicatesAndRemovesMaskedDevices)
{
    open(QStringLiteral("1:1;2:2;3:3"));
    for (int a : {1, 2, 3})
        m_devices.add(KnownDevices::at(a));
    m_devices.find(1)->m_nNewShortAddress = 3;
    ChangeAddresses run(m_ctx);
    EXPECT_TRUE(run.step(true, false));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("the following address is double: 3")});
    EXPECT_TRUE(line().frames.empty());

    m_messages.clear();
    m_devices.find(1)->m_nNewShortAddress = 1;
    m_devices.find(2)->m_nNewShortAddress = 255;
    run.step(true, false);
    ASSERT_TRUE(runToEnd([&] { return run.step(false, false); }, 100));
    EXPECT_EQ(lineAddresses(), (std::vector<int>{1, 0xFF, 3}));
    EXPECT_EQ(known(), (std::vector<int>{1, 3}));
}

// An address change whose station loses one answer anywhere in the run (the request taken, its
// answer lost): what the list says matches what the line holds, a device whose store may have been
// taken unanswered is listed at both addresses and named in the stop, the stop reports each device
// whose address was taken and no other, and the next start meets what the first left and ends with every device at
// its new address.
TEST_F(DaliAddressing, AnAddressChangeStoppedAnywhereIsFinishedByTheNextStart)
{
    // Ballast n has random address n; wanted: 1 → 2, 2 → 1 (a swap), 3 → 5, 4 → no address.
    const std::map<uint32_t, int> wanted{{1, 2}, {2, 1}, {3, 5}, {4, 255}};
    const auto setUp = [&] {
        open(QStringLiteral("1:1;2:2;3:3;4:4"));
        m_devices.clear();
        for (const auto& [random, to] : wanted) {
            clsDevice d = KnownDevices::at(static_cast<int>(random));
            d.m_nRandomAddress = static_cast<int32_t>(random);
            d.m_nNewShortAddress = static_cast<int16_t>(to);
            m_devices.add(d);
        }
        m_messages.clear();
    };
    const auto ballast = [this](uint32_t random) -> const sim::SimBallast& {
        for (const sim::SimBallast& b : line().ballasts)
            if (b.randomAddress == random)
                return b;
        ADD_FAILURE() << "no ballast " << random;
        return line().ballasts.front();
    };
    const auto runToEndOf = [this](ChangeAddresses& run) {
        if (run.step(true, false))
            return true;
        const bool ended = runToEnd([&] { return run.step(false, false); }, 100);
        run.step(false, true);
        return ended;
    };

    setUp();
    {
        ChangeAddresses clean(m_ctx);
        ASSERT_TRUE(runToEndOf(clean));
        ASSERT_EQ(m_messages, QStringList{QStringLiteral("All addresses were changed!")});
    }
    const int calls = static_cast<int>(m_sim->calls().size());
    ASSERT_GT(calls, 20);

    int uncertainStops = 0;
    for (int k = 0; k < calls; ++k) {
        SCOPED_TRACE(testing::Message() << "answer lost after " << k << " calls");
        setUp();
        sim::SimDeviceObj::Failure lost{QString(), -1, -1, -1, 1, false, ComErrTimeout1, k};
        lost.answerLost = true;
        m_sim->addFailure(lost);
        ChangeAddresses first(m_ctx);
        EXPECT_TRUE(runToEndOf(first));
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join(QLatin1Char('\n')).toStdString();
        const QString stop = m_messages[0];
        EXPECT_TRUE(stop.startsWith(QStringLiteral("The station does not answer"))) << stop.toStdString();
        EXPECT_FALSE(stop.contains(QStringLiteral("All addresses were changed")));

        // Every listed device answers where the list says; a device not listed gave up its address.
        std::set<uint32_t> listed;
        for (const clsDevice& d : m_devices.list()) {
            const sim::SimBallast& b = ballast(static_cast<uint32_t>(d.m_nRandomAddress));
            listed.insert(b.randomAddress);
            if (!d.uncertain()) {
                EXPECT_EQ(b.shortAddress, d.m_nShortAddress) << "ballast " << b.randomAddress;
                continue;
            }
            ++uncertainStops;
            const int maybe = d.m_nMaybeShortAddress == 255 ? 0xFF : d.m_nMaybeShortAddress;
            EXPECT_TRUE(b.shortAddress == d.m_nShortAddress || b.shortAddress == maybe) << "ballast " << b.randomAddress;
            const QString named = d.m_nMaybeShortAddress == 255
                ? QStringLiteral("The device at %1 may have given up its short address").arg(d.m_nShortAddress)
                : QStringLiteral("The device at %1 may now answer at %2").arg(d.m_nShortAddress).arg(d.m_nMaybeShortAddress);
            EXPECT_TRUE(stop.contains(named)) << stop.toStdString();
        }
        for (const sim::SimBallast& b : line().ballasts)
            if (!listed.count(b.randomAddress))
                EXPECT_EQ(b.shortAddress, 0xFF) << "ballast " << b.randomAddress << " left the list";
        // The moves the stop reports are those the line shows: the ballast left its address, and
        // answers at the new one unless the stop names another where it may answer.
        for (const QString& move : first.moved()) {
            const QStringList ends = move.split(QStringLiteral(" \u2192 "));
            ASSERT_EQ(ends.size(), 2);
            const int from = ends[0].toInt();
            if (ends[1] == QStringLiteral("no address")) {
                EXPECT_EQ(ballast(static_cast<uint32_t>(from)).shortAddress, 0xFF);
                continue;
            }
            const clsDevice* d = m_devices.find(ends[1].toInt());
            ASSERT_NE(d, nullptr) << move.toStdString();
            EXPECT_EQ(d->m_nRandomAddress, from) << move.toStdString();
            EXPECT_NE(ballast(static_cast<uint32_t>(from)).shortAddress, from) << move.toStdString();
            if (!d->uncertain())
                EXPECT_EQ(ballast(static_cast<uint32_t>(from)).shortAddress, d->m_nShortAddress) << move.toStdString();
        }
        // Every device the run moved is reported, from where it was to where its record says it
        // answers, also halfway through a swap (ballast n started at n).
        for (const clsDevice& d : m_devices.list())
            if (d.m_nShortAddress != d.m_nRandomAddress)
                EXPECT_TRUE(first.moved().contains(QStringLiteral("%1 \u2192 %2").arg(d.m_nRandomAddress).arg(d.m_nShortAddress)))
                    << stop.toStdString();
        if (first.moved().isEmpty())
            EXPECT_TRUE(stop.endsWith(QStringLiteral("No address was changed.")));
        else
            EXPECT_TRUE(stop.contains(QStringLiteral("Changed before the stop: ") + first.moved().join(QStringLiteral(", "))));

        // The second start, with the station answering, finishes what the first left.
        m_messages.clear();
        ChangeAddresses second(m_ctx);
        EXPECT_TRUE(runToEndOf(second));
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("All addresses were changed!")});
        for (const auto& [random, to] : wanted)
            EXPECT_EQ(ballast(random).shortAddress, to == 255 ? 0xFF : to) << "ballast " << random;
        EXPECT_EQ(known(), (std::vector<int>{1, 2, 5}));
        for (const clsDevice& d : m_devices.list()) {
            EXPECT_FALSE(d.uncertain());
            EXPECT_EQ(d.m_nShortAddress, d.m_nNewShortAddress);
        }
    }
    // Some stops fell between a store and its answer.
    EXPECT_GT(uncertainStops, 0);
}

TEST_F(DaliAddressing, TheFirmwareRunHandsOverItsOptionsAndReportsTheResult)
{
    AddressingOptions o;
    o.newInstallation = true;
    o.opticalFeedback = true;
    o.startAddress = 5;
    EXPECT_EQ(FirmwareRandomAddressing::optionsWord(o), 0x0509);

    open(QStringLiteral("-:1;-:2;9:3"), {"byte", false, false}, {}, QStringLiteral("1M"));
    FirmwareRandomAddressing run(m_ctx);
    run.options.newInstallation = false;
    run.options.startAddress = 9;
    m_devices.add(KnownDevices::at(9));
    EXPECT_FALSE(run.step(true, false, false));
    EXPECT_FALSE(run.step(false, false, false)) << "still running";
    m_sim->station().advance(5000);
    EXPECT_TRUE(run.step(false, false, false));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Account of addressed ballasts: 2")});
    EXPECT_EQ(m_icons.back(), forms::MsgBox::Icon::Information);
    std::vector<int> addresses = lineAddresses();
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<int>{9, 10, 11}));
}

TEST_F(DaliAddressing, AFirmwareRunThatNeverStartsOrNeverEndsIsReported)
{
    open(QStringLiteral("-:1"), {"byte", false, false}, {}, QStringLiteral("1M"));
    FirmwareRandomAddressing run(m_ctx);
    m_link.image[kStatus] = {115, 3, 0};   // a status byte nobody sets
    EXPECT_TRUE(run.step(true, false, false));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("The terminal did not start its random addressing")));

    m_messages.clear();
    ASSERT_TRUE(m_sim->station().poke(0, 115, 3, 0x08));   // a run that never ends
    int polls = 1;
    EXPECT_FALSE(run.step(false, false, true));
    while (!run.step(false, false, false) && polls < 1000)
        ++polls;
    EXPECT_EQ(polls + 1, FirmwareRandomAddressing::kMaxPolls);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("The terminal did not answer.")});
}

TEST(DaliFirmwareResult, EachResultByteHasItsMessage)
{
    dali::setEnglish(true);
    struct Case {
        int result;
        const char* text;
        forms::MsgBox::Icon icon;
    };
    const Case cases[] = {
        {0, "Account of addressed ballasts: 0", forms::MsgBox::Icon::Information},
        {63, "Account of addressed ballasts: 63", forms::MsgBox::Icon::Information},
        {0xDE, "internal error (Statemachine).", forms::MsgBox::Icon::Critical},
        {0xE0, "no free short address available.", forms::MsgBox::Icon::Critical},
        {0xF0, "Two ballast have the same short address.", forms::MsgBox::Icon::Critical},
        {0xF8, "selected ballast don't reply after the COMPARE command.", forms::MsgBox::Icon::Critical},
        {0xFE, "after the assignment of the short address the ballast don't reply.", forms::MsgBox::Icon::Critical},
        {255, "internal error: 255", forms::MsgBox::Icon::Critical},
        {64, "internal error: 64", forms::MsgBox::Icon::Critical},
    };
    for (const Case& c : cases) {
        QString text;
        QString title;
        forms::MsgBox::Icon icon{};
        FirmwareRandomAddressing::resultMessage(c.result, text, title, icon);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(icon, c.icon);
    }
}

} // namespace tvk::test

namespace tvk::test {

// The firmware run deletes the groups and scenes first; a delete that lost an answer stops the run
// before it starts, says what became of that command, and leaves the addresses as they were.
TEST_F(DaliAddressing, AFirmwareRunWhoseDeleteFailedDoesNotStart)
{
    for (int lost : {0, 3, 6}) {
        SCOPED_TRACE(lost);
        open(QStringLiteral("4:1;9:3"), {"byte", false, false}, {}, QStringLiteral("1M"));
        m_messages.clear();
        m_devices.clear();
        m_devices.add(KnownDevices::at(4));
        m_devices.add(KnownDevices::at(9));
        line().ballasts[0].groups = 0x0003;
        FirmwareRandomAddressing run(m_ctx);
        run.options.newInstallation = true;
        run.options.deleteGroups = true;
        run.options.deleteScenes = true;
        sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
        f.after = lost;
        f.answerLost = true;
        m_sim->addFailure(f);
        EXPECT_TRUE(run.step(true, false, false)) << "the run ends at once";
        m_sim->clearFailures();
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("The groups and scenes of the devices could not be deleted: ")))
            << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].endsWith(QStringLiteral("The addressing was not started: the devices keep their short addresses.")));
        EXPECT_EQ(lineAddresses(), (std::vector<int>{4, 9}));
        EXPECT_EQ(known(), (std::vector<int>{4, 9}));
        EXPECT_NE(line().ballasts[0].groups, 0) << "the deletes after the failed one were not sent";
        uint8_t status = 0;
        ASSERT_EQ(m_link.ReadStatusByte(status), kOk);
        EXPECT_EQ(status & kStatusFirmwareAddressing, 0) << "no run was started";
    }
}

} // namespace tvk::test
