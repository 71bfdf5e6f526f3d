// Firmware download over UDP to the simulated Ethernet coupler's firmware peer on loopback: the
// phases, the framing into Download datagrams, the coupler checks of the service and the failures.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "TransferFixture.h"
#include "interfaces/FirmwareCodes.h"
#include "sim/lib/SimFirmwarePeer.h"

using namespace tvk;
using namespace tvk::firmware;
using tvk::test::ImageBuilder;
using tvk::test::pattern;
using Kind = tvk::sim::SimDeviceObj::LinkKind;

class UdpDownload : public tvk::test::TransferFixture {
protected:
    void startPeer(int couplerClass = 1)
    {
        makeStation(2, {}, Kind::Nelm, couplerClass);
        m_peer = std::make_unique<sim::SimFirmwarePeer>(flash());
        QString error;
        ASSERT_TRUE(m_peer->start(0, &error)) << error.toStdString();
        m_service->setUdpPort(m_peer->port());
    }
    // 16 contiguous sectors from 0x2000, a gap, then 3 sectors from 0x4000.
    QString image()
    {
        ImageBuilder b;
        b.descriptor(7, 2).put(0x2000, pattern(16 * 128, 1)).put(0x4000, pattern(3 * 128, 2));
        return write(b);
    }
    std::unique_ptr<sim::SimFirmwarePeer> m_peer;
};

TEST_F(UdpDownload, DownloadsInFramesOfTheCouplersBlockSize)
{
    startPeer();
    const int erasesBefore = flash()->erases;
    int32_t hr = -1;
    ASSERT_EQ(update(image(), true, false, &hr), 0);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(flashBytes(0x2000, 16 * 128), pattern(16 * 128, 1));
    EXPECT_EQ(flashBytes(0x4000, 3 * 128), pattern(3 * 128, 2));
    EXPECT_EQ(flashBytes(0x1F80, 128), QByteArray(128, static_cast<char>(0xFF)));
    // 1024 bytes a datagram: two full ones, and the gap sends the three sectors after it alone.
    EXPECT_EQ(m_peer->downloadFrames(), 3);
    EXPECT_EQ(m_service->udpLoader().sequenceNumber(), 3);
    // The end request has no reply: give the peer's thread a moment to take it.
    for (int i = 0; i < 300 && !m_peer->finished(); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(m_peer->finished());
    EXPECT_EQ(flash()->erases - erasesBefore, 1);
    ASSERT_EQ(m_events.starts, std::vector<int>{19});
    EXPECT_EQ(m_events.states.size(), 19u);
    EXPECT_EQ(m_events.states.back(), std::make_pair(19, 19));
    EXPECT_EQ(m_events.flashIds, (std::vector<std::pair<int, int>>{{0, 0}}));

    // A coupler that needs no erase: no erase, the same download.
    m_peer->setEraseRequest(0);
    m_peer->setBlockSize(512);
    ASSERT_EQ(update(image()), 0);
    EXPECT_EQ(m_peer->downloadFrames(), 5);
    EXPECT_EQ(m_service->udpLoader().sequenceNumber(), 5) << "the sequence starts at 0 for each transfer";
}

TEST_F(UdpDownload, FailuresEndWithTheirCode)
{
    // A wrong answer is told apart from silence.
    const struct {
        const char* fault;
        int32_t result;
        const char* detail;
    } cases[] = {
        {"noanswer", code::kStartDownload, "The coupler did not answer within 2000 ms."},
        {"badsum", code::kStartDownload, "The coupler answered with the command word 65 where 1 was expected."},
        {"otheraddress", code::kStartDownload, "The coupler did not answer within 2000 ms."},
        {"empty", code::kStartDownload, "The coupler answered with empty datagrams only."},
        {"erasenever", code::kErase, ""},
        {"writeerror", code::kImageBytesB, ""},   // the first datagram goes out at the end of a sector
    };
    startPeer();
    const QString path = image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        m_service->CouplerRestarted(m_dev.get());   // a download stopped before leaves it waiting
        m_peer->setFault(QLatin1String(c.fault));
        EXPECT_EQ(update(path), c.result);
        if (*c.detail)
            EXPECT_EQ(m_service->lastDetail(), QLatin1String(c.detail));
    }
    // The last datagram fails: the end of the download reports it.
    m_service->CouplerRestarted(m_dev.get());
    m_peer->setFault(QStringLiteral("writeerror"), 2);
    EXPECT_EQ(update(path), code::kFramingFrame);
    m_peer->setFault(QString());
    EXPECT_EQ(update(m_dir.filePath(QStringLiteral("missing.hex"))), code::kFileMissingUdp);
    ImageBuilder notErasing;
    notErasing.descriptor(3, 8).put(0, pattern(256, 1));
    EXPECT_EQ(update(write(notErasing, QStringLiteral("type8.hex"))), code::kUdpFlashType);
}

// A coupler that stops answering in the middle of the download: the wait for its reply tells each
// second of silence and ends at the reply time-out with the frame's code; a cancel during that wait
// ends the download there and says how many sectors the coupler confirmed.
TEST_F(UdpDownload, ACouplerThatStallsIsToldAndCancelStopsTheDownload)
{
    startPeer();
    const QString path = image();
    m_peer->setFault(QStringLiteral("stall"), 1);
    std::vector<int> silence;
    auto told = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int s) { silence.push_back(s); });
    EXPECT_EQ(update(path), code::kImageBytesB);
    EXPECT_EQ(silence.front(), 1) << "the 2 s reply time-out of this fixture";
    EXPECT_EQ(m_service->lastDetail(),
              QStringLiteral("The download stopped after 8 of 19 sectors: the flash holds an incomplete image and the "
                             "coupler waits in its boot loader; switch the coupler off and on and then download a firmware (an "
                             "update; should it not answer, a load in boot-strap mode) before it works again."));
    QObject::disconnect(told);

    // Switched off and on, the coupler takes an update again.
    m_service->CouplerRestarted(m_dev.get());
    QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) { m_service->RequestCancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(update(path), code::kCancelledDownload);
    EXPECT_LT(clock.elapsed(), 1900) << "the cancel ends the wait before its time-out";
    EXPECT_TRUE(m_service->lastDetail().startsWith(QStringLiteral("Cancelled by the user after 8 of 19 sectors")))
        << m_service->lastDetail().toStdString();
    EXPECT_EQ(m_peer->downloadFrames(), 1);
}

// A cancel before the first datagram says what became of the coupler: a start not answered may
// still reach it; once the erase was asked for (answered or not) the flash may be erased, with a
// code of its own; without an erase the coupler waits for the download with its flash untouched.
TEST_F(UdpDownload, ACancelBeforeTheFlashIsWrittenSaysWhatBecameOfTheCoupler)
{
    // The cancel comes when the service reports silence, announces the erase, or first waits (between
    // two polls of the erase state, or in the pause before the download).
    enum class When { Silence, EraseMessage, Wait };
    const struct {
        const char* name;
        const char* fault;
        int eraseRequest;
        When when;
        int32_t result;
        const char* detail;
    } cases[] = {
        {"the start is not answered", "noanswer", 2, When::Silence, code::kCancelled,
         "Cancelled by the user before the coupler answered: the command that sends it into its boot loader was sent "
         "and may still reach it"},
        {"the erase was asked for", "", 2, When::EraseMessage, code::kCancelledErase,
         "Cancelled by the user after the erase of the flash was asked for: the flash may be erased"},
        {"the erase does not finish", "erasenever", 2, When::Wait, code::kCancelledErase,
         "Cancelled by the user after the erase of the flash was asked for: the flash may be erased"},
        {"no erase, during the pause", "", 0, When::Wait, code::kCancelled,
         "Cancelled by the user: the coupler waits in its boot loader, its flash untouched."},
    };
    startPeer();
    const QString path = image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_service->CouplerRestarted(m_dev.get());   // whatever the case before left
        m_peer->setFault(QLatin1String(c.fault));
        m_peer->setEraseRequest(static_cast<uint16_t>(c.eraseRequest));
        std::vector<QMetaObject::Connection> hooks;
        if (c.when == When::Silence)
            hooks.push_back(
                QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) { m_service->RequestCancel(); }));
        if (c.when == When::EraseMessage)
            hooks.push_back(QObject::connect(m_service.get(), &FirmwareService::OnEraseFlashMessage,
                                             [&](int, int) { m_service->RequestCancel(); }));
        m_service->setSleep([&](int) {
            if (c.when == When::Wait)
                m_service->RequestCancel();
        });
        EXPECT_EQ(update(path), c.result);
        EXPECT_TRUE(m_service->lastDetail().startsWith(QString::fromLatin1(c.detail)))
            << m_service->lastDetail().toStdString();
        EXPECT_EQ(m_peer->downloadFrames(), 0);
        for (const auto& h : hooks)
            QObject::disconnect(h);
        m_service->setSleep([](int) {});
    }
}

// The coupler is in the file of couplers left in their boot loader from before the start datagram that
// sends it there: a program killed while it waits for the answer leaves it known to the next start.
TEST_F(UdpDownload, TheFileKnowsTheCouplerFromBeforeTheStartThatSendsItToItsBootLoader)
{
    startPeer();
    m_peer->setFault(QStringLiteral("noanswer"));
    QStringList atTheWait;
    auto told = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) {
        if (atTheWait.isEmpty()) {
            QFile file(leftCouplers::filePath());
            if (file.open(QIODevice::ReadOnly))
                atTheWait = QString::fromUtf8(file.readAll()).split(u'\n');   // what a program killed now leaves
        }
        m_service->RequestCancel();
    });
    EXPECT_EQ(update(image()), code::kCancelled) << m_service->lastDetail().toStdString();
    QObject::disconnect(told);
    EXPECT_EQ(atTheWait.filter(QRegularExpression(QStringLiteral("^nelm.*\\tcommand\\t"))).size(), 1)
        << atTheWait.join(u'\n').toStdString();
}

// An update that fails once its start went out (the start not answered as it should, the erase never
// finished) leaves the coupler known as maybe waiting in its boot loader, in memory and in the file:
// the next update sends nothing until the coupler is known to have been switched off and on.
TEST_F(UdpDownload, AFailureAfterTheStartWentOutKeepsTheCouplerKnown)
{
    const char* unanswered = "the last update's command that sends it into its boot loader went out, and the boot "
                             "loader did not answer as expected";
    const struct {
        const char* fault;
        int32_t result;
        const char* known;
    } cases[] = {
        {"noanswer", code::kStartDownload, unanswered},
        {"badsum", code::kStartDownload, unanswered},
        {"erasenever", code::kErase,
         "the last update ended after the erase of the flash was asked for, so the flash may be erased"},
    };
    startPeer();
    m_service->setUdpReplyTimeout(300);
    const QString path = image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        m_service->CouplerRestarted(m_dev.get());   // whatever the case before left
        m_peer->setFault(QLatin1String(c.fault));
        ASSERT_EQ(update(path), c.result) << m_service->lastDetail().toStdString();
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QLatin1String(c.known));
        m_peer->setFault(QString());
        leftCouplers::reload();   // as at a new start of the program: the file knows it
        const int starts = m_peer->startRequests();
        EXPECT_EQ(update(path), code::kBootLoaderWaits) << m_service->lastDetail().toStdString();
        EXPECT_EQ(m_peer->startRequests(), starts) << "nothing is sent";
        EXPECT_EQ(m_peer->downloadFrames(), 0);
    }
}

// A coupler a UDP download left in its boot loader (stopped half way, or cancelled during the erase)
// takes no update until it is known to have been switched off and on: every Start sends nothing and
// ends at once with 4885, also after the program was started anew, since the data folder keeps it.
TEST_F(UdpDownload, ACouplerLeftInItsBootLoaderIsRefusedUntilItWasRestarted)
{
    const struct {
        const char* name;
        const char* fault;
        bool cancelDuringErase;
        int32_t first;
        const char* known;
    } cases[] = {
        {"stopped half way", "stall", false, code::kImageBytesB,
         "the last download stopped after 8 of 19 sectors, so the flash holds an incomplete image"},
        {"cancelled during the erase", "erasenever", true, code::kCancelledErase,
         "the last update ended after the erase of the flash was asked for, so the flash may be erased"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer();
        const QString path = image();
        m_peer->setFault(QLatin1String(c.fault), 1);
        auto cancel = QObject::connect(m_service.get(), &FirmwareService::OnEraseFlashMessage, [&](int, int) {
            if (c.cancelDuringErase)
                m_service->RequestCancel();
        });
        ASSERT_EQ(update(path), c.first) << m_service->lastDetail().toStdString();
        QObject::disconnect(cancel);
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QLatin1String(c.known));

        m_peer->setFault(QString());
        for (const bool programStartedAnew : {false, true}) {
            SCOPED_TRACE(programStartedAnew ? "after a new start of the program" : "in the same session");
            if (programStartedAnew) {
                leftCouplers::reload();
                m_service = std::make_unique<FirmwareService>();
                m_service->setSleep([](int) {});
                m_service->setLogFolder(m_dir.path());
                m_service->setUdpPort(m_peer->port());
                m_service->setUdpReplyTimeout(2000);
            }
            const int starts = m_peer->startRequests();
            const int frames = m_peer->downloadFrames();
            EXPECT_EQ(update(path), code::kBootLoaderWaits);
            EXPECT_EQ(m_peer->startRequests(), starts) << "nothing is sent";
            EXPECT_EQ(m_peer->downloadFrames(), frames);
            EXPECT_TRUE(m_service->lastDetail().startsWith(
                QStringLiteral("The coupler may still wait in its boot loader: %1.").arg(QLatin1String(c.known))))
                << m_service->lastDetail().toStdString();
        }
        // Another net id names another coupler.
        m_dev->nelmParams()->setNetId(QStringLiteral("127.0.0.1.2.1"));
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());
        m_dev->nelmParams()->setNetId(QStringLiteral("127.0.0.1.1.1"));

        m_service->CouplerRestarted(m_dev.get());
        EXPECT_EQ(update(path), code::kOk) << m_service->lastDetail().toStdString();
        EXPECT_EQ(flashBytes(0x2000, 16 * 128), pattern(16 * 128, 1));
        leftCouplers::reload();
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString()) << "the file forgot it too";
    }
}

TEST_F(UdpDownload, TheServiceChecksTheCouplerAndTheAddress)
{
    startPeer(2);
    int32_t hr = 0;
    EXPECT_EQ(update(image(), true, false, &hr), code::kUnknownCoupler);
    EXPECT_LT(hr, 0) << "a failure is a failure for the caller";
    EXPECT_EQ(m_service->lastError().what(), std::string("Unknown module type!"));

    startPeer();
    m_dev->nelmParams()->setNetId(QStringLiteral("no address"));
    EXPECT_EQ(update(image(), true, false, &hr), code::kBadAddress);
    EXPECT_EQ(hr, FirmwareService::kDispException);

    m_dev->failNext(QStringLiteral("RegSyncReadReq"), ComErrTimeout1);
    m_dev->nelmParams()->setNetId(QStringLiteral("127.0.0.1.1.1"));
    EXPECT_EQ(update(image(), true, false, &hr), ComErrTimeout1);
    EXPECT_LT(hr, 0);
    EXPECT_EQ(m_service->lastError().what(), std::string("Error reading coupler type!"));

    // No load over the device-access channel; the result is left alone.
    int32_t ret = 77;
    EXPECT_EQ(m_service->SrvFirmwareLoad(m_dev.get(), image(), -1, 0, -1, &ret), FirmwareService::kDispException);
    EXPECT_EQ(ret, 77);
    EXPECT_EQ(m_service->lastError().what(), std::string("TCP/IP firmware LOAD not supported! Try firmware UPDATE!"));
}

TEST(CouplerAddress, Parsing)
{
    const struct {
        const char* text;
        uint32_t ip;
    } cases[] = {
        {"192.168.1.5.1.1", 0xC0A80105},
        {"192.168.100.100.100.100", 0xC0A86464},   // 23 characters
        {"192.168.100.100.100.1000", 0},           // 24
        {"10.0.0.7", 0x0A000007},
        {"127.0.0.1.1.1", 0x7F000001},
        {"1.2.3", 0x01020300},
        {"300.1.1.1", 0},
        {"1x.2.3.4", 0x01020304},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareService::parseCouplerAddress(QLatin1String(c.text)), c.ip) << c.text;
}
