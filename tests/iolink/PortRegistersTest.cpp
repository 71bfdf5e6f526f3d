// The port configuration in the register pages of the master terminal QT6004.
#include <algorithm>
#include <iterator>
#include <map>

#include "MasterFixture.h"
#include "interfaces/HResult.h"
#include "platform/forms/MsgBox.h"
#include <QFile>
#include <QTemporaryDir>
#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/master/ValueCodec.h"

using namespace tvk;
using namespace tvk::test;
namespace port = tvk::iolink::port;

class IoLinkPortRegisters : public MasterFixture {
protected:
    std::array<uint16_t, 16>& page(int number) { return terminal().pages[number]; }
};

TEST_F(IoLinkPortRegisters, ReadingFindsTheDevicesOfThePorts)
{
    ASSERT_TRUE(master->ReadPortRegisters());
    EXPECT_EQ(master->terminalBusMode, 4);
    const auto& sensor = master->ports[0];
    // No identifiers configured: they come from the device's direct parameter page, unchecked.
    EXPECT_EQ(sensor.deviceId, 0x0A0B0Cu);
    EXPECT_EQ(sensor.vendorId, 0x0123u);
    EXPECT_EQ(sensor.ioLinkRevision, 0x11);
    EXPECT_EQ(sensor.isduSupported, 0x01);
    EXPECT_EQ(sensor.minCycleTimeCode, 23);
    EXPECT_EQ(sensor.pdInLengthCode, 0x81);
    EXPECT_EQ(sensor.productName, QStringLiteral("IO-Link Device"));
    EXPECT_EQ(sensor.portSetting, 23 | port::communicationMode | port::dataStorageUpload);

    const auto& input = master->ports[1];
    EXPECT_EQ(input.vendorName, QStringLiteral("Std-I/O"));
    EXPECT_EQ(input.productName, QStringLiteral("dig in"));
    EXPECT_EQ(input.deviceId, 0u);   // the direct parameter read failed: the identifier stays 0

    EXPECT_EQ(master->ports[2].deviceId, 0x000203u);
    EXPECT_EQ(master->ports[2].minCycleTimeCode, 0x49);
    EXPECT_EQ(master->lastRead[2], iolink::PortRegisterBlock::of(master->ports[2]));
}

TEST_F(IoLinkPortRegisters, ConfiguredIdentifiersAreCheckedAndTheOverrideWins)
{
    open(QStringLiteral("<Option name=\"port1.cycleOverride\" value=\"0x30\"/>"));
    auto& regs = page(4);
    regs[0] = 0x0B0C; regs[1] = 0x000A; regs[2] = 0x0123; regs[3] = 0;
    ASSERT_TRUE(master->ReadPortRegisters());
    EXPECT_EQ(master->ports[0].minCycleTimeCode, 0x30);
    EXPECT_EQ(master->ports[0].portSetting & 0x3FF, 23 | port::checkDeviceId | port::checkVendorId);
    // Nothing was read from the device: both identifiers stood in the registers.
    EXPECT_EQ(terminal().commandsRun, 3);   // ports 2, 3 and 4 only
}

TEST_F(IoLinkPortRegisters, PortModeRoundTrips)
{
    struct Case { uint16_t read; uint16_t written; int32_t flags; };
    const Case cases[] = {
        {0x23, 0x23, port::communicationMode | port::dataStorage | port::dataStorageUpload},
        {0x43, 0x03, port::communicationMode},
        {0x63, 0x63, port::communicationMode | port::dataStorage},
        {0x93, 0x93, port::communicationMode | port::optimizedMode | port::inputZeroOnError | port::dataStorageUpload},
        {0x45, 0x05, port::communicationMode | (1 << port::communicationVariantShift)},
        {0x47, 0x07, port::communicationMode | (3 << port::communicationVariantShift)},
    };
    for (const Case& c : cases) {
        open(QString());
        page(4)[41 - 32] = c.read;
        ASSERT_TRUE(master->ReadPortRegisters());
        EXPECT_EQ(master->ports[0].portSetting & ~port::cycleTimeCode, c.flags) << std::hex << c.read;
        master->ports[0].portSetting |= port::portChanged;
        EXPECT_TRUE(master->WritePortRegisters());
        EXPECT_EQ(page(4)[41 - 32], c.written) << std::hex << c.read;
        EXPECT_EQ(master->ports[0].portSetting & port::portChanged, 0);
    }
}

TEST_F(IoLinkPortRegisters, OnlyChangedPortsAndChangedRegistersAreWritten)
{
    forms::ScopedMsgBoxAnswer answer;
    ASSERT_TRUE(master->ReadPortRegisters());
    master->terminalBusMode = 3;   // never resized
    master->ports[0].portSetting |= port::portChanged | port::checkDeviceId;
    dev->clearCalls();
    EXPECT_TRUE(master->WritePortRegisters());
    EXPECT_EQ(accesses(), (std::vector<RegAccess1>{W(4, 4), W(32, 0x0B0C), W(33, 0x000A), W(34, 0), W(35, 0),
                                                   W(37, 23), W(41, 0x03)}));
    master->ports[0].pdOutLengthCode = 0x82;
    master->ports[0].portSetting |= port::portChanged;
    dev->clearCalls();
    EXPECT_TRUE(master->WritePortRegisters());
    const auto acc = accesses();
    EXPECT_NE(std::find(acc.begin(), acc.end(), W(38, 0x8281)), acc.end());
}

TEST_F(IoLinkPortRegisters, TerminalBusInterfaceFollowsTheInputSize)
{
    struct Case { uint8_t codes[4]; bool optimized; int16_t before; int16_t after; bool changed; bool warned; };
    const Case cases[] = {
        {{0x02, 0x81, 0x00, 0x01}, false, 2, 4, true, false},    // 1 + 2 + 0 + 1 = 4 bytes
        {{0x02, 0x81, 0x00, 0x01}, true, 4, 2, true, false},
        {{0x8D, 0x8D, 0x8C, 0x00}, false, 2, 4, true, true},     // 14 + 14 + 13 = 41 bytes
        {{0x8D, 0x8D, 0x8C, 0x00}, true, 4, 6, true, false},
        {{0x8D, 0x8D, 0x8C, 0x00}, false, 3, 3, false, true},    // the fixed interface stays
        {{0x01, 0x00, 0x00, 0x00}, false, 2, 2, false, false},
    };
    for (const Case& c : cases) {
        open(QString());
        forms::ScopedMsgBoxAnswer answer;
        ASSERT_TRUE(master->ReadPortRegisters());
        forms::MsgBoxRecorder recorder;
        master->terminalBusMode = c.before;
        page(2)[0] = static_cast<uint16_t>(c.before);
        for (int n = 0; n < 4; ++n) {
            master->ports[n].pdInLengthCode = c.codes[n];
            master->ports[n].portSetting = c.optimized ? port::optimizedMode : 0;
        }
        EXPECT_TRUE(master->WritePortRegisters());
        EXPECT_EQ(master->terminalBusMode, c.after);
        EXPECT_EQ(page(2)[0], static_cast<uint16_t>(c.after));
        EXPECT_EQ(recorder.texts().contains(QStringLiteral("YBus Interface changed")), c.changed);
        bool warned = false;
        for (const QString& t : recorder.texts())
            warned |= t.contains(QStringLiteral("exceed the largest terminal-bus interface"));
        EXPECT_EQ(warned, c.warned);
    }
}

TEST_F(IoLinkPortRegisters, NeededInterfaceCodes)
{
    bool exceeds = false;
    EXPECT_EQ(iolink::neededTerminalBusCode(39, false, &exceeds), 4);
    EXPECT_TRUE(exceeds);
    EXPECT_EQ(iolink::neededTerminalBusCode(38, false, &exceeds), 6);
    EXPECT_FALSE(exceeds);
    EXPECT_EQ(iolink::neededTerminalBusCode(44, true, &exceeds), 6);
    EXPECT_EQ(iolink::neededTerminalBusCode(45, true, &exceeds), 4);
    EXPECT_TRUE(exceeds);
}

TEST_F(IoLinkPortRegisters, LoadAndApplyFollowTheMode)
{
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    iolink::CGxExtPP fresh;
    EXPECT_FALSE(fresh.LoadPortConfiguration());
    EXPECT_FALSE(fresh.ApplyPortConfiguration());
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("Initialisation failed"), QStringLiteral("Initialisation failed")}));
    EXPECT_TRUE(master->LoadPortConfiguration());
    EXPECT_EQ(master->ports[2].deviceId, 0x000203u);
    EXPECT_EQ(iolink::CGxExtPP().SetTerminalBusMode(2), E_POINTER);
}

// The port scan finds a port's device in the catalogue of the IODD folder and reads it whole.
TEST_F(IoLinkPortRegisters, ScanCompletesAPortFromTheCatalogue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_SOURCE_DIR "/tests/iolink/data/sensor-v101.xml"),
                            dir.path() + QStringLiteral("/sensor-v101.xml")));
    iolink::setIoddFolder(dir.path());
    ASSERT_TRUE(master->ReadPortRegisters());
    iolink::setIoddFolder(QString());
    const auto& sensor = master->ports[0];
    EXPECT_EQ(sensor.productName, QStringLiteral("Sim Sensor S1"));
    EXPECT_EQ(sensor.fileName, QStringLiteral("sensor-v101.xml"));
    EXPECT_EQ(sensor.portSetting, 23 | port::communicationMode | port::dataStorageUpload);
    ASSERT_FALSE(sensor.variables.empty());
    EXPECT_EQ(sensor.variables[0].id, QStringLiteral("V_Status"));
    // What the register page holds stays the port's last read block.
    EXPECT_EQ(master->lastRead[0].ioLinkRevision, 0x11);
    // The actuator of port 3 has no IODD in the folder: it keeps what the registers said.
    EXPECT_EQ(master->ports[2].productName, QStringLiteral("IO-Link Device"));

    // A parameter of the scanned device read by its index into its items.
    auto status = sensor.variables[0];
    QByteArray bytes(status.byteLength, '\0');
    ASSERT_EQ(master->ReadDeviceData(master->portAddress(0), iolink::kGroupParameter, uint32_t(status.index) << 16,
                                     uint32_t(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())), 0u);
    iolink::decodeVariable(status, bytes);
    EXPECT_EQ(status.items[0].value, QStringLiteral("1"));    // alarm bit of 0x80002a
    EXPECT_EQ(status.items[1].value, QStringLiteral("42"));   // level
}

namespace {

using Pages = std::map<int, std::array<uint16_t, 16>>;

// The register pages after the writes, in order, as the terminal takes them: R4 selects the page,
// R32 to R47 land in it (page 2 keeps R32 only, a port page R32 to R41).
Pages replay(Pages pages, int page, const std::vector<RegAccess1>& writes)
{
    for (const RegAccess1& w : writes) {
        if (!w.write)
            continue;
        if (w.reg == 4)
            page = w.value;
        else if ((page == 2 && w.reg == 32) || (page >= 4 && page <= 7 && w.reg <= 41))
            pages[page][static_cast<size_t>(w.reg - 32)] = static_cast<uint16_t>(w.value);
    }
    return pages;
}

std::vector<RegAccess1> writesOf(const std::vector<RegAccess1>& accesses)
{
    std::vector<RegAccess1> out;
    std::copy_if(accesses.begin(), accesses.end(), std::back_inserter(out), [](const RegAccess1& a) { return a.write; });
    return out;
}

} // namespace

// The ports are written over what was read: never from fields that were not read (a view whose
// read lost an answer), whatever was changed in them; the user is told, nothing reaches the terminal.
TEST_F(IoLinkPortRegisters, NothingIsWrittenFromPortsNotReadWhole)
{
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    const QString notRead = QStringLiteral("The port configuration was not read from the QT6004 (its registers did not all "
                                           "answer): nothing was written.");
    for (const int lostAt : {-1, 0, 4, 20}) {
        SCOPED_TRACE(lostAt);
        open(QString());
        if (lostAt >= 0) {
            sim::SimDeviceObj::Failure lost{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
            lost.after = lostAt;
            dev->addFailure(lost);
            EXPECT_FALSE(master->ReadPortRegisters());
        }
        for (auto& p : master->ports)
            p.portSetting |= port::portChanged | port::optimizedMode;
        master->ports[0].pdInLengthCode = 0x8F;
        const Pages before = terminal().pages;
        recorder.clear();
        dev->clearCalls();
        EXPECT_FALSE(master->WritePortRegisters());
        EXPECT_TRUE(accesses().empty());
        EXPECT_EQ(terminal().pages, before);
        EXPECT_EQ(recorder.texts(), QStringList{notRead});
        for (const auto& p : master->ports)
            EXPECT_NE(p.portSetting & port::portChanged, 0) << "the change is not marked written";
        // The interface alone is no port: it is set as asked.
        EXPECT_EQ(master->SetTerminalBusMode(3), 0);
        EXPECT_EQ(terminal().pages[2][0], 3);
    }
}

// Every answer of the port write is checked: a register refused or without answer ends the write
// there (a page select not taken writes nothing into another page), the port keeps its change
// mark and the interface its old code, the user is told what was not written and what may have
// taken; what reached the terminal is what was written up to there, byte for byte, and a second
// try writes the rest.
TEST_F(IoLinkPortRegisters, EveryAnswerOfThePortWriteIsChecked)
{
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    // Port 1 with every register of its block changed, and an interface that must change with it.
    const auto change = [this] {
        ASSERT_TRUE(master->ReadPortRegisters());
        auto& d = master->ports[0];
        d.ioLinkRevision = 0x10;
        d.pdInLengthCode = 0x83;
        d.compatibleId = 0x55;
        d.portSetting = (d.portSetting & ~port::cycleTimeCode) | 0x30 | port::portChanged | port::optimizedMode
                        | port::inputZeroOnError | port::checkDeviceId | port::checkVendorId;
    };
    open(QString());
    change();
    const Pages start = terminal().pages;
    dev->clearCalls();
    ASSERT_TRUE(master->WritePortRegisters());
    const std::vector<RegAccess1> all = writesOf(accesses());
    const Pages done = terminal().pages;
    ASSERT_EQ(all, (std::vector<RegAccess1>{W(4, 4), W(32, 0x0B0C), W(33, 0x000A), W(34, 0x0123), W(35, 0), W(36, 0x0110),
                                            W(37, 0x30), W(38, 0x83), W(39, 0x55), W(41, 0x93), W(4, 2), W(32, 2)}));
    const char* const names[] = {"the page select R4 = 4", "R32", "R33", "R34", "R35", "R36", "R37", "R38", "R39", "R41",
                                 "the page select R4 = 2", "R32 of page 2"};

    for (size_t k = 0; k < all.size(); ++k) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(names[k]) + (lost ? ", answer lost" : ", refused"));
            open(QString());
            change();
            const iolink::PortRegisterBlock lastRead = master->lastRead[0];
            sim::SimDeviceObj::Failure failure{QStringLiteral("RegSyncWriteReq"), -1, -1, -1, 1, false,
                                               lost ? ComErrTimeout1 : ComErrRegResponse};
            failure.after = static_cast<int>(k);
            failure.answerLost = lost;
            dev->addFailure(failure);
            dev->clearCalls();
            recorder.clear();
            EXPECT_FALSE(master->WritePortRegisters());
            // Nothing after the write that failed (a call whose answer was lost logs no value).
            std::vector<RegAccess1> expected(all.begin(), all.begin() + static_cast<long>(k) + 1);
            if (lost)
                expected.back().value = -1;
            EXPECT_EQ(writesOf(accesses()), expected);
            // Byte for byte: what was written before, and the failed write only where it may have taken.
            EXPECT_EQ(terminal().pages, replay(start, 0, std::vector<RegAccess1>(all.begin(), all.begin() + static_cast<long>(k) + (lost ? 1 : 0))));
            ASSERT_EQ(recorder.texts().size(), 1);
            const QString told = recorder.texts().front();
            EXPECT_TRUE(told.contains(lost ? QStringLiteral("%1: no usable answer (ComErrTimeout1); the station may have taken the write").arg(QLatin1String(names[k]))
                                           : QStringLiteral("the QT6004 did not take %1 (ComErrRegResponse)").arg(QLatin1String(names[k]))))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("Nothing more was written")) || k >= 10) << told.toStdString();
            EXPECT_EQ(master->terminalBusMode, 4) << "the old interface code";
            if (k < 10) {
                EXPECT_NE(master->ports[0].portSetting & port::portChanged, 0) << "not written whole: still to be written";
                EXPECT_EQ(master->lastRead[0], lastRead);
            } else {
                EXPECT_EQ(master->ports[0].portSetting & port::portChanged, 0);
                // R32 written without an answer may hold the new code: said so, not as a fact either way.
                EXPECT_TRUE(told.startsWith(lost && k == 11 ? QStringLiteral("YBus Interface perhaps changed to code 2: ")
                                                            : QStringLiteral("YBus Interface not changed to code 2: ")))
                    << told.toStdString();
            }
            // A second try meets what the first left and writes the rest. An interface code written
            // without answer was taken: read again, it needs no write.
            dev->clearFailures();
            recorder.clear();
            EXPECT_TRUE(master->WritePortRegisters());
            EXPECT_EQ(terminal().pages, done);
            EXPECT_EQ(master->terminalBusMode, 2);
            if (k == 11 && lost)
                EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(QLatin1Char('|')).toStdString();
            else
                EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("YBus Interface changed")});
        }
    }
}

// Optimised mode switched on writes every port: a write that stops at one port tells what became of
// each, the ports written whole before it and those it did not come to (it named only the port
// where it stopped), and the changes not written stay to be written.
TEST_F(IoLinkPortRegisters, AWriteThatStopsTellsEachPortsOutcome)
{
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    const QString refused = QStringLiteral("the QT6004 did not take the page select R4 = %1 (ComErrRegResponse)");
    const QString rest = QStringLiteral(" Nothing more was written; the changes stay to be written.");
    const struct {
        int failingSelect;   // the page select that is refused, 0 = Port1's
        int32_t code;
        int reg;             // the register refused (the page select R4 unless said)
        QString told;
        std::vector<bool> stillChanged;
    } cases[] = {
        {0, ComErrRegResponse, 4, QStringLiteral("Port1 not written: ") + refused.arg(4) + QStringLiteral(". Port2, Port3, Port4 not written.") + rest,
         {true, true, true, true}},
        {2, ComErrRegResponse, 4,
         QStringLiteral("Port3 not written: ") + refused.arg(6) + QStringLiteral(". Port1, Port2 written whole; Port4 not written.") + rest,
         {false, false, true, true}},
        {3, ComErrRegResponse, 4, QStringLiteral("Port4 not written: ") + refused.arg(7) + QStringLiteral(". Port1, Port2, Port3 written whole.") + rest,
         {false, false, false, true}},
        {1, ComErrTimeout1, 41,
         QStringLiteral("Port2 not written whole: R41: no usable answer (ComErrTimeout1); the station may have taken the write; "
                        "written before: R32, R33, R34, R35, R37. Port1 written whole; Port3, Port4 not written.")
             + rest,
         {false, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        open(QString());
        ASSERT_TRUE(master->ReadPortRegisters());
        for (auto& p : master->ports)
            p.portSetting |= port::portChanged | port::optimizedMode;
        sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), -1, -1, c.reg, 1, false, c.code};
        f.after = c.failingSelect;
        f.answerLost = comErrAnswerLost(c.code);
        dev->addFailure(f);
        recorder.clear();
        EXPECT_FALSE(master->WritePortRegisters());
        EXPECT_EQ(recorder.texts(), QStringList{c.told});
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ((master->ports[n].portSetting & port::portChanged) != 0, c.stillChanged[size_t(n)]) << "Port" << n + 1;
    }
}

// The direct parameter page stands in for identifiers the registers do not hold only when the
// device answered it whole: a short page leaves them unread (0, unchecked), never taken from the
// zeros the reply lacks.
TEST_F(IoLinkPortRegisters, AShortDirectParameterPageGivesNoIdentifiers)
{
    const struct {
        int octets;
        uint32_t deviceId;
        uint32_t vendorId;
    } cases[] = {{16, 0x0A0B0C, 0x0123}, {12, 0x0A0B0C, 0x0123}, {11, 0, 0}, {10, 0, 0}, {8, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.octets);
        open(QString());
        terminal().devices[0].directPageLength = c.octets;
        ASSERT_TRUE(master->ReadPortRegisters());
        EXPECT_EQ(master->ports[0].deviceId, c.deviceId);
        EXPECT_EQ(master->ports[0].vendorId, c.vendorId);
        EXPECT_EQ(master->ports[0].portSetting & (port::checkDeviceId | port::checkVendorId), 0);
    }
}

// A write of the interface code that got no usable answer may have been taken: the terminal holds
// the new code or the old one. The next port write reads the code again before it decides (code 3
// is never changed, another is sized to the ports), and when the code cannot be read nothing is
// changed and the user is told; a second try meets what the first left. A write the terminal
// refused leaves the old code known: nothing is read again.
TEST_F(IoLinkPortRegisters, AfterAnInterfaceCodeWithoutAnswerTheCodeIsReadAgain)
{
    const struct {
        const char* what;
        int16_t set;           // the code whose write fails
        bool lost;             // its answer lost (taken), or refused
        bool readFails;        // the code's read at the next port write gets no answer
        uint16_t held;         // page 2 R32 after the next port write
        bool changedSaid;
    } cases[] = {
        {"code 2 taken without answer, the ports need 4", 2, true, false, 4, true},
        {"code 3 taken without answer", 3, true, false, 3, false},
        {"code 2 taken without answer, the code not read again", 2, true, true, 2, false},
        {"code 2 refused", 2, false, false, 4, false},
    };
    forms::ScopedMsgBoxAnswer answer;
    forms::MsgBoxRecorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(QString());
        ASSERT_TRUE(master->ReadPortRegisters());
        ASSERT_EQ(master->terminalBusMode, 4);
        sim::SimDeviceObj::Failure write{QStringLiteral("RegSyncWriteReq"), -1, -1, 32, 1, false,
                                         c.lost ? ComErrTimeout1 : ComErrRegResponse};
        write.answerLost = c.lost;
        dev->addFailure(write);
        EXPECT_NE(master->SetTerminalBusMode(c.set), 0);
        EXPECT_EQ(page(2)[0], c.lost ? c.set : 4);
        EXPECT_EQ(master->terminalBusModeKnown(), !c.lost);

        // The next change of a port: the inputs (1 + 2 + 0 + 1 bytes) need code 4 without
        // optimised mode.
        const uint8_t codes[4] = {0x02, 0x81, 0x00, 0x01};
        for (int n = 0; n < 4; ++n) {
            master->ports[n].pdInLengthCode = codes[n];
            master->ports[n].portSetting &= ~port::optimizedMode;
        }
        master->ports[0].portSetting |= port::portChanged;
        if (c.readFails)
            dev->addFailure({QStringLiteral("RegSyncReadReq"), -1, -1, 32, 1, false, ComErrTimeout1});
        recorder.clear();
        dev->clearCalls();
        EXPECT_EQ(master->WritePortRegisters(), !c.readFails);
        EXPECT_EQ(page(2)[0], c.held);
        const auto reads = dev->callsOf(QStringLiteral("RegSyncReadReq"));
        EXPECT_EQ(reads.size(), c.lost ? 1u : 0u) << "the code is read again only when it is not known";
        EXPECT_EQ(recorder.texts().contains(QStringLiteral("YBus Interface changed")), c.changedSaid);
        if (c.readFails) {
            ASSERT_EQ(recorder.texts().size(), 1);
            EXPECT_TRUE(recorder.texts()[0].startsWith(QStringLiteral(
                "YBus Interface not changed: its code is not known (its last write may have been taken without an "
                "answer) and could not be read again: R32 of page 2 was not read (ComErrTimeout1).")))
                << recorder.texts()[0].toStdString();
            EXPECT_FALSE(master->terminalBusModeKnown());
            // Once the terminal answers, the next write reads the code and sizes it.
            dev->clearFailures();
            master->ports[0].portSetting |= port::portChanged;
            recorder.clear();
            EXPECT_TRUE(master->WritePortRegisters());
            EXPECT_EQ(page(2)[0], 4);
            EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("YBus Interface changed")});
        }
        EXPECT_TRUE(master->terminalBusModeKnown());
        EXPECT_EQ(master->terminalBusMode, static_cast<int16_t>(page(2)[0]));
    }
}
