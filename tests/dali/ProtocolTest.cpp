// The protocol layer: frames and log lines by table, the handshake with the simulated terminal in
// both placements and byte orders, and the failures the layer reports.
#include <QLocale>
#include <QTextStream>

#include "DaliFixture.h"
#include "views/dali/protocol/DaliTexts.h"

namespace tvk::test {

using namespace tvk::dali;

TEST(DaliFrames, CommandsBuildTheirFramesAndRefuseWhatHasNoFrame)
{
    struct Case {
        int16_t id;
        uint8_t data;
        int16_t type;
        int16_t addr;
        int16_t result;
        uint16_t frame;
        uint8_t dataAfter;
    };
    const Case cases[] = {
        {96, 5, kShort, 5, kOk, 0x0B65, 5},          // add to group 5
        {97, 0x25, kShort, 5, kOk, 0x0B65, 5},       // the data, not the identifier, names the group
        {20, 0, kShort, 1, kOk, 0x0314, 4},          // go to scene 4 sets the data
        {16, 20, kShort, 1, kOk, 0x0310, 20},        // scene data above 15: only 0x10
        {16, 7, kShort, 1, kOk, 0x0317, 7},
        {5, 0, kBroadcast, 42, kOk, 0xFF05, 0},      // broadcast ignores the address
        {-1, 200, kBroadcast, 9, kOk, 0xFEC8, 200},  // direct arc power to all
        {-1, 100, kShort, 3, kOk, 0x0664, 100},
        {-1, 100, kGroup, 3, kOk, 0x8664, 100},
        {5, 0, kGroup, 3, kOk, 0x8705, 0},
        {176 + 9, 2, kShort, 63, kOk, 0x7FB2, 2},    // query scene level 2
        {128, 0, kShort, 0, kOk, 0x0180, 0},
        {258, 0xFF, kBroadcast, 0, kOk, 0xA5FF, 0xFF},
        {259, 0x12, kBroadcast, 0, kOk, 0xA700, 0x12},   // randomise carries no data
        {267, 0x0B, kShort, 0, kOk, 0xB70B, 0x0B},
        {270, 0, kBroadcast, 0, kOk, 0xBD00, 0},
        {5, 0, kGroup, 16, kBadGroup, 0, 0},
        {5, 0, kShort, 64, kBadAddress, 0, 0},
        {5, 0, 3, 0, kBadAddrType, 0, 0},
        {258, 0, kShort, 99, kBadAddress, 0, 0},     // specials still check the address
        {272, 1, kBroadcast, 0, kBadAddress, 0, 1},
        {262, 0, kBroadcast, 0, kBadAddress, 0, 0},
        {263, 0, kBroadcast, 0, kBadAddress, 0, 0},
        {9, 0, kBroadcast, 0, kBadAddress, 0, 0},
        {-2, 0, kBroadcast, 0, kBadAddress, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " data " << int(c.data) << " type " << c.type << " addr " << c.addr);
        uint8_t data = c.data;
        uint16_t frame = 0;
        EXPECT_EQ(buildFrame(c.id, data, c.type, c.addr, frame), c.result);
        if (c.result == kOk) {
            EXPECT_EQ(frame, c.frame);
            EXPECT_EQ(data, c.dataAfter);
        }
    }
}

TEST(DaliTexts, LogLinesNameAddressCommandAndValue)
{
    QLocale::setDefault(QLocale::c());
    const QDateTime when(QDate(2026, 3, 1), QTime(10, 20, 30));
    const QString time = logTime(when);
    struct Case {
        int16_t id;
        uint8_t data;
        int16_t type;
        int16_t addr;
        const char* rest;
    };
    const Case cases[] = {
        {96, 5, kShort, 5, "A5      add to group 5"},
        {16, 20, kShort, 5, "A5      go to scene 0"},
        {23, 0, kGroup, 2, "G2      go to scene 7"},
        {185, 3, kBroadcast, 0, "Bcast   query scene level 3"},
        {5, 0, kShort, 64, "<unkown short address> 64   recall max level"},
        {5, 0, kGroup, 16, "<unkown group address> 16   recall max level"},
        {5, 0, 7, 0, "<unkown address type> 7   recall max level"},
        {257, 0xAB, kShort, 99, "*       data transfer register (DTR)    --> 0xAB"},
        {272, 1, kBroadcast, 0, "*       enable device type X    --> 0x1"},
        {259, 7, kBroadcast, 0, "*       randomise"},
        {-1, 100, kShort, 1, "A1      direct arc power"},
        {9, 0, kShort, 1, "A1      <unkown command> 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(CreateDALICommandString(c.id, c.data, c.type, c.addr, when),
                  time + QStringLiteral("   ") + QString::fromUtf8(c.rest) + QStringLiteral("\r\n"));
    }
}

TEST(DaliTexts, LevelsAsPercentAndBytesAsBitsAndHex)
{
    QLocale::setDefault(QLocale::c());
    const std::pair<int16_t, const char*> levels[] = {
        {0, "0"}, {1, "0.1"}, {254, "100"}, {255, "MASK"}, {300, "MASK"}, {86, "1.018"}, {170, "10.091"}, {2, "0.103"}};
    for (const auto& [level, text] : levels)
        EXPECT_EQ(LevelToPercentText(level), QString::fromLatin1(text)) << level;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(LevelToPercentText(1), QStringLiteral("0,1"));
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(fByteToBin(0x53), QStringLiteral(" 0101 0011"));
    EXPECT_EQ(fByteToBin(0x1FF), QStringLiteral(" 1111 1111"));
    EXPECT_EQ(fByteToHex2(0x10A), QStringLiteral("0A"));
}

class DaliHandshake : public DaliLinkTest, public testing::WithParamInterface<DaliPlacement> {};

TEST_P(DaliHandshake, QueriesReachTheLineAndAnswersComeBack)
{
    open(QStringLiteral("5:1;9:2;9:3"), GetParam());
    const auto [result, answer] = query(cmd::QueryBallast, 5);
    EXPECT_EQ(result, kOk);
    EXPECT_EQ(answer, 0xFF);
    ASSERT_FALSE(line().frames.empty());
    EXPECT_EQ(line().frames.back(), 0x0B91);

    // The answer of the last frame: a level.
    line().byShortAddress(5)->actualLevel = 0x8C;
    EXPECT_EQ(query(cmd::QueryActualLevel, 5), std::make_pair(int16_t(kOk), uint8_t(0x8C)));
    // Nobody at 6; two at 9 garble their answer.
    EXPECT_EQ(query(cmd::QueryBallast, 6).first, kNoAnswer);
    EXPECT_EQ(query(cmd::QueryBallast, 9).first, kCorruptFrame);

    // A command changes the ballast; an address that is not there changes nothing.
    uint8_t group = 5;
    EXPECT_EQ(m_link.SendDALICommand(cmd::AddToGroup, group, kShort, 5, nullptr), kOk);
    EXPECT_EQ(line().byShortAddress(5)->groups, 1u << 5);
    uint8_t none = 0;
    EXPECT_EQ(m_link.SendDSICommand(none), kOk);   // taken as a frame, though no DALI ballast knows it
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DaliHandshake, TheFrameLiesInTheWordsOfThePlacement)
{
    open(QStringLiteral("5:1"), GetParam());
    uint8_t data = 0;
    ASSERT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 5, nullptr), kOk);
    uint16_t r0 = 0, r1 = 0;
    ASSERT_TRUE(m_sim->station().peek(0, 110, 0, r0));
    ASSERT_TRUE(m_sim->station().peek(0, 110, 1, r1));
    const DaliPlacement p = GetParam();
    const uint16_t onWire = p.motorola ? 0x050B : 0x0B05;
    if (p.word) {
        EXPECT_EQ(r1, onWire);
        EXPECT_EQ(r0, 0x0100) << "the toggle is the low bit of the control byte in the high half";
    } else {
        EXPECT_EQ(r0, static_cast<uint16_t>((onWire & 0xFF) << 8 | 0x01));
        EXPECT_EQ(r1 & 0xFF, onWire >> 8);
    }
    // The second frame flips the toggle back.
    ASSERT_EQ(m_link.SendDALICommand(cmd::RecallMin, data, kShort, 5, nullptr), kOk);
    ASSERT_TRUE(m_sim->station().peek(0, 110, 0, r0));
    EXPECT_EQ(r0 & (p.word ? 0x0100 : 0x0001), 0);
    EXPECT_EQ(line().byShortAddress(5)->actualLevel, 1);
}

INSTANTIATE_TEST_SUITE_P(Placements, DaliHandshake,
                         testing::Values(DaliPlacement{"byte", false, false}, DaliPlacement{"byteMotorola", false, true},
                                         DaliPlacement{"word", true, false}, DaliPlacement{"wordMotorola", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DaliStationFile, TheDaliStationCarriesItsLineBehindTheMaster)
{
    auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_DALI_STATION_FILE));
    ASSERT_TRUE(dev);
    sim::DaliMasterTerminal* master = sim::findDaliMaster(dev->station(), 1);
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->line.ballasts.size(), 4u);
    DaliLink link;
    link.device = dev;
    DaliLinkTest::bindTo(link, {"byte", false, false});
    link.setSleeper([](int) {});
    uint8_t data = 0;
    ASSERT_EQ(link.SendDALICommand(cmd::QueryBallast, data, kShort, 3, nullptr), kOk);
    EXPECT_EQ(link.ReceiveDALIData(data, nullptr), kOk);
}

class DaliFailures : public DaliLinkTest {};

TEST_F(DaliFailures, AnUnacknowledgedToggleIsReportedAndBoundedInTime)
{
    open(QStringLiteral("5:1"), {"byte", false, false}, QStringLiteral("<Option name=\"acknowledge\" value=\"false\"/>"));
    uint8_t data = 0;
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 5, nullptr), kNoAcknowledge);
    EXPECT_LE(m_sleptMs, 50 * 100 + 200 + 50 + 2 * 20);
}

TEST_F(DaliFailures, DeviceErrorCodesAndFailedCallsAreReported)
{
    open(QStringLiteral("5:1"));
    uint8_t data = 0;
    m_sim->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 5, nullptr), kDeviceError);
    m_sim->clearCalls();
    m_sim->failNext(QStringLiteral("VbRegSyncWriteReq"), ComErrTimeout1);
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 5, nullptr), kDeviceError);
    EXPECT_EQ(m_sim->callsOf(QStringLiteral("VbRegSyncWriteReq")).size(), 1u) << "nothing is written after a failed write";

    m_sim->throwNext(QStringLiteral("VbRegSyncReadReq"), 0x1234);
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 5, nullptr), kErrorShown);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith(QStringLiteral("SendDALICommand: ")));

    // A receive after a frame handed over reads the station; one whose read fails says so.
    ASSERT_EQ(m_link.SendDALICommand(cmd::QueryBallast, data, kShort, 5, nullptr), kOk);
    m_sim->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    uint8_t answer = 0;
    EXPECT_EQ(m_link.ReceiveDALIData(answer, nullptr), kDeviceError);
    // After a send that handed no frame over there is nothing to read: the send's failure.
    m_sim->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    EXPECT_EQ(m_link.SendDALICommand(cmd::QueryBallast, data, kShort, 5, nullptr), kDeviceError);
    m_sim->clearCalls();
    EXPECT_EQ(m_link.ReceiveDALIData(answer, nullptr), kDeviceError);
    EXPECT_TRUE(m_sim->calls().empty());
}

// A line that answers later than the handshake waits: the frame's outcome shows only after its
// waits, while the data-in word still holds the answer of the frame before. That answer is never
// taken for the answer of a later frame, in either placement.
TEST_P(DaliHandshake, AnAnswerThatComesLateIsNeverCreditedToALaterFrame)
{
    open(QStringLiteral("3:1"), GetParam(), QStringLiteral("<Option name=\"answerDelayMs\" value=\"300\"/>"));
    m_link.setSleeper([this](int ms) { m_sim->station().advance(ms); });
    // Each query reads whatever its send gave, as a scan does.
    auto ask = [this](int16_t address) {
        uint8_t data = 0;
        tvk::ignoreResult(m_link.SendDALICommand(cmd::QueryBallast, data, kShort, address, nullptr),
                          "the receive that follows tells what became of the query");
        uint8_t answer = 0;
        return m_link.ReceiveDALIData(answer, nullptr);
    };
    // Device 3 answers, but too late for its query.
    EXPECT_EQ(ask(3), kNoAcknowledge);
    m_sim->station().advance(1000);   // its answer now stands in the data-in word
    for (int16_t address : {4, 5, 6}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(ask(address), kNoAcknowledge) << "no ballast is at this address";
        m_sim->station().advance(1000);
    }
    // A line that answers in time again: the answers belong to their frames.
    sim::findDaliMaster(m_sim->station())->answerDelayMs = 0;
    EXPECT_EQ(query(cmd::QueryBallast, 4).first, kNoAnswer);
    EXPECT_EQ(query(cmd::QueryBallast, 3), std::make_pair(int16_t(kOk), uint8_t(0xFF)));
}

// A terminal that has not shown the outcome of the frame before takes no new one: it is not
// handed over (else its outcome could not be told from the one before).
TEST_F(DaliFailures, AFrameWaitsForTheOutcomeOfTheOneBefore)
{
    open(QStringLiteral("3:1"), {"byte", false, false}, QStringLiteral("<Option name=\"answerDelayMs\" value=\"300\"/>"));
    uint8_t data = 0;
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 3, nullptr), kNoAcknowledge);
    const size_t taken = line().frames.size();
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMin, data, kShort, 3, nullptr), kNoAcknowledge);
    EXPECT_EQ(line().frames.size(), taken);
    m_sim->station().advance(300);
    EXPECT_EQ(m_link.SendDALICommand(cmd::Off, data, kShort, 3, nullptr), kNoAcknowledge);
    EXPECT_EQ(line().frames.size(), taken + 1) << "handed over once the terminal is done";
    EXPECT_EQ(line().frames.back(), 0x0700);
}

TEST_F(DaliFailures, SeveralAnswersAreACollisionWhereTheTerminalSaysSo)
{
    open(QStringLiteral("4:1;4:2"), {"byte", false, false}, QStringLiteral("<Option name=\"multiAnswer\" value=\"collision\"/>"));
    EXPECT_EQ(query(cmd::QueryBallast, 4).first, kCollision);
}

TEST_F(DaliFailures, OfflineNothingIsSentButTheLogLineIsWritten)
{
    open(QStringLiteral("5:1"));
    m_link.device.reset();
    QString text;
    QTextStream log(&text);
    uint8_t data = 0;
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 5, &log), kOffline);
    EXPECT_EQ(m_link.SendDALICommand(cmd::RecallMax, data, kShort, 64, &log), kBadAddress);
    EXPECT_EQ(m_link.ReceiveDALIData(data, nullptr), kOffline);
    EXPECT_EQ(m_link.SendDSICommand(data), kOffline);
    uint16_t word = 0;
    uint8_t status = 0;
    EXPECT_EQ(m_link.ReadDataIn(word), kOffline);
    EXPECT_EQ(m_link.ReadStatusByte(status), kOffline);
    EXPECT_EQ(m_link.StartRandomAddressing(), kOffline);
    log.flush();
    EXPECT_EQ(text.count(QStringLiteral("recall max level")), 2);
    EXPECT_TRUE(m_sim->calls().empty());
}

TEST_F(DaliFailures, ReceiveLogsTheAnswerOrWhyThereIsNone)
{
    open(QStringLiteral("5:1;7:1;7:2"));
    QString text;
    QTextStream log(&text);
    uint8_t data = 0;
    uint8_t answer = 0;
    EXPECT_EQ(m_link.SendDALICommand(cmd::QueryBallast, data, kShort, 5, &log), kOk);
    EXPECT_EQ(m_link.ReceiveDALIData(answer, &log), kOk);
    EXPECT_EQ(m_link.SendDALICommand(cmd::QueryBallast, data, kShort, 6, &log), kOk);
    EXPECT_EQ(m_link.ReceiveDALIData(answer, &log), kNoAnswer);
    // Two answers at once: the send already sees the corrupt frame in the status byte.
    EXPECT_EQ(m_link.SendDALICommand(cmd::QueryBallast, data, kShort, 7, &log), kCorruptFrame);
    EXPECT_EQ(m_link.ReceiveDALIData(answer, &log), kCorruptFrame);
    log.flush();
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("   0xFF")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("   timeout")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("   corrupt frame")));
}

TEST_F(DaliFailures, TheFirmwareRunReportsWhetherItStartedAndItsWholeResultWord)
{
    open(QStringLiteral("-:1;-:2"), {"byte", false, false}, {}, QStringLiteral("1M"));
    ASSERT_EQ(m_link.WriteDataOut(0x0501), kOk);
    EXPECT_EQ(m_link.StartRandomAddressing(), kOk);
    uint8_t status = 0;
    ASSERT_EQ(m_link.ReadStatusByte(status), kOk);
    EXPECT_TRUE(status & kStatusFirmwareAddressing);
    m_sim->station().advance(5000);
    ASSERT_EQ(m_link.ReadStatusByte(status), kOk);
    EXPECT_FALSE(status & kStatusFirmwareAddressing);
    uint16_t word = 0;
    ASSERT_EQ(m_link.ReadDataIn(word), kOk);
    EXPECT_EQ(word & 0xFF, 2);
    EXPECT_NE(line().byShortAddress(5), nullptr);
    EXPECT_NE(line().byShortAddress(6), nullptr);

    // A word above 32767 is read whole.
    ASSERT_TRUE(m_sim->station().poke(0, 114, 0, 0x8000));
    ASSERT_TRUE(m_sim->station().poke(0, 114, 1, 0x00F1));
    ASSERT_EQ(m_link.ReadDataIn(word), kOk);
    EXPECT_EQ(word, 0xF180);

    // A terminal that never shows the run: the start is reported as failed.
    m_link.image[kStatus] = {115, 5, 0};
    EXPECT_EQ(m_link.StartRandomAddressing(), kNoAcknowledge);
}

} // namespace tvk::test
