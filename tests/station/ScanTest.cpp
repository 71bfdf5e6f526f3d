// The station scan end to end: the shipped test stations through the in-process device object and
// the demo station through the serial transport against tarvik-sim, each compared with a golden
// station document; the firmware report, the bus ends, clean storage between scans, devices whose
// identity cannot be read, and a missing or malformed terminal resource catalogue.
//
// TVK_UPDATE_GOLDEN=1 rewrites the golden documents.
#include <map>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FullDisk.h"

#include "support/SimProcess.h"
#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "app/station/modDevice.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/Station.h"
#include "support/TempDir.h"

using namespace tvk;
using namespace tvk::station;
using tvk::sim::SimDeviceObj;

namespace {

QString stationFile(const QString& name)
{
    return QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/") + name;
}

std::shared_ptr<SimDeviceObj> simFromXml(const QString& text)
{
    QString error;
    std::unique_ptr<sim::Station> station = sim::Station::fromXml(text, &error);
    if (!station)
        ADD_FAILURE() << error.toStdString();
    return station ? std::make_shared<SimDeviceObj>(std::shared_ptr<sim::Station>(std::move(station))) : nullptr;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A document in canonical form: written and read back, so that layout does not count.
QString canonical(const xml::Document& doc, const QString& scratch)
{
    if (!doc.save(scratch))
        return QStringLiteral("<unsaved>");
    xml::Document again;
    return again.load(scratch) ? again.xml() : QStringLiteral("<unreadable>");
}

class StationScan : public testing::Test {
protected:
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(9, 1);
        m_ctx.programFolder = QStringLiteral(TVK_SHARE_DIR);
        m_ctx.resourceFolder = QStringLiteral(TVK_SHARE_DIR);
        m_ctx.deviceCacheFolder = m_dir.filePath("cache");
        m_ctx.writableFolder = m_dir.filePath("out");
        QDir().mkpath(m_ctx.writableFolder);
        m_catalogue.setProgramFolder(m_ctx.programFolder);
        m_ctx.terminalResource = &m_catalogue;
        m_refList.fLoadRefList(QStringLiteral(TVK_SHARE_DIR "/RefList.xml"));
        m_ctx.refList = &m_refList;
    }
    void TearDown() override { LanguageHelper().SetThreadLanguage(7, 1); }

    xml::Node scan(IHvDeviceObj* dev)
    {
        xml::Node station;
        m_mod.fScanStation(dev, station);
        return station;
    }
    xml::NodeList devices(const xml::Node& station) const
    {
        return station.childElement("Devices").childElements("Device");
    }
    QStringList names(const xml::Node& station) const
    {
        QStringList list;
        for (const xml::Node& d : devices(station))
            list << d.attribute("Pos") + ":" + d.attribute("Name");
        return list;
    }
    QStringList cachedFiles() const
    {
        return QDir(m_ctx.deviceCacheFolder).entryList(QDir::Files | QDir::Hidden);
    }

    void compareWithGolden(const xml::Node& station, const QString& goldenName)
    {
        ASSERT_FALSE(station.isNull());
        const QString golden = QStringLiteral(TVK_STATION_GOLDEN_DIR "/") + goldenName;
        const xml::Document doc = station.ownerDocument();
        if (qgetenv("TVK_UPDATE_GOLDEN") == "1") {
            ASSERT_TRUE(doc.save(golden)) << doc.errorString().toStdString();
            return;
        }
        xml::Document expected;
        ASSERT_TRUE(expected.load(golden)) << golden.toStdString() << ": run with TVK_UPDATE_GOLDEN=1 to create it";
        EXPECT_EQ(canonical(doc, m_dir.filePath("actual.xml")).toStdString(),
                  canonical(expected, m_dir.filePath("expected.xml")).toStdString());
    }

    test::ScopedRegistry m_registry;
    QTemporaryDir m_dir;
    StationContext m_ctx;
    TerminalResource m_catalogue;
    RefList m_refList;
    ModDevice m_mod{m_ctx};
};

} // namespace

TEST_F(StationScan, ShippedStationsMatchTheirGoldenDocuments)
{
    for (const char* file : {"demo.xml", "terminals.xml", "box.xml"}) {
        SCOPED_TRACE(file);
        auto dev = SimDeviceObj::fromFile(stationFile(QString::fromLatin1(file)));
        forms::ScopedMsgBoxAnswer boxes;
        const xml::Node station = scan(dev.get());
        EXPECT_TRUE(boxes.messages().isEmpty()) << boxes.texts().join('\n').toStdString();
        compareWithGolden(station, QString::fromLatin1(file));

        // The debug copy is the station document; the shipped stations have no firmware problem.
        xml::Document copy;
        ASSERT_TRUE(copy.load(m_dir.filePath("out/test2.xml")));
        EXPECT_EQ(canonical(copy, m_dir.filePath("a.xml")), canonical(station.ownerDocument(), m_dir.filePath("b.xml")));
        EXPECT_EQ(readAll(m_dir.filePath("out/Report/TrvkFP.txt")), QByteArray("\r\n"));
    }
}

TEST_F(StationScan, ShippedStationNames)
{
    auto terminals = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    EXPECT_EQ(names(scan(terminals.get())),
              (QStringList{"0:HV3880-0000", "1:QT1xx4-0000", "2:QT2752-0000", "3:QT4552-0000", "4:QT3052-0000",
                           "5:775-400_000-012", "6:QT9580-0000"}));
    // A box station: the built-in module belongs to the coupler, no bus end terminal.
    auto box = SimDeviceObj::fromFile(stationFile("box.xml"));
    EXPECT_EQ(names(scan(box.get())),
              (QStringList{"0:RH2951-B310-0000", "2:QT1xxx-0000", "3:RJ29xx-0000", "4:RJ3102-0000"}));
}

TEST_F(StationScan, SerialTransportAgainstTheSimulatedStation)
{
    if (!QFile::exists(QStringLiteral(TVK_BUILD_DIR "/bin/tarvik-sim")))
        GTEST_SKIP() << "tarvik-sim is not built";
    test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    devcom::SerialDeviceObj dev;
    dev.params().setPort(1);
    dev.params().setTimeout(300);
    ASSERT_NE(dev.PortOpen(), 0) << dev.lastOpenError().toStdString();
    const xml::Node station = scan(&dev);
    EXPECT_EQ(dev.PortClose(), ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
    compareWithGolden(station, QStringLiteral("demo.xml"));
}

TEST_F(StationScan, FirmwareReportNamesMismatchingTerminals)
{
    auto dev = simFromXml(QStringLiteral(R"(<Station name="mismatch">
  <Coupler type="3880" class="1"/>
  <Terminal type="3052" channels="1"><Channel><Register address="8" value="3051"/></Channel></Terminal>
  <Terminal word="0x8401"/>
  <Terminal type="4552" channels="1"><Channel><Register address="8" value="1"/><Register address="30" value="1"/></Channel></Terminal>
  <Terminal type="2752" channels="1"/>
  <Terminal type="3102" channels="1"><Channel><Register address="8" value="3103"/></Channel></Terminal>
</Station>)"));
    ASSERT_TRUE(dev);
    scan(dev.get());
    const QString english = QStringLiteral("\r\nFirmware problem with the configuration on position 1!"
                                           "\r\nFirmware problem with the configuration on position 5!");
    EXPECT_EQ(m_mod.firmwareReport(), english);
    EXPECT_EQ(readAll(m_dir.filePath("out/Report/TrvkFP.txt")), (english + "\r\n").toUtf8());

    LanguageHelper().SetThreadLanguage(7, 1);
    scan(dev.get());
    EXPECT_TRUE(m_mod.firmwareReport().startsWith(
        QStringLiteral("\r\nFirmware Probleme mit dieser Konfiguration an der Position 1!")));

    // A terminal whose type register cannot be read is not reported against another's.
    dev->addFailure(SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), 4, 0, 8, -1, false, ComErrTimeout1});
    dev->addFailure(SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), 1, 0, 8, -1, false, ComErrTimeout1});
    dev->addFailure(SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), 5, 0, 8, -1, false, ComErrTimeout1});
    scan(dev.get());
    EXPECT_EQ(m_mod.firmwareReport(), QString());
    EXPECT_EQ(readAll(m_dir.filePath("out/Report/TrvkFP.txt")), QByteArray("\r\n"));
}

TEST_F(StationScan, BusEnds)
{
    // Coupler alone: the bus end terminal at position 1.
    auto alone = simFromXml(QStringLiteral(R"(<Station><Coupler type="3880" class="1"/></Station>)"));
    EXPECT_EQ(names(scan(alone.get())), (QStringList{"0:HV3880-0000", "1:QT9580-0000"}));

    // After a motor-management gateway or a motor starter: no bus end terminal.
    for (const char* last : {"8180", "8551"}) {
        auto dev = simFromXml(QStringLiteral(R"(<Station><Coupler type="3880" class="1"/>
            <Terminal type="%1" channels="1"/></Station>)").arg(QLatin1String(last)));
        const QStringList list = names(scan(dev.get()));
        ASSERT_EQ(list.size(), 2) << last;
        EXPECT_TRUE(list[1].startsWith(QStringLiteral("1:QT%1-").arg(QLatin1String(last))));
    }

    // A box station whose only module is the built-in one: the coupler alone.
    auto box = simFromXml(QStringLiteral(R"(<Station><Coupler type="2951" class="0x20" order="2951-310-0"/>
        <Terminal type="15500" channels="1"/></Station>)"));
    EXPECT_EQ(names(scan(box.get())), (QStringList{"0:RH2951-B310-0000"}));

    // No end word up to 254: the loop reaches 255, which the device never fills.
    QString full = QStringLiteral(R"(<Station><Coupler type="3880" class="1"/>)");
    for (int i = 1; i <= 254; ++i)
        full += QStringLiteral(R"(<Terminal word="0x8201"/>)");
    auto dev = simFromXml(full + QStringLiteral("</Station>"));
    const QStringList list = names(scan(dev.get()));
    ASSERT_EQ(list.size(), 256);
    EXPECT_EQ(list[254], QStringLiteral("254:QT1xx2-0000"));
    EXPECT_EQ(list[255], QStringLiteral("255:QT9580-0000"));
}

TEST_F(StationScan, EveryScanStartsFromCleanStorage)
{
    auto demo = SimDeviceObj::fromFile(stationFile("demo.xml"));
    scan(demo.get());
    ASSERT_NE(m_ctx.storage.glngTypeList[1], 0);

    // A station that answers nothing: no trace of the previous one.
    auto silent = SimDeviceObj::fromFile(stationFile("demo.xml"));
    silent->addFailure(SimDeviceObj::Failure{QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    const xml::Node station = scan(silent.get());
    EXPECT_EQ(m_ctx.storage.glngTypeList[1], 0);
    EXPECT_EQ(m_ctx.storage.glngCouplerRegs[246], 0);
    const QStringList list = names(station);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list[0], QStringLiteral("0:Unknown"));
    EXPECT_LE(list.size(), 2);
    // The coupler whose identity could not be read is not cached.
    EXPECT_FALSE(cachedFiles().contains(QStringLiteral("Unknown.xml")));
}

TEST_F(StationScan, CouplerReadFailingAsACallIsNotCached)
{
    auto dev = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    dev->addFailure(SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), 0, 0, 200, 1, true, ComErrTimeout1});
    const xml::Node station = scan(dev.get());
    ASSERT_FALSE(station.isNull());
    EXPECT_FALSE(cachedFiles().contains(QStringLiteral(".xml")));
    for (const QString& file : cachedFiles())
        EXPECT_FALSE(file.startsWith('.')) << file.toStdString();
    EXPECT_TRUE(QFile::exists(m_dir.filePath("out/test2.xml")));

    // The next scan with a healthy coupler names and caches it.
    scan(SimDeviceObj::fromFile(stationFile("terminals.xml")).get());
    EXPECT_TRUE(cachedFiles().contains(QStringLiteral("HV3880-0000.xml")));
}

TEST_F(StationScan, TerminalWithUnreadableSuffixIsNotCached)
{
    auto dev = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    dev->addFailure(SimDeviceObj::Failure{QStringLiteral("VbRegSyncReadReq"), 2, 0, 29, -1, false, ComErrTimeout1});
    const QStringList list = names(scan(dev.get()));
    EXPECT_TRUE(list.contains(QStringLiteral("2:QT2752-0000")));
    EXPECT_FALSE(cachedFiles().contains(QStringLiteral("QT2752-0000.xml")));
    EXPECT_TRUE(list.contains(QStringLiteral("6:QT9580-0000")));
}

// New device files asked for: a scan that stops (the station falls silent) builds what it read and
// deletes nothing, so the descriptions it did not reach stay cached; a whole scan then replaces
// each and deletes only the cached files it did not build again.
TEST_F(StationScan, NewDeviceFilesAreBuiltBeforeTheOldOnesAreDeleted)
{
    auto dev = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    scan(dev.get());
    const QStringList cached = cachedFiles();
    ASSERT_GT(cached.size(), 3);
    // A file of a device the station no longer holds.
    {
        QFile stale(QDir(m_ctx.deviceCacheFolder).filePath("QT9999-0000.xml"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("<Device/>");
    }
    m_mod.fRenewDeviceFiles();
    EXPECT_EQ(cachedFiles().size(), cached.size() + 1) << "nothing is deleted before the scan";
    // The station answers its coupler and then falls silent.
    SimDeviceObj::Failure silent{QString(), -1, -1, -1, -1, false, ComErrTimeout1};
    silent.after = 12;
    dev->addFailure(silent);
    scan(dev.get());
    ASSERT_TRUE(m_ctx.storage.linkFailures.any());
    QStringList kept = cached;
    kept << "QT9999-0000.xml";
    kept.sort();
    EXPECT_EQ(cachedFiles(), kept) << "a scan that stopped deletes no description";
    // The station answers again: the whole scan builds every description anew, then deletes the
    // file it did not build.
    dev = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    scan(dev.get());
    ASSERT_FALSE(m_ctx.storage.linkFailures.any());
    EXPECT_EQ(cachedFiles(), cached);
    EXPECT_FALSE(m_ctx.renewDescriptions) << "renewed once";
}

// New device files asked for on a full disk: no description can be built again, so each one cached
// before stays byte for byte, and the files not written are named.
TEST_F(StationScan, NewDeviceFilesOnAFullDiskKeepTheCachedOnes)
{
    auto dev = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    scan(dev.get());
    const QStringList cached = cachedFiles();
    ASSERT_GT(cached.size(), 3);
    std::map<QString, QByteArray> before;
    for (const QString& name : cached) {
        QFile f(QDir(m_ctx.deviceCacheFolder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before[name] = f.readAll();
    }
    m_mod.fRenewDeviceFiles();
    {
        test::ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        scan(dev.get());
    }
    ASSERT_FALSE(m_ctx.storage.linkFailures.any());
    EXPECT_EQ(cachedFiles(), cached);
    for (const auto& [name, bytes] : before) {
        QFile f(QDir(m_ctx.deviceCacheFolder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), bytes) << name.toStdString();
    }
    EXPECT_FALSE(m_ctx.unwrittenFiles.empty());
}

// Each simulated station started with a firmware port of 0 gets a free one of its own, so that a
// download meant for one never reaches another; a firmware port asked for that another station
// holds is refused at the start instead of running on without one.
TEST(SimulatedStation, EveryStationHasAFirmwarePortOfItsOwnOrDoesNotStart)
{
    test::SimProcess first(QStringLiteral("demo.xml"), {QStringLiteral("--firmware-port"), QStringLiteral("0")});
    test::SimProcess second(QStringLiteral("demo.xml"), {QStringLiteral("--firmware-port"), QStringLiteral("0")});
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_NE(first.firmwarePort(), 0);
    EXPECT_NE(second.firmwarePort(), 0);
    EXPECT_NE(first.firmwarePort(), second.firmwarePort());
    test::SimProcess taken(QStringLiteral("demo.xml"),
                           {QStringLiteral("--firmware-port"), QString::number(first.firmwarePort())});
    EXPECT_FALSE(taken.ok());
    EXPECT_TRUE(taken.error().contains(QStringLiteral("the firmware port cannot be opened"))) << taken.error().toStdString();
}

TEST_F(StationScan, MissingOrMalformedCatalogueGivesItsMessageAndTheScanCompletes)
{
    auto dev = SimDeviceObj::fromFile(stationFile("terminals.xml"));
    const QStringList expected = names(scan(dev.get()));

    QTemporaryDir program;
    m_catalogue.setProgramFolder(program.path());
    m_ctx.programFolder = program.path();
    for (bool malformed : {false, true}) {
        SCOPED_TRACE(malformed ? "malformed" : "missing");
        if (malformed) {
            QFile f(program.filePath("TerminalResource.xml"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<TerminalResource><TermTyp");
        }
        m_mod.fDeleteDeviceFiles();   // so that the terminals are built again
        forms::ScopedMsgBoxAnswer boxes;
        const xml::Node station = scan(dev.get());
        EXPECT_EQ(names(station), expected);
        EXPECT_TRUE(boxes.texts().contains(QStringLiteral("Cannot load TerminalResource.XML")));
        EXPECT_TRUE(QFile::exists(m_dir.filePath("out/Report/TrvkFP.txt")));
    }
}
