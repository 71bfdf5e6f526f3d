// The file of couplers left in their boot loader (CouplersInBootLoader.txt) as a download goes: it
// says how far the run got at every moment, so that a program killed under way leaves it known; it
// is written as often as a bound of time lets; and every change is made on what the file holds then,
// so that an entry another copy of the program wrote stays.
#include <gtest/gtest.h>

#include <set>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "TransferFixture.h"
#include "interfaces/FirmwareCodes.h"
#include "platform/paths/AppPaths.h"
#include "sim/lib/SimFirmwarePeer.h"

using namespace tvk;
using namespace tvk::firmware;
using tvk::test::ImageBuilder;
using tvk::test::pattern;
using Kind = tvk::sim::SimDeviceObj::LinkKind;

namespace {

QByteArray fileBytes()
{
    QFile file(leftCouplers::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the file holds of the coupler whose key starts so ("serial COM3", "nelm"): its kind and
// counts as the file writes them ("stopped\t5\t40"), empty without an entry.
QString entryOf(const QString& keyStart)
{
    std::map<QString, LeftState> read;
    QString why;
    if (!parseLeftCouplers(fileBytes(), read, why))
        return {};
    for (const auto& [key, state] : read) {
        if (key.startsWith(keyStart)) {
            const QByteArray line = formatLeftCouplers({{key, state}}).split('\n').value(1);
            return QString::fromUtf8(line.mid(line.indexOf('\t') + 1));
        }
    }
    return {};
}

} // namespace

class LeftCouplersFile : public tvk::test::TransferFixture {
protected:
    // Forty sectors of the erasing family on COM3.
    QString fortySectors(const std::vector<std::pair<QString, QString>>& options = {})
    {
        makeStation(2, options);
        m_dev->serialParams()->setPort(3);
        ImageBuilder image;
        image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
        return write(image);
    }

    // What the file says of the coupler at the erase and as each sector goes out (what a program
    // killed then leaves), recorded during one update.
    struct AsItGoes {
        QString atTheErase;
        std::vector<QString> atEachSector;
    };
    AsItGoes recordAsItGoes(const QString& keyStart, const QString& path, int32_t expected = code::kOk)
    {
        AsItGoes seen;
        auto erase = QObject::connect(m_service.get(), &FirmwareService::OnEraseFlashMessage,
                                      [&](int, int) { seen.atTheErase = entryOf(keyStart); });
        auto sector = QObject::connect(m_service.get(), &FirmwareService::OnDownloadState,
                                       [&](int, int) { seen.atEachSector.push_back(entryOf(keyStart)); });
        EXPECT_EQ(update(path), expected) << m_service->lastDetail().toStdString();
        QObject::disconnect(erase);
        QObject::disconnect(sector);
        return seen;
    }
};

// Over the serial line the file goes from the erase to each sector the coupler confirmed, and the
// update that ended well takes the coupler out of it.
TEST_F(LeftCouplersFile, ASerialUpdateKeepsEachStepAndEachSectorAsItGoes)
{
    const QString path = fortySectors();
    m_service->setProgressInterval(0);
    const AsItGoes seen = recordAsItGoes(QStringLiteral("serial COM3"), path);
    EXPECT_EQ(seen.atTheErase, QStringLiteral("erase\t0\t0"));
    ASSERT_EQ(seen.atEachSector.size(), 40u);
    for (size_t n = 0; n < seen.atEachSector.size(); ++n)
        EXPECT_EQ(seen.atEachSector[n], QStringLiteral("stopped\t%1\t40").arg(n)) << "as sector " << n + 1 << " goes out";
    EXPECT_EQ(entryOf(QStringLiteral("serial COM3")), QString());
}

// Over UDP the coupler confirms a datagram of eight sectors at a time: the file follows the
// datagrams, from the start's answer (the boot loader greeted) on.
TEST_F(LeftCouplersFile, AnUpdateOverUdpKeepsEachStepAndEachDatagramAsItGoes)
{
    makeStation(2, {}, Kind::Nelm);
    sim::SimFirmwarePeer peer(flash());
    QString error;
    ASSERT_TRUE(peer.start(0, &error)) << error.toStdString();
    m_service->setUdpPort(peer.port());
    m_service->setProgressInterval(0);
    ImageBuilder image;
    image.descriptor(7, 2).put(0x2000, pattern(16 * 128, 1)).put(0x4000, pattern(3 * 128, 2));
    const AsItGoes seen = recordAsItGoes(QStringLiteral("nelm 127.0.0.1.1.1"), write(image));
    EXPECT_EQ(seen.atTheErase, QStringLiteral("greeted\t0\t0")) << "told before the erase request goes out";
    ASSERT_EQ(seen.atEachSector.size(), 19u);
    for (size_t n = 0; n < seen.atEachSector.size(); ++n)
        EXPECT_EQ(seen.atEachSector[n], QStringLiteral("stopped\t%1\t19").arg(8 * (n / 8))) << "sector " << n + 1;
    EXPECT_EQ(entryOf(QStringLiteral("nelm")), QString());
}

// A program killed at 69 % of the bar: what the file held then is what the next start knows. It
// says how many sectors the coupler confirmed, the next update sends nothing, and a login to the
// silent coupler names the file and what to do.
TEST_F(LeftCouplersFile, AProgramKilledHalfWayLeavesHowFarItGot)
{
    const QString path = fortySectors();
    m_service->setProgressInterval(0);
    QByteArray atSector28;
    auto sector = QObject::connect(m_service.get(), &FirmwareService::OnDownloadState, [&](int n, int) {
        if (n == 28)
            atSector28 = fileBytes();
    });
    ASSERT_EQ(update(path), code::kOk) << m_service->lastDetail().toStdString();
    QObject::disconnect(sector);
    {
        QFile file(leftCouplers::filePath());   // as the kill left it
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(atSector28);
    }
    leftCouplers::reload();   // the program started anew
    m_service = std::make_unique<FirmwareService>();
    m_service->setSleep([](int) {});
    m_service->setLogFolder(m_dir.path());
    const QString known =
        QStringLiteral("the last download stopped after 27 of 40 sectors, so the flash holds an incomplete image");
    EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), known);
    const size_t sent = bytesSent();
    EXPECT_EQ(update(path), code::kBootLoaderWaits);
    EXPECT_EQ(bytesSent(), sent) << "nothing is sent";
    EXPECT_EQ(m_service->LeftInBootLoaderNote(m_dev.get()),
              QDir::toNativeSeparators(leftCouplers::filePath())
                  + QStringLiteral(" records the coupler on this line as one that may still wait in its boot loader (%1); "
                                   "there it answers no other request: ")
                        .arg(known)
                  + FirmwareLoader::restartAdvice());
    m_dev->serialParams()->setPort(4);
    EXPECT_EQ(m_service->LeftInBootLoaderNote(m_dev.get()), QString()) << "another line";
}

// With the program's own interval a fast download does not write the file at every sector: the
// counts go in at most once an interval, each new step at once.
TEST_F(LeftCouplersFile, TheCountOfSectorsGoesInAtMostOnceAnInterval)
{
    makeStation(2);
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(400 * 128, 1));
    const QString path = write(image);
    QElapsedTimer clock;
    clock.start();
    const AsItGoes seen = recordAsItGoes(QStringLiteral("serial"), path);
    const qint64 took = clock.elapsed();
    ASSERT_EQ(seen.atEachSector.size(), 400u);
    EXPECT_EQ(seen.atEachSector.front(), QStringLiteral("stopped\t0\t400")) << "the transfer's start at once";
    std::set<QString> states(seen.atEachSector.begin(), seen.atEachSector.end());
    EXPECT_LE(static_cast<qint64>(states.size()), 2 + took / FirmwareService::kProgressIntervalMs)
        << states.size() << " counts written in " << took << " ms";
}

// Another copy of the program recorded a coupler after this one last looked: the next Start here
// sees it and keeps it when it records its own.
TEST_F(LeftCouplersFile, AnEntryAnotherCopyWroteMeanwhileStays)
{
    const QString path = fortySectors({{QStringLiteral("FirmwareFault"), QStringLiteral("stall")},
                                       {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("5")}});
    EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());   // the dialog's Start asks first
    {
        QFile file(leftCouplers::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(formatLeftCouplers({{QStringLiteral("serial COM9 multipoint 0"), {LeftState::Kind::Stopped, 3, 10}}}));
    }
    EXPECT_EQ(update(path), code::kReplyMissing);
    EXPECT_EQ(entryOf(QStringLiteral("serial COM9")), QStringLiteral("stopped\t3\t10"));
    EXPECT_EQ(entryOf(QStringLiteral("serial COM3")), QStringLiteral("stopped\t5\t40"));
    m_dev->serialParams()->setPort(9);
    EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()),
              QStringLiteral("the last download stopped after 3 of 10 sectors, so the flash holds an incomplete image"))
        << "without a new start of the program";
}

// Two copies of the program record couplers into the one file at the same time: none of either's
// entries is lost.
TEST_F(LeftCouplersFile, TwoCopiesWritingAtOnceLoseNoEntry)
{
    constexpr int kEach = 150;
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QStringLiteral(TVK_LEFT_COUPLERS_WRITER),
                {paths::userDataFolder(), QStringLiteral("2"), QString::number(kEach)});
    ASSERT_TRUE(other.waitForStarted(10000));
    for (int n = 1; n <= kEach; ++n) {
        QString why;
        ASSERT_TRUE(leftCouplers::set(QStringLiteral("serial COM%1 multipoint 1").arg(n),
                                      {LeftState::Kind::Stopped, static_cast<uint32_t>(n), kEach}, nullptr, &why))
            << why.toStdString();
    }
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);
    std::map<QString, LeftState> read;
    QString why;
    ASSERT_TRUE(parseLeftCouplers(fileBytes(), read, why)) << why.toStdString();
    for (int address : {1, 2}) {
        for (int n = 1; n <= kEach; ++n) {
            const QString key = QStringLiteral("serial COM%1 multipoint %2").arg(n).arg(address);
            const auto it = read.find(key);
            ASSERT_NE(it, read.end()) << key.toStdString() << " was lost";
            EXPECT_EQ(it->second, (LeftState{LeftState::Kind::Stopped, static_cast<uint32_t>(n), kEach}));
        }
    }
    EXPECT_FALSE(QFile::exists(leftCouplers::filePath() + QStringLiteral(".lock"))) << "the lock is let go";
}
