// The station document, the description files (shipped, cached, built) and the file helpers.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/station/modDevice.h"
#include "app/station/modFiles.h"
#include "platform/xml/Xml.h"

using namespace tvk;
using namespace tvk::station;

namespace {

// Fills the numbered placeholders in one pass: %1 is the name (attribute, NameCompID1), %2 the
// text of both languages, %3 the position. The defaults Pos 9 and SelCompID 0 differ from what the
// tests pass to fAddDevice for this data, so a value that was not replaced shows up.
QString deviceText(const QString& name, const QString& desc, const QString& pos = QStringLiteral("9"))
{
    return QStringLiteral(
               "<?xml version=\"1.0\" ?><Device Name=\"%1\" Pos=\"%3\" Icon=\"7\"><NameCompID1>%1</NameCompID1>"
               "<NameCompID2>x</NameCompID2><NameCompID3>y</NameCompID3><SelCompID>0</SelCompID>"
               "<Desc1031>%2</Desc1031><Desc1033>%2</Desc1033><CfgTool><TextInfos/><Picture/><PictureType/>"
               "<Views/></CfgTool><Tables><Table Number=\"0\" Length=\"65\"><Register Offset=\"32\" Value=\"0x12\" "
               "Desc1031=\"Merkmal\"/></Table></Tables></Device>")
        .arg(name, desc, pos);
}

// ASSERT_TRUE needs a void function and leaves only this helper, so the calling test runs on after
// a failed open. The QFile closes when it goes out of scope, so the text is on disk before the
// code under test reads it.
void writeFile(const QString& path, const QString& text)
{
    // QFile does not create folders, and SetUp only names them, so the parent folder is made here
    // on first use.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Gives each test its own temporary tree and a fresh station document. The member order matters:
// m_mod is built from m_ctx, so m_ctx has to be declared before it.
class StationDocument : public testing::Test {
protected:
    void SetUp() override
    {
        // The folders are filled in after m_mod was constructed, so the tests count on ModDevice
        // seeing later changes to m_ctx. The shipped files lie in "Devices" below resourceFolder,
        // while deviceCacheFolder already names its "Devices" folder.
        m_ctx.resourceFolder = m_dir.filePath("res");
        m_ctx.deviceCacheFolder = m_dir.filePath("cache/Devices");
        m_ctx.writableFolder = m_dir.filePath("out");
        ModDevice::fCreateStationXml(m_doc);
        m_station = m_doc.documentElement();
    }
    QString shipped(const QString& name) const { return m_dir.filePath("res/Devices/" + name + ".xml"); }
    QString cached(const QString& name) const { return m_dir.filePath("cache/Devices/" + name + ".xml"); }
    // Collects the elements anew at each call, so call it after the fAddDevice calls whose result
    // is wanted.
    xml::NodeList devices() const { return m_station.childElement("Devices").childElements("Device"); }

    QTemporaryDir m_dir;
    StationContext m_ctx;
    ModDevice m_mod{m_ctx};
    xml::Document m_doc;
    xml::Node m_station;
};

} // namespace

TEST_F(StationDocument, NewStationDocument)
{
    ASSERT_EQ(m_station.nodeName(), QStringLiteral("Station"));
    using Attrs = std::vector<std::pair<QString, QString>>;
    // Compared as a vector of pairs, so the order of the attributes counts as well as their
    // values.
    EXPECT_EQ(m_station.attributes(), (Attrs{{"Name", "Station X"}, {"Pos", "0"}}));
    const xml::NodeList children = m_station.childElements();
    // Has to be an ASSERT, because the lines below index children[0] and children[1].
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].nodeName(), QStringLiteral("Comment"));
    EXPECT_EQ(children[0].childElement("CompanyId").text(), QStringLiteral("0"));
    EXPECT_EQ(children[1].nodeName(), QStringLiteral("Devices"));
    EXPECT_TRUE(children[1].childNodes().empty());

    const QString path = m_dir.filePath("station.tsn");
    ASSERT_TRUE(m_doc.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("<?xml"));
}

TEST_F(StationDocument, ViewAndTableTemplates)
{
    xml::Node views = m_station.appendElement("Views");
    // An existing child makes the lastChild check below meaningful: the new view has to come after
    // it, not merely be the only one.
    views.appendElement("First");
    xml::Node view;
    ASSERT_TRUE(ModDevice::fAddViewNode(views, view));
    using Attrs = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(view.attributes(),
              (Attrs{{"Desc1031", ""}, {"Desc1033", ""}, {"Icon", ""}, {"ProgID", ""}, {"UserData", ""}}));
    EXPECT_EQ(views.lastChild(), view);
    // A view inside a view (a folder).
    xml::Node inner;
    ASSERT_TRUE(ModDevice::fAddViewNode(view, inner));
    EXPECT_EQ(inner.parentNode(), view);

    xml::Node table;
    ASSERT_TRUE(ModDevice::fAddTableNode(views, table));
    EXPECT_EQ(table.attributes(), (Attrs{{"Number", "0"}, {"Length", "65"}}));
    // The new table has to belong to the station's own document, not to a separate template
    // document.
    EXPECT_EQ(table.ownerDocument().documentElement(), m_station);

    // result starts as a valid node, so the isNull check proves that the failed call cleared it.
    xml::Node none, result = view;
    EXPECT_FALSE(ModDevice::fAddViewNode(none, result));
    EXPECT_TRUE(result.isNull());
}

TEST_F(StationDocument, ShippedDescriptionTakesPositionAndSelection)
{
    writeFile(shipped("QT3052-0000"), deviceText("QT3052-0000", "shipped"));
    // The same name is added twice on purpose: each call appends its own Device element with its
    // own position, 4 and then 5, instead of reusing the first.
    ASSERT_TRUE(m_mod.fAddDevice(nullptr, m_station, "QT3052-0000", 4, 2, false, false));
    ASSERT_TRUE(m_mod.fAddDevice(nullptr, m_station, "QT3052-0000", 5, 2, false, false));
    const xml::NodeList list = devices();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].attribute("Pos"), QStringLiteral("4"));
    EXPECT_EQ(list[1].attribute("Pos"), QStringLiteral("5"));
    EXPECT_EQ(list[0].childElement("SelCompID").text(), QStringLiteral("2"));
    EXPECT_EQ(list[0].attributes()[1].first, QStringLiteral("Pos"));   // order kept
    EXPECT_EQ(list[0].selectSingleNode("Tables/Table/Register").attribute("Value"), QStringLiteral("0x12"));
    EXPECT_EQ(list[0].childElement("Desc1031").text(), QStringLiteral("shipped"));
    // Loading did not copy the shipped file into the cache.
    EXPECT_FALSE(QFile::exists(cached("QT3052-0000")));
}

TEST_F(StationDocument, CacheBeforeShippedAndUnreadableFilesSkipped)
{
    writeFile(shipped("QT4552-0000"), deviceText("QT4552-0000", "shipped"));
    writeFile(cached("QT4552-0000"), deviceText("QT4552-0000", "cached"));
    // Device and NameCompID1 are never closed, so this cached file cannot be parsed and the lookup
    // has to go on to the shipped one.
    writeFile(cached("QT2752-0000"), "<Device><NameCompID1>broken");
    writeFile(shipped("QT2752-0000"), deviceText("QT2752-0000", "shipped"));
    // Exists only as a shipped file, and its name has lower-case letters and parentheses that the
    // name check must let through.
    writeFile(shipped("QT1xxx-0000(5)"), deviceText("QT1xxx-0000(5)", "grouped"));
    ASSERT_TRUE(m_mod.fAddDevice(nullptr, m_station, "QT4552-0000", 1, 0, false, false));
    ASSERT_TRUE(m_mod.fAddDevice(nullptr, m_station, "QT2752-0000", 2, 0, false, false));
    ASSERT_TRUE(m_mod.fAddDevice(nullptr, m_station, "QT1xxx-0000(5)", 3, 0, false, false));
    const xml::NodeList list = devices();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].childElement("Desc1031").text(), QStringLiteral("cached"));
    EXPECT_EQ(list[1].childElement("Desc1031").text(), QStringLiteral("shipped"));
    EXPECT_EQ(list[2].childElement("Desc1031").text(), QStringLiteral("grouped"));
}

TEST_F(StationDocument, DescriptionFileNamesStayInsideTheirFolder)
{
    const QString folder = m_dir.filePath("res/Devices");
    EXPECT_EQ(ModDevice::descriptionFile(folder, "QT1xxx-0000(5)"), QDir(folder).filePath("QT1xxx-0000(5).xml"));
    // An empty name, a parent step, either kind of slash and an absolute path each give an empty
    // string instead of a path.
    for (const char* bad : {"", "../evil", "a/b", "a\\b", "/etc/passwd"})
        EXPECT_TRUE(ModDevice::descriptionFile(folder, QString::fromLatin1(bad)).isEmpty()) << bad;

    // A name that would leave the folder reads nothing outside it and writes nothing anywhere.
    writeFile(m_dir.filePath("res/evil.xml"), deviceText("evil", "EVIL"));
    // The return value is left open: the checks hold whether the call adds a device or refuses.
    // Joined unchecked, the name would lead from res/Devices to res/evil.xml, the file just
    // written.
    m_mod.fAddDevice(nullptr, m_station, "../evil", 1, 0, false, false);
    for (const xml::Node& d : devices())
        EXPECT_NE(d.childElement("Desc1031").text(), QStringLiteral("EVIL"));
    // The same step upwards from cache/Devices would end here.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("cache/evil.xml")));
}

TEST_F(StationDocument, DeviceWithoutIdentityIsNotCached)
{
    m_mod.fAddDevice(nullptr, m_station, QString(), 0, 0, false, false);
    EXPECT_FALSE(QFile::exists(cached("")));
    // An empty name would give the file ".xml", which counts as hidden on Unix, hence
    // QDir::Hidden. A folder that was never created lists as empty too.
    EXPECT_TRUE(QDir(m_dir.filePath("cache/Devices")).entryList({"*.xml"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(StationDocument, QT8180IsRebuiltEveryTime)
{
    // Both places hold the same marker text, so a description read from either one would be
    // noticed below.
    writeFile(cached("QT8180-0000"), deviceText("QT8180-0000", "stale"));
    writeFile(shipped("QT8180-0000"), deviceText("QT8180-0000", "stale"));
    m_mod.fAddDevice(nullptr, m_station, "QT8180-0000", 1, 0, false, false);
    for (const xml::Node& d : devices())
        EXPECT_NE(d.childElement("Desc1031").text(), QStringLiteral("stale"));
    EXPECT_TRUE(QFile::exists(shipped("QT8180-0000")));   // shipped files are never deleted
}

TEST_F(StationDocument, DeleteDeviceFilesEmptiesOnlyTheCache)
{
    writeFile(cached("QT3052-0000"), deviceText("QT3052-0000", "c"));
    // The extension is matched without regard to case, so this file has to go while notes.txt
    // stays.
    writeFile(m_dir.filePath("cache/Devices/UPPER.XML"), "x");
    writeFile(m_dir.filePath("cache/Devices/notes.txt"), "x");
    writeFile(shipped("QT3052-0000"), deviceText("QT3052-0000", "s"));
    m_mod.fDeleteDeviceFiles();
    EXPECT_FALSE(QFile::exists(cached("QT3052-0000")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("cache/Devices/UPPER.XML")));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("cache/Devices/notes.txt")));
    EXPECT_TRUE(QFile::exists(shipped("QT3052-0000")));

    // A cache configured onto the shipped folder deletes nothing.
    m_ctx.deviceCacheFolder = m_ctx.resourceFolder + "/Devices";
    m_mod.fDeleteDeviceFiles();
    EXPECT_TRUE(QFile::exists(shipped("QT3052-0000")));
    // Missing folder: nothing happens.
    m_ctx.deviceCacheFolder = m_dir.filePath("nowhere");
    // Nothing is checked afterwards; the test only needs the call to return normally.
    m_mod.fDeleteDeviceFiles();
}

TEST(StationFiles, FileExists)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain.txt"), "x");
    writeFile(dir.filePath(".hidden"), "x");
    EXPECT_TRUE(modFiles::fFileExists(dir.filePath("plain.txt")));
    // The file was written just above, so false here means that hidden files count as missing, as
    // do folders.
    EXPECT_FALSE(modFiles::fFileExists(dir.filePath(".hidden")));
    EXPECT_FALSE(modFiles::fFileExists(dir.path()));
    EXPECT_FALSE(modFiles::fFileExists(dir.filePath("missing.txt")));
    EXPECT_FALSE(modFiles::fFileExists(QString()));
}

TEST(StationFiles, SaveStationDialog)
{
    QString seenTitle, seenFilter, seenFolder;
    // Captured by reference, so the hook returns whatever it holds at the time of the call.
    // Without a value it stands for a cancelled dialog.
    std::optional<QString> answer;
    const auto previous = modFiles::setSaveDialogHook([&](const QString& title, const QString& folder,
                                                          const QString& filter) {
        seenTitle = title;
        seenFolder = folder;
        seenFilter = filter;
        return answer;
    });
    // A cancelled dialog must leave the caller's path untouched, which a preset text makes
    // visible.
    QString path = QStringLiteral("unchanged");
    EXPECT_FALSE(modFiles::fSaveStationDialog(path, nullptr, QStringLiteral("/tmp")));
    EXPECT_EQ(path, QStringLiteral("unchanged"));
    EXPECT_EQ(seenTitle, QStringLiteral("Select a script-file"));
    EXPECT_EQ(seenFolder, QStringLiteral("/tmp"));
    EXPECT_TRUE(seenFilter.contains(QLatin1String("*.tsn")));

    answer = QStringLiteral("/tmp/station.TSN");
    EXPECT_TRUE(modFiles::fSaveStationDialog(path));
    // The upper-case extension is accepted as it is: neither changed to lower case nor followed by
    // a second ".tsn".
    EXPECT_EQ(path, QStringLiteral("/tmp/station.TSN"));
    // The hook refers to local variables of this test, so it must be replaced before they go out
    // of scope. The checks above are EXPECTs, which do not return early and skip this line.
    modFiles::setSaveDialogHook(previous);
}
