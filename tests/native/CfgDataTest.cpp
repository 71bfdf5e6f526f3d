// HvCfgData: every shipped station mapped against the simulated station, its process data
// compared with a golden copy; the outcomes of the calls that cannot map; the writer's format.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "interfaces/ComError.h"
#include "interfaces/HResult.h"
#include "interfaces/DevErr.h"
#include "native/cfgterm/CfgModule.h"
#include "native/cfgterm/CouplerTables.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/cfgterm/ProcessDataWriter.h"
#include "platform/forms/MsgBox.h"

using namespace tvk;
using namespace tvk::native;

namespace {

// Tests the mapping that writes process data into a station document, from whole stations down to
// the table reader and the writer. Most tests open a station, which sets the document and the
// simulated device, call map and then query the document by XPath. Failures are provoked by
// changing the simulated station, by damaging the document or by wrapping the device so that it
// refuses chosen reads. The last two tests need no station file: one reads tables from a
// hand-written device, the other writes hand-made records into a small document.
class CfgData : public test::NativeTest {
protected:
    // Each call uses a new CHvCfgData, so a second mapping finds the results of the first in the
    // document and not in a kept object. A station must be open before the call.
    CfgOutcome map(const DevComPtr& dev)
    {
        CHvCfgData data;
        return data.refresh(m_station, dev);
    }
    // Searches the whole owner document, so absolute paths such as /Station/Devices work.
    int count(const QString& xpath) const
    {
        return static_cast<int>(m_station.ownerDocument().selectNodes(xpath).size());
    }
};

// A file that cannot be opened gives an empty string, so a missing golden copy shows up as a
// difference from the actual text.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST_F(CfgData, EveryShippedStationGetsTheProcessDataOfItsGoldenCopy)
{
    // Couplers whose class the mapping does not know get no mapping.
    const QStringList unmapped{QStringLiteral("box-naming.xml"), QStringLiteral("couplers-nj.xml"),
                               QStringLiteral("couplers-vk.xml"), QStringLiteral("ethernet-nj9550.xml")};
    // The list is read from the directory, so a newly added station is tested at once and needs
    // either a golden copy or an entry in the unmapped list.
    const QStringList files =
        QDir(QStringLiteral(TVK_RESOURCES_DIR "/stations")).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    forms::ScopedMsgBoxAnswer quiet;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        openStation(file);
        const CfgOutcome outcome = map(m_dev);
        // These stations must fail without leaving any ProcessData, and they have no golden copy
        // to compare, hence the continue.
        if (unmapped.contains(file)) {
            EXPECT_EQ(outcome.status, E_FAIL);
            EXPECT_EQ(count(QStringLiteral("//ProcessData")), 0);
            continue;
        }
        EXPECT_EQ(outcome.status, S_OK) << outcome.reason.toStdString();
        const QString actual = test::processDataOf(m_station);
        const QString golden = QStringLiteral(TVK_NATIVE_GOLDEN_DIR "/") + QFileInfo(file).completeBaseName()
                               + QStringLiteral(".txt");
        // With this variable set the golden copy is overwritten before it is compared, so such a
        // run renews the copies and does not test the mapping. The inner block matters: it closes
        // the file before readFile opens it again.
        if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN")) {
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(actual.toUtf8());
        }
        EXPECT_EQ(actual, readFile(golden));
        // The path matches only if the first child element of Devices is ProcessDataGlobal, so
        // this checks its place as well as its presence.
        EXPECT_EQ(count(QStringLiteral("/Station/Devices/*[1][self::ProcessDataGlobal]")), 1);
        EXPECT_EQ(count(QStringLiteral("//Device[@Pos='0']/ProcessData")), 0) << "the coupler gets none";
    }
}

TEST_F(CfgData, TheDemoStationAfterLoginHoldsEachTerminalsProcessData)
{
    openStation(QStringLiteral("demo.xml"));
    ASSERT_EQ(map(m_dev).status, S_OK);
    const xml::Document doc = m_station.ownerDocument();
    const xml::Node global = doc.selectSingleNode(QStringLiteral("/Station/Devices/ProcessDataGlobal"));
    EXPECT_EQ(global.attributes().size(), 1u);
    // The digital input terminal of position 1: four BIT inputs in table 114.
    const xml::NodeList vars = doc.selectNodes(QStringLiteral("//Device[@Pos='1']/ProcessData/Channel/Variable"));
    // An ASSERT, because the lines below index into the list and must not run on an empty one.
    ASSERT_EQ(vars.size(), 4u);
    const auto attrs = vars[0].attributes();
    ASSERT_EQ(attrs.size(), 5u);
    const QStringList order{QStringLiteral("Name"), QStringLiteral("Dir"), QStringLiteral("Type"), QStringLiteral("Offset"),
                            QStringLiteral("Table")};
    // Compared by index, since the order of the attributes is part of the written format and a
    // lookup by name would not notice a change.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(attrs[static_cast<size_t>(i)].first, order[i]);
    EXPECT_EQ(vars[0].attribute(QStringLiteral("Type")), QStringLiteral("BIT"));
    EXPECT_EQ(vars[0].attribute(QStringLiteral("Table")), QStringLiteral("114"));
    // ProcessData is the device's last child.
    const xml::Node dev = doc.selectSingleNode(QStringLiteral("//Device[@Pos='1']"));
    EXPECT_EQ(dev.lastChild().nodeName(), QStringLiteral("ProcessData"));
}

TEST_F(CfgData, MappingTwiceReplacesWhatTheFirstWrote)
{
    openStation(QStringLiteral("demo.xml"));
    ASSERT_EQ(map(m_dev).status, S_OK);
    const QString first = test::processDataOf(m_station);
    ASSERT_EQ(map(m_dev).status, S_OK);
    EXPECT_EQ(count(QStringLiteral("//ProcessDataGlobal")), 1);
    EXPECT_EQ(count(QStringLiteral("//Device[@Pos='1']/ProcessData")), 1);
    // Equal text shows that the second run neither added to the first one's data nor changed it.
    EXPECT_EQ(test::processDataOf(m_station), first);
}

// A re-mapping that is refused (the coupler settings changed) leaves no device with the offsets of
// the mapping before: the station graphics and the declaration generator would use them.
TEST_F(CfgData, ARefusedRemappingTakesTheOldProcessDataAway)
{
    struct Case {
        const char* name;
        std::function<void(sim::SimDeviceObj&)> change;
        std::function<bool(int, int, int)> refuse;
        const char* reason;
    };
    auto none = [](int, int, int) { return false; };
    // The first case changes a coupler register between the two mappings. The second leaves the
    // station alone and refuses reads instead: table 6 at position 0, and at the terminals the
    // reads whose third argument is 11.
    const Case cases[] = {
        {"auto configuration off", [](sim::SimDeviceObj& d) { d.station().poke(0, 0, 5, 0x0001); }, none,
         "Mapping not supported, since auto configuration is off."},
        {"table 6 unobtainable", nullptr, [](int p, int t, int f) { return (p == 0 && t == 6) || (p > 0 && f == 11); },
         "Mapping not supported - unable to acquire table 6."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openStation(QStringLiteral("demo.xml"));
        ASSERT_EQ(map(m_dev).status, S_OK);
        // Without old process data in the document, the later check for a count of 0 would pass
        // without proving a removal.
        ASSERT_GT(count(QStringLiteral("//Device/ProcessData")), 0);
        if (c.change)
            c.change(*m_sim);
        forms::ScopedMsgBoxAnswer answers;
        const CfgOutcome outcome = map(std::make_shared<test::RefusingDevice>(m_dev, c.refuse));
        EXPECT_EQ(outcome.status, E_FAIL);
        EXPECT_EQ(count(QStringLiteral("//ProcessData")), 0);
        // The global element stays, but in its refused form: without EndianFormat and with the
        // reason under Result/Description.
        EXPECT_EQ(count(QStringLiteral("//ProcessDataGlobal")), 1);
        EXPECT_EQ(m_station.ownerDocument()
                      .selectSingleNode(QStringLiteral("/Station/Devices/ProcessDataGlobal[not(@EndianFormat)]/Result/Description"))
                      .text(),
                  QString::fromUtf8(c.reason));
    }
}

TEST_F(CfgData, OutcomesOfCallsThatCannotMap)
{
    struct Case {
        const char* name;
        std::function<void(xml::Node&)> station;                       // changes to the scanned document
        std::function<bool(int, int, int)> refuse;                     // reads the device refuses
        std::function<void(sim::SimDeviceObj&)> prepare;
        bool noDevice;
        int32_t status;
        const char* reason;                                            // in the outcome (and the document)
        // Tells two kinds of failure apart: true means that the reason is written into the
        // document, false that the document must stay exactly as it was.
        bool globalWritten;
        int boxes;
    };
    auto none = [](int, int, int) { return false; };
    // The cases run from early to late failures. A bad Pos or a missing device ends the call with
    // no box and no change. An unreadable table 0 or 9 shows one message box and still changes
    // nothing. The last two show no box but leave their reason in ProcessDataGlobal.
    const Case cases[] = {
        {"device without Pos", [](xml::Node& s) { s.selectSingleNode(QStringLiteral("//Device[@Pos='2']")).removeAttribute(QStringLiteral("Pos")); },
         none, nullptr, false, E_FAIL, "no valid position", false, 0},
        {"Pos not a number", [](xml::Node& s) { s.selectSingleNode(QStringLiteral("//Device[@Pos='2']")).setAttribute(QStringLiteral("Pos"), QStringLiteral("x")); },
         none, nullptr, false, E_FAIL, "no valid position", false, 0},
        {"no device object", nullptr, none, nullptr, true, E_INVALIDARG, "", false, 0},
        {"table 0 unreadable", nullptr, [](int p, int t, int) { return p == 0 && t == 0; }, nullptr, false, E_FAIL,
         "Online-Anzeige nicht möglich", false, 1},
        {"table 9 unreadable", nullptr, [](int p, int t, int) { return p == 0 && t == 9; }, nullptr, false, E_FAIL,
         "Online-Anzeige nicht möglich", false, 1},
        {"auto configuration off", nullptr, none, [](sim::SimDeviceObj& d) { d.station().poke(0, 0, 4, 0x0001); },
         false, E_FAIL, "Mapping not supported, since auto configuration is off.", true, 0},
        {"table 6 unobtainable", nullptr, [](int p, int t, int f) { return (p == 0 && t == 6) || (p > 0 && f == 11); },
         nullptr, false, E_FAIL, "Mapping not supported - unable to acquire table 6.", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openStation(QStringLiteral("demo.xml"));
        if (c.station)
            c.station(m_station);
        if (c.prepare)
            c.prepare(*m_sim);
        // Taken after the case has made its own changes, so the comparison below sees only what
        // the mapping wrote.
        const QString before = m_station.ownerDocument().xml();
        DevComPtr dev = c.noDevice ? DevComPtr() : std::make_shared<test::RefusingDevice>(m_dev, c.refuse);
        forms::ScopedMsgBoxAnswer answers;
        forms::MsgBoxRecorder boxes;
        const CfgOutcome outcome = map(dev);
        EXPECT_EQ(outcome.status, c.status);
        // The outcome need only contain the text, while the description in the document must equal
        // it.
        EXPECT_TRUE(outcome.reason.contains(QString::fromUtf8(c.reason))) << outcome.reason.toStdString();
        EXPECT_EQ(boxes.messages().size(), c.boxes);
        if (c.boxes)
            EXPECT_EQ(boxes.messages()[0].title, QStringLiteral("HvConfigTerm: Warning"));
        EXPECT_EQ(count(QStringLiteral("//ProcessData")), 0);
        if (c.globalWritten) {
            const xml::Node d = m_station.ownerDocument().selectSingleNode(
                QStringLiteral("/Station/Devices/ProcessDataGlobal[not(@EndianFormat)]/Result/Description"));
            EXPECT_EQ(d.text(), QString::fromUtf8(c.reason));
        } else {
            EXPECT_EQ(m_station.ownerDocument().xml(), before) << "the document stays as it was";
        }
    }
}

// Calls RefreshData where the other tests use refresh: a refused mapping comes back as a thrown
// ComError, with the status as its number and the reason as its text.
TEST_F(CfgData, ARefusedMappingReachesTheCallerAsAnError)
{
    openStation(QStringLiteral("demo.xml"));
    // Here the third argument is 3, in the tests above 4 and 5; the same value in any of the three
    // must lead to the same refusal.
    m_sim->station().poke(0, 0, 3, 0x0001);
    CHvCfgData data;
    QVariant userData;
    try {
        tvk::ignoreResult(data.RefreshData(m_station, m_dev, userData), "the call must throw");
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test too.
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), E_FAIL);
        EXPECT_STREQ(e.what(), "Mapping not supported, since auto configuration is off.");
    }
}

namespace {

// A coupler whose table 9 is full (no 0 in its 256 registers): digital terminals everywhere but at
// positions 1 and 255, which hold a terminal with a feature register R32 = its position.
class FullTable9Device : public IHvDeviceObj {
public:
    int32_t VbRegSyncReadReq(int32_t, int32_t, int32_t, int32_t, int32_t*) override { return ComErrNotImplemented; }
    int32_t VbRegSyncWriteReq(int32_t, int32_t, int32_t, int32_t, const int32_t*) override { return ComErrNotImplemented; }
    int32_t PortOpen() override { return 1; }
    int32_t PortClose() override { return 0; }
    ILinkParams* GetDeviceParamObj() override { return nullptr; }
    // Works out every word from position and register, so any start and length can be read and no
    // read fails. Register 32 of position 255 gives 255, for example; whatever is not listed reads
    // as 0.
    int32_t RegSyncReadReq(int32_t p, int32_t t, int32_t f, int32_t n, uint16_t* w) override
    {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t r = f + i;
            uint16_t v = 0;
            // Every register of table 9 gets a nonzero word, even past 255, so a reader that looks
            // for a 0 as the end must stop at its own limit.
            if (p == 0 && t == 9)
                v = r == 0 ? 3880 : (r == 1 || r == 255) ? 1751 : 0x8401;
            else if (p > 0 && r == 32)
                v = static_cast<uint16_t>(p);
            w[i] = v;
        }
        return ComErrNo;
    }
    int32_t RegSyncWriteReq(int32_t, int32_t, int32_t, int32_t, const uint16_t*) override { return ComErrNotImplemented; }
    int32_t PortSyncWriteReq(const uint8_t*, int32_t) override { return ComErrNotImplemented; }
    int32_t PortSyncReadReq(uint8_t*, int32_t) override { return ComErrNotImplemented; }
};

} // namespace

TEST(CouplerTablesRegInfo, ATable9WithoutAZeroFillsToTheLimitAndSaysSo)
{
    FullTable9Device device;
    LOG_CReport log;
    CouplerTables tables(device, log);
    ASSERT_TRUE(tables.ReadAll());
    // The coupler's word counts as well: register 0 plus positions 1 to 255 make 256 entries.
    EXPECT_EQ(tables.entries9, 256);
    ASSERT_EQ(tables.regInfoCount, 2);
    EXPECT_EQ(tables.regInfo[0].position, 1u);
    EXPECT_EQ(tables.regInfo[0].feature1, 1);
    // The terminal at the last possible position must not be lost. Its feature value equals its
    // position, so a value stored with the wrong terminal would show.
    EXPECT_EQ(tables.regInfo[1].position, 255u);
    EXPECT_EQ(tables.regInfo[1].feature1, 255);
    EXPECT_TRUE(log.text().contains("CHvCfgData::ARI_RegInfo out of range ARI_MAXREGINFOS\r\n")) << log.text().toStdString();
}

TEST(ProcessDataWriter, ChannelsAscendVariablesKeepRecordOrderAndOffsetsAreRegisterDotBit)
{
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Station><Devices><Device Name=\"C\" Pos=\"0\"/><Device Name=\"B\" Pos=\"1\">"
                                           "<SubDevice><Device Name=\"I\" Pos=\"2\"/></SubDevice></Device>"
                                           "<Device Name=\"E\" Pos=\"3\"/></Devices></Station>")));
    LOG_CReport log;
    APD_Devices devices;
    ASSERT_EQ(APD_ParseDevices(doc.documentElement(), devices, log), S_OK);
    ASSERT_EQ(devices.devices.size(), 3u) << "the nested device counts, the coupler does not";
    // The direction follows from the table: 114 and above give 1 (INPUT), lower ones 2 (OUTPUT),
    // so only the record in table 110 is an output.
    auto rec = [](uint32_t terminal, uint32_t channel, const char* name, uint32_t type, uint32_t offset, uint32_t table) {
        mapping::MapInfo m;
        m.terminalNo = terminal;
        m.channelNo = channel;
        m.varDir = table >= 114 ? 1 : 2;
        m.varType = type;
        m.offset = offset;
        m.table = table;
        std::strncpy(m.varName, name, sizeof m.varName - 1);
        return m;
    };
    // The channels come as 2, 0, 1, 0 and must be written as 0, 1, 2, with c0a still before c0b.
    // Offsets are in bits and split by 16: 35 becomes 2.3, 16 becomes 1.0 and 8 becomes 0.8. Type
    // 99 is unknown on purpose and gives the text "not found error".
    const std::vector<mapping::MapInfo> records{rec(1, 2, "c2", 5, 35, 114), rec(1, 0, "c0a", 1, 0, 114),
                                                rec(1, 1, "c1", 99, 16, 110), rec(1, 0, "c0b", 3, 8, 114)};
    // Index 1 is the nested device at Pos 2, as the coupler is not in the list. The records name
    // terminal 1 but are handed over directly, so they land in this device all the same.
    for (const auto& r : records)
        devices.devices[1].AddVariable(r);
    // Also called for the two devices without records, which must get no ProcessData element.
    for (APD_CDevice& d : devices.devices)
        d.WriteProcessData(log);
    // Written after the devices, yet expected as the first child of Devices.
    ASSERT_EQ(APD_WriteProcessDataGlobal(&records[0], devices.devicesNode, true, QString(), log), 1);
    EXPECT_EQ(doc.xml(),
              QStringLiteral("<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/><Device Name=\"C\" Pos=\"0\"/>"
                             "<Device Name=\"B\" Pos=\"1\"><SubDevice><Device Name=\"I\" Pos=\"2\"><ProcessData>"
                             "<Channel Number=\"0\"><Variable Name=\"c0a\" Dir=\"INPUT\" Type=\"BIT\" Offset=\"0.0\" Table=\"114\"/>"
                             "<Variable Name=\"c0b\" Dir=\"INPUT\" Type=\"UINT8\" Offset=\"0.8\" Table=\"114\"/></Channel>"
                             "<Channel Number=\"1\"><Variable Name=\"c1\" Dir=\"OUTPUT\" Type=\"not found error\" Offset=\"1.0\" Table=\"110\"/></Channel>"
                             "<Channel Number=\"2\"><Variable Name=\"c2\" Dir=\"INPUT\" Type=\"UINT16\" Offset=\"2.3\" Table=\"114\"/></Channel>"
                             "</ProcessData></Device></SubDevice></Device><Device Name=\"E\" Pos=\"3\"/></Devices></Station>"));
}
