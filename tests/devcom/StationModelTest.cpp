// The station model through the in-process device object: register rules, write protection,
// service requests, the byte channel and the station file loader.
#include <array>
#include <memory>
#include <vector>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "interfaces/HResult.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/devcom/HvService.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/EncodedText.h"
#include "support/TempDir.h"

using namespace tvk;
using namespace tvk::sim;
using namespace tvk::family;

namespace {

// The directory comes from a macro joined to the literal at compile time, so TVK_SOURCE_DIR must
// be a string literal. The file name is known at run time and is appended separately.
QString stationFile(const char* name)
{
    return QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/") + QLatin1String(name);
}

// GoogleTest builds a new fixture for each test, so every test starts from the station as
// terminals.xml describes it: writes, lifted protection and planted failures do not carry over.
class StationModel : public testing::Test {
protected:
    void SetUp() override { m_dev = SimDeviceObj::fromFile(stationFile("terminals.xml")); }

    // Looks at the stored word in the station itself instead of making a device request, so a test
    // can tell what was stored from what a request answered. For a terminal, table is the channel
    // number. A failed look is reported but does not end the test; v starts at 0 so that the
    // return value is defined.
    uint16_t peek(int pos, int table, int reg)
    {
        uint16_t v = 0;
        EXPECT_TRUE(m_dev->station().peek(pos, table, reg, v));
        return v;
    }

    // Declared first, so it is in place before SetUp loads the station and is destroyed after the
    // device and the service.
    test::ScopedRegistry m_registry;
    std::shared_ptr<SimDeviceObj> m_dev;
    devcom::HvService m_service;
};

TEST_F(StationModel, TablesDescribeTheStation)
{
    // Filled with -1 so that a cell the request leaves alone cannot pass for a 0. Cell 0 is the
    // coupler, cells 1 to 5 are the terminals by position, and the cells after the last terminal
    // read 0.
    std::vector<int32_t> types(8, -1);
    ASSERT_EQ(m_dev->VbRegSyncReadReq(0, kTypeListTable, 0, 8, types.data()), ComErrNo);
    EXPECT_EQ(types, (std::vector<int32_t>{3880, 0x8401, 2752, 4552, 3052, 400, 0, 0}));

    // The cell at index n holds the length of table n, and 0 means that the coupler has no such
    // table. The directory lists itself too, with its 128 cells.
    std::vector<int32_t> lengths(128, -1);
    ASSERT_EQ(m_dev->VbRegSyncReadReq(0, kTableDirectory, 0, 128, lengths.data()), ComErrNo);
    EXPECT_EQ(lengths[0], 256);
    EXPECT_EQ(lengths[1], 0);
    EXPECT_EQ(lengths[kTypeListTable], 256);
    EXPECT_EQ(lengths[kCommandTable], kCmdTableLength);
    EXPECT_EQ(lengths[kParameterTable], 256);
    EXPECT_EQ(lengths[114], 256);
    EXPECT_EQ(lengths[kTableDirectory], 128);

    // Identity of the coupler and of a terminal channel.
    EXPECT_EQ(peek(0, 0, kCouplerRegIdent), kIdentWord);
    EXPECT_EQ(peek(0, 0, kCouplerRegClass), 1);
    EXPECT_EQ(peek(0, 0, 255), 0xB500);
    // Four registers in one request from the type number on. The last is R11, so the block is R8
    // to R11. R9 holds two characters, '2' (0x32) in the high byte and 'A' (0x41) in the low byte,
    // which makes 0x3241.
    int32_t r[4] = {};
    ASSERT_EQ(m_dev->VbRegSyncReadReq(3, 2, kRegTypeNumber, 4, r), ComErrNo);
    EXPECT_EQ(r[0], 4552);
    EXPECT_EQ(r[1], ('2' << 8) | 'A');
    EXPECT_EQ(r[3], 4 << 8) << "R11: four channels in the high byte";
    EXPECT_EQ(peek(4, 0, 29), 0xFFFF);
}

// One address with the code that both a read and a write of it must give.
struct AddressCase {
    int position, table, first, count;
    int32_t expected;
};

TEST_F(StationModel, AddressesOutsideTheStation)
{
    // The first part of the address that does not fit decides the code: position, then table, then
    // first register, then count. Channel registers end at 63, so 64 is a bad offset, while 60
    // with a count of 5 starts well but would reach 64 and is a bad length. Likewise 250 plus 10
    // runs past the 256 registers of the parameter table.
    const AddressCase cases[] = {
        {6, 0, 0, 1, ComErrTargetNr},            // no terminal there
        {256, 0, 0, 1, ComErrTargetNr},          // cannot be addressed at all
        {1, 0, 0, 1, ComErrTableNr},             // a coded digital terminal has no register channel
        {2, 2, 0, 1, ComErrTableNr},             // the PWM terminal has two channels
        {2, 0, 64, 1, ComErrOffset},
        {2, 0, 60, 5, ComErrDataLength},
        {0, 55, 0, 1, ComErrTableNr},
        {0, 300, 0, 1, ComErrTableNr},
        {0, kTypeListTable, 256, 1, ComErrOffset},
        {0, kParameterTable, 250, 10, ComErrDataLength},
        {0, 0, 0, -1, ComErrDataLength},
        {0, 0, -1, 1, ComErrOffset},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << "/" << c.table << "/" << c.first << "/" << c.count);
        // Room for the largest count in the cases, which is 10.
        int32_t cells[16] = {};
        EXPECT_EQ(m_dev->VbRegSyncReadReq(c.position, c.table, c.first, c.count, cells), c.expected);
        // The station is still write-protected here, yet coupler addresses give their address
        // error and not ComErrRegResponse: the address is judged before the protection.
        EXPECT_EQ(m_dev->VbRegSyncWriteReq(c.position, c.table, c.first, c.count, cells), c.expected);
    }
    // The address is valid in both calls, so the missing buffer alone causes the error. For the
    // write it also comes ahead of the write protection.
    EXPECT_EQ(m_dev->VbRegSyncReadReq(0, 0, 0, 1, nullptr), ComErrDataBuff);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, 0, 0, 1, nullptr), ComErrDataBuff);
}

TEST_F(StationModel, CodeWordGuardsTheUserRegisters)
{
    const uint16_t code = devcom::terminalCodeWord();
    const uint16_t value = 777;
    // The station answers ComErrNo even though it drops the value. The result of a write to a
    // locked user register therefore says nothing about whether it was stored, and each step here
    // looks at the register afterwards.
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, 35, 1, &value), ComErrNo);
    EXPECT_EQ(peek(2, 0, 35), 1000) << "not stored without the code word";

    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegCodeWord, 1, &code), ComErrNo);
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, 35, 1, &value), ComErrNo);
    EXPECT_EQ(peek(2, 0, 35), 777);
    EXPECT_EQ(peek(2, 1, 35), 2000) << "the code word opens only its own channel";
    const uint16_t fixed = 1234;
    // The channel is open at this point, so it is not a missing code word that keeps the type
    // number as it was.
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegTypeNumber, 1, &fixed), ComErrNo);
    EXPECT_EQ(peek(2, 0, kRegTypeNumber), 2752) << "the type number never changes";

    // Writing 0 to the code word register locks the channel again. The 999 that follows is dropped
    // and the 777 stored while it was open stays.
    const uint16_t zero = 0;
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegCodeWord, 1, &zero), ComErrNo);
    const uint16_t later = 999;
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, 35, 1, &later), ComErrNo);
    EXPECT_EQ(peek(2, 0, 35), 777);

    // A wrong code word opens nothing; the command register needs none.
    const uint16_t wrong = static_cast<uint16_t>(code ^ 0x0101);
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegCodeWord, 1, &wrong), ComErrNo);
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, 35, 1, &later), ComErrNo);
    EXPECT_EQ(peek(2, 0, 35), 777);
    const uint16_t command = 0x7000;
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegCommand, 1, &command), ComErrNo);
    EXPECT_EQ(peek(2, 0, kRegCommand), 0x7000);

    // One block R31..R33 with the code word first is stored in order.
    const uint16_t block[3] = {code, 0x0005, 42};
    // Channel 1 of terminal 3 has not been opened before, so R33 can take the 42 only because the
    // code word in R31 acts within the same block. With the code word behind it, the 42 would meet
    // a locked channel.
    ASSERT_EQ(m_dev->RegSyncWriteReq(3, 1, kRegCodeWord, 3, block), ComErrNo);
    EXPECT_EQ(peek(3, 1, 33), 42);
}

TEST_F(StationModel, TheStationHasItsOwnCodeWord)
{
    // The program's setting does not open the station: a program set to another word fails on it.
    tvk::RegAccess reg;
    // Stored as text in the program's settings; terminalCodeWord() must read it back as the number
    // 0x1111, which the check below makes sure of before the cases rely on it.
    ASSERT_TRUE(reg.CreateRegString(HKEY_CURRENT_USER, devcom::commonKey(), QStringLiteral("TerminalCodeWord"),
                                    QStringLiteral("0x1111")));
    ASSERT_EQ(devcom::terminalCodeWord(), 0x1111);
    struct Case {
        const char* name;
        const char* coupler;   // attributes of the station file's Coupler
        uint16_t code;
        bool opens;
    };
    // Two stations are each tried with two words. Without a codeWord attribute the station opens
    // for the family's word and not for 0x1111; with codeWord="0x1111" it is the other way round.
    const Case cases[] = {
        {"the family's word by default", "", kTerminalCodeWord, true},
        {"the program's misconfigured word", "", 0x1111, false},
        {"the station file's word", " codeWord=\"0x1111\"", 0x1111, true},
        {"the family's word on such a station", " codeWord=\"0x1111\"", kTerminalCodeWord, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        std::shared_ptr<Station> station = Station::fromXml(
            QStringLiteral("<Station><Coupler type=\"3880\"%1/><Terminal type=\"2752\"/></Station>").arg(QLatin1String(c.coupler)),
            &error);
        ASSERT_TRUE(station) << error.toStdString();
        // The device shares the station with the test, which can then look at the register
        // directly.
        SimDeviceObj dev(station);
        const uint16_t value = 5;
        ASSERT_EQ(dev.RegSyncWriteReq(1, 0, kRegCodeWord, 1, &c.code), ComErrNo);
        ASSERT_EQ(dev.RegSyncWriteReq(1, 0, 35, 1, &value), ComErrNo);
        uint16_t stored = 0;
        ASSERT_TRUE(station->peek(1, 0, 35, stored));
        // Both writes answer ComErrNo whether or not the channel opened, so the stored value is
        // what tells the cases apart.
        EXPECT_EQ(stored == 5, c.opens);
    }
}

TEST_F(StationModel, WriteProtectionRestartAndFactorySettings)
{
    const uint16_t value = 0xBEEF;
    EXPECT_TRUE(m_dev->station().writeProtected());
    // The coupler's write protection refuses with an error code, unlike a terminal's code word,
    // where the write is answered as done and the value dropped.
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, kParameterTable, 0, 1, &value), ComErrRegResponse);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, 0, 0, 1, &value), ComErrRegResponse);
    EXPECT_EQ(peek(0, kParameterTable, 0), 1);

    // The argument 0 lifts the protection. The parameter table takes writes from here on, but the
    // identity registers, the type list and the input image still refuse them.
    ASSERT_EQ(m_service.WriteProtectionReq(m_dev.get(), 0), 0);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, kParameterTable, 0, 1, &value), ComErrNo);
    EXPECT_EQ(peek(0, kParameterTable, 0), 0xBEEF);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, 0, 200, 1, &value), ComErrRegResponse) << "identity registers are fixed";
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, kTypeListTable, 1, 1, &value), ComErrRegResponse);
    EXPECT_EQ(m_dev->RegSyncWriteReq(0, 114, 0, 1, &value), ComErrRegResponse) << "an input image";
    // Leaves a nonzero word in the output image so that the restart below has something to clear.
    ASSERT_EQ(m_dev->RegSyncWriteReq(0, 110, 0, 1, &value), ComErrNo) << "an output image";

    int32_t before = 0;
    // Taken with 0xBEEF in the first parameter, for comparison with the sums after the restart and
    // after the factory settings.
    ASSERT_EQ(m_service.ChecksumReq(m_dev.get(), before), 0);

    // A restart keeps the parameters, clears the outputs and sets the protection again.
    ASSERT_EQ(m_service.ResetSoftwareReq(m_dev.get()), 0);
    EXPECT_TRUE(m_dev->station().writeProtected());
    EXPECT_EQ(peek(0, kParameterTable, 0), 0xBEEF);
    EXPECT_EQ(peek(0, 110, 0), 0);
    int32_t after = 0;
    ASSERT_EQ(m_service.ChecksumReq(m_dev.get(), after), 0);
    // Between the two sums the output word went from 0xBEEF to 0 and the protection came back on.
    // The sum is still the same, so neither of them counts in it.
    EXPECT_EQ(before, after);

    // The restart has set the write protection again and the test does not lift it first; the
    // command resets the parameters all the same.
    ASSERT_EQ(m_service.FactorySettingsReq(m_dev.get()), 0);
    EXPECT_EQ(peek(0, kParameterTable, 0), 1);
    int32_t factory = 0;
    ASSERT_EQ(m_service.ChecksumReq(m_dev.get(), factory), 0);
    // The first parameter went from 0xBEEF back to 1, so the sum must change.
    EXPECT_NE(factory, after);
}

TEST_F(StationModel, TerminalBusResetClearsCodeWordsAndRamRegisters)
{
    // Both registers get a nonzero word first, so the zeros found afterwards come from the reset.
    // With its code word gone the channel is locked again.
    const uint16_t code = devcom::terminalCodeWord();
    const uint16_t command = 0x10;
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegCodeWord, 1, &code), ComErrNo);
    ASSERT_EQ(m_dev->RegSyncWriteReq(2, 0, kRegCommand, 1, &command), ComErrNo);
    ASSERT_EQ(m_service.ResetTerminalBusReq(m_dev.get()), 0);
    EXPECT_EQ(peek(2, 0, kRegCodeWord), 0);
    EXPECT_EQ(peek(2, 0, kRegCommand), 0);
    EXPECT_EQ(peek(2, 0, 35), 1000) << "user registers survive";
}

TEST_F(StationModel, CommandTableOutcomes)
{
    int32_t id = 0;
    EXPECT_EQ(m_service.ReadStationIdReq(m_dev.get(), id), 0);
    // The id is the one terminals.xml gives the station.
    EXPECT_EQ(id, 7);
    EXPECT_EQ(m_service.ReadStationId2Req(m_dev.get(), id), 0);

    // A command the coupler does not know, and factory settings without their guard word.
    const uint16_t unknown[4] = {77, 0, 0, 0};
    // The write itself succeeds, because the table takes the words; that the command is unknown
    // shows only in the status register.
    ASSERT_EQ(m_dev->RegSyncWriteReq(0, kCommandTable, 0, 4, unknown), ComErrNo);
    EXPECT_EQ(peek(0, kCommandTable, kCmdRegStatus), kCmdStatusUnknown);
    const uint16_t unguarded[4] = {kCmdFactorySettings, 0, 0, 0};
    ASSERT_EQ(m_dev->RegSyncWriteReq(0, kCommandTable, 0, 4, unguarded), ComErrNo);
    EXPECT_EQ(peek(0, kCommandTable, kCmdRegStatus), kCmdStatusGuard);
    // The code register is back at 0 after the refused command, while the status keeps the reason.
    EXPECT_EQ(peek(0, kCommandTable, kCmdRegCode), 0);

    // Without a boot loader the coupler stays in its firmware.
    EXPECT_EQ(m_service.FirmwareEntryReq(m_dev.get()), 0);
    EXPECT_FALSE(m_dev->station().rawMode());
    EXPECT_EQ(peek(0, kCommandTable, kCmdRegStatus), kCmdStatusRefused);
}

// The process-data lease of the live views, as each coupler answers it: R1..R2 = 1 and the lease,
// then R0 = the lease command, and R0..R2 read back.
TEST(MonitorLease, ACouplerWithOnlineMonitoringGrantsItAndOthersDoNotKnowIt)
{
    // A known command leaves its code in R0 and puts its result into R2 over the lease time: 0
    // when it was accepted, kCmdStatusRefused for an argument other than 1. An unknown command
    // sets R0 to 0 and leaves the arguments as written, so 1 and 3000 read back. A caller can tell
    // the three outcomes apart from R0 to R2 alone.
    const struct {
        const char* name;
        bool monitoring;
        uint16_t argument;
        uint16_t leaseMs;
        std::array<uint16_t, 3> answer;
        int left;          // ms of lease the station holds after the command
    } cases[] = {
        {"taken", true, 1, 3000, {kCmdMonitorLease, 1, 0}, 3000},
        {"given back", true, 1, 0, {kCmdMonitorLease, 1, 0}, 0},
        {"another argument", true, 2, 3000, {kCmdMonitorLease, 2, kCmdStatusRefused}, 0},
        {"no online monitoring", false, 1, 3000, {0, 1, 3000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto station = Station::fromXml(QStringLiteral("<Station><Coupler type=\"3880\"%1/></Station>")
                                                  .arg(c.monitoring ? QStringLiteral(" monitoring=\"true\"") : QString()),
                                              &error);
        ASSERT_TRUE(station) << error.toStdString();
        const uint16_t args[2] = {c.argument, c.leaseMs};
        // The arguments go in before the code, because the write of the code is what runs the
        // command with whatever R1 and R2 hold at that moment.
        ASSERT_EQ(station->write(0, kCommandTable, kCmdRegArgument, 2, args), ComErrNo);
        const uint16_t command = kCmdMonitorLease;
        ASSERT_EQ(station->write(0, kCommandTable, kCmdRegCode, 1, &command), ComErrNo);
        std::array<uint16_t, 3> answer{};
        ASSERT_EQ(station->read(0, kCommandTable, 0, 3, answer.data()), ComErrNo);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(station->monitorLease().leftMs(), c.left);
        uint16_t status = 0;
        station->peek(0, kCommandTable, kCmdRegStatus, status);
        // The refused argument is reported in R2 and leaves the status register at 0, so a look at
        // the status alone would miss it.
        EXPECT_EQ(status, c.monitoring ? 0 : kCmdStatusUnknown) << "only the unknown command leaves a status";
    }
}

TEST(MonitorLease, ItRunsDownWithTheStationsTimeAndEndsWithARestart)
{
    QString error;
    const auto station = Station::fromXml(QStringLiteral("<Station><Coupler type=\"3880\" monitoring=\"true\"/></Station>"), &error);
    ASSERT_TRUE(station) << error.toStdString();
    // Requests a lease of the given length and returns the result of the write.
    auto lease = [&station](uint16_t ms) {
        const uint16_t block[3] = {kCmdMonitorLease, 1, ms};   // R0..R2 at once: the same command
        return station->write(0, kCommandTable, 0, 3, block);
    };
    ASSERT_EQ(lease(3000), ComErrNo);
    station->advance(2500);
    // 3000 ms granted less 2500 ms passed.
    EXPECT_EQ(station->monitorLease().leftMs(), 500);
    ASSERT_EQ(lease(3000), ComErrNo);
    // A renewal replaces what is left and does not add to it: 3000, not 3500.
    EXPECT_EQ(station->monitorLease().leftMs(), 3000) << "renewed";
    // 4000 ms is more than the lease has left; the remainder stops at 0 and does not turn
    // negative.
    station->advance(4000);
    EXPECT_EQ(station->monitorLease().leftMs(), 0) << "lapsed";
    ASSERT_EQ(lease(3000), ComErrNo);
    // The lease is running with its full 3000 ms here, so the 0 that follows is the work of the
    // restart.
    station->restart();
    EXPECT_EQ(station->monitorLease().leftMs(), 0);
    // The count takes in the renewal as well as the first lease and the one after the lapse, and
    // the restart does not reset it.
    EXPECT_EQ(station->monitorLease().taken(), 3);
}

TEST_F(StationModel, ServiceResults)
{
    int32_t checksum = 0;
    // Without a device the service returns E_POINTER as an ordinary result, for a command and for
    // a value request alike.
    EXPECT_EQ(m_service.WriteProtectionReq(nullptr, 0), E_POINTER);
    EXPECT_EQ(m_service.ChecksumReq(nullptr, checksum), E_POINTER);

    // The carrying write fails with a code, or fails as a call.
    m_dev->failNext(QStringLiteral("RegSyncWriteReq"), ComErrTimeout1);
    EXPECT_EQ(m_service.ResetTerminalBusReq(m_dev.get()), ComErrTimeout1);
    // The device call throws here, but the service does not let the exception through: its number
    // becomes the result. The failure is planted on the read, so it strikes when the service reads
    // from the coupler.
    m_dev->throwNext(QStringLiteral("RegSyncReadReq"), E_FAIL);
    EXPECT_EQ(m_service.ChecksumReq(m_dev.get(), checksum), E_FAIL);

    // A coupler that refuses its commands: the service gives the base plus the coupler's status.
    class Refusing : public CouplerBehaviour {
        int32_t beforeWrite(Station& s, int table, int, int, const uint16_t*, bool& handled) override
        {
            if (table == kCommandTable) {
                s.poke(0, kCommandTable, kCmdRegStatus, kCmdStatusRefused);
                handled = true;
            }
            return 0;
        }
    };
    // The station takes ownership of the behaviour.
    m_dev->station().setCouplerBehaviour(std::make_unique<Refusing>());
    // Adding the base keeps a status from the coupler apart from the codes of a failed request,
    // which come back as they are.
    EXPECT_EQ(m_service.WriteProtectionReq(m_dev.get(), 0), devcom::kServiceStatusBase + kCmdStatusRefused);
    EXPECT_TRUE(m_dev->station().writeProtected());
}

TEST_F(StationModel, CallLogAndInjectedFailures)
{
    // Empties the log, so the two requests below are entries 0 and 1.
    m_dev->clearCalls();
    int32_t cells[2] = {};
    ASSERT_EQ(m_dev->VbRegSyncReadReq(0, kTypeListTable, 0, 2, cells), ComErrNo);
    // The VbReg calls carry one 32-bit cell per register where the RegSync calls carry 16-bit
    // words, hence the wider type for the same code word.
    const int32_t code = devcom::terminalCodeWord();
    ASSERT_EQ(m_dev->VbRegSyncWriteReq(2, 1, kRegCodeWord, 1, &code), ComErrNo);

    ASSERT_EQ(m_dev->calls().size(), 2u);
    const auto& read = m_dev->calls()[0];
    EXPECT_EQ(read.method, QStringLiteral("VbRegSyncReadReq"));
    EXPECT_EQ(read.tableOrChannel, kTypeListTable);
    // For a read the log keeps the values handed back, for a write the values sent.
    EXPECT_EQ(read.data, (std::vector<int32_t>{3880, 0x8401}));
    const auto& write = m_dev->calls()[1];
    EXPECT_EQ(write.position, 2);
    EXPECT_EQ(write.tableOrChannel, 1);
    EXPECT_EQ(write.first, kRegCodeWord);
    EXPECT_EQ(write.data, (std::vector<int32_t>{code}));

    // A returned code on one address only, once.
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 2, -1, 11, 1, false, ComErrTimeout1});
    int32_t cell = -5;
    EXPECT_EQ(m_dev->VbRegSyncReadReq(2, 0, 9, 1, &cell), ComErrNo);
    EXPECT_EQ(m_dev->VbRegSyncReadReq(2, 0, 11, 1, &cell), ComErrTimeout1);
    EXPECT_EQ(m_dev->VbRegSyncReadReq(2, 0, 11, 1, &cell), ComErrNo);

    // A failure as a call.
    m_dev->throwNext(QStringLiteral("PortOpen"), E_FAIL);
    // FAIL is reached only if the call returns; any exception other than ComError leaves the test
    // body and fails the test too.
    try {
        tvk::ignoreResult(m_dev->PortOpen(), "the call must throw");
        FAIL() << "no ComError";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), E_FAIL);
    }
    // A call that throws is logged as well, with its mark. That is why two PortOpen calls are
    // counted below although only the second returned.
    EXPECT_TRUE(m_dev->calls().back().threw);
    EXPECT_EQ(m_dev->PortOpen(), 1);
    EXPECT_EQ(m_dev->callsOf(QStringLiteral("PortOpen")).size(), 2u);
}

// A station that stops in the middle of a call carries out the request but its answer is lost:
// the write lands, the call says time-out, and a read hands back nothing.
TEST_F(StationModel, LostAnswerTakesEffectYetReportsTheTimeOut)
{
    const uint16_t before = peek(0, kParameterTable, 2);
    // Flipping one bit gives a value that differs from the stored one whatever the station file
    // holds, so a write that did not land would show.
    const int32_t value = before ^ 0x0100;
    // Under write protection the station would refuse the write, and there would be no effect to
    // see behind the lost answer.
    m_dev->station().setWriteProtected(false);
    // With no code given, the lost answer is reported as ComErrTimeout1; the read below names
    // ComErrTimeout2 itself.
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    EXPECT_EQ(m_dev->VbRegSyncWriteReq(0, kParameterTable, 2, 1, &value), ComErrTimeout1);
    EXPECT_EQ(peek(0, kParameterTable, 2), value);
    EXPECT_EQ(m_dev->calls().back().result, ComErrTimeout1);

    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout2);
    // A recognisable value that must still be there after the lost read, since the caller's buffer
    // is left alone.
    int32_t cell = -7;
    EXPECT_EQ(m_dev->VbRegSyncReadReq(0, kParameterTable, 2, 1, &cell), ComErrTimeout2);
    EXPECT_EQ(cell, -7);
    EXPECT_TRUE(m_dev->calls().back().data.empty());

    // Only the one call: the next answers again.
    EXPECT_EQ(m_dev->VbRegSyncReadReq(0, kParameterTable, 2, 1, &cell), ComErrNo);
    EXPECT_EQ(cell, value);
}

// What a code says of a write: neither done nor undone where no usable answer came (an answer for
// another request included), not sent where nothing left, failed where the station refused it.
TEST(DeviceErrorCodes, OneRuleTellsLostNotSentAndFailed)
{
    using F = RequestFate;
    // The last case, -100, is a code without a name of its own: what is not known as lost or not
    // sent counts as failed.
    const struct {
        int32_t code;
        RequestFate fate;
    } cases[] = {
        {ComErrNo, F::Done},
        {ComErrTimeout1, F::AnswerLost},   {ComErrTimeout2, F::AnswerLost},     {ComErrSendTel, F::AnswerLost},
        {ComErrCRC, F::AnswerLost},        {ComErrStartPattern, F::AnswerLost}, {ComErrIdent, F::AnswerLost},
        {ComErrMultipoint, F::AnswerLost}, {ComErrOtherAnswer, F::AnswerLost},
        {ComErrNotSent, F::NotSent},
        {ComErrRegResponse, F::Failed},    {ComErrTargetNr, F::Failed},         {ComErrTableNr, F::Failed},
        {ComErrOffset, F::Failed},         {ComErrDataLength, F::Failed},       {ComErrValueRange, F::Failed},
        {ComErrNotImplemented, F::Failed}, {-100, F::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(comErrText(c.code).toStdString());
        // The two yes-or-no questions must agree with the fate for every code. For ComErrNo, for
        // example, the fate is Done and both answer no.
        EXPECT_EQ(requestFate(c.code), c.fate);
        EXPECT_EQ(comErrAnswerLost(c.code), c.fate == F::AnswerLost);
        EXPECT_EQ(comErrNotSent(c.code), c.fate == F::NotSent);
    }
    EXPECT_EQ(comErrText(ComErrNotSent), QStringLiteral("ComErrNotSent"));
    EXPECT_EQ(comErrText(ComErrOtherAnswer), QStringLiteral("ComErrOtherAnswer"));
    // The second argument picks the language of the text: 9 gives English, 7 German.
    EXPECT_EQ(answerLostText(ComErrTimeout1, 9), QStringLiteral("no usable answer (ComErrTimeout1); the station may have taken the write"));
    EXPECT_TRUE(answerLostText(ComErrTimeout2, 7).startsWith(QStringLiteral("keine verwertbare Antwort (ComErrTimeout2)")));
    EXPECT_EQ(notSentText(ComErrNotSent, 9), QStringLiteral("not sent (ComErrNotSent); nothing reached the station"));
    EXPECT_EQ(notSentText(ComErrNotSent, 7),
              QStringLiteral("nicht gesendet (ComErrNotSent); bei der Station ist nichts angekommen"));
}

// The configuration-interface telegram with its byte sum, as the firmware service sends it.
QByteArray telegram(int position, int table, int first, const std::vector<uint16_t>& values, int count)
{
    // Ten header bytes: the start pattern FD 02, the total length, two zeros, the register count,
    // 'R', the position, the table and the first register. The values follow with the low byte
    // first, then the two bytes of the sum.
    QByteArray t;
    // No values means a read. The count is passed separately because a read asks for registers
    // without carrying any words.
    const bool write = !values.empty();
    t.append('\xFD').append('\x02').append('\0').append('\0').append('\0');
    t.append(static_cast<char>(count)).append('R').append(static_cast<char>(position));
    t.append(static_cast<char>(table | (write ? 0x80 : 0))).append(static_cast<char>(first));
    for (uint16_t v : values)
        t.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
    // The length includes the two sum bytes still to come: a read has 10 + 2 = 12 bytes, a write
    // of four words 10 + 8 + 2 = 20. It must be filled in before the summing, since the sum covers
    // it.
    t[2] = static_cast<char>(t.size() + 2);
    unsigned sum = 0;
    // The cast to an unsigned byte matters where char is signed: 0xFD would otherwise count as -3
    // instead of 253.
    for (char c : t)
        sum += static_cast<uint8_t>(c);
    t.append(static_cast<char>(sum & 0xFF)).append(static_cast<char>((sum >> 8) & 0xFF));
    return t;
}

TEST_F(StationModel, ByteChannelTelegrams)
{
    // Passes the bytes to the port as they are, so a test can send part of a telegram or a damaged
    // one.
    auto send = [&](const QByteArray& b) {
        return m_dev->PortSyncWriteReq(reinterpret_cast<const uint8_t*>(b.constData()), static_cast<int32_t>(b.size()));
    };
    // Garbage before a telegram is skipped; the telegram arrives in two pieces.
    const QByteArray read = telegram(0, kParameterTable, 2, {}, 2);
    // Only half of the ten header bytes arrive with this write. The station has to keep them until
    // the next write brings the rest.
    ASSERT_EQ(send(QByteArray("\x11\x22\x33", 3) + read.left(5)), ComErrNo);
    ASSERT_EQ(send(read.mid(5)), ComErrNo);
    // Exactly the whole answer: 10 header bytes, two words of 2 bytes each and the 2 bytes of the
    // sum. The words start at index 10 with the low byte first, so indices 10 and 12 hold the low
    // bytes of registers 2 and 3.
    uint8_t reply[16] = {};
    ASSERT_EQ(m_dev->PortSyncReadReq(reply, 16), ComErrNo);
    EXPECT_EQ(reply[8], kParameterTable);
    EXPECT_EQ(reply[10], 3);
    EXPECT_EQ(reply[12], 4);

    // A refused write answers with bit 7 in the table byte; a bad sum is not answered.
    ASSERT_EQ(send(telegram(0, kParameterTable, 0, {9}, 1)), ComErrNo);
    uint8_t refused[12] = {};
    ASSERT_EQ(m_dev->PortSyncReadReq(refused, 12), ComErrNo);
    EXPECT_EQ(refused[8], kParameterTable | 0x80);
    QByteArray bad = telegram(0, kTypeListTable, 0, {}, 1);
    // Flips one bit in the high byte of the sum and leaves the rest of the telegram intact.
    bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 1);
    ASSERT_EQ(send(bad), ComErrNo);
    uint8_t none = 0;
    // Sending reports no error even for a bad telegram; that it went unanswered shows only when
    // the read of a single byte times out.
    EXPECT_EQ(m_dev->PortSyncReadReq(&none, 1), ComErrTimeout1);

    // The boot-loader control block is not answered.
    ASSERT_EQ(send(telegram(0, kCommandTable, 0, {kCmdFirmwareEntry, 1, kEraseGuardWord, 0}, 4)), ComErrNo);
    EXPECT_EQ(m_dev->PortSyncReadReq(&none, 1), ComErrTimeout1);

    EXPECT_EQ(m_dev->PortSyncWriteReq(nullptr, 3), ComErrDataBuff);
    EXPECT_EQ(m_dev->PortSyncReadReq(reply, -1), ComErrDataLength);
}

// A minimal boot loader for the byte channel: what comes in is what goes out, so a test can see
// that the bytes reached it and not the telegram reader.
class RecordingBootLoader : public RawHandler {
public:
    void input(const QByteArray& bytes) override { m_out += bytes; }   // echoes
    // Hands over the collected bytes and leaves the buffer empty, so no byte is given out twice.
    QByteArray takeOutput() override { return std::exchange(m_out, {}); }

private:
    QByteArray m_out;
};

TEST_F(StationModel, FirmwareEntryHandsTheByteChannelToTheBootLoader)
{
    // The factory is registered outside the station, so it outlasts this fixture. It must be in
    // place before the firmware entry, because without one the coupler refuses the command and
    // stays in its firmware.
    registerBootLoader([](Station&) { return std::make_unique<RecordingBootLoader>(); });
    ASSERT_EQ(m_service.FirmwareEntryReq(m_dev.get()), 0);
    EXPECT_TRUE(m_dev->station().rawMode());
    const uint8_t bytes[3] = {0xA5, 0x5A, 0x00};   // even a start pattern goes to the boot loader
    ASSERT_EQ(m_dev->PortSyncWriteReq(bytes, 3), ComErrNo);
    uint8_t back[3] = {};
    ASSERT_EQ(m_dev->PortSyncReadReq(back, 3), ComErrNo);
    EXPECT_EQ(back[1], 0x5A);
    // Takes the factory out again; otherwise a later test that expects a coupler without a boot
    // loader would find this one.
    registerBootLoader({});
    // The request goes through the command table, which still works while the byte channel belongs
    // to the boot loader.
    ASSERT_EQ(m_service.ResetSoftwareReq(m_dev.get()), ComErrNo) << "the restart ends the boot loader";
    EXPECT_FALSE(m_dev->station().rawMode());
}

TEST(StationFiles, ShippedStationsLoad)
{
    for (const char* name : {"demo.xml", "terminals.xml", "box.xml"}) {
        SCOPED_TRACE(name);
        QString error;
        const auto station = Station::loadFile(stationFile(name), &error);
        ASSERT_TRUE(station) << error.toStdString();
        EXPECT_GT(station->terminals().size(), 3u);
    }
    QString error;
    const auto box = Station::loadFile(stationFile("box.xml"), &error);
    uint16_t v = 0;
    // Cell 1 of the type list is the first terminal behind the coupler.
    ASSERT_TRUE(box->peek(0, kTypeListTable, 1, v));
    EXPECT_EQ(v, 15500);
    ASSERT_TRUE(box->peek(0, 0, 202, v));
    EXPECT_EQ(v, 310);
}

// A station file is read in the encoding it declares or its byte order mark names; bytes that are
// not valid in it are refused with the file's name.
TEST(StationFiles, AFileIsReadInTheEncodingItDeclares)
{
    // The three letters outside ASCII are one byte each in ISO-8859-1 and two in UTF-8, so a file
    // read in the wrong encoding gives a different name or fails. Written as escapes, they do not
    // depend on the encoding of this source file.
    const QString name = QStringLiteral("Pr\u00fcfstand Gr\u00f6\u00dfe");
    // One arg() call fills every %1, so the station and its terminal get the same name.
    const QString body = QStringLiteral("<Station name=\"%1\">\n<Coupler type=\"3880\"/>\n"
                                        "<Terminal type=\"2752\" name=\"%1\"/>\n</Station>\n").arg(name);
    const QByteArray utf16 = tvk::test::utf16WithMark(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + body);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body.toLatin1()},
        {"UTF-16 with its mark", utf16},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body.toUtf8()},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("station.xml"));
        QFile f(path);
        // Each case writes to the same path, so the content of the case before has to go.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closed before loading, so that the buffered bytes are in the file.
        f.close();
        QString error;
        const auto station = Station::loadFile(path, &error);
        ASSERT_TRUE(station) << error.toStdString();
        EXPECT_EQ(station->name, name);
        ASSERT_EQ(station->terminals().size(), 1u);
        EXPECT_EQ(station->terminals()[0]->name, name);
    }
    QString error;
    // With no encoding declared the bytes are taken as UTF-8, where F6 cannot start a character.
    // The literal is split after \xDF because the e that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_FALSE(Station::fromFileBytes("<Station name=\"Gr\xF6\xDF" "e\"><Coupler type=\"1\"/></Station>", &error,
                                        QStringLiteral("latin.xml")));
    EXPECT_EQ(error, QStringLiteral("latin.xml: The input is not valid UTF-8"));
}

// A faulty station text, the line the error must name and a part of its message.
struct BadFile {
    const char* text;
    int line;
    const char* says;
};

TEST(StationFiles, MalformedFilesSayWhatAndWhere)
{
    const BadFile cases[] = {
        {"<Station>\n<Coupler type=\"1\">\n</Station>\n", 3, "tag mismatch"},
        {"<Station>\n<Coupler type=\"1\" colour=\"red\"/>\n</Station>", 2, "unknown attribute \"colour\""},
        {"<Station>\n<Coupler type=\"x1\"/>\n</Station>", 2, "\"x1\" is not a number"},
        {"<Station>\n<Coupler type=\"1\"/>\n<Terminal type=\"2752\" channels=\"2\">\n<Channel index=\"2\"/>\n</Terminal>\n</Station>",
         4, "the terminal has 2 channels"},
        {"<Station>\n<Terminal type=\"2752\"/>\n</Station>", 2, "Terminal before the Coupler"},
        {"<Station name=\"x\">\n</Station>", 2, "no Coupler"},
        {"<Station>\n<Coupler type=\"1\"/>\n<Terminal type=\"2752\">\n<Channel>\n<Register address=\"64\" value=\"1\"/>\n</Channel>\n</Terminal>\n</Station>",
         5, "address 64"},
        {"<Station>\n<Coupler type=\"1\"/>\n<Terminal type=\"2752\" behaviour=\"nonesuch\"/>\n</Station>", 3,
         "no behaviour \"nonesuch\""},
        {"<Station>\n<Coupler type=\"1\">\n<Table number=\"100\"><Values address=\"250\">1 2 3 4 5 6 7</Values></Table>\n</Coupler>\n</Station>",
         3, "more values than registers"},
        {"<Station>\n<Coupler type=\"1\"/>\n<Terminal type=\"70000\"/>\n</Station>", 3, "beyond 65535"},
        {"<Station>\n<Coupler type=\"1\"/>\n<Terminal type=\"2752\" channels=\"2\" image=\"8,8,3\"/>\n</Station>", 3,
         "how many of its 2 channels"},
        {"<Station>\n<Coupler type=\"1\"/>\n<Terminal type=\"2752\" image=\"24\"/>\n</Station>", 3, "\"in,out\" bits"},
        {"", 1, ""},
        {"<Devices/>", 1, "root element must be Station"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(Station::fromXml(QString::fromUtf8(c.text), &error, QStringLiteral("bad.xml")));
        // The prefix is the given file name and the line, as in "bad.xml:3: ", and the message
        // follows it.
        EXPECT_TRUE(error.startsWith(QStringLiteral("bad.xml:%1: ").arg(c.line))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
    QString error;
    // A file that cannot be opened has no line to report; the error has to name its path instead.
    EXPECT_FALSE(Station::loadFile(QStringLiteral("/nonexistent/station.xml"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/station.xml")));
}

} // namespace
