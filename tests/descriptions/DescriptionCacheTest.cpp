// The description cache trusts only files that hold what the builder writes: anything else is
// built anew and replaced. A description built while the terminal catalogue could not be read
// serves its scan but is not cached.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "DescriptionFixture.h"
#include "app/station/DescriptionCheck.h"
#include "app/station/modDevice.h"
#include "platform/forms/MsgBox.h"

namespace tvk::test {

namespace {

const QString kTerminal = QStringLiteral("QT2752-0000");   // position 4 of the demo station

class DescriptionCache : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        m_previousHook = forms::MsgBox::setHook(
            [this](const QString& text, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons) {
                m_boxes << text;
                return std::optional<forms::MsgBox::Result>(forms::MsgBox::Result::Ok);
            });
    }
    void TearDown() override { forms::MsgBox::setHook(m_previousHook); }

    // Scans the demo station; the Device element at `position`.
    xml::Node scanDemo(int position)
    {
        m_station = scanStationFile(QStringLiteral(TVK_STATIONS_DIR "/demo.xml"));
        return m_station.selectSingleNode(QStringLiteral("Devices/Device[@Pos='%1']").arg(position));
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    xml::Node m_station;
    forms::MsgBox::Hook m_previousHook;
    QStringList m_boxes;
};

TEST_F(DescriptionCache, AFileWithoutWhatTheBuilderWritesIsBuiltAnewAndReplaced)
{
    ASSERT_FALSE(scanDemo(4).isNull());
    const QByteArray built = bytesOf(cachePath(kTerminal));
    ASSERT_FALSE(built.isEmpty());

    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"a bare Device", R"(<Device Name="QT2752-0000"/>)"},
        {"not well-formed", R"(<Device Name="QT2752-0000"><CfgTool>)"},
        {"another device's name",
         R"(<Device Name="QT9999-0000" Pos="" Icon="1"><NameCompID1/><NameCompID2/><NameCompID3/><SelCompID>0</SelCompID>)"
         R"(<Desc1031/><Desc1033/><CfgTool><Views/></CfgTool><Tables/></Device>)"},
        {"no views",
         R"(<Device Name="QT2752-0000" Pos="" Icon="1"><NameCompID1/><NameCompID2/><NameCompID3/><SelCompID>0</SelCompID>)"
         R"(<Desc1031/><Desc1033/><CfgTool/><Tables/></Device>)"},
        {"no tables",
         R"(<Device Name="QT2752-0000" Pos="" Icon="1"><NameCompID1/><NameCompID2/><NameCompID3/><SelCompID>0</SelCompID>)"
         R"(<Desc1031/><Desc1033/><CfgTool><Views/></CfgTool></Device>)"},
        {"no identity",
         R"(<Device Name="QT2752-0000" Pos="" Icon="1"><CfgTool><Views/></CfgTool><Tables/></Device>)"},
        {"a view without its attributes",
         R"(<Device Name="QT2752-0000" Pos="" Icon="1"><NameCompID1/><NameCompID2/><NameCompID3/><SelCompID>0</SelCompID>)"
         R"(<Desc1031/><Desc1033/><CfgTool><Views><View Desc1031="K" Desc1033="C" Icon="40" ProgID="" UserData="">)"
         R"(<View Desc1033="Register"/></View></Views></CfgTool><Tables/></Device>)"},
        {"a channel table without a length",
         R"(<Device Name="QT2752-0000" Pos="" Icon="1"><NameCompID1/><NameCompID2/><NameCompID3/><SelCompID>0</SelCompID>)"
         R"(<Desc1031/><Desc1033/><CfgTool><Views/></CfgTool><Tables><Table Number="0" Length="x"/></Tables></Device>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(cachePath(kTerminal), QByteArray(c.text));
        const xml::Node device = scanDemo(4);
        ASSERT_FALSE(device.isNull());
        EXPECT_EQ(device.attribute(QStringLiteral("Name")), kTerminal);
        EXPECT_EQ(viewRows(device.selectSingleNode(QStringLiteral("CfgTool/Views"))).size(), 2) << "both channels";
        EXPECT_EQ(bytesOf(cachePath(kTerminal)), built) << "the cached file is replaced";
    }
    EXPECT_TRUE(m_boxes.isEmpty());
}

// A description is copied into the station for every position of its name: a cached file past the
// bound of a description is not read (a whole description with 2 MB of blanks in it), but built
// anew and replaced.
TEST_F(DescriptionCache, ACachedFilePastTheBoundIsBuiltAnew)
{
    ASSERT_FALSE(scanDemo(4).isNull());
    const QByteArray built = bytesOf(cachePath(kTerminal));
    ASSERT_TRUE(built.contains("</Device>"));
    QByteArray padded = built;
    padded.insert(padded.lastIndexOf("</Device>"), QByteArray(station::kMaxDescriptionFileBytes, ' '));
    xml::Document doc;
    ASSERT_TRUE(doc.loadBytes(padded));
    ASSERT_TRUE(station::isWholeDescription(doc.documentElement(), kTerminal)) << "whole but for its size";
    write(cachePath(kTerminal), padded);
    const xml::Node device = scanDemo(4);
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(bytesOf(cachePath(kTerminal)), built) << "the cached file is replaced";
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(DescriptionCache, EveryDescriptionTheBuilderWritesIsWhole)
{
    const QDir golden(QStringLiteral(TVK_DESCRIPTIONS_GOLDEN_DIR));
    const QStringList files = golden.entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        xml::Document doc;
        ASSERT_TRUE(doc.load(golden.filePath(file))) << file.toStdString();
        const xml::Node root = doc.documentElement();
        if (root.nodeName() != QLatin1String("Device"))
            continue;   // a box's sub-device, never cached on its own
        EXPECT_TRUE(station::isWholeDescription(root, root.attribute(QStringLiteral("Name")))) << file.toStdString();
    }
    // So is every description the demo station's scan cached.
    ASSERT_FALSE(scanDemo(4).isNull());
    const QDir cache(m_ctx.deviceCacheFolder);
    const QStringList written = cache.entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_GE(written.size(), 10);
    for (const QString& file : written) {
        xml::Document doc;
        ASSERT_TRUE(doc.load(cache.filePath(file)));
        EXPECT_TRUE(station::isWholeDescription(doc.documentElement(), QFileInfo(file).completeBaseName()))
            << file.toStdString();
    }
}

TEST_F(DescriptionCache, BuiltWithoutTheCatalogueServesTheScanButIsNotCached)
{
    ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("TerminalResource.xml"))));
    xml::Node device = scanDemo(4);
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device.attribute(QStringLiteral("Name")), kTerminal);
    EXPECT_EQ(viewRows(device.selectSingleNode(QStringLiteral("CfgTool/Views"))).size(), 2) << "the channels are there";
    EXPECT_FALSE(QFileInfo::exists(cachePath(kTerminal)));
    EXPECT_FALSE(m_boxes.isEmpty());
    EXPECT_EQ(m_boxes.first(), QStringLiteral("Cannot load TerminalResource.XML"));
    // Devices whose descriptions need no catalogue are cached as before.
    EXPECT_TRUE(QFileInfo::exists(cachePath(QStringLiteral("QT9580-0000"))));

    // With the catalogue back, the next scan builds the description with its catalogue view and
    // caches it.
    QFile cat(m_dir.filePath(QStringLiteral("TerminalResource.xml")));
    ASSERT_TRUE(cat.open(QIODevice::WriteOnly));
    cat.write(kTestCatalogue);
    cat.close();
    device = scanDemo(4);
    ASSERT_TRUE(QFileInfo::exists(cachePath(kTerminal)));
    const QStringList channel1 = viewRows(device.selectSingleNode(QStringLiteral("CfgTool/Views/View")));
    EXPECT_TRUE(channel1.contains(QStringLiteral("Settings|36|TvkTerm.clsQT2752|0"))) << channel1.join(' ').toStdString();
}

} // namespace

} // namespace tvk::test

namespace tvk::test {
namespace {

class CouplerDescriptionCache : public DescriptionCache {};

// A coupler's description cached from another station's coupler of the same name is not used:
// the demo coupler has table 1, the drives station's coupler of the same name has not.
TEST_F(CouplerDescriptionCache, ACachedCouplerDescriptionServesOnlyTheCouplerItWasBuiltFrom)
{
    const auto tables = [](const xml::Node& coupler) {
        QStringList numbers;
        for (const xml::Node& t : coupler.childElement(QStringLiteral("Tables")).childElements(QStringLiteral("Table")))
            numbers << t.attribute(QStringLiteral("Number"));
        return numbers;
    };
    const xml::Node demo = scanDemo(0);
    ASSERT_FALSE(demo.isNull());
    ASSERT_TRUE(tables(demo).contains(QStringLiteral("1")));
    const xml::Node drives = scanStationFile(QStringLiteral(TVK_STATIONS_DIR "/drives.xml"))
                                 .selectSingleNode(QStringLiteral("Devices/Device[@Pos='0']"));
    ASSERT_EQ(drives.attribute(QStringLiteral("Name")), demo.attribute(QStringLiteral("Name")));
    EXPECT_FALSE(tables(drives).contains(QStringLiteral("1"))) << tables(drives).join(' ').toStdString();
    // And back: the demo coupler gets its table 1 again.
    EXPECT_TRUE(tables(scanDemo(0)).contains(QStringLiteral("1")));
}

} // namespace
} // namespace tvk::test
