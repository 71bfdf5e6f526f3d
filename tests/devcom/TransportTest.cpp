// The device objects over real transports against tarvik-sim: the serial register protocol on a
// pseudo-terminal and the device-access protocol on a loopback TCP connection.
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/GxNelmDll.h"
#include "platform/devcom/HvService.h"
#include "platform/devcom/NelmDeviceObj.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/wait/OffWindow.h"
#include "SimSuite.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"

using namespace tvk;
using namespace tvk::devcom;

namespace {

enum class Transport { Serial, Nelm };

std::string transportName(const testing::TestParamInfo<Transport>& info)
{
    return info.param == Transport::Serial ? "Serial" : "Nelm";
}

// One simulated station per test process (each test case runs in a process of its own).
class StationFixture : public testing::TestWithParam<Transport> {
protected:
    static void SetUpTestSuite() { test::SimSuite::start(QStringLiteral("terminals.xml")); }
    static void TearDownTestSuite() { test::SimSuite::stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(test::SimSuite::connectChannels());
        s_sim = &test::SimSuite::sim();
        ASSERT_EQ(s_sim->command(QStringLiteral("fault none")), QStringLiteral("ok fault none"));
        m_dev = makeDevice(GetParam(), 1000);
        ASSERT_NE(m_dev->PortOpen(), 0);
    }

    static std::shared_ptr<IHvDeviceObj> makeDevice(Transport t, int timeoutMs)
    {
        if (t == Transport::Serial) {
            auto dev = std::make_shared<SerialDeviceObj>();
            dev->params().setPort(1);
            dev->params().setTimeout(timeoutMs);
            return dev;
        }
        auto dev = std::make_shared<NelmDeviceObj>();
        dev->params().setNetId(QStringLiteral("127.0.0.1.1.1"));
        dev->params().setPort(family::kNelmRegisterPort);
        dev->params().setTimeout(timeoutMs);
        return dev;
    }

    void setTimeout(int ms)
    {
        if (auto* s = m_dev->serialParams())
            s->setTimeout(ms);
        else
            m_dev->nelmParams()->setTimeout(ms);
    }

    static inline test::SimProcess* s_sim = nullptr;
    std::shared_ptr<IHvDeviceObj> m_dev;
};

TEST_P(StationFixture, ReadsTheTypeList)
{
    int32_t cells[256] = {};
    ASSERT_EQ(m_dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells), ComErrNo);
    EXPECT_EQ(cells[0], 3880);
    EXPECT_EQ(cells[1], 0x8401);

    // The scan's long read: 255 registers in one request.
    std::vector<int32_t> list(255, -1);
    ASSERT_EQ(m_dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 255, list.data()), ComErrNo);
    const std::vector<int32_t> expected{3880, 0x8401, 2752, 4552, 3052, 400, 0};
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + 7), expected);
}

TEST_P(StationFixture, ChannelWindowWrittenInsideTheCodeWordBracket)
{
    const int32_t code = terminalCodeWord();
    const int32_t window[6] = {0x6005, 7, 8, 1500, 20000, 3};
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(2, 1, family::kRegCodeWord, 1, &code), ComErrNo);
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(2, 1, 32, 6, window), ComErrNo);
    const int32_t zero = 0;
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(2, 1, family::kRegCodeWord, 1, &zero), ComErrNo);

    int32_t back[6] = {};
    ASSERT_EQ(m_dev->VbRegSyncReadReq(2, 1, 32, 6, back), ComErrNo);
    EXPECT_EQ(std::vector<int32_t>(back, back + 6), std::vector<int32_t>(window, window + 6));
    EXPECT_EQ(s_sim->peek(2, 1, 35), 1500);
    EXPECT_EQ(s_sim->peek(2, 0, 35), 1000) << "channel 0 untouched";
    EXPECT_EQ(s_sim->peek(2, 1, family::kRegCodeWord), 0);

    // The 16-bit word forms reach the same registers.
    uint16_t words[2] = {};
    ASSERT_EQ(m_dev->RegSyncReadReq(2, 1, 35, 2, words), ComErrNo);
    EXPECT_EQ(words[0], 1500);
    EXPECT_EQ(words[1], 20000);
}

TEST_P(StationFixture, WriteWithoutCodeWordIsNotStored)
{
    const int32_t value = 4321;
    EXPECT_EQ(m_dev->VbRegSyncWriteReq(2, 0, 35, 1, &value), ComErrNo) << "acknowledged as by a real terminal";
    int32_t back = 0;
    ASSERT_EQ(m_dev->VbRegSyncReadReq(2, 0, 35, 1, &back), ComErrNo);
    EXPECT_EQ(back, 1000);
}

TEST_P(StationFixture, WriteProtectionOfTheParameterTable)
{
    HvService service;
    const uint16_t value = 0x1234;
    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), -1), 0);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, family::kParameterTable, 2, 1, &value), ComErrRegResponse);
    EXPECT_EQ(s_sim->peek(0, family::kParameterTable, 2), 3);

    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), 0), 0);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, family::kParameterTable, 2, 1, &value), ComErrNo);
    uint16_t back = 0;
    ASSERT_EQ(m_dev->RegSyncReadReq(0, family::kParameterTable, 2, 1, &back), ComErrNo);
    EXPECT_EQ(back, 0x1234);

    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), -1), 0);
    const uint16_t other = 0x4321;
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, family::kParameterTable, 2, 1, &other), ComErrRegResponse);
    EXPECT_EQ(s_sim->peek(0, family::kParameterTable, 2), 0x1234);

    int32_t stationId = 0;
    EXPECT_EQ(service.ReadStationIdReq(m_dev.get(), stationId), 0);
    EXPECT_EQ(stationId, 7);
}

TEST_P(StationFixture, StationRefusesAddressesItDoesNotHave)
{
    int32_t cells[4] = {};
    EXPECT_EQ(m_dev->VbRegSyncReadReq(9, 0, 0, 1, cells), ComErrTargetNr);
    EXPECT_EQ(m_dev->VbRegSyncReadReq(2, 5, 0, 1, cells), ComErrTableNr);
    EXPECT_EQ(m_dev->VbRegSyncReadReq(0, 55, 0, 1, cells), ComErrTableNr);
    EXPECT_EQ(m_dev->VbRegSyncReadReq(2, 0, 64, 1, cells), ComErrOffset);
    EXPECT_EQ(m_dev->VbRegSyncReadReq(0, family::kTypeListTable, 250, 10, cells), ComErrDataLength);
}

struct FaultCase {
    const char* fault;
    int32_t code;
};

class FaultFixture : public StationFixture {};

TEST_P(FaultFixture, EachInjectedFaultGivesItsCodeWithinTheTimeout)
{
    std::vector<FaultCase> cases{{"noanswer", ComErrTimeout1}, {"badcrc", ComErrCRC},
                                 {"wrongident", ComErrIdent},  {"truncate", ComErrTimeout2},
                                 {"garbage", ComErrStartPattern}, {"mismatch", ComErrOtherAnswer},
                                 {"disconnect", ComErrSendTel}};
    if (GetParam() == Transport::Serial)
        cases.push_back({"wrongmultipoint", ComErrMultipoint});
    constexpr int kTimeout = 200;
    setTimeout(kTimeout);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(s_sim->command(QStringLiteral("fault %1 1").arg(QLatin1String(c.fault))).startsWith(QLatin1String("ok")));
        int32_t cells[2] = {-1, -1};
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(m_dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells), c.code);
        // Within the time-out (and the time the answer takes on a 19200 baud line, more in a slow build).
        EXPECT_LT(timer.elapsed(), kTimeout + 250 * test::kTimeAllowance);
        EXPECT_EQ(cells[0], -1) << "a failed read leaves the buffer alone";
        // The next request is answered again (after a disconnect: on a new link). It is made off the
        // window's thread, as the views' transfers are: only there does a request wait for a line
        // that broke to be opened again.
        EXPECT_EQ(wait::offWindowThreadResult(
                      [&] { return m_dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells); }),
                  ComErrNo);
        EXPECT_EQ(cells[0], 3880);
    }
}

TEST_P(FaultFixture, StationThatStopsAnsweringGivesTimeoutEveryTime)
{
    setTimeout(100);
    ASSERT_TRUE(s_sim->command(QStringLiteral("fault noanswer")).startsWith(QLatin1String("ok")));
    uint16_t w = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(m_dev->RegSyncWriteReq(0, family::kCommandTable, 7, 1, &w), ComErrTimeout1);
        EXPECT_LT(timer.elapsed(), 100 + 300 * test::kTimeAllowance);
    }
    HvService service;
    int32_t checksum = 0;
    EXPECT_EQ(service.ChecksumReq(m_dev.get(), checksum), ComErrTimeout1);
    ASSERT_TRUE(s_sim->command(QStringLiteral("fault none")).startsWith(QLatin1String("ok")));
    // Answered again, within a time-out a busy machine keeps to.
    setTimeout(3000);
    EXPECT_EQ(service.ChecksumReq(m_dev.get(), checksum), 0);
}

// A station stopped for a while and let go answers every request it held, late and in order, and
// the writes it held take effect then. A request still waiting when the late answers come gets its
// own answer, never the late answer of an earlier request for the same register.
TEST_P(FaultFixture, AStalledStationAnswersLateAndEachAnswerStaysWithItsRequest)
{
    HvService service;
    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), 0), 0);
    const uint16_t start = 3;
    ASSERT_EQ(m_dev->RegSyncWriteReq(0, family::kParameterTable, 2, 1, &start), ComErrNo);
    setTimeout(200);
    ASSERT_EQ(s_sim->command(QStringLiteral("stall 1000")), QStringLiteral("ok stall 1000"));
    QElapsedTimer timer;
    timer.start();
    uint16_t value = 0;
    EXPECT_EQ(m_dev->RegSyncReadReq(0, family::kParameterTable, 2, 1, &value), ComErrTimeout1);
    const uint16_t written = 0x5678;
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, family::kParameterTable, 2, 1, &written), ComErrTimeout1);
    EXPECT_EQ(s_sim->peek(0, family::kParameterTable, 2), 3) << "the write waits for the end of the stall";
    ASSERT_LT(timer.elapsed(), 900);

    // This read waits past the stall: the held read's late answer (3) comes first. That it was held
    // is the station's own account (its clock, not this test's, says when the stall was).
    setTimeout(3000);
    EXPECT_EQ(m_dev->RegSyncReadReq(0, family::kParameterTable, 2, 1, &value), ComErrNo);
    EXPECT_EQ(value, 0x5678);
    EXPECT_LT(timer.elapsed(), 2500);
    const auto held = s_sim->heldByLastStall();
    ASSERT_TRUE(held.has_value());
    QStringList heldText;
    for (const auto& r : *held)
        heldText << r.text;
    EXPECT_EQ(heldText, QStringList({QStringLiteral("read 0 %1 2 1").arg(family::kParameterTable),
                                      QStringLiteral("write 0 %1 2 1").arg(family::kParameterTable),
                                      QStringLiteral("read 0 %1 2 1").arg(family::kParameterTable)}))
        << "the read, the write and the waiting read came during the stall";
    EXPECT_EQ(s_sim->peek(0, family::kParameterTable, 2), 0x5678);
    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), -1), 0);
}

// The largest time-out a channel takes gives deadlines ahead on every path: a register read, a
// write, and a station that stalls for a moment is waited for rather than taken as silent at once.
TEST_P(StationFixture, TheLargestTimeOutIsWaitedForNotTakenAsPassed)
{
    setTimeout(2147483647);
    int32_t cells[2] = {};
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(m_dev->VbRegSyncReadReq(0, family::kTypeListTable, 0, 2, cells), ComErrNo);
    EXPECT_EQ(cells[0], 3880);
    HvService service;
    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), 0), 0);
    const uint16_t value = 0x1234;
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, family::kParameterTable, 2, 1, &value), ComErrNo);
    ASSERT_EQ(s_sim->command(QStringLiteral("stall 300")), QStringLiteral("ok stall 300"));
    timer.restart();
    uint16_t back = 0;
    EXPECT_EQ(m_dev->RegSyncReadReq(0, family::kParameterTable, 2, 1, &back), ComErrNo);
    EXPECT_EQ(back, 0x1234);
    const auto held = s_sim->heldByLastStall();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->size(), 1u) << "the read came during the stall and was answered after it";
    ASSERT_EQ(service.WriteProtectionReq(m_dev.get(), -1), 0);
}

TEST_P(StationFixture, ByteChannelCarriesConfigurationTelegrams)
{
    // At the default time-out and at the largest the channel takes (its deadlines stay ahead).
    for (const int timeout : {1000, 2147483647}) {
        SCOPED_TRACE(timeout);
        setTimeout(timeout);
        // A read of table 9 R0..R1 in the configuration interface's own framing, as the firmware
        // service sends its telegrams: FD 02 len hdr mp count 'R' pos table first sum.
        uint8_t telegram[12] = {0xFD, 0x02, 12, 0, 0, 2, 'R', 0, family::kTypeListTable, 0, 0, 0};
        unsigned sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += telegram[i];
        telegram[10] = static_cast<uint8_t>(sum & 0xFF);
        telegram[11] = static_cast<uint8_t>((sum >> 8) & 0xFF);
        ASSERT_EQ(m_dev->PortSyncWriteReq(telegram, 12), ComErrNo);
        uint8_t reply[16] = {};
        ASSERT_EQ(m_dev->PortSyncReadReq(reply, 16), ComErrNo);
        EXPECT_EQ(reply[0], 0x02);
        EXPECT_EQ(reply[1], 0xFD);
        EXPECT_EQ(reply[2], 16);
        EXPECT_EQ(reply[8], family::kTypeListTable) << "bit 7 clear: not refused";
        EXPECT_EQ(reply[10] | (reply[11] << 8), 3880);
        EXPECT_EQ(reply[12] | (reply[13] << 8), 0x8401);
        unsigned replySum = 0;
        for (int i = 0; i < 14; ++i)
            replySum += reply[i];
        EXPECT_EQ(reply[14] | (reply[15] << 8), static_cast<int>(replySum & 0xFFFF));

        // Nothing more is waiting: a further read times out with nothing.
        setTimeout(100);
        uint8_t more = 0;
        EXPECT_EQ(m_dev->PortSyncReadReq(&more, 1), ComErrTimeout1);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, StationFixture, testing::Values(Transport::Serial, Transport::Nelm),
                         transportName);
INSTANTIATE_TEST_SUITE_P(Transports, FaultFixture, testing::Values(Transport::Serial, Transport::Nelm),
                         transportName);

// Opening what is not there.
TEST(DeviceObjOpen, PortOpenIsZeroWhenNothingOpens)
{
    QTemporaryDir dir;
    qputenv("TARVIK_SERIAL_DEVICE_3", (dir.path() + "/missing").toLocal8Bit());
    SerialDeviceObj serial;
    serial.params().setPort(3);
    EXPECT_EQ(serial.PortOpen(), 0);
    int32_t cell = 0;
    EXPECT_EQ(serial.VbRegSyncReadReq(0, 9, 0, 1, &cell), ComErrNotSent) << "a port not open sends nothing";

    // A plain file is no serial line.
    const QString file = dir.path() + "/plain";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("TARVIK_SERIAL_DEVICE_3", file.toLocal8Bit());
    EXPECT_EQ(serial.PortOpen(), 0);
    qunsetenv("TARVIK_SERIAL_DEVICE_3");

    test::ScopedRegistry registry;
    NelmDeviceObj nelm;
    nelm.params().setNetId(QStringLiteral("10.9.8.7.1.1"));   // no route names it
    EXPECT_EQ(nelm.PortOpen(), 0);
    EXPECT_EQ(nelm.VbRegSyncReadReq(0, 9, 0, 1, &cell), ComErrNotSent);
    nelm.params().setNetId(QStringLiteral("not a net id"));
    EXPECT_EQ(nelm.PortOpen(), 0);
}

// Two openers of one line (two copies of the program on one port): the second is told at once that
// the line is in use, and takes it once the first lets it go.
TEST(DeviceObjOpen, ASecondOpenerIsToldThePortIsInUse)
{
    test::SimProcess sim(QStringLiteral("terminals.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_4", sim.linkPath().toLocal8Bit());
    SerialDeviceObj first;
    first.params().setPort(4);
    ASSERT_NE(first.PortOpen(), 0) << first.lastOpenError().toStdString();

    SerialDeviceObj second;
    second.params().setPort(4);
    second.params().setTimeout(2000);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(second.PortOpen(), 0);
    EXPECT_TRUE(second.portHeldElsewhere());
    EXPECT_EQ(second.lastOpenError(), QStringLiteral("in use by another program"));
    int32_t cell = 0;
    EXPECT_EQ(second.VbRegSyncReadReq(0, 9, 0, 1, &cell), ComErrNotSent);
    EXPECT_LT(timer.elapsed(), 1000) << "no time-out is waited for";
    EXPECT_FALSE(first.portHeldElsewhere());

    // A line that merely is not there is not "in use".
    QTemporaryDir dir;
    qputenv("TARVIK_SERIAL_DEVICE_5", (dir.path() + "/missing").toLocal8Bit());
    SerialDeviceObj missing;
    missing.params().setPort(5);
    EXPECT_EQ(missing.PortOpen(), 0);
    EXPECT_FALSE(missing.portHeldElsewhere());

    EXPECT_EQ(first.PortClose(), ComErrNo);
    EXPECT_NE(second.PortOpen(), 0) << second.lastOpenError().toStdString();
    EXPECT_FALSE(second.portHeldElsewhere());
    EXPECT_EQ(second.VbRegSyncReadReq(0, 9, 0, 1, &cell), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_4");
    qunsetenv("TARVIK_SERIAL_DEVICE_5");
}

// The library functions of the device-access protocol against the station.
TEST(GxNelmDll, RequestsOfIndexGroups)
{
    QTemporaryDir registryDir;
    qputenv("TARVIK_REGISTRY_ROOT", registryDir.path().toLocal8Bit());
    test::SimProcess sim(QStringLiteral("terminals.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(sim.tcpPort()));

    PexilAddress station;
    const uint8_t id[6] = {127, 0, 0, 1, 1, 1};
    std::copy(id, id + 6, station.netId);
    station.port = family::kNelmRegisterPort;
    uint8_t data[4] = {};
    EXPECT_EQ(NelmSyncReadReq(&station, nelm::kGroupRegisters, 0, 4, data), nelm::NelmErrNoPort);

    const int32_t port = NelmPortOpen();
    ASSERT_NE(port, 0);
    PexilAddress local;
    ASSERT_EQ(NelmGetLocalAddress(&local), 0);
    EXPECT_EQ(local.port, port);

    ASSERT_EQ(NelmSyncReadReq(&station, nelm::kGroupRegisters, nelm::registerOffset(0, 9, 0), 4, data), 0);
    EXPECT_EQ(data[0] | (data[1] << 8), 3880);
    EXPECT_EQ(data[2] | (data[3] << 8), 0x8401);

    // A register address the station does not have: the device error code comes back as result.
    EXPECT_EQ(NelmSyncReadReq(&station, nelm::kGroupRegisters, nelm::registerOffset(0, 55, 0), 2, data),
              ComErrTableNr);
    EXPECT_EQ(NelmSyncReadReq(&station, 0xF302, 0, 4, data), nelm::NelmErrUnknownGroup);
    EXPECT_EQ(NelmSyncReadReq(&station, nelm::kGroupRegisters, 0, 4, nullptr), nelm::NelmErrArgument);

    // Write, then read back through one read-write request of the byte channel is not defined;
    // registers: write then read.
    const uint8_t value[2] = {0x34, 0x12};
    EXPECT_EQ(NelmSyncWriteReq(&station, nelm::kGroupRegisters, nelm::registerOffset(0, 99, 7), 2, value), 0);
    EXPECT_EQ(sim.peek(0, 99, 7), 0x1234);
    EXPECT_EQ(NelmSyncReadWriteReq(&station, nelm::kGroupRegisters, 0, 2, data, 2, value),
              nelm::NelmErrUnknownCommand);

    const int32_t old = NelmSetTimeout(150);
    ASSERT_TRUE(sim.command(QStringLiteral("fault noanswer 1")).startsWith(QLatin1String("ok")));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(NelmSyncReadReq(&station, nelm::kGroupRegisters, nelm::registerOffset(0, 9, 0), 4, data),
              nelm::NelmErrTimeout);
    EXPECT_LT(timer.elapsed(), 150 + 250 * test::kTimeAllowance);
    NelmSetTimeout(old);

    EXPECT_EQ(NelmPortClose(), 0);
    EXPECT_EQ(NelmPortClose(), nelm::NelmErrNoPort);
    qunsetenv("TARVIK_REGISTRY_ROOT");
}

} // namespace

namespace {

// A line of 9600 baud: the 255 registers of the type list take about 600 ms on the line, longer
// than the time-out; the time-out counts until the answer begins, so the read succeeds.
TEST(SlowLine, LongAnswerOnALowBaudRate)
{
    QTemporaryDir registryDir;
    qputenv("TARVIK_REGISTRY_ROOT", registryDir.path().toLocal8Bit());
    const QString logFile = registryDir.path() + QStringLiteral("/requests.log");
    test::SimProcess sim(QStringLiteral("terminals.xml"),
                         {QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--log"), logFile});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    SerialDeviceObj dev;
    dev.params().setPort(1);
    dev.params().setBaud(9600);
    dev.params().setTimeout(300);
    ASSERT_NE(dev.PortOpen(), 0);
    std::vector<int32_t> list(255, -1);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(dev.VbRegSyncReadReq(0, family::kTypeListTable, 0, 255, list.data()), ComErrNo);
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_EQ(list[0], 3880);

    // The request log has a line for it.
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("serial: read pos 0 table 9 R0 count 255 -> ComErrNo"));
    qunsetenv("TARVIK_REGISTRY_ROOT");
}

// With --log-values the request log names what each write wrote and what the registers held
// before, on both transports; a read names no values. With the inputs held, the input image reads
// the same however long between two reads; let run again, it moves on.
TEST(SimProgram, TheLogNamesWhatAWriteWroteAndHeldInputsKeepTheirValues)
{
    QTemporaryDir dir;
    qputenv("TARVIK_REGISTRY_ROOT", dir.path().toLocal8Bit());
    const QString logFile = dir.path() + QStringLiteral("/requests.log");
    test::SimProcess sim(QStringLiteral("demo.xml"), {QStringLiteral("--log"), logFile, QStringLiteral("--log-values")});
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(sim.tcpPort()));
    SerialDeviceObj serial;
    serial.params().setPort(1);
    serial.params().setTimeout(1000);
    ASSERT_NE(serial.PortOpen(), 0);
    NelmDeviceObj tcp;
    tcp.params().setNetId(QStringLiteral("127.0.0.1.1.1"));
    tcp.params().setPort(family::kNelmRegisterPort);
    tcp.params().setTimeout(1000);
    ASSERT_NE(tcp.PortOpen(), 0);

    const int before = sim.peek(0, 110, 0);
    ASSERT_GE(before, 0);
    const int32_t first[] = {before == 7 ? 8 : 7, 300};
    ASSERT_EQ(serial.VbRegSyncWriteReq(0, 110, 0, 2, first), ComErrNo);
    const int32_t second[] = {65535};
    ASSERT_EQ(tcp.VbRegSyncWriteReq(0, 110, 1, 1, second), ComErrNo);
    int32_t read[2] = {};
    ASSERT_EQ(serial.VbRegSyncReadReq(0, 110, 0, 2, read), ComErrNo);
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("serial: write pos 0 table 110 R0 count 2 -> ComErrNo values %1 300 was %2 ")
                                   .arg(first[0])
                                   .arg(before)))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(" values 65535 was 300\n"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("serial: read pos 0 table 110 R0 count 2 -> ComErrNo\n"))) << lines.toStdString();

    int32_t a = 0, b = 0;
    ASSERT_EQ(sim.command(QStringLiteral("inputs hold")), QStringLiteral("ok inputs hold"));
    ASSERT_EQ(serial.VbRegSyncReadReq(0, 114, 0, 1, &a), ComErrNo);
    QTest::qWait(600);   // several of the inputs' steps of station time
    ASSERT_EQ(serial.VbRegSyncReadReq(0, 114, 0, 1, &b), ComErrNo);
    EXPECT_EQ(a, b) << "held inputs keep their value";
    ASSERT_EQ(sim.command(QStringLiteral("inputs run")), QStringLiteral("ok inputs run"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return serial.VbRegSyncReadReq(0, 114, 0, 1, &b) == ComErrNo && b != a; }, 5000))
        << "inputs that run again move on";
    EXPECT_TRUE(sim.command(QStringLiteral("inputs")).startsWith(QLatin1String("error:")));

    EXPECT_EQ(serial.PortClose(), ComErrNo);
    EXPECT_EQ(tcp.PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
    qunsetenv("TARVIK_NELM_TCP_PORT");
    qunsetenv("TARVIK_REGISTRY_ROOT");
}

// The console reads and sets registers one at a time or a run of them; a run that reaches beyond the
// registers a terminal or table has changes nothing and is refused, as a value beyond 16 bits is.
TEST(SimProgram, TheConsolePeeksAndPokesRunsOfRegisters)
{
    test::SimProcess sim(QStringLiteral("terminals.xml"));   // position 2: a PWM terminal
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    EXPECT_EQ(sim.command(QStringLiteral("poke 2 0 40 7 0x10 65535")), QStringLiteral("ok 7 16 65535"));
    EXPECT_EQ(sim.command(QStringLiteral("peek 2 0 40 3")), QStringLiteral("ok 7 16 65535"));
    EXPECT_EQ(sim.command(QStringLiteral("peek 2 0 41")), QStringLiteral("ok 16"));
    EXPECT_EQ(sim.peek(2, 0, 42), 65535);
    const QString before = sim.command(QStringLiteral("peek 2 0 62 2"));
    ASSERT_TRUE(before.startsWith(QLatin1String("ok "))) << before.toStdString();
    for (const char* refused : {"poke 2 0 62 1 2 3", "peek 2 0 62 3", "poke 2 0 62 1 70000", "peek 2 0 40 0", "poke 2 0 40",
                                "peek 2 0"}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(sim.command(QLatin1String(refused)).startsWith(QLatin1String("error:")));
    }
    EXPECT_EQ(sim.command(QStringLiteral("peek 2 0 62 2")), before) << "a refused run changed a register";
}

TEST(SimProgram, HelpAndStationFileErrors)
{
    QProcess help;
    help.start(QStringLiteral(TVK_BUILD_DIR "/bin/tarvik-sim"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(5000));
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    for (const char* needle : {"--station", "--link", "--tcp-port", "--baud", "--fault", "--log", "--log-values", "noanswer", "inputs hold|run"})
        EXPECT_TRUE(text.contains(QLatin1String(needle))) << needle;

    QTemporaryDir dir;
    const QString bad = dir.path() + QStringLiteral("/bad.xml");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Station>\n<Coupler type=\"3880\"/>\n<Terminal type=\"2752\" channels=\"lots\"/>\n</Station>\n");
    f.close();
    QProcess sim;
    sim.start(QStringLiteral(TVK_BUILD_DIR "/bin/tarvik-sim"), {QStringLiteral("--station"), bad});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(sim.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("bad.xml:3:"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("\"lots\" is not a number"))) << error.toStdString();
}

} // namespace
