// Parameter access through the command interface of the master terminal's registers.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "MasterFixture.h"
#include "ext/iolink/master/ParameterModel.h"
#include "interfaces/ComError.h"
#include "interfaces/HResult.h"
#include "platform/forms/MsgBox.h"

using namespace tvk;
using namespace tvk::test;
using iolink::kGroupIdentification;
using iolink::kGroupParameter;

namespace {

uint32_t offsetOf(uint16_t index, uint8_t subindex) { return (static_cast<uint32_t>(index) << 16) | subindex; }

// An item of a parameter variable with its value as typed (current).
iolink::IOLINKDATAITEM paramItem(const char* name, int subindex, const char* type, int bits, int offset, const char* value,
                                 const char* access = "rw s")
{
    iolink::IOLINKDATAITEM i;
    i.name = QString::fromLatin1(name);
    i.subindex = subindex;
    i.typeName = QString::fromLatin1(type);
    i.bitLength = bits;
    i.bitOffset = offset;
    i.value = QString::fromLatin1(value);
    i.accessRights = QString::fromLatin1(access);
    i.current = true;
    return i;
}

// The status record at index 0x40 of the simulated devices (3 octets), every item holding "9".
iolink::IOLINKVARIABLE statusRecord()
{
    iolink::IOLINKVARIABLE status;
    status.index = 0x40;
    status.byteLength = 3;
    status.items = {paramItem("Level", 1, "UINT8", 8, 0, "9"), paramItem("Mode", 2, "UINT4", 4, 8, "9"),
                    paramItem("Alarm", 3, "BOOL", 1, 23, "9")};
    return status;
}

// The register calls of one transfer lose their answers one at a time, each step in turn; the call
// reaches the terminal (a write takes effect) but hands back nothing.
sim::SimDeviceObj::Failure lostAfter(int n)
{
    sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
    f.after = n;
    f.answerLost = true;
    return f;
}

} // namespace

class IoLinkParameterAccess : public MasterFixture {
protected:
    // One transfer run once for each of its register calls, N = 0, 1, 2, ... below mostCalls, each
    // pass on a master opened anew and arranged so, with the answer of its N-th call lost, until a pass
    // makes no N-th call. check gets what run gave and whether the pass lost an answer. True when the
    // last pass ran whole.
    template <class Arrange, class Run, class Check>
    bool eachAnswerLostInTurn(int mostCalls, Arrange arrange, Run run, Check check)
    {
        forms::ScopedMsgBoxAnswer answer;
        bool whole = false;
        for (int n = 0; n < mostCalls && !whole; ++n) {
            SCOPED_TRACE(n);
            open(QString());
            arrange();
            dev->clearCalls();
            dev->addFailure(lostAfter(n));
            const auto outcome = run();
            whole = dev->calls().size() <= static_cast<size_t>(n);
            dev->clearFailures();
            check(outcome, !whole);
        }
        return whole;
    }

    // How many register calls the transfer makes when no answer is lost, on a master opened anew
    // and arranged as for the walk.
    template <class Arrange, class Run>
    int callsOfCleanRun(Arrange arrange, Run run)
    {
        forms::ScopedMsgBoxAnswer answer;
        open(QString());
        arrange();
        dev->clearCalls();
        run();
        return static_cast<int>(dev->calls().size());
    }
};

TEST_F(IoLinkParameterAccess, ReadOfIndexOnThirdPortFollowsTheRegisterSequence)
{
    std::array<uint8_t, 16> buffer{};
    const uint32_t rc = master->ReadDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x10, 0), 16, buffer.data());
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 16), QByteArray("Sim Devices Ltd."));

    std::vector<RegAccess1> expected = {W(4, 8), W(32, 1), W(34, 0x10), W(35, 0x1000), W(32, 0x30), R(33, 2), R(35, 0x1000)};
    for (int k = 0; k < 8; ++k) {
        const int w = buffer[2 * k] | (buffer[2 * k + 1] << 8);
        expected.push_back(R(36 + k, w));
    }
    expected.push_back(W(32, 2));
    EXPECT_EQ(accesses(), expected);
}

TEST_F(IoLinkParameterAccess, ReadsThePortIdentificationWithItsOwnCommand)
{
    std::array<uint8_t, 10> id{};
    EXPECT_EQ(master->ReadDeviceData(master->portAddress(0), kGroupIdentification, 0, 10, id.data()), 0u);
    const auto acc = accesses();
    ASSERT_GE(acc.size(), 3u);
    EXPECT_EQ(acc[2], W(32, 0x1000));   // no index or length for the identification
    // Minimum cycle time, capability, revision, length codes, vendor (high first), device (high first).
    EXPECT_EQ(id, (std::array<uint8_t, 10>{23, 0x01, 0x11, 0x81, 0x00, 0x01, 0x23, 0x0A, 0x0B, 0x0C}));
}

TEST_F(IoLinkParameterAccess, WriteOfThirtyBytesPagesItsData)
{
    std::array<uint8_t, 30> data{};
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0x41 + i);
    EXPECT_EQ(master->WriteDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x18, 0), 30, data.data()), 0u);

    std::vector<RegAccess1> expected = {W(4, 8), W(32, 1), W(34, 0x18), W(35, 30 << 8)};
    for (int i = 0; i < 12; ++i)
        expected.push_back(W(36 + i, data[2 * i] | (data[2 * i + 1] << 8)));
    expected.push_back(W(4, 9));
    for (int i = 12; i < 15; ++i)
        expected.push_back(W(32 + (i - 12), data[2 * i] | (data[2 * i + 1] << 8)));
    expected.push_back(W(4, 8));
    expected.push_back(W(32, 0x300));
    expected.push_back(R(33, 2));
    expected.push_back(W(32, 2));
    EXPECT_EQ(accesses(), expected);
    EXPECT_EQ(terminal().devices[2].parameters.at(0x18 << 8), QByteArray(reinterpret_cast<const char*>(data.data()), 30));
}

TEST_F(IoLinkParameterAccess, AnOddWriteLengthPadsItsLastWord)
{
    const uint8_t data[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(master->WriteDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x18, 0), 3, data), 0u);
    const auto acc = accesses();
    EXPECT_NE(std::find(acc.begin(), acc.end(), W(37, 0x0033)), acc.end());
    EXPECT_EQ(terminal().devices[2].parameters.at(0x18 << 8), QByteArray::fromHex("112233"));
}

// A request the device refuses comes back as its error word: status 3, the word from R36 and R37,
// then the interface freed.
TEST_F(IoLinkParameterAccess, DeviceErrorsComeBackAsTheirErrorWord)
{
    const struct {
        const char* what;
        bool write;
        int port;
        uint16_t index;
        uint32_t rc;
    } cases[] = {
        {"a write the device refuses", true, 0, 0x99, 0x8011},
        {"a write to an index it only reads", true, 0, 0x10, 0x8023},
        {"a read the device refuses", false, 0, 0x77, 0x8011},
        {"a port without an IO-Link device", false, 3, 0x10, sim::kIsduNoDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dev->clearCalls();
        const uint8_t data[2] = {1, 2};
        std::array<uint8_t, 8> buffer{};
        const uint32_t rc = c.write
            ? master->WriteDeviceData(master->portAddress(c.port), kGroupParameter, offsetOf(c.index, 0), 2, data)
            : master->ReadDeviceData(master->portAddress(c.port), kGroupParameter, offsetOf(c.index, 0), 8, buffer.data());
        EXPECT_EQ(rc, c.rc);
        const auto acc = accesses();
        ASSERT_GE(acc.size(), 4u);
        EXPECT_EQ(acc[acc.size() - 3], R(36, static_cast<int>(c.rc & 0xFFFF)));
        EXPECT_EQ(acc[acc.size() - 2], R(37, static_cast<int>(c.rc >> 16)));
        EXPECT_EQ(acc.back(), W(32, 2));
    }
}

TEST_F(IoLinkParameterAccess, OddReplyLengthGetsAZeroPadByteInsideTheBufferOnly)
{
    terminal().devices[0].parameters[0x50 << 8] = QByteArray::fromHex("0102030405");
    const struct {
        uint32_t asked;
        std::array<uint8_t, 8> buffer;
    } cases[] = {
        {6, {1, 2, 3, 4, 5, 0, 0xEE, 0xEE}},
        {5, {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}},   // the pad byte is not written past the five asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        dev->clearCalls();
        std::array<uint8_t, 8> buffer;
        buffer.fill(0xEE);
        EXPECT_EQ(master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x50, 0), c.asked, buffer.data()), 0u);
        EXPECT_EQ(buffer, c.buffer);
        int dataReads = 0;
        for (const auto& a : accesses())
            dataReads += !a.write && a.reg >= 36;
        EXPECT_EQ(dataReads, 3);
    }
}

TEST_F(IoLinkParameterAccess, LongReplyIsReadOverSeveralPages)
{
    QByteArray value(200, '\0');
    for (int i = 0; i < value.size(); ++i)
        value[i] = static_cast<char>(i);
    terminal().devices[0].parameters[0x51 << 8] = value;
    std::vector<uint8_t> buffer(250, 0);
    EXPECT_EQ(master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x51, 0), 250, buffer.data()), 0u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 200), value);
    EXPECT_EQ(buffer[200], 0);
    std::vector<int> pages;
    for (const auto& a : accesses())
        if (a.write && a.reg == 4)
            pages.push_back(a.value);
    EXPECT_EQ(pages, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 8}));
}

TEST_F(IoLinkParameterAccess, ARequestThatKeepsRunningEndsAfterTheTimeOut)
{
    open(QStringLiteral("<Option name=\"port1.stuck\" value=\"true\"/>"));
    std::array<uint8_t, 4> buffer{};
    const uint32_t rc = master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x10, 0), 4, buffer.data());
    EXPECT_EQ(rc, iolink::kResultTimeout);
    EXPECT_EQ(accesses().back(), W(32, 2));   // the interface is freed for the next request
    EXPECT_EQ(master->ReadDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x10, 0), 4, buffer.data()), 0u);
}

TEST_F(IoLinkParameterAccess, AFailedPageSelectIsAFailure)
{
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    dev->failNext(QStringLiteral("RegSyncWriteReq"), ComErrTimeout1);
    std::array<uint8_t, 4> buffer{};
    EXPECT_NE(master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x10, 0), 4, buffer.data()), 0u);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("No Communication to QT6004")});
    EXPECT_EQ(accesses(), (std::vector<RegAccess1>{W(4, 8)}));   // nothing after the failed page select
}

TEST_F(IoLinkParameterAccess, RequestsForOtherAddressesNeverReachTheRegisters)
{
    std::array<uint8_t, 4> buffer{};
    PexilAddress other = master->portAddress(0);
    other.netId[0] = 5;
    EXPECT_EQ(master->ReadDeviceData(other, kGroupParameter, 0, 4, buffer.data()), iolink::kResultNotThisMaster);
    // The master's own configuration objects (its address is all zero here, as its ports' net id).
    const uint8_t data[2] = {1, 0};
    EXPECT_EQ(master->WriteDeviceData(master->masterAddress, kGroupParameter, (0x8000u + 16u) << 16, 2, data),
              iolink::kResultNotOnRegisters);
    EXPECT_TRUE(accesses().empty());
}

TEST_F(IoLinkParameterAccess, WithoutModeOrDeviceObject)
{
    std::array<uint8_t, 4> buffer{};
    iolink::CGxExtPP fresh;
    EXPECT_EQ(fresh.ReadDeviceData(fresh.portAddress(0), kGroupParameter, 0, 4, buffer.data()), iolink::kResultNoStatus);
    fresh.registerMode = true;
    try {
        tvk::ignoreResult(fresh.ReadDeviceData(fresh.portAddress(0), kGroupParameter, 0, 4, buffer.data()),
                          "the call must throw");
        FAIL() << "no error raised";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), E_POINTER);
    }
}

// The terminal stops answering once a request is started: a write may have reached the device and
// is not called refused, and no status read is taken for a status "neither done nor error". A page
// select without answer started nothing.
TEST_F(IoLinkParameterAccess, AnAnswerLostAfterTheRequestStartedIsToldAsSuch)
{
    // The request's status read (R33) gets no answer.
    const sim::SimDeviceObj::Failure status{QStringLiteral("RegSyncReadReq"), -1, -1, 33, -1, false, ComErrTimeout1};
    sim::SimDeviceObj::Failure command{QStringLiteral("RegSyncWriteReq"), -1, -1, 32, 1, false, ComErrTimeout1};
    command.after = 1;   // the start command answers; the request's command loses its answer
    command.answerLost = true;
    sim::SimDeviceObj::Failure pageSelect{QStringLiteral("RegSyncWriteReq"), -1, -1, -1, 1, false, ComErrTimeout1};
    pageSelect.answerLost = true;   // the first call of a request
    // The same with an answer that belongs to another request: no "did not answer".
    const auto other = [](sim::SimDeviceObj::Failure f) {
        f.code = ComErrOtherAnswer;
        return f;
    };
    const struct {
        const char* what;
        std::vector<sim::SimDeviceObj::Failure> failures;
        bool write;
        uint32_t rc;
        const char* failure;
        const char* held;   // what the device then holds at index 0x18
    } cases[] = {
        {"the write's command", {command, status}, true, iolink::kResultNoAnswer,
         "the master terminal did not answer after the request: no usable answer (ComErrTimeout1); the station may have "
         "taken the write",
         "AB"},
        {"the read's status", {status}, false, iolink::kResultNoAnswer,
         "the master terminal did not answer after the request (ComErrTimeout1)", nullptr},
        {"the page select", {pageSelect}, true,
         iolink::kResultNoStatus,
         "the master terminal did not answer the page select (ComErrTimeout1, 0x0001); the request was not started",
         nullptr},
        {"the write's command, another request's answer", {other(command), other(status)}, true, iolink::kResultNoAnswer,
         "the master terminal's answer after the request does not belong to it: no usable answer (ComErrOtherAnswer); the "
         "station may have taken the write",
         "AB"},
        {"the read's status, another request's answer", {other(status)}, false, iolink::kResultNoAnswer,
         "the master terminal's answer after the request does not belong to it (ComErrOtherAnswer)", nullptr},
        {"the page select, another request's answer", {other(pageSelect)}, true, static_cast<uint32_t>(ComErrOtherAnswer),
         "the master terminal's answer to the page select does not belong to it (ComErrOtherAnswer, 0x0017); the request "
         "was not started",
         nullptr},
    };
    forms::ScopedMsgBoxAnswer answer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(QString());
        const QByteArray before = terminal().devices[2].parameters.at(0x1800);
        for (const auto& f : c.failures)
            dev->addFailure(f);
        const uint8_t data[2] = {0x41, 0x42};
        std::array<uint8_t, 4> buffer{};
        const uint32_t rc = c.write
            ? master->WriteDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x18, 0), 2, data)
            : master->ReadDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x10, 0), 4, buffer.data());
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(master->lastFailure(), QString::fromLatin1(c.failure));
        EXPECT_EQ(terminal().devices[2].parameters.at(0x1800), c.held ? QByteArray(c.held) : before);
    }
}

// A failed request says what came back: the device's or the master's error code, or, where no code
// came back, the step that failed.
TEST_F(IoLinkParameterAccess, AFailureNamesItsCodeOrTheStepThatFailed)
{
    const struct {
        const char* name;
        const char* options;
        std::function<uint32_t(iolink::CGxExtPP&)> request;
        const char* failure;
    } cases[] = {
        {"an index the device does not have", "",
         [](iolink::CGxExtPP& m) {
             std::array<uint8_t, 8> b{};
             return m.ReadDeviceData(m.portAddress(0), kGroupParameter, offsetOf(0x42, 1), 8, b.data());
         },
         "Errorcode: 0x8011 (index not available)"},
        {"a write the device refuses", "",
         [](iolink::CGxExtPP& m) {
             const uint8_t d[2] = {1, 2};
             return m.WriteDeviceData(m.portAddress(0), kGroupParameter, offsetOf(0x10, 0), 2, d);
         },
         "Errorcode: 0x8023 (access denied)"},
        {"a port without a device", "",
         [](iolink::CGxExtPP& m) {
             std::array<uint8_t, 8> b{};
             return m.ReadDeviceData(m.portAddress(3), kGroupParameter, offsetOf(0x10, 0), 8, b.data());
         },
         "Errorcode: 0x8000 (device application error, no details)"},
        {"a request that keeps running", "<Option name=\"port1.stuck\" value=\"true\"/>",
         [](iolink::CGxExtPP& m) {
             std::array<uint8_t, 4> b{};
             return m.ReadDeviceData(m.portAddress(0), kGroupParameter, offsetOf(0x10, 0), 4, b.data());
         },
         "the master terminal kept the request running for 200 ms"},
        {"another net id", "",
         [](iolink::CGxExtPP& m) {
             std::array<uint8_t, 4> b{};
             PexilAddress other = m.portAddress(0);
             other.netId[0] = 5;
             return m.ReadDeviceData(other, kGroupParameter, 0, 4, b.data());
         },
         "the address is not one of this master's ports"},
        {"no way to the master", "",
         [](iolink::CGxExtPP& m) {
             std::array<uint8_t, 4> b{};
             m.registerMode = false;
             return m.ReadDeviceData(m.portAddress(0), kGroupParameter, 0, 4, b.data());
         },
         "the master is reached neither through the host nor through its registers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(QLatin1String(c.options));
        EXPECT_NE(c.request(*master), 0u);
        EXPECT_EQ(master->lastFailure().toStdString(), c.failure);
        std::array<uint8_t, 16> b{};
        master->registerMode = true;
        EXPECT_EQ(master->ReadDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x10, 0), 16, b.data()), 0u);
        EXPECT_EQ(master->lastFailure(), QString()) << "a success leaves nothing to say";
    }

    forms::ScopedMsgBoxAnswer answer;
    dev->failNext(QStringLiteral("RegSyncWriteReq"), ComErrRegResponse);
    std::array<uint8_t, 4> buffer{};
    EXPECT_NE(master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x10, 0), 4, buffer.data()), 0u);
    EXPECT_EQ(master->lastFailure(), QStringLiteral("the master terminal did not take the page select (ComErrRegResponse, 0x000D)"));
}

// A write of a variable or item longer than an ISDU carries (a description the parse did not bound)
// is not sent: the log names the index and why, and nothing reaches the terminal; the items that
// fit are still written.
TEST_F(IoLinkParameterAccess, AWriteLongerThanAnIsduCarriesIsNotSent)
{
    iolink::IOLINKVARIABLE v;
    v.index = 0x40;
    v.byteLength = 1;
    const iolink::IOLINKDATAITEM text = paramItem("Text", 1, "String", 2147483640, 0, "x", "rw");
    v.items = {text, paramItem("Text", 2, "UINT8", 8, 0, "5", "rw")};
    const std::vector<iolink::ListRow> rows = {{0, {}, {}, {}, QStringLiteral("rw")}, {1, {}, {}, {}, QStringLiteral("rw")}};

    terminal().devices[2].parameters[0x4002] = QByteArray(1, '\0');
    dev->clearCalls();
    const QStringList log = iolink::writeVariable(*master, 2, v, rows);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], QStringLiteral("Error while writing to index 0x0040:01: 268435455 octets, where an ISDU carries 0 "
                                     "to 232; nothing was sent"));
    EXPECT_EQ(terminal().devices[2].parameters.at(0x4002), QByteArray(1, '\x05'));
    EXPECT_EQ(terminal().devices[2].parameters.count(0x4001), 0u);

    // The whole variable, and a push button on the long item, alike.
    for (auto& i : v.items)
        i.accessRights = QStringLiteral("rw s");
    v.byteLength = 233;
    dev->clearCalls();
    EXPECT_EQ(iolink::writeVariable(*master, 2, v, rows),
              QStringList{QStringLiteral("Error while writing to index 0x0040:00: 233 octets, where an ISDU carries 0 to "
                                         "232; nothing was sent")});
    EXPECT_EQ(iolink::sendButtonValue(*master, 2, v, text, QStringLiteral("1")),
              QStringLiteral("Error while writing to index 0x0040:01: 268435455 octets, where an ISDU carries 0 to "
                             "232; nothing was sent"));
    EXPECT_TRUE(accesses().empty());
}

// A record written whole from a list that shows one of its items: the items not shown take what
// the device holds, read first, never values nobody saw; where they cannot be read nothing is
// sent and the log names them.
TEST_F(IoLinkParameterAccess, ARecordWrittenWholeTakesTheItemsNotShownFromTheDevice)
{
    iolink::IOLINKVARIABLE status;
    status.index = 0x40;
    status.byteLength = 3;
    status.items = {paramItem("Level", 1, "UINT8", 8, 0, "0"), paramItem("Mode", 2, "UINT12", 12, 8, "16"),
                    paramItem("Alarm", 3, "BOOL", 1, 23, "0")};
    const std::vector<iolink::ListRow> modeOnly = {{1, {}, {}, {}, QStringLiteral("rw s")}};
    ASSERT_EQ(terminal().devices[0].parameters.at(0x4000).toHex(), QByteArray("80002a"));
    EXPECT_TRUE(iolink::writeVariable(*master, 0, status, modeOnly).isEmpty());
    EXPECT_EQ(terminal().devices[0].parameters.at(0x4000).toHex(), QByteArray("80102a")) << "level 42 and the alarm kept";
    EXPECT_EQ(status.items[0].value, QStringLiteral("42"));
    EXPECT_EQ(status.items[2].value, QStringLiteral("1"));

    // Every item shown: written as shown, nothing read first.
    dev->clearCalls();
    status.items[0].value = QStringLiteral("7");
    const std::vector<iolink::ListRow> all = {{0, {}, {}, {}, {}}, {1, {}, {}, {}, {}}, {2, {}, {}, {}, {}}};
    EXPECT_TRUE(iolink::writeVariable(*master, 0, status, all).isEmpty());
    EXPECT_EQ(terminal().devices[0].parameters.at(0x4000).toHex(), QByteArray("801007"));
    for (const auto& a : accesses())
        EXPECT_NE(a, W(32, 0x10)) << "no read command";

    // A write-only record cannot be read: nothing is sent, and the log names the items not shown.
    iolink::IOLINKVARIABLE code = status;
    code.index = 0x4D;
    code.byteLength = 4;
    code.items = {paramItem("High", 1, "UINT16", 16, 16, "1"), paramItem("Low", 2, "UINT16", 16, 0, "2")};
    for (auto& i : code.items)
        i.accessRights = QStringLiteral("wo s");
    dev->clearCalls();
    EXPECT_EQ(iolink::writeVariable(*master, 0, code, {{0, {}, {}, {}, QStringLiteral("wo s")}}),
              QStringList{QStringLiteral("Error while writing to index 0x004D:00: the item \"Low\" is not shown here and cannot "
                                         "be read, and the variable is written whole; nothing was sent (All Objects shows every "
                                         "item)")});
    EXPECT_TRUE(accesses().empty());
    // A record the device does not answer: its failure, then the refusal.
    code.index = 0x77;
    for (auto& i : code.items)
        i.accessRights = QStringLiteral("rw s");
    const QStringList log = iolink::writeVariable(*master, 0, code, {{0, {}, {}, {}, {}}});
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("Error while reading from index 0x0077:00 Errorcode: 0x8011 (index not available)"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Error while writing to index 0x0077:00: the item \"Low\" is not shown here and "
                                                 "could not be read")))
        << log[1].toStdString();
}

// A value that cannot be sent as it stands (here from a description the host kept) is not sent:
// never cut to its bits, saturated or sent as 0; the items that can be sent still are.
TEST_F(IoLinkParameterAccess, AValueThatCannotBeSentAsItStandsIsNotSent)
{
    iolink::IOLINKVARIABLE window;
    window.index = 0x4F;
    window.byteLength = 4;
    // The host's copy.
    const iolink::IOLINKDATAITEM upper = paramItem("Upper limit", 2, "UINT16", 16, 0, "1500", "rw");
    window.items = {paramItem("Lower limit", 1, "UINT16", 16, 16, "70000", "rw"), upper,
                    paramItem("Spare", 3, "UINT16", 16, 0, "", "rw")};
    const std::vector<iolink::ListRow> rows = {{0, {}, {}, {}, QStringLiteral("rw")}, {1, {}, {}, {}, QStringLiteral("rw")},
                                               {2, {}, {}, {}, QStringLiteral("rw")}};
    EXPECT_EQ(iolink::writeVariable(*master, 0, window, rows),
              (QStringList{QStringLiteral("Error while writing to index 0x004F:01: the value \"70000\" of \"Lower limit\" is no "
                                          "number from 0 to 65535; nothing was sent"),
                           QStringLiteral("Error while writing to index 0x004F:03: \"Spare\" has no value; nothing was sent")}));
    EXPECT_EQ(terminal().devices[0].parameters.at(0x4F00).toHex(), QByteArray("006405dc")) << "only the upper limit";

    // A push button's value that is no number of the item is not sent either.
    dev->clearCalls();
    EXPECT_EQ(iolink::sendButtonValue(*master, 0, window, upper, QStringLiteral("0x10000")),
              QStringLiteral("Error while writing to index 0x004F:02: the button's value \"0x10000\" is no number from 0 to "
                             "65535 of \"Upper limit\"; nothing was sent"));
    EXPECT_TRUE(accesses().empty());
}

// A read whose registers did not all answer shows nothing as read and says so: never the zeros of
// a length or data word that was not read.
TEST_F(IoLinkParameterAccess, AReadThatLostAnyAnswerShowsNothingAsRead)
{
    iolink::IOLINKVARIABLE v;
    const bool whole = eachAnswerLostInTurn(
        40, [&] { terminal().devices[0].parameters[0x4000] = QByteArray::fromHex("803a55"); },
        [&] {
            v = statusRecord();
            return iolink::readVariable(*master, 0, v, {});
        },
        [&](const QStringList& log, bool lost) {
            if (log.isEmpty()) {
                EXPECT_EQ(v.items[0].value, QStringLiteral("85"));
                EXPECT_EQ(v.items[1].value, QStringLiteral("10"));
                EXPECT_EQ(v.items[2].value, QStringLiteral("1"));
                EXPECT_EQ(v.readBytes.toHex(), QByteArray("803a55"));
            } else {
                EXPECT_TRUE(lost);
                for (const auto& i : v.items)
                    EXPECT_EQ(i.value, QStringLiteral("9")) << "not read, not shown as read: " << log.join('|').toStdString();
                EXPECT_TRUE(v.readBytes.isEmpty());
            }
        });
    EXPECT_TRUE(whole);
}

// A write that reads the record first (the list shows one item) sends only what the device holds
// with the edited item in it, or nothing; a lost answer after the command started says that the
// device may have taken it; a refusal whose error word was lost is no success.
TEST_F(IoLinkParameterAccess, AWriteThatLostAnyAnswerSendsNothingBuiltOnIt)
{
    const std::vector<iolink::ListRow> levelOnly = {{0, {}, {}, {}, QStringLiteral("rw s")}};
    const bool whole = eachAnswerLostInTurn(
        60, [&] { terminal().devices[0].parameters[0x4000] = QByteArray::fromHex("f0fabc"); },
        [&] {
            iolink::IOLINKVARIABLE v = statusRecord();
            v.items[0].value = QStringLiteral("7");
            return iolink::writeVariable(*master, 0, v, levelOnly);
        },
        [&](const QStringList& log, bool) {
            const QByteArray held = terminal().devices[0].parameters.at(0x4000).toHex();
            if (log.isEmpty())
                EXPECT_EQ(held, QByteArray("f0fa07"));
            else
                EXPECT_TRUE(held == "f0fabc" || (held == "f0fa07" && log.join('|').contains("may have taken")))
                    << held.toStdString() << " " << log.join('|').toStdString();
        });
    EXPECT_TRUE(whole);

    // The device refuses; the error word's answer is lost: still a refusal.
    open(QString());
    const uint8_t d[2] = {1, 2};
    sim::SimDeviceObj::Failure errorWord{QStringLiteral("RegSyncReadReq"), -1, -1, 36, 1, false, ComErrTimeout1};
    dev->addFailure(errorWord);
    EXPECT_EQ(master->WriteDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x10, 0), 2, d),
              iolink::kResultErrorUnread);
    EXPECT_EQ(master->lastFailure(),
              QStringLiteral("the device refused the request; its error code could not be read (R36, ComErrTimeout1)"));
    // A read the device refuses puts nothing into the buffer.
    std::array<uint8_t, 8> b{};
    b.fill(0xEE);
    EXPECT_NE(master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x42, 1), 8, b.data()), 0u);
    EXPECT_EQ(b[0], 0xEE);
}

// A reply shorter than the item is told and not taken; a string may be shorter.
TEST_F(IoLinkParameterAccess, AShortReplyIsToldAndNotTakenAsZeros)
{
    terminal().devices[0].parameters[0x4000] = QByteArray::fromHex("80");
    iolink::IOLINKVARIABLE v = statusRecord();
    EXPECT_EQ(iolink::readVariable(*master, 0, v, {}),
              QStringList{QStringLiteral("Error while reading from index 0x0040:00: the device answered 1 of 3 octets; "
                                         "nothing was taken")});
    EXPECT_EQ(v.items[2].value, QStringLiteral("9"));
    // Written whole from a list that shows one item: the short read sends nothing.
    const QStringList log = iolink::writeVariable(*master, 0, v, {{0, {}, {}, {}, QStringLiteral("rw s")}});
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(terminal().devices[0].parameters.at(0x4000).toHex(), QByteArray("80"));

    iolink::IOLINKVARIABLE text;
    text.index = 0x18;
    text.byteLength = 16;
    iolink::IOLINKDATAITEM t;
    t.typeName = QStringLiteral("String");
    t.bitLength = 128;
    t.accessRights = QStringLiteral("rw s");
    text.items = {t};
    terminal().devices[0].parameters[0x1800] = QByteArray("abc");
    EXPECT_TRUE(iolink::readVariable(*master, 0, text, {}).isEmpty());
    EXPECT_EQ(text.items[0].value, QStringLiteral("abc"));
}

// The port registers are read whole or not taken: a lost answer leaves the ports as they were,
// the direct-parameter read of a port whose registers hold no device id (port 3) included. Every
// call of a clean read loses its answer in turn.
TEST_F(IoLinkParameterAccess, PortRegistersNotReadWholeAreNotTaken)
{
    decltype(master->ports) before;
    const auto arrange = [&] {
        ASSERT_TRUE(master->ReadPortRegisters());
        before = master->ports;
        for (auto& p : master->ports)
            p.portSetting = 0x55;
    };
    const auto read = [&] { return master->ReadPortRegisters(); };
    const int calls = callsOfCleanRun(arrange, read);
    ASSERT_EQ(before[2].deviceId, 515u) << "port 3 takes its device id from the direct parameter page";
    const bool whole = eachAnswerLostInTurn(calls + 1, arrange, read, [&](bool read, bool) {
        if (read) {
            EXPECT_EQ(master->ports[2].deviceId, before[2].deviceId);
            EXPECT_EQ(master->ports[0].portSetting, before[0].portSetting);
        } else {
            for (const auto& p : master->ports)
                EXPECT_EQ(p.portSetting, 0x55);
        }
    });
    EXPECT_TRUE(whole) << "the walk covers every call of the read";

    // A device that refuses its direct parameter page has answered: the port is read, its device
    // id stays as its registers hold it.
    forms::ScopedMsgBoxAnswer answer;
    open(QString());
    terminal().devices[2].refusals[0x00] = 0x8011;
    EXPECT_TRUE(master->ReadPortRegisters());
    EXPECT_TRUE(master->portConfigurationRead());
    EXPECT_EQ(master->ports[2].deviceId, 0u);
    EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join(QLatin1Char('|')).toStdString();
}

// An item read alone goes back byte for byte while it is not edited, also where its bytes hold
// more than its bits (a Boolean held as FF or 02, a UINT4 as F3); an edited one in its type's
// encoding.
TEST_F(IoLinkParameterAccess, AnItemNotEditedGoesBackAsRead)
{
    const struct {
        const char* type;
        int bits;
        const char* held;
        const char* shown;
        const char* edited;
        const char* sentEdited;
    } cases[] = {
        {"BOOL", 1, "ff", "1", "0", "00"},
        {"BOOL", 1, "02", "0", "1", "01"},
        {"UINT4", 4, "f3", "3", "5", "05"},
        {"UINT8", 8, "f3", "243", "7", "07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        iolink::IOLINKVARIABLE v;
        v.index = 0x4C;
        v.byteLength = 1;
        iolink::IOLINKDATAITEM item;
        item.name = QStringLiteral("Teach lock");
        item.typeName = QString::fromLatin1(c.type);
        item.bitLength = c.bits;
        item.accessRights = QStringLiteral("rw");
        v.items = {item};
        const std::vector<iolink::ListRow> rows = {{0, {}, {}, {}, QStringLiteral("rw")}};
        terminal().devices[0].parameters[0x4C00] = QByteArray::fromHex(c.held);
        ASSERT_TRUE(iolink::readVariable(*master, 0, v, rows).isEmpty());
        EXPECT_EQ(v.items[0].value, QString::fromLatin1(c.shown));
        terminal().devices[0].parameters[0x4C00] = QByteArray::fromHex("00");
        ASSERT_TRUE(iolink::writeVariable(*master, 0, v, rows).isEmpty());
        EXPECT_EQ(terminal().devices[0].parameters.at(0x4C00).toHex(), QByteArray(c.held)) << "unedited: as read";
        ASSERT_TRUE(iolink::commitValue(v.items[0], QString::fromLatin1(c.edited)).error.isEmpty());
        ASSERT_TRUE(iolink::writeVariable(*master, 0, v, rows).isEmpty());
        EXPECT_EQ(terminal().devices[0].parameters.at(0x4C00).toHex(), QByteArray(c.sentEdited)) << "edited";
    }
}

// A refusal is never taken for a success: the device refuses (status 3) with an error word of 0,
// on a read and on a write; nothing is put into a read's buffer.
TEST_F(IoLinkParameterAccess, ARefusalWithoutAnErrorWordIsNoSuccess)
{
    terminal().devices[0].refusals[0x44] = 0;
    const uint8_t data[2] = {0x01, 0x2d};
    EXPECT_EQ(master->WriteDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x44, 0), 2, data),
              iolink::kResultErrorUnread);
    EXPECT_EQ(master->lastFailure(), QStringLiteral("the device refused the request without an error code"));
    EXPECT_EQ(terminal().devices[0].parameters.at(0x4400).toHex(), QByteArray("012c"));
    std::array<uint8_t, 4> buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(master->ReadDeviceData(master->portAddress(0), kGroupParameter, offsetOf(0x44, 0), 4, buffer.data()),
              iolink::kResultErrorUnread);
    EXPECT_EQ(master->lastFailure(), QStringLiteral("the device refused the request without an error code"));
    EXPECT_EQ(master->lastReplyLength(), 0u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
}

// Every register of a request's set-up is checked before its command, the command itself too: a
// register the terminal refuses starts nothing (no status is polled, the device gets nothing), and
// after a refused page select back to page 8 nothing goes into R32 of another page.
TEST_F(IoLinkParameterAccess, ARefusedSetUpOrCommandStartsNothing)
{
    std::array<uint8_t, 30> data{};
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0x41 + i);
    const struct {
        const char* step;
        int reg;
        int after;   // writes of that register that pass first
    } cases[] = {
        {"the start command", 32, 0}, {"the index", 34, 0},        {"the length", 35, 0},
        {"a data word", 36, 0},       {"the page select R4 = 9", 4, 1}, {"a data word of page 9", 32, 1},
        {"the page select back to 8", 4, 2}, {"the request's command", 32, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        open(QString());
        const QByteArray before = terminal().devices[2].parameters.at(0x1800);
        sim::SimDeviceObj::Failure refused{QStringLiteral("RegSyncWriteReq"), -1, -1, c.reg, 1, false, ComErrRegResponse};
        refused.after = c.after;
        dev->addFailure(refused);
        const int commands = terminal().commandsRun;
        EXPECT_EQ(master->WriteDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x18, 0), 30, data.data()),
                  iolink::kResultNotStarted);
        EXPECT_EQ(master->lastFailure(), QStringLiteral("the master terminal did not take the request's set-up (R%1, "
                                                        "ComErrRegResponse); the request was not started")
                                             .arg(c.reg));
        EXPECT_EQ(terminal().commandsRun, commands);
        EXPECT_EQ(terminal().devices[2].parameters.at(0x1800), before);
        const auto acc = accesses();
        for (const auto& a : acc)
            EXPECT_TRUE(a.write) << "no status is polled: " << a;
        if (std::string(c.step) == "the page select back to 8")
            EXPECT_EQ(acc.back(), W(4, 8)) << "no end command into page 9";
        else
            EXPECT_EQ(acc.back(), W(32, 2)) << "the interface is freed";
    }
}

// The coupler restarts while the device takes a write: the terminal answers status 0, neither done
// nor error, which says that the device may have taken it; the next request finds the terminal
// as the restart left it and goes through.
TEST_F(IoLinkParameterAccess, ARestartUnderAWriteSaysTheDeviceMayHaveTakenIt)
{
    terminal().devices[2].restartOnWrite = true;
    const uint8_t data[2] = {0x41, 0x42};
    EXPECT_EQ(master->WriteDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x18, 0), 2, data),
              iolink::kResultNoStatus);
    EXPECT_EQ(master->lastFailure(), QStringLiteral("the master terminal answered with status 0, neither done nor error; the "
                                                    "device may have taken the write"));
    EXPECT_EQ(terminal().devices[2].parameters.at(0x1800), QByteArray("AB"));
    terminal().devices[2].restartOnWrite = false;
    const uint8_t again[2] = {0x43, 0x44};
    EXPECT_EQ(master->WriteDeviceData(master->portAddress(2), kGroupParameter, offsetOf(0x18, 0), 2, again), 0u);
    EXPECT_EQ(terminal().devices[2].parameters.at(0x1800), QByteArray("CD"));
}

// A reply longer than the variable or the item its description gives is told as a short one is,
// and nothing of it is shown as read: the octets would be taken in the wrong places.
TEST_F(IoLinkParameterAccess, AReplyLongerThanTheDescriptionIsToldAndNotTaken)
{
    // The status record declared 16 of its 24 bits, read whole.
    iolink::IOLINKVARIABLE status = statusRecord();
    status.byteLength = 2;
    status.items.pop_back();   // the alarm at bit 23 lies beyond 16 bits
    for (auto& i : status.items)
        i.current = false;
    EXPECT_EQ(iolink::readVariable(*master, 0, status, {}),
              QStringList{QStringLiteral("Error while reading from index 0x0040:00: the device answered 3 octets where the "
                                         "description has 2; nothing was taken")});
    for (const auto& i : status.items) {
        EXPECT_EQ(i.value, QStringLiteral("9"));
        EXPECT_FALSE(i.current);
    }
    EXPECT_TRUE(status.readBytes.isEmpty());
    // The zero shift declared as 16 bits, read alone.
    iolink::IOLINKVARIABLE zero;
    zero.index = 0x48;
    zero.byteLength = 2;
    iolink::IOLINKDATAITEM shift;
    shift.name = QStringLiteral("Zero shift");
    shift.typeName = QStringLiteral("INT16");
    shift.bitLength = 16;
    shift.value = QStringLiteral("0");
    shift.accessRights = QStringLiteral("rw");
    zero.items = {shift};
    const std::vector<iolink::ListRow> rows = {{0, {}, {}, {}, QStringLiteral("rw")}};
    EXPECT_EQ(iolink::readVariable(*master, 0, zero, rows),
              QStringList{QStringLiteral("Error while reading from index 0x0048:00: the device answered 4 octets where the "
                                         "description has 2; nothing was taken")});
    EXPECT_EQ(zero.items[0].value, QStringLiteral("0"));
    EXPECT_FALSE(zero.items[0].current);
}

// An item that lies partly outside its variable's bytes (a host's copy that places it there) is
// not shown as read, and a whole write that has no place for its value sends nothing and says so.
TEST_F(IoLinkParameterAccess, AnItemOutsideItsVariableIsNotShownAsReadNorDroppedSilently)
{
    iolink::IOLINKVARIABLE status = statusRecord();
    status.items[1].name = QStringLiteral("Mode");
    status.items[1].bitLength = 12;
    status.items[1].bitOffset = 16;   // bits 16 to 27 of a record of 24 bits
    for (auto& i : status.items)
        i.current = false;
    EXPECT_EQ(iolink::readVariable(*master, 0, status, {}),
              QStringList{QStringLiteral("Error while reading from index 0x0040:00: the item \"Mode\" lies outside the "
                                         "variable's 3 octets; it was not read")});
    EXPECT_TRUE(status.items[0].current);
    EXPECT_FALSE(status.items[1].current);
    EXPECT_EQ(status.items[1].value, QStringLiteral("9"));
    EXPECT_TRUE(status.items[2].current);

    ASSERT_TRUE(iolink::commitValue(status.items[1], QStringLiteral("5")).error.isEmpty());
    dev->clearCalls();
    const std::vector<iolink::ListRow> all = {{0, {}, {}, {}, {}}, {1, {}, {}, {}, {}}, {2, {}, {}, {}, {}}};
    EXPECT_EQ(iolink::writeVariable(*master, 0, status, all),
              QStringList{QStringLiteral("Error while writing to index 0x0040:00: the item \"Mode\" lies outside the "
                                         "variable's 3 octets; nothing was sent")});
    EXPECT_TRUE(accesses().empty());
    EXPECT_EQ(terminal().devices[0].parameters.at(0x4000).toHex(), QByteArray("80002a"));
}
