// Firmware download through the device object's byte channel into the simulated boot loader: the
// update and load sequences, events, readback, tables and the failures of each step.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TransferFixture.h"
#include "sim/lib/SimFirmwarePeer.h"
#include "support/FilePermissions.h"
#include "support/FullDisk.h"
#include "interfaces/FirmwareCodes.h"
#include "services/firmware/loader/BootTelegram.h"
#include "sim/lib/Station.h"

using namespace tvk;
using namespace tvk::firmware;
using tvk::test::ImageBuilder;
using tvk::test::pattern;

namespace {

// Type 2 (erasing family, 512 KiB, 128-byte sectors): sectors 0, 1 and 32, and one in the boot
// loader's own window (0xF000) that is never written.
ImageBuilder type2Image()
{
    ImageBuilder b;
    b.descriptor(7, 2).put(0x0000, pattern(256, 1)).put(0x1000, pattern(128, 2)).put(0xF000, pattern(128, 3));
    return b;
}

} // namespace

class SerialDownload : public tvk::test::TransferFixture {};

TEST_F(SerialDownload, UpdateWithReadbackWritesTheFlashAndReportsEverySector)
{
    makeStation(2);
    const int erasesBefore = flash()->erases;
    int32_t hr = -1;
    ASSERT_EQ(update(write(type2Image()), true, true, &hr), 0) << m_service->lastDetail().toStdString();
    EXPECT_EQ(hr, S_OK);

    EXPECT_EQ(flashBytes(0x0000, 256), pattern(256, 1));
    EXPECT_EQ(flashBytes(0x1000, 128), pattern(128, 2));
    EXPECT_EQ(flashBytes(0xF000, 128), QByteArray(128, static_cast<char>(0xFF))) << "the window is never written";
    EXPECT_EQ(flash()->erases - erasesBefore, 1);

    // Four marked sectors (the window's counts); three go out, then the readback continues the count:
    // the three and the last sector.
    ASSERT_EQ(m_events.starts, std::vector<int>{4});
    ASSERT_EQ(m_events.states.size(), 7u);
    for (size_t i = 0; i < m_events.states.size(); ++i)
        EXPECT_EQ(m_events.states[i], std::make_pair(static_cast<int>(i) + 1, 8));
    EXPECT_EQ(m_events.flashIds, (std::vector<std::pair<int, int>>{{0x1F, 0x13}}));
    EXPECT_FALSE(m_station->rawMode()) << "the end of the readback starts the firmware again";

    // The control block went first, as one telegram.
    const auto writes = m_dev->callsOf(QStringLiteral("PortSyncWriteReq"));
    ASSERT_FALSE(writes.empty());
    const std::vector<uint16_t> block = bootLoaderControlBlock(0xE5A5);
    const std::vector<uint8_t> telegram = registerWriteTelegram(0, 99, 0, block.data(), 4, 0);
    EXPECT_EQ(writes.front().data, std::vector<int32_t>(telegram.begin(), telegram.end()));

    // Both logs are in the log folder; the readback is in the dump format.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("write.log"))));
    QFile readback(m_dir.filePath(QStringLiteral("readback.txt")));
    ASSERT_TRUE(readback.open(QIODevice::ReadOnly));
    FlashImage again;
    EXPECT_EQ(again.readDump(readback.readAll()), 0);
    EXPECT_EQ(again.bytes[0x1000], static_cast<uint8_t>(pattern(128, 2)[0]));
}

TEST_F(SerialDownload, ReadbackComparesWithTheImage)
{
    makeStation(2);
    // Readback alone: the loader erased the flash, so it holds nothing of the image.
    EXPECT_EQ(update(write(type2Image()), false, true), code::kReadbackMismatch);
    EXPECT_EQ(m_service->lastDetail(), QStringLiteral("readback differs at address 000000: sent 1F, read FF"));
    ASSERT_EQ(m_events.starts, std::vector<int>{4}) << "a readback alone reports the marked sectors once";
    EXPECT_EQ(m_events.states.back().second, 4);
}

TEST_F(SerialDownload, FailuresEndWithTheirCode)
{
    const QString goodHex = QStringLiteral("good.hex");
    const struct {
        const char* name;
        const char* fault;
        QByteArray file;   // empty: the good image
        int32_t result;
        bool leftInBootLoader;
        bool anythingSent;
    } cases[] = {
        {"no boot loader answers", "noanswer", {}, code::kBootNoAnswer, true, true},
        {"a sector cannot be written", "writeerror", {}, code::kFlashError, true, true},
        {"the loader reports a write error", "badsum", {}, code::kWriteError, true, true},
        {"the erase never finishes", "erasenever", {}, code::kBootTimeout, true, true},
        {"a file with a bad checksum", "", ":0400000001020304F0\n", code::kHexChecksum1, false, false},
        {"a file for a flash without sizes", "", ImageBuilder().descriptor(0, 7).hex(), code::kFlashTypeUnsized, false,
         false},
        {"a file cut off before its end record", "", type2Image().hex().replace(":00000001FF\n", ""),
         code::kHexNoEndRecord, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStation(2, {{QStringLiteral("FirmwareFault"), QLatin1String(c.fault)}});
        QString path = write(type2Image(), goodHex);
        if (!c.file.isEmpty()) {
            path = m_dir.filePath(QStringLiteral("bad.hex"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file);
        }
        EXPECT_EQ(update(path), c.result);
        EXPECT_EQ(m_station->rawMode(), c.leftInBootLoader);
        EXPECT_EQ(bytesSent() > 0, c.anythingSent);
    }
    makeStation(2);
    EXPECT_EQ(update(m_dir.filePath(QStringLiteral("missing.hex"))), code::kFileMissing);
    EXPECT_EQ(bytesSent(), 0u);
}

// A sector's data goes out in one write for each 64-byte piece, and a write that fails names the
// piece it held.
TEST_F(SerialDownload, SectorDataGoesOutAPieceAWriteAndAFailedWriteNamesItsPiece)
{
    makeStation(2);
    ASSERT_EQ(update(write(type2Image())), 0) << m_service->lastDetail().toStdString();
    // The first sector (0x000000): its header's last address byte, then its data.
    const auto writes = m_dev->callsOf(QStringLiteral("PortSyncWriteReq"));
    size_t firstData = 0;
    while (firstData < writes.size() && writes[firstData].count != 64)
        ++firstData;
    ASSERT_LT(firstData + 1, writes.size());
    const QByteArray sector = pattern(256, 1);
    std::vector<int32_t> firstPiece;
    for (int i = 0; i < 64; ++i)
        firstPiece.push_back(static_cast<uint8_t>(sector[i]));
    EXPECT_EQ(writes[firstData].data, firstPiece);
    EXPECT_EQ(writes[firstData + 1].count, 64) << "the sector's second piece";

    const struct {
        const char* name;
        size_t failingWrite;
        int32_t result;
    } cases[] = {
        {"the first piece", firstData, code::kImageBytesA},
        {"the second piece", firstData + 1, code::kImageBytesB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStation(2);
        sim::SimDeviceObj::Failure failure;
        failure.method = QStringLiteral("PortSyncWriteReq");
        failure.code = ComErrSendTel;
        failure.after = static_cast<int>(c.failingWrite);
        m_dev->addFailure(failure);
        EXPECT_EQ(update(write(type2Image())), c.result);
    }
}

TEST_F(SerialDownload, BoolArgumentsCountOnlyWithAllLowBitsSet)
{
    makeStation(2);
    int32_t ret = -1;
    ASSERT_EQ(m_service->SrvFirmwareUpdate(m_dev.get(), write(type2Image()), 0, 0, 1, 0, &ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_TRUE(m_events.starts.empty()) << "bDownload 1 is false: nothing is downloaded";
    EXPECT_EQ(flash()->sectorsWritten, 0);
    int32_t version = 0;
    EXPECT_EQ(m_service->SrvSoftwareVersion(&version), S_OK);
    EXPECT_EQ(version, 248);
    EXPECT_EQ(m_service->SrvFirmwareUpdate(nullptr, QString(), 0, 0, -1, 0, &ret), E_POINTER);
    EXPECT_EQ(m_dev->serialParams()->mode(), 2);
}

TEST_F(SerialDownload, LoadThroughTheBootStrapLoaderNumbersTheDevice)
{
    makeStation(2);
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    ImageBuilder image;
    image.descriptor(1, 2, 0x1234, 0xA308).put(0x2000, pattern(256, 4));
    const QString path = write(image);
    {
        QFile vk(m_dir.filePath(QStringLiteral("VK1234.ini")));
        ASSERT_TRUE(vk.open(QIODevice::WriteOnly));
        vk.write("[Device]\nSerialNumber=41\n");
    }
    ASSERT_EQ(load(path), 0) << m_service->lastDetail().toStdString();
    EXPECT_EQ(flashBytes(0x2000, 256), pattern(256, 4));
    EXPECT_EQ(flashBytes(0x1FF00 + 108, 4), tvk::test::le32(42)) << "the serial number in the descriptor";
    QFile vk(m_dir.filePath(QStringLiteral("VK1234.ini")));
    ASSERT_TRUE(vk.open(QIODevice::ReadOnly));
    EXPECT_EQ(vk.readAll(), QByteArray("SerialNumber=42\n"));
    // The load says which number it gave, and where it is kept.
    EXPECT_EQ(m_service->lastDetail(), QStringLiteral("Serial number 42 given to the coupler (recorded in %1).")
                                           .arg(QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("VK1234.ini")))));
    EXPECT_EQ(m_dev->serialParams()->baud(), 38400);
    EXPECT_EQ(m_dev->serialParams()->mode(), 0);
    EXPECT_FALSE(m_station->rawMode());

    // A serial-number file that holds no plain number stops the load before the coupler is addressed.
    makeStation(2);
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    {
        QFile bad(m_dir.filePath(QStringLiteral("VK1234.ini")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("SerialNumber=4x\n");
    }
    EXPECT_EQ(load(path), code::kSerialNumberFile);
    EXPECT_EQ(bytesSent(), 0u);
    EXPECT_EQ(m_service->lastDetail(), QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("VK1234.ini")))
                                           + QStringLiteral(" holds no plain serial number; nothing was sent."));
}

// A fault set on the station's console while the coupler already waits in boot-strap mode takes
// effect in that load (it was kept for the next one).
TEST_F(SerialDownload, AFaultSetWhileTheCouplerWaitsMeetsThatLoad)
{
    makeStation(2);
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    EXPECT_EQ(sim::firmwareConsoleCommand(*m_station, nullptr, {QStringLiteral("firmware-fault"), QStringLiteral("writeerror")}),
              std::optional<QString>(QStringLiteral("ok firmware-fault writeerror")));
    EXPECT_EQ(load(write(type2Image())), code::kFlashError);
}

// The load tells what became of the number it gave: the coupler has it when the load succeeded; a
// load that failed before the descriptor's sector (which goes last) never sent it, and the number stays
// unused; one that failed at that sector may or may not have got it there.
TEST_F(SerialDownload, ALoadTellsWhatBecameOfTheSerialNumberItGave)
{
    ImageBuilder image;
    image.descriptor(1, 2, 0x1234, 0xA308).put(0x2000, pattern(256, 4));
    const QString path = write(image);
    const QString file = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("VK1234.ini")));
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> options;
        QString told;
    } cases[] = {
        {"no boot loader answers", {{QStringLiteral("FirmwareFault"), QStringLiteral("noanswer")}},
         QStringLiteral("Serial number 1 is recorded in %1 but was not sent: it stays unused.").arg(file)},
        {"the first sector is not written", {{QStringLiteral("FirmwareFault"), QStringLiteral("writeerror")}},
         QStringLiteral("Serial number 2 is recorded in %1 but was not sent: it stays unused.").arg(file)},
        {"the descriptor's sector is not written",
         {{QStringLiteral("FirmwareFault"), QStringLiteral("writeerror")}, {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("3807")}},
         QStringLiteral("Serial number 3 was given for this load (recorded in %1); whether the coupler has it is not known.")
             .arg(file)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeStation(2, c.options);
        ASSERT_TRUE(sim::enterBootStrap(*m_station));
        EXPECT_NE(load(path), 0);
        EXPECT_TRUE(m_service->lastDetail().endsWith(c.told)) << m_service->lastDetail().toStdString();
    }
}

// A serial-number file that is there but gives no last number is refused as a damaged one: the
// load sends nothing, names the file and why, and leaves the file as it was. Only a missing file
// starts at 1.
TEST_F(SerialDownload, ASerialNumberFileWithoutItsLineStopsTheLoad)
{
    const struct {
        const char* what;
        QByteArray content;
        const char* why;
    } cases[] = {
        {"an empty file", "", " holds no line \"SerialNumber=\""},
        {"another spelling of the key", "serialnumber=7\n", " holds no line \"SerialNumber=\""},
        {"a section without the line", "[Device]\nNumber=7\n", " holds no line \"SerialNumber=\""},
        {"two lines", "SerialNumber=7\nSerialNumber=3\n", " holds more than one line \"SerialNumber=\""},
    };
    ImageBuilder image;
    image.descriptor(1, 2, 0x1234, 0xA308).put(0x2000, pattern(256, 4));
    const QString path = write(image);
    const QString vkPath = m_dir.filePath(QStringLiteral("VK1234.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile vk(vkPath);
            ASSERT_TRUE(vk.open(QIODevice::WriteOnly | QIODevice::Truncate));
            vk.write(c.content);
        }
        makeStation(2);
        ASSERT_TRUE(sim::enterBootStrap(*m_station));
        EXPECT_EQ(load(path), code::kSerialNumberFile);
        EXPECT_EQ(bytesSent(), 0u) << "nothing reached the coupler";
        EXPECT_TRUE(m_service->lastDetail().startsWith(QDir::toNativeSeparators(vkPath) + QLatin1String(c.why)))
            << m_service->lastDetail().toStdString();
        EXPECT_TRUE(m_service->lastDetail().contains(QStringLiteral("nothing was sent")));
        QFile vk(vkPath);
        ASSERT_TRUE(vk.open(QIODevice::ReadOnly));
        EXPECT_EQ(vk.readAll(), c.content);
    }
    // Without the file the numbers start at 1.
    ASSERT_TRUE(QFile::remove(vkPath));
    makeStation(2);
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    ASSERT_EQ(load(path), 0) << m_service->lastDetail().toStdString();
    EXPECT_EQ(flashBytes(0x1FF00 + 108, 4), tvk::test::le32(1));
}

// A serial-number file that is there but cannot be read holds a number not known: the load stops
// before anything is sent, saying so, and the file stays as it was, rather than counting again from
// 1 and giving a number already given.
TEST_F(SerialDownload, AnUnreadableSerialNumberFileStopsTheLoad)
{
    ImageBuilder image;
    image.descriptor(1, 2, 0x1234, 0xA308).put(0x2000, pattern(256, 4));
    const QString path = write(image);
    const QString vkPath = m_dir.filePath(QStringLiteral("VK1234.ini"));
    {
        QFile vk(vkPath);
        ASSERT_TRUE(vk.open(QIODevice::WriteOnly));
        vk.write("SerialNumber=41\n");
    }
    ASSERT_TRUE(QFile::setPermissions(vkPath, QFileDevice::Permissions()));
    makeStation(2);
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    {
        test::ScopedPermissionsHonoured honoured;
        ASSERT_TRUE(honoured.active());
        EXPECT_EQ(load(path), code::kSerialNumberFile);
    }
    EXPECT_EQ(bytesSent(), 0u) << "nothing reached the coupler";
    EXPECT_TRUE(m_service->lastDetail().startsWith(QDir::toNativeSeparators(vkPath) + QStringLiteral(" cannot be read (")))
        << m_service->lastDetail().toStdString();
    EXPECT_TRUE(m_service->lastDetail().endsWith(QStringLiteral("the last serial number given is not known; nothing was "
                                                                "sent.")))
        << m_service->lastDetail().toStdString();
    ASSERT_TRUE(QFile::setPermissions(vkPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile vk(vkPath);
    ASSERT_TRUE(vk.open(QIODevice::ReadOnly));
    EXPECT_EQ(vk.readAll(), QByteArray("SerialNumber=41\n"));
}

// The serial number is recorded before the coupler gets it: when the serial-number file cannot be
// written (a full disk, a folder that takes no file) the load stops before anything is sent, saying
// why and naming the file with its folder, and the file keeps its number; the next loads give each
// coupler a number of its own.
TEST_F(SerialDownload, ALoadWhoseSerialNumberCannotBeRecordedSendsNothing)
{
    ImageBuilder image;
    image.descriptor(1, 2, 0x1234, 0xA308).put(0x2000, pattern(256, 4));
    const QString path = write(image);
    const QString vkPath = m_dir.filePath(QStringLiteral("VK1234.ini"));
    const auto vk = [&] {
        QFile f(vkPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char* name;
        bool fullDisk;
        const char* folder;   // the data folder, when it is not the test's own
        const char* reason;
    } cases[] = {
        {"a full disk", true, nullptr, "File too large"},
        {"a folder that takes no file", false, "/proc", "/proc/VK1234.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(vkPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("SerialNumber=41\n");
        }
        makeStation(2);
        ASSERT_TRUE(sim::enterBootStrap(*m_station));
        if (c.folder)
            m_service->setLogFolder(QString::fromLatin1(c.folder));
        {
            test::ScopedFileSizeLimit full(4);
            if (c.fullDisk)
                ASSERT_TRUE(full.active());
            else
                full.release();
            EXPECT_EQ(load(path), code::kSerialNumberNotRecorded);
        }
        m_service->setLogFolder(m_dir.path());
        EXPECT_EQ(bytesSent(), 0u) << "nothing reached the coupler";
        EXPECT_EQ(flashBytes(0x2000, 4), QByteArray(4, static_cast<char>(0xFF)));
        EXPECT_EQ(vk(), QByteArray("SerialNumber=41\n"));
        EXPECT_TRUE(m_service->lastDetail().contains(QLatin1String(c.reason))) << m_service->lastDetail().toStdString();
        EXPECT_TRUE(m_service->lastDetail().contains(QStringLiteral("nothing was sent"))) << m_service->lastDetail().toStdString();

        // With room again: 42 for this coupler, 43 for the next.
        for (uint32_t number : {42u, 43u}) {
            makeStation(2);
            ASSERT_TRUE(sim::enterBootStrap(*m_station));
            ASSERT_EQ(load(path), 0) << m_service->lastDetail().toStdString();
            EXPECT_EQ(flashBytes(0x1FF00 + 108, 4), tvk::test::le32(number));
            EXPECT_EQ(vk(), "SerialNumber=" + QByteArray::number(number) + "\n");
        }
    }
}

TEST_F(SerialDownload, RangeTableOfTheSmallFlash)
{
    // Type 0: 128 KiB, 128-byte sectors, range table in the last sector.
    makeStation(0);
    ImageBuilder image;
    image.descriptor(1, 0).put(0x0000, pattern(128, 5)).put(0x2000, pattern(256, 6));
    ASSERT_EQ(update(write(image)), 0);
    unsigned sum = 0;
    for (char c : pattern(128, 5) + pattern(256, 6))
        sum += static_cast<uint8_t>(c);
    // The descriptor's sector (0x1FF00) is the second-to-last and is not sent.
    const QByteArray table = flashBytes(0x1FF80, 24);
    EXPECT_EQ(table, tvk::test::le32(sum) + tvk::test::le32(2) + tvk::test::le32(0) + tvk::test::le32(0x7F)
                         + tvk::test::le32(0x2000) + tvk::test::le32(0x20FF));
}

TEST_F(SerialDownload, DownloadTableCarriesRunsAndCrc)
{
    makeStation(2);
    ImageBuilder image;
    image.descriptor(7, 2).put(0x1000, pattern(128, 7)).put(0x3000, pattern(256, 8));
    image.infoBlock(0x80000, 0, 0, 0x7F000, 0x7F000, 1024, 0);
    ASSERT_EQ(update(write(image)), 0);
    const QByteArray data = pattern(128, 7) + pattern(256, 8);
    const uint32_t crc = downloadCrc(0, reinterpret_cast<const uint8_t*>(data.constData()), data.size());
    EXPECT_EQ(flashBytes(0x7F000, 24), tvk::test::le32(2) + tvk::test::le32(0x1000) + tvk::test::le32(0x80)
                                           + tvk::test::le32(0x3000) + tvk::test::le32(0x100) + tvk::test::le32(crc));
}

// A boot loader that does not answer: the service tells every second of silence while it waits
// (the full wait of 500 polls stays as it was), and a cancel ends the wait at the next poll with
// nothing written.
TEST_F(SerialDownload, ASilentBootLoaderIsToldEverySecondAndCancelEndsTheWait)
{
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("noanswer")}});
    const QString path = write(type2Image());
    std::vector<int> silence;
    auto told = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int s) { silence.push_back(s); });
    EXPECT_EQ(update(path), code::kBootNoAnswer);
    ASSERT_GE(silence.size(), 5u) << "500 polls of at least 10 ms each";
    for (size_t i = 0; i < silence.size(); ++i)
        EXPECT_EQ(silence[i], static_cast<int>(i) + 1);
    QObject::disconnect(told);

    // The boot loader may wait all the same: once the coupler was switched off and on, an update goes.
    m_service->CouplerRestarted(m_dev.get());
    silence.clear();
    QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int s) {
        silence.push_back(s);
        if (s == 2)
            m_service->RequestCancel();
    });
    EXPECT_EQ(update(path), code::kCancelled);
    EXPECT_EQ(silence, (std::vector<int>{1, 2}));
    EXPECT_TRUE(m_events.starts.empty()) << "the flash was never written";
}

// Cancel while the flash is written stops the download at its next sector: the sectors the coupler
// confirmed stay written, nothing after them is sent, and the detail says how far it came.
TEST_F(SerialDownload, CancelDuringTheDownloadStopsAtTheNextSectorAndSaysHowFarItCame)
{
    makeStation(2);
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    QObject::connect(m_service.get(), &FirmwareService::OnDownloadState, [&](int n, int) {
        if (n == 5)
            m_service->RequestCancel();
    });
    EXPECT_EQ(update(write(image)), code::kCancelledDownload);
    EXPECT_EQ(m_events.states.size(), 5u);
    EXPECT_EQ(flashBytes(0, 5 * 128), pattern(40 * 128, 1).left(5 * 128));
    EXPECT_NE(flashBytes(5 * 128, 128), pattern(40 * 128, 1).mid(5 * 128, 128)) << "the sixth sector was not sent";
    EXPECT_TRUE(m_service->lastDetail().startsWith(QStringLiteral("Cancelled by the user after 5 of 40 sectors")))
        << m_service->lastDetail().toStdString();
}

// A cancel before the flash is written says what became of the coupler by how far the update got:
// a command not answered may still send it into its boot loader; once the boot loader was told to
// erase, the flash may be erased, with a code of its own.
TEST_F(SerialDownload, ACancelBeforeTheFlashIsWrittenSaysWhatBecameOfTheCoupler)
{
    const struct {
        const char* fault;
        int32_t result;
        const char* detail;
    } cases[] = {
        {"noanswer", code::kCancelled,
         "Cancelled by the user before the coupler answered: the command that sends it into its boot loader was sent "
         "and may still reach it, so the coupler may enter its boot loader and wait there. Should it not answer "
         "afterwards, switch its power off and on before the next download."},
        {"erasenever", code::kCancelledErase,
         "Cancelled by the user after the erase of the flash was asked for: the flash may be erased and the coupler "
         "waits in its boot loader; switch the coupler off and on and then download a firmware (an update; should it "
         "not answer, a load in boot-strap mode) before it works again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        makeStation(2, {{QStringLiteral("FirmwareFault"), QLatin1String(c.fault)}});
        auto cancel =
            QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) { m_service->RequestCancel(); });
        EXPECT_EQ(update(write(type2Image())), c.result);
        QObject::disconnect(cancel);
        EXPECT_EQ(m_service->lastDetail(), QString::fromLatin1(c.detail));
        EXPECT_TRUE(m_events.starts.empty()) << "no sector was sent";
    }
}

// A coupler that stops answering in the middle of the download ends it with the step's code, and
// the detail says how far it came, that the flash holds an incomplete image and that the coupler
// waits in its boot loader.
TEST_F(SerialDownload, ADownloadTheCouplerStopsSaysHowFarItCame)
{
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("stall")},
                    {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("3")}});
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    EXPECT_EQ(update(write(image)), code::kReplyMissing);
    EXPECT_EQ(m_service->lastDetail(),
              QStringLiteral("The download stopped after 3 of 40 sectors: the flash holds an incomplete image and the "
                             "coupler waits in its boot loader; switch the coupler off and on and then download a firmware (an "
                             "update; should it not answer, a load in boot-strap mode) before it works again."));
    EXPECT_EQ(flashBytes(0, 3 * 128), pattern(3 * 128, 1));
}

// A coupler that a held command sent into its boot loader after an earlier update was cancelled
// already waits there, and its greeting was dropped with the rest of what waited on the line. The
// next update's command then reaches the boot loader as its answer, and it begins to erase: the
// update goes along with the erase and writes the image, rather than stopping at the unexpected
// character with the flash erased.
TEST_F(SerialDownload, AnUpdateIntoABootLoaderAlreadyWaitingGoesAlongWithItsEraseAndWritesTheImage)
{
    makeStation(2);
    const int erasesBefore = flash()->erases;
    m_station->enterRawMode(sim::makeBootLoader(*m_station, false));
    int32_t hr = -1;
    ASSERT_EQ(update(write(type2Image()), true, false, &hr), code::kOk) << m_service->lastDetail().toStdString();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(flash()->erases - erasesBefore, 1);
    EXPECT_EQ(flashBytes(0x0000, 256), pattern(256, 1));
    EXPECT_EQ(flashBytes(0x1000, 128), pattern(128, 2));
}

// With the data folder full, write.log and readback.txt are replaced whole or not at all: the last
// ones stay byte for byte, no temporary file is left, and each file not written is told with the
// system's reason; the download itself ends as it did.
TEST_F(SerialDownload, TheLogsOnAFullDiskKeepTheLastOnesAndAreTold)
{
    makeStation(2);
    const QString image = write(type2Image());
    const QByteArray oldLog = QByteArrayLiteral("the last write.log\n");
    const QByteArray oldReadback = QByteArrayLiteral("the last readback\n");
    for (const auto& [name, bytes] : {std::pair{"write.log", oldLog}, std::pair{"readback.txt", oldReadback}}) {
        QFile f(m_dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList told;
    QObject::connect(m_service.get(), &firmware::FirmwareService::OnFileNotWritten,
                     [&told](const QString& path, const QString& reason) { told << QFileInfo(path).fileName() + u' ' + reason; });
    int32_t result = -1;
    {
        tvk::test::ScopedFileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        result = update(image, true, true);
    }
    EXPECT_EQ(result, 0) << m_service->lastDetail().toStdString();
    EXPECT_EQ(told, (QStringList{QStringLiteral("write.log File too large"), QStringLiteral("readback.txt File too large")}));
    for (const auto& [name, bytes] : {std::pair{"write.log", oldLog}, std::pair{"readback.txt", oldReadback}}) {
        QFile f(m_dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << name;
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before) << "no temporary file is left";
    // With room again, write.log holds every sector sent, each line whole.
    ASSERT_EQ(update(image), 0);
    QFile log(m_dir.filePath(QStringLiteral("write.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("0: 1F"));
    EXPECT_EQ(lines[3], QByteArray());
}

// An update left the coupler in its boot loader past its greeting (a download cancelled or stalled
// half way, a cancel during the erase): every Start again says at once that the coupler waits there,
// with what is known of its flash (the sectors the image writes, not those of the boot loader's own
// window), and sends nothing, instead of waiting minutes for a boot loader that swallows the
// update's command; so does another service object (the dialog opened again) or another device
// object on the same line. The first message and the refusal give the same advice. A coupler on
// another COM port is another coupler. Once it was switched off and on, the update writes the image.
TEST_F(SerialDownload, AnUpdateAfterOneStoppedInTheBootLoaderSaysSoUntilTheCouplerWasRestarted)
{
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1)).put(0xF000, pattern(128, 3));
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> options;
        bool cancelAtSector10;
        bool cancelInTheWait;
        int32_t first;
        const char* known;
    } cases[] = {
        {"cancelled after 10 sectors", {}, true, false, code::kCancelledDownload,
         "the last download stopped after 10 of 40 sectors, so the flash holds an incomplete image"},
        {"stalled after 3 sectors",
         {{QStringLiteral("FirmwareFault"), QStringLiteral("stall")}, {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("3")}},
         false, false, code::kReplyMissing, "the last download stopped after 3 of 40 sectors, so the flash holds an incomplete image"},
        {"cancelled during the erase", {{QStringLiteral("FirmwareFault"), QStringLiteral("erasenever")}}, false, true,
         code::kCancelledErase, "the last update ended after the erase of the flash was asked for, so the flash may be erased"},
    };
    const QString advice = FirmwareLoader::restartAdvice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStation(2, c.options);
        m_dev->serialParams()->setPort(3);
        const QString path = write(image);
        QMetaObject::Connection cancel;
        if (c.cancelAtSector10)
            cancel = QObject::connect(m_service.get(), &FirmwareService::OnDownloadState, [&](int n, int) {
                if (n == 10)
                    m_service->RequestCancel();
            });
        if (c.cancelInTheWait)
            cancel = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) { m_service->RequestCancel(); });
        ASSERT_EQ(update(path), c.first) << m_service->lastDetail().toStdString();
        QObject::disconnect(cancel);
        EXPECT_TRUE(m_service->lastDetail().endsWith(advice)) << m_service->lastDetail().toStdString();
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QLatin1String(c.known));

        const QString refusal = QStringLiteral("The coupler may still wait in its boot loader: %1. An update goes through the "
                                               "coupler's firmware and cannot reach the boot loader: %2 Nothing was sent.")
                                    .arg(QLatin1String(c.known), advice);
        for (int again = 0; again < 3; ++again) {
            SCOPED_TRACE(again);
            if (again == 1)
                m_service = std::make_unique<FirmwareService>();   // the dialog opened again
            if (again == 2) {
                auto other = std::make_shared<sim::SimDeviceObj>(m_station);   // the same line, another object
                other->serialParams()->setPort(3);
                m_dev = other;
            }
            m_service->setLogFolder(m_dir.path());
            m_service->setSleep([](int) {});
            const size_t sent = bytesSent();
            std::vector<int> silence;
            auto told = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int s) { silence.push_back(s); });
            EXPECT_EQ(update(path), code::kBootLoaderWaits);
            QObject::disconnect(told);
            EXPECT_EQ(bytesSent(), sent) << "nothing is sent";
            EXPECT_TRUE(silence.empty()) << "no wait for a boot loader that cannot answer";
            EXPECT_EQ(m_service->lastDetail(), refusal);
        }
        // Another COM port reaches another coupler.
        m_dev->serialParams()->setPort(4);
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());
        m_dev->serialParams()->setPort(3);

        // Switched off and on: the update writes the image.
        m_station->options.erase(QStringLiteral("FirmwareFault"));
        m_station->restart();
        m_service->CouplerRestarted(m_dev.get());
        EXPECT_EQ(update(path), code::kOk) << m_service->lastDetail().toStdString();
        EXPECT_EQ(flashBytes(0, 40 * 128), pattern(40 * 128, 1));
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());
    }
}

// The coupler is in the file of couplers left in their boot loader from before the command that sends
// it there: a program killed while it waits for the boot loader leaves it known to the next start.
// "Yes, switched off and on since" keeps the entry in the file until the next update has recorded its
// own; that update, done, removes it.
TEST_F(SerialDownload, TheFileKnowsTheCouplerFromBeforeTheCommandThatSendsItToItsBootLoader)
{
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(4 * 128, 1)).put(0xF000, pattern(128, 3));
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("noanswer")}});
    m_dev->serialParams()->setPort(3);
    const QString path = write(image);
    const auto fileLines = [] {
        QFile file(leftCouplers::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList();
    };
    QStringList atTheWait;
    auto told = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) {
        if (atTheWait.isEmpty())
            atTheWait = fileLines();   // what a program killed now leaves
        m_service->RequestCancel();
    });
    EXPECT_EQ(update(path), code::kCancelled) << m_service->lastDetail().toStdString();
    QObject::disconnect(told);
    EXPECT_EQ(atTheWait.filter(QRegularExpression(QStringLiteral("COM3.*\tcommand\t"))).size(), 1)
        << atTheWait.join(u'\n').toStdString();

    m_service->CouplerRestarted(m_dev.get());
    EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());
    EXPECT_EQ(fileLines().filter(QStringLiteral("COM3")).size(), 1) << "the entry went before an update sent the coupler there";
    m_station->options.erase(QStringLiteral("FirmwareFault"));
    m_station->restart();
    EXPECT_EQ(update(path), code::kOk) << m_service->lastDetail().toStdString();
    EXPECT_TRUE(fileLines().filter(QStringLiteral("COM3")).isEmpty());
}

// An update cancelled before the boot loader answered may have sent the coupler there all the same
// (a station holding the command back), and so may one whose boot loader did not answer: the next
// Start sends nothing and ends at once with 4885, saying what is known, instead of waiting minutes
// for a boot loader that swallows its command. After a new start of the program the data folder
// still knows it.
TEST_F(SerialDownload, AnUpdateAfterOneThatMayHaveSentTheCouplerIntoItsBootLoaderIsRefused)
{
    const struct {
        const char* name;
        bool cancel;
        int32_t first;
        const char* known;
    } cases[] = {
        {"cancelled before the boot loader answered", true, code::kCancelled,
         "the last update ended before the coupler answered, so the command that sends it into its boot "
         "loader may have reached it"},
        {"no boot loader answered", false, code::kBootNoAnswer,
         "the last update's command that sends it into its boot loader went out, and the boot loader did not answer "
         "as expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("noanswer")}});
        const QString path = write(type2Image());
        auto cancel = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int) {
            if (c.cancel)
                m_service->RequestCancel();
        });
        ASSERT_EQ(update(path), c.first);
        QObject::disconnect(cancel);
        EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QLatin1String(c.known));
        for (const bool programStartedAnew : {false, true}) {
            SCOPED_TRACE(programStartedAnew ? "after a new start of the program" : "in the same session");
            if (programStartedAnew) {
                leftCouplers::reload();
                m_service = std::make_unique<FirmwareService>();
                m_service->setSleep([](int) {});
                m_service->setLogFolder(m_dir.path());
            }
            const size_t sent = bytesSent();
            std::vector<int> silence;
            auto told = QObject::connect(m_service.get(), &FirmwareService::OnSilence, [&](int s) { silence.push_back(s); });
            EXPECT_EQ(update(path), code::kBootLoaderWaits);
            QObject::disconnect(told);
            EXPECT_EQ(bytesSent(), sent) << "nothing is sent";
            EXPECT_TRUE(silence.empty()) << "no wait for a boot loader that cannot answer";
            EXPECT_TRUE(m_service->lastDetail().contains(QLatin1String(c.known))) << m_service->lastDetail().toStdString();
        }
    }
}

// The file that keeps the couplers left in their boot loader: written whole, read back as written;
// a damaged one is refused with its reason and left byte for byte, and what this session learns is
// then told as not kept.
TEST_F(SerialDownload, TheCouplersLeftInTheirBootLoaderAreKeptInTheDataFolder)
{
    std::map<QString, LeftState> couplers = {
        {QStringLiteral("serial COM3 multipoint 0"), {LeftState::Kind::Stopped, 3, 40}},
        {QStringLiteral("nelm 10.0.0.5.1.1"), {LeftState::Kind::EraseAsked, 0, 0}},
        {QStringLiteral("nelm a\tb%c\nd"), {LeftState::Kind::CommandSent, 0, 0}},
    };
    std::map<QString, LeftState> read;
    QString why;
    ASSERT_TRUE(parseLeftCouplers(formatLeftCouplers(couplers), read, why)) << why.toStdString();
    EXPECT_EQ(read, couplers);

    const struct {
        const char* what;
        QByteArray content;
        const char* why;
    } damaged[] = {
        {"empty", "", "line 1: the file does not begin with"},
        {"another header", "Couplers 2\n", "line 1: the file does not begin with"},
        {"three fields", "TarvikCouplersInBootLoader 1\nserial%20COM3\tstopped\t3\n", "line 2: not four fields"},
        {"an unknown kind", "TarvikCouplersInBootLoader 1\nserial%20COM3\tgone\t3\t40\n", "line 2: unknown kind"},
        {"no count", "TarvikCouplersInBootLoader 1\nserial%20COM3\tstopped\t-3\t40\n", "line 2: no number of sectors"},
        {"a count past 32 bits", "TarvikCouplersInBootLoader 1\nx\tstopped\t4294967296\t40\n",
         "line 2: no number of sectors"},
        {"twice", "TarvikCouplersInBootLoader 1\nx\terase\t0\t0\nx\terase\t0\t0\n", "line 3: the coupler is listed twice"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        EXPECT_FALSE(parseLeftCouplers(d.content, read, why));
        EXPECT_TRUE(why.startsWith(QLatin1String(d.why))) << why.toStdString();
        EXPECT_TRUE(read.empty());
    }

    // A damaged file in the data folder: nothing is known from it, it stays as it is, and a coupler
    // left now is told as not kept past the program's end.
    const QByteArray bad = "TarvikCouplersInBootLoader 1\nserial%20COM3\tgone\t3\t40\n";
    {
        QFile f(leftCouplers::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
    }
    leftCouplers::reload();
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("stall")}, {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("3")}});
    {
        QFile f(leftCouplers::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);   // makeStation forgot the couplers of the last station
    }
    leftCouplers::reload();
    m_dev->serialParams()->setPort(3);
    EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());
    EXPECT_TRUE(leftCouplers::fileProblem().startsWith(QStringLiteral("line 2: unknown kind")));
    QStringList told;
    QObject::connect(m_service.get(), &FirmwareService::OnFileNotWritten,
                     [&told](const QString& path, const QString& reason) { told << QFileInfo(path).fileName() + u' ' + reason; });
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    const QString path = write(image);
    EXPECT_EQ(update(path), code::kReplyMissing);
    EXPECT_EQ(told, QStringList{QStringLiteral("CouplersInBootLoader.txt the file cannot be read (line 2: unknown kind) "
                                               "and is kept as it is")});
    EXPECT_EQ(update(path), code::kBootLoaderWaits) << "the session still knows it";
    QFile f(leftCouplers::filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bad);
}

// A load through the boot-strap loader starts the coupler anew: the update after it goes ahead.
// The advice is given in the program's language.
TEST_F(SerialDownload, ALoadStartsACouplerLeftInItsBootLoaderAnewAndTheAdviceIsInTheProgramsLanguage)
{
    LanguageHelper().SetThreadLanguage(7, 1);
    makeStation(2, {{QStringLiteral("FirmwareFault"), QStringLiteral("stall")}, {QStringLiteral("FirmwareFaultAfter"), QStringLiteral("3")}});
    ImageBuilder image;
    image.descriptor(7, 2).put(0x0000, pattern(40 * 128, 1));
    const QString path = write(image);
    EXPECT_EQ(update(path), code::kReplyMissing);
    EXPECT_EQ(m_service->lastDetail(),
              QStringLiteral("Der Download blieb nach 3 von 40 Sektoren stehen: der Flash enthält ein unvollständiges "
                             "Image und der Koppler wartet in seinem Boot-Loader; schalte den Koppler aus und wieder ein "
                             "und lade danach eine Firmware (ein Update; antwortet er nicht, ein Laden im "
                             "Boot-Strap-Modus), bevor er wieder arbeitet."));
    EXPECT_EQ(update(path), code::kBootLoaderWaits);
    EXPECT_TRUE(m_service->lastDetail().startsWith(QStringLiteral("Der Koppler wartet vielleicht noch in seinem Boot-Loader: der "
                                                                  "letzte Download blieb nach 3 von 40 Sektoren stehen")))
        << m_service->lastDetail().toStdString();
    EXPECT_TRUE(m_service->lastDetail().endsWith(QStringLiteral("Es wurde nichts gesendet.")));

    m_station->options.erase(QStringLiteral("FirmwareFault"));
    m_station->restart();
    ASSERT_TRUE(sim::enterBootStrap(*m_station));
    ASSERT_EQ(load(path), 0) << m_service->lastDetail().toStdString();
    EXPECT_EQ(m_service->LeftInBootLoader(m_dev.get()), QString());
    m_station->restart();
    EXPECT_EQ(update(path), code::kOk) << m_service->lastDetail().toStdString();
}
