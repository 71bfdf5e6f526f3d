// The coupler's text lines after a scan: firmware version, station number and IP address by coupler
// family, read from the simulated station; failed reads add no line.
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/shell/TextInfos.h"
#include "app/shell/frmMain.h"
#include "platform/devcom/HvService.h"
#include "sim/lib/SimDeviceObj.h"

using tvk::app::TextInfos;
using tvk::sim::SimDeviceObj;

namespace {

// The coupler service object of the program, recording which station-number request reached it
// with which device object; a set failure code makes the requests fail.
class RecordingService : public tvk::devcom::HvService {
public:
    struct Request {
        QString name;
        tvk::IHvDeviceObj* dev = nullptr;
    };
    std::vector<Request> requests;
    int32_t failWith = 0;

    int32_t ReadStationIdReq(tvk::IHvDeviceObj* dev, int32_t& id) override
    {
        requests.push_back({QStringLiteral("ReadStationIdReq"), dev});
        return failWith ? failWith : HvService::ReadStationIdReq(dev, id);
    }
    int32_t ReadStationId2Req(tvk::IHvDeviceObj* dev, int32_t& id) override
    {
        requests.push_back({QStringLiteral("ReadStationId2Req"), dev});
        return failWith ? failWith : HvService::ReadStationId2Req(dev, id);
    }
};

struct Register {
    int table;
    int address;
    int value;
};

// A simulated coupler with its firmware register, its answer to the station-number requests and
// further registers (tables that the coupler lacks are added).
std::shared_ptr<SimDeviceObj> simCoupler(int firmware, int stationId, std::initializer_list<Register> registers = {})
{
    const QString text = QStringLiteral("<Station><Coupler type=\"3880\" firmware=\"%1\" stationId=\"%2\"/></Station>")
                             .arg(firmware)
                             .arg(stationId);
    QString error;
    std::shared_ptr<tvk::sim::Station> station(tvk::sim::Station::fromXml(text, &error).release());
    EXPECT_TRUE(station) << qPrintable(error);
    if (!station)
        return nullptr;
    for (const Register& r : registers) {
        if (!station->table(r.table))
            station->addTable(r.table, 256);
        EXPECT_TRUE(station->poke(0, r.table, r.address, static_cast<uint16_t>(r.value)));
    }
    station->rebuildDerivedTables();
    return std::make_shared<SimDeviceObj>(station);
}

// A station document with a coupler of that order number and one terminal, both with empty TextInfos.
tvk::xml::Node stationDocument(const QString& couplerName)
{
    tvk::xml::Document doc;
    doc.loadXML(QStringLiteral("<Station><Devices><Device Name=\"%1\"><CfgTool><TextInfos/></CfgTool></Device>"
                               "<Device Name=\"QT2752\" Pos=\"1\"><CfgTool><TextInfos/></CfgTool></Device>"
                               "</Devices></Station>")
                    .arg(couplerName));
    return doc.selectSingleNode(QStringLiteral("Station"));
}

QStringList textInfoLines(const tvk::xml::Node& station, int device = 1)
{
    QStringList lines;
    for (const tvk::xml::Node& n :
         station.selectNodes(QStringLiteral("Devices/Device[%1]/CfgTool/TextInfos/TextInfo").arg(device)))
        lines << n.text();
    return lines;
}

TEST(TextInfoTexts, VersionAndAddress)
{
    EXPECT_EQ(TextInfos::versionText(0xB500), QStringLiteral("Version B5 00"));
    EXPECT_EQ(TextInfos::versionText(0x0A), QStringLiteral("Version 00 0A"));
    EXPECT_EQ(TextInfos::versionText(0), QStringLiteral("Version 00 00"));
    EXPECT_EQ(TextInfos::versionText(0x1B4FF), QString()) << "more than four digits";
    EXPECT_EQ(TextInfos::addressText(0x0A0A, 0x6401), QStringLiteral("10.10.1.100"));
    EXPECT_EQ(TextInfos::addressText(0xFFC0, 0x00A8), QStringLiteral("192.255.168.0"));
}

// The examples of the coupler families, end to end over the simulated coupler and the program's
// service object.
TEST(TextInfoLines, ByCouplerFamily)
{
    const struct Case {
        const char* name;
        int firmware;
        std::initializer_list<Register> registers;
        const char* request;        // the station-number request made, or ""
        QStringList lines;
    } cases[] = {
        {"HV3870-0000", 0xB500, {}, "", {"Firmware : Version B5 00"}},
        {"HV3880-0000", 0xB500, {}, "ReadStationIdReq", {"Firmware : Version B5 00", "Station-ID : 7"}},
        {"NW3870-0000", 0x1234, {}, "", {"Firmware : Version 12 34"}},
        {"HV8550-0000", 0x0A, {}, "ReadStationIdReq", {"Firmware : Version 00 0A", "Station-ID : 7"}},
        // Second family: table 100 from the firmware threshold on, the second request before it.
        {"HV5080-0000", 0xB4FF, {{100, 8, 42}}, "ReadStationId2Req", {"Firmware : Version B4 FF", "Station-ID : 7"}},
        {"HV5080-0000", 0xB500, {{100, 8, 42}}, "", {"Firmware : Version B5 00", "Station-ID : 42"}},
        {"HV5000-0000", 0xB3FF, {{100, 8, 42}}, "ReadStationId2Req", {"Firmware : Version B3 FF", "Station-ID : 7"}},
        {"HV5000-0000", 0xB400, {{100, 8, 42}}, "", {"Firmware : Version B4 00", "Station-ID : 42"}},
        {"HV5070-0000", 0xB000, {{100, 8, 42}}, "", {"Firmware : Version B0 00", "Station-ID : 42"}},
        {"HV5071-0000", 0xB500, {{100, 8, 42}}, "ReadStationId2Req", {"Firmware : Version B5 00", "Station-ID : 7"}},
        {"NH5000-0000", 0xB500, {{100, 8, 42}}, "ReadStationId2Req", {"Firmware : Version B5 00", "Station-ID : 7"}},
        // Ethernet couplers: the address, no station number.
        {"HV9550-0000", 0xB500, {{0, 33, 0x0A0A}, {0, 34, 0x6401}}, "",
         {"Firmware : Version B5 00", "IP-Address: 10.10.1.100"}},
        {"NW9570-0000", 0x0101, {{120, 2, 0xA8C0}, {120, 3, 0x0B00}}, "",
         {"Firmware : Version 01 01", "IP-Address: 192.168.0.11"}},
        {"HV9850-0000", 0xB000, {{121, 2, 0x0A0A}, {121, 3, 0x6401}}, "",
         {"Firmware : Version B0 00", "IP-Address: 10.10.1.100"}},
        {"NJ9550-0000", 263, {{120, 2, 0x0A0A}, {120, 3, 0x6401}}, "",
         {"Firmware : Version 01 07", "IP-Address: 10.10.1.100"}},
        {"HV5800-0000", 0xB500, {}, "", {"Firmware : Version B5 00"}},
        // A net id of zeros names no station: the address the coupler holds (table 100), when read.
        {"HV9550-0000", 0xB500, {{100, 0, 0xA8C0}, {100, 1, 0x1E01}}, "",
         {"Firmware : Version B5 00", "IP-Address: 192.168.1.30"}},
        {"NW9550-0000", 0xBA00, {{0, 33, 0}, {100, 0, 0xA8C0}, {100, 1, 0x1E01}}, "",
         {"Firmware : Version BA 00", "IP-Address: 192.168.1.30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " firmware " + std::to_string(c.firmware));
        const auto dev = simCoupler(c.firmware, 7, c.registers);
        ASSERT_TRUE(dev);
        RecordingService service;
        tvk::xml::Node station = stationDocument(QString::fromLatin1(c.name));
        EXPECT_EQ(TextInfos::fReadTextInfos(station, dev.get(), &service), c.lines.size());
        EXPECT_EQ(textInfoLines(station), c.lines);
        EXPECT_TRUE(textInfoLines(station, 2).isEmpty()) << "only the coupler gets lines";
        if (*c.request) {
            ASSERT_EQ(service.requests.size(), 1u);
            EXPECT_EQ(service.requests[0].name, QLatin1String(c.request));
            EXPECT_EQ(service.requests[0].dev, dev.get());
        } else {
            EXPECT_TRUE(service.requests.empty());
        }
    }
}

// A read or request that fails adds no line: neither a number 0 nor a number left by an earlier
// station.
TEST(TextInfoLines, FailedReadsAddNoLine)
{
    RecordingService service;

    // The station number from table 100 of a first coupler ...
    {
        const auto first = simCoupler(0xB500, 7, {{100, 8, 42}});
        tvk::xml::Node station = stationDocument(QStringLiteral("HV5080-0000"));
        TextInfos::fReadTextInfos(station, first.get(), &service);
        EXPECT_TRUE(textInfoLines(station).contains(QStringLiteral("Station-ID : 42")));
    }
    // ... does not show for a second one whose table 100 cannot be read.
    {
        const auto second = simCoupler(0xB500, 7, {{100, 8, 43}});
        SimDeviceObj::Failure f;
        f.method = QStringLiteral("VbRegSyncReadReq");
        f.tableOrChannel = 100;
        second->addFailure(f);
        tvk::xml::Node station = stationDocument(QStringLiteral("HV5080-0000"));
        TextInfos::fReadTextInfos(station, second.get(), &service);
        EXPECT_EQ(textInfoLines(station), QStringList{QStringLiteral("Firmware : Version B5 00")});
    }
    // A failed station-number request.
    {
        const auto dev = simCoupler(0xB500, 7);
        service.failWith = tvk::ComErrTimeout1;
        tvk::xml::Node station = stationDocument(QStringLiteral("HV3880-0000"));
        TextInfos::fReadTextInfos(station, dev.get(), &service);
        EXPECT_EQ(textInfoLines(station), QStringList{QStringLiteral("Firmware : Version B5 00")});
        service.failWith = 0;
    }
    // Firmware register and address registers that fail, as a returned code and as a failed call.
    {
        const auto dev = simCoupler(0xB500, 7, {{0, 33, 0x0A0A}, {0, 34, 0x6401}});
        SimDeviceObj::Failure firmware;
        firmware.method = QStringLiteral("VbRegSyncReadReq");
        firmware.first = 255;
        dev->addFailure(firmware);
        SimDeviceObj::Failure address;
        address.method = QStringLiteral("VbRegSyncReadReq");
        address.first = 34;
        address.throwError = true;
        dev->addFailure(address);
        tvk::xml::Node station = stationDocument(QStringLiteral("HV9550-0000"));
        EXPECT_EQ(TextInfos::fReadTextInfos(station, dev.get(), &service), 0);
        EXPECT_TRUE(textInfoLines(station).isEmpty());
    }
    // No device object, no service object.
    {
        tvk::xml::Node station = stationDocument(QStringLiteral("HV3880-0000"));
        EXPECT_EQ(TextInfos::fReadTextInfos(station, nullptr, &service), 0);
        const auto dev = simCoupler(0xB500, 7);
        EXPECT_EQ(TextInfos::fReadTextInfos(station, dev.get(), nullptr), 1) << "the firmware line only";
    }
}

TEST(TextInfoLines, StationWithoutTextInfosGetsNothing)
{
    tvk::xml::Document doc;
    doc.loadXML(QStringLiteral("<Station><Devices><Device Name=\"HV3880-0000\"/></Devices></Station>"));
    tvk::xml::Node station = doc.selectSingleNode(QStringLiteral("Station"));
    const auto dev = simCoupler(0xB500, 7);
    RecordingService service;
    EXPECT_EQ(TextInfos::fReadTextInfos(station, dev.get(), &service), 0);
    EXPECT_TRUE(dev->calls().empty()) << "nothing is read for a coupler without TextInfos";
    tvk::xml::Node none;
    EXPECT_EQ(TextInfos::fReadTextInfos(none, dev.get(), &service), 0);
}

// The main window asks the station number of the active channel's device object, not of the
// serial channel's.
TEST(TextInfoLines, MainWindowUsesTheActiveChannelsDevice)
{
    tvk::test::MainWindowEnvironment env;
    tvk::app::frmMain window;
    const auto active = simCoupler(0xB500, 9);
    const auto serial = simCoupler(0xB500, 5);
    auto service = std::make_shared<RecordingService>();
    tvk::app::Globals& g = tvk::app::globals();
    g.gobjDevCom = active;
    g.gobjDevComSerial = serial;
    g.gobjDevComNelm = active;
    g.gobjService = service;

    tvk::xml::Node station = stationDocument(QStringLiteral("HV3880-0000"));
    window.fReadTextInfos(station);
    EXPECT_EQ(textInfoLines(station), (QStringList{QStringLiteral("Firmware : Version B5 00"),
                                                   QStringLiteral("Station-ID : 9")}));
    ASSERT_EQ(service->requests.size(), 1u);
    EXPECT_EQ(service->requests[0].dev, active.get());
    EXPECT_TRUE(serial->calls().empty());
}

} // namespace
