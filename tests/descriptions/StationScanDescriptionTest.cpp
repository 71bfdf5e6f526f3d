// A scan of every shipped test station builds a description for every device, and every view
// entry of those descriptions opens in a document window (the placeholder where its library is
// not built yet).
#include <set>
#include <QDir>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QFileInfo>

#include "DescriptionFixture.h"
#include "app/station/frmDocument.h"
#include "app/station/modDevice.h"
#include "platform/com/ComponentRegistry.h"
#include "viewkit/Params.h"

namespace tvk::test {

namespace {

QString stationFile(const char* name) { return QStringLiteral(TVK_STATIONS_DIR "/") + name; }

// Every View entry below a list node, depth first.
void collectViews(const xml::Node& list, std::vector<xml::Node>& out)
{
    for (const xml::Node& v : list.childElements("View")) {
        out.push_back(v);
        collectViews(v, out);
    }
}

class StationScanDescriptions : public DescriptionFixture {
protected:
    // Scans a station file; the Station element.
    xml::Node scan(const char* file) { return scanStationFile(stationFile(file)); }
};

} // namespace

// What each test station must reach of the builders.
TEST_F(StationScanDescriptions, EveryTestStationReachesItsBranches)
{
    const struct {
        const char* file;
        const char* coupler;       // name of the coupler
        const char* expected;      // ProgIDs or descriptions the station's descriptions must hold
    } cases[] = {
        {"terminals.xml", "HV3880-0000", "TvkTerm.clsSpecificHV3580|4 channel dig. input|End terminal"},
        {"demo.xml", "HV3880-0000", "TvkTerm.clsQT2752|8 channel dig. input"},
        {"box.xml", "RH2951-B310-0000",
         "Signal-Channels|TvkBox.clsRq5559|TvkTerm.clsSpecificHV3580|16 channel dig. input|2 channel ana. input"},
        {"couplers-ethernet.xml", "HV9850-0000",
         "TvkTerm.clsNW9550Table2|TvkTerm.clsSpecificHV9550|Power Supplier AS-i, 2A|2 channel ana. input"},
        {"couplers-controller.xml", "NW3850-0000",
         "ControllerSetting|4 channel input |2 channel Safety input|4 channel dig. in/output"},
        {"couplers-nj.xml", "NJ9550-0000", "TvkTerm.clsSpecificNJ9550|8 channel dig. input"},
        {"couplers-vk.xml", "VK1850-0001", "Reports|Tables|2 channel dig. output"},
        {"couplers-old.xml", "HV3580-0000", "000: Configuration Coupler|2 channel ana. input"},
        {"box-channeltyped.xml", "RG2951-B310-0000",
         "TvkBox.clsScaPT100|digital Inputs/Outputs|Kanal 6|TvkBox.clsRq27xx|TvkBox.clsRq3852"},
        {"box-digital.xml", "RG2951-B510-0001", "Channel (in) 4|Channel (out) 4|TvkTerm.clsSpecificHV5880|TvkBox.clsRq3882"},
        {"box-general.xml", "RG3951-B800-0001", "TvkTerm.clsSpecificHV8550|TvkBox.clsRq3852|TvkBox.clsRq5559"},
        {"box-naming.xml", "VK1850-0003", "4 channel dig. in/output|2 channel dig. in/output"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        xml::Node station = scan(c.file);
        ASSERT_FALSE(station.isNull());
        const xml::NodeList devices = station.selectNodes("Devices/Device");
        ASSERT_FALSE(devices.empty());
        EXPECT_EQ(devices.front().attribute("Name").toStdString(), c.coupler);

        QStringList found;
        for (const xml::Node& d : devices) {
            // Every device was described and cached under its name.
            EXPECT_NE(d.childElement("Desc1033").text(), QLatin1String("Unknown Device")) << d.attribute("Name").toStdString();
            EXPECT_TRUE(QFileInfo::exists(cachePath(d.attribute("Name")))) << d.attribute("Name").toStdString();
            found << d.childElement("Desc1033").text();
            for (const xml::Node& inner : d.selectNodes("SubDevice/Device"))
                found << inner.childElement("Desc1033").text();
            std::vector<xml::Node> views;
            collectViews(d.selectSingleNode("CfgTool/Views"), views);
            collectViews(d.selectSingleNode("SubDevice/Device/CfgTool/Views"), views);
            for (const xml::Node& v : views) {
                found << v.attribute("ProgID") << v.attribute("Desc1033") << v.attribute("Desc1031");
                EXPECT_FALSE(v.attribute("Desc1033").isEmpty()) << "every entry is shown in the tree";
            }
        }
        for (const QString& want : QString::fromUtf8(c.expected).split('|'))
            EXPECT_TRUE(found.contains(want)) << want.toStdString();
    }
}

// The coupler's firmware version (R255) decides views of its description. Not read, it is not
// known: the views that need it are not offered, the description is not cached, and the next scan
// that reads it offers them.
TEST_F(StationScanDescriptions, AFirmwareVersionNotReadIsJudgedAgainAtTheNextScan)
{
    const auto couplerViews = [](const xml::Node& station) {
        std::vector<xml::Node> views;
        collectViews(station.selectSingleNode("Devices/Device[@Pos='0']/CfgTool/Views"), views);
        QStringList ids;
        for (const xml::Node& v : views)
            ids << v.attribute("ProgID");
        return ids;
    };
    const struct {
        const char* what;
        bool answerLost;
    } cases[] = {{"refused", false}, {"answer lost", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_dir.filePath("cache/Devices")).removeRecursively();
        xml::Node station = scanStationFile(stationFile("couplers-nj.xml"), [&c](sim::SimDeviceObj& dev) {
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncReadReq"), 0, 0, 255, 1, false, ComErrTimeout1};
            f.answerLost = c.answerLost;
            dev.addFailure(f);
        });
        ASSERT_FALSE(station.isNull());
        EXPECT_FALSE(couplerViews(station).contains("TvkTerm.clsSpecificNJ9550")) << "judged from a version not read";
        EXPECT_FALSE(QFileInfo::exists(cachePath("NJ9550-0000"))) << "a choice made without R255 is not kept";

        station = scan("couplers-nj.xml");
        ASSERT_FALSE(station.isNull());
        EXPECT_TRUE(couplerViews(station).contains("TvkTerm.clsSpecificNJ9550")) << couplerViews(station).join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(cachePath("NJ9550-0000")));
    }
}

TEST_F(StationScanDescriptions, EveryViewOfEveryTestStationOpens)
{
    com::ComponentRegistry::instance().loadLibraries(QStringLiteral(TVK_PLUGIN_DIR));
    // A view that starts with a dialog (the table synchroniser asks for its file at once) is
    // answered with Cancel: this test only checks that every view opens.
    QTimer dismiss;
    dismiss.setInterval(50);
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    dismiss.start();
    const QStringList files = QDir(QStringLiteral(TVK_STATIONS_DIR)).entryList({"*.xml"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 10);
    int hosted = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        xml::Node station = scan(file.toUtf8().constData());
        ASSERT_FALSE(station.isNull());
        DevComPtr devCom = m_dev;
        std::set<QString> opened;   // one view of each ProgID per station is enough
        for (const xml::Node& d : station.selectNodes("Devices/Device")) {
            std::vector<xml::Node> views;
            collectViews(d.selectSingleNode("CfgTool/Views"), views);
            collectViews(d.selectSingleNode("SubDevice/Device/CfgTool/Views"), views);
            for (const xml::Node& v : views) {
                const QString progId = v.attribute("ProgID");
                if (progId.isEmpty() || !opened.insert(progId).second)
                    continue;
                Params params;
                params.UserData = v.attribute("UserData");
                xml::Node node = d;
                auto* doc = new app::frmDocument;
                doc->fKonstructor(node, devCom, progId, params.fullText());
                ASSERT_NE(doc->oControl(), nullptr) << progId.toStdString();
                const bool own = doc->progId() == progId || doc->progId() == QLatin1String("clsNotAvailable");
                EXPECT_TRUE(own) << progId.toStdString() << " hosted as " << doc->progId().toStdString();
                delete doc;
                ++hosted;
            }
        }
    }
    EXPECT_GT(hosted, 0);
}

} // namespace tvk::test
