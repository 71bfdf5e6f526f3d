/*
 * Asks a coupler for its firmware, station number and IP address and appends the answers as text
 * lines to the station's XML tree. fReadTextInfos finds the target node and the coupler's name,
 * and readLines does the requests. The first characters of the name decide which registers or
 * which service call are used. The firmware is read first because the choice of the station
 * number's source depends on it. A value that cannot be read leaves out its line, and the
 * remaining requests still run.
 */
#include "app/shell/TextInfos.h"

#include <vector>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/Service.h"

namespace tvk::app {

namespace {

// Firmware thresholds from which the second family keeps its station number in table 100.
struct Table100Rule {
    const char* type;   // first six characters of the order number
    int32_t firmware;   // the firmware register from which table 100 holds the number
};
// Inclusive limits: an HV5080 with 0xB500 uses table 100, with 0xB4FF it uses the second service
// request.
constexpr Table100Rule kTable100Rules[] = {{"HV5080", 0xB500}, {"HV5000", 0xB400}, {"HV5070", 0xB000}};

// Also the index into the cells read, which holds only because that read starts at register 0.
constexpr int kTable100StationIdRegister = 8;
constexpr int kTable100ReadCount = 255;

// Compares whole texts, not beginnings, so callers cut the name to the length of the list's
// entries first.
bool oneOf(const QString& text, std::initializer_list<const char*> list)
{
    for (const char* item : list) {
        if (text == QLatin1String(item))
            return true;
    }
    return false;
}

// Reads count registers of the coupler; nullopt when the read fails (a returned device error code
// or a call that fails as a call).
std::optional<std::vector<int32_t>> readCoupler(IHvDeviceObj* dev, int table, int first, int count)
{
    if (!dev)
        return std::nullopt;
    // The device call writes through a bare pointer, so the buffer must have its full size
    // beforehand.
    std::vector<int32_t> cells(static_cast<size_t>(count), 0);
    try {
        if (dev->VbRegSyncReadReq(0, table, first, count, cells.data()) != ComErrNo)
            return std::nullopt;
    } catch (const ComError&) {
        return std::nullopt;
    }
    return cells;
}

std::optional<int32_t> readRegister(IHvDeviceObj* dev, int table, int reg)
{
    const auto cells = readCoupler(dev, table, reg, 1);
    if (!cells)
        return std::nullopt;
    return cells->front();
}

std::optional<int32_t> requestStationId(IService* service, IHvDeviceObj* dev, bool second)
{
    if (!service || !dev)
        return std::nullopt;
    int32_t id = 0;
    try {
        const int32_t result = second ? service->ReadStationId2Req(dev, id) : service->ReadStationIdReq(dev, id);
        // The id is passed on only after result 0; otherwise the initial 0 would be shown as a
        // real station number.
        if (result != 0)
            return std::nullopt;
    } catch (const ComError&) {
        return std::nullopt;
    }
    return id;
}

} // namespace

// Four hexadecimal digits split in two pairs: 0xB500 gives "Version B5 00", 0x12 gives "Version 00
// 12". A value outside 16 bits would not fit the split and gives the empty text.
QString TextInfos::versionText(int32_t firmware)
{
    if (firmware < 0 || firmware > 0xFFFF)
        return {};
    const QString digits = QStringLiteral("%1").arg(firmware, 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Version ") + digits.left(2) + QLatin1Char(' ') + digits.mid(2);
}

// The low byte of each register comes first: a = 0x0201 and b = 0x0403 give the parts 1, 2, 3, 4.
// Higher bits are masked off.
QString TextInfos::addressText(int32_t a, int32_t b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a & 0xFF).arg((a >> 8) & 0xFF).arg(b & 0xFF).arg((b >> 8) & 0xFF);
}

TextInfos::StationIdSource TextInfos::stationIdSource(const QString& couplerName, int32_t firmware)
{
    const QString p4 = couplerName.left(4);
    const QString p6 = couplerName.left(6);
    // Four characters select the family, six take single types out of it: HV3850 is asked by
    // request, HV3870 not at all.
    if (oneOf(p4, {"HV38", "HV35", "NW38", "HV85", "HV37"}))
        return oneOf(p6, {"NW3870", "HV3870"}) ? StationIdSource::None : StationIdSource::Request;
    if (oneOf(p4, {"HV50", "NH50"})) {
        for (const Table100Rule& rule : kTable100Rules) {
            if (p6 == QLatin1String(rule.type) && firmware >= rule.firmware)
                return StationIdSource::Table100;
        }
        // Types without a rule end here whatever their firmware, for example each name that starts
        // with NH50.
        return StationIdSource::Request2;
    }
    return StationIdSource::None;
}

// Gives the table and the two registers of the address. A name that matches no list gives nullopt,
// and readLines then sends no address request.
std::optional<TextInfos::AddressRegisters> TextInfos::addressRegisters(const QString& couplerName)
{
    const QString p6 = couplerName.left(6);
    if (couplerName.startsWith(QLatin1String("NJ95")))
        return AddressRegisters{120, 2, 3};
    if (oneOf(p6, {"HV9550", "NW9550"}))
        return AddressRegisters{0, 33, 34};
    if (oneOf(p6, {"NW9500", "NW9570", "NW9800", "NW9861"}))
        return AddressRegisters{120, 2, 3};
    if (oneOf(p6, {"HV9850", "HV9570", "HV9573", "HV9575", "NW9850", "HV9853", "NW9853", "HV9855", "NW9855"}))
        return AddressRegisters{121, 2, 3};
    return std::nullopt;
}

// A second place to look, for the types whose first reading comes from table 0. For other couplers
// the first reading stands, even when it is zero.
std::optional<TextInfos::AddressRegisters> TextInfos::heldAddressRegisters(const QString& couplerName)
{
    if (oneOf(couplerName.left(6), {"HV9550", "NW9550"}))
        return AddressRegisters{100, 0, 1};
    return std::nullopt;
}

QStringList TextInfos::readLines(const QString& couplerName, IHvDeviceObj* dev, IService* service)
{
    QStringList lines;

    // Firmware register.
    const std::optional<int32_t> firmware = readRegister(dev, 0, 255);
    if (firmware)
        lines << QStringLiteral("Firmware : ") + versionText(*firmware);

    // Station number. Without the firmware register the thresholds count from 0.
    std::optional<int32_t> stationId;
    switch (stationIdSource(couplerName, firmware.value_or(0))) {
    case StationIdSource::None:
        break;
    case StationIdSource::Request:
        stationId = requestStationId(service, dev, false);
        break;
    case StationIdSource::Request2:
        stationId = requestStationId(service, dev, true);
        break;
    case StationIdSource::Table100:
        if (const auto table = readCoupler(dev, 100, 0, kTable100ReadCount))
            stationId = (*table)[kTable100StationIdRegister];
        break;
    }
    if (stationId)
        lines << QStringLiteral("Station-ID : ") + QString::number(*stationId);

    // IP address: both registers, each read by itself. A net id of zeros is no address: the line
    // then comes from the address the coupler holds.
    const auto readAddress = [dev](const AddressRegisters& regs) -> std::optional<std::pair<int32_t, int32_t>> {
        const auto a = readRegister(dev, regs.table, regs.first);
        // The second register is read only after the first succeeded; half an address is not
        // shown.
        const auto b = a ? readRegister(dev, regs.table, regs.second) : std::nullopt;
        if (!a || !b)
            return std::nullopt;
        return std::pair{*a, *b};
    };
    if (const auto regs = addressRegisters(couplerName)) {
        auto address = readAddress(*regs);
        const auto held = heldAddressRegisters(couplerName);
        // Only the low 16 bits are tested, the same bits that addressText prints. If the second
        // reading fails, address becomes empty and the line is dropped.
        if (address && held && (address->first & 0xFFFF) == 0 && (address->second & 0xFFFF) == 0)
            address = readAddress(*held);
        if (address)
            lines << QStringLiteral("IP-Address: ") + addressText(address->first, address->second);
    }
    return lines;
}

xml::Node TextInfos::couplerTextInfos(const xml::Node& station)
{
    if (station.isNull())
        return {};
    // The search starts at the document, so station may be any node of it. The first Device in
    // document order is taken as the coupler; couplerName uses the same path, so both speak of the
    // same device.
    const xml::Node coupler = station.ownerDocument().selectSingleNode(QStringLiteral("Station/Devices/Device"));
    return coupler.isNull() ? xml::Node() : coupler.selectSingleNode(QStringLiteral("CfgTool/TextInfos"));
}

QString TextInfos::couplerName(const xml::Node& station)
{
    if (station.isNull())
        return {};
    const xml::Node coupler = station.ownerDocument().selectSingleNode(QStringLiteral("Station/Devices/Device"));
    return coupler.isNull() ? QString() : coupler.attribute(QStringLiteral("Name"));
}

xml::Node TextInfos::fAddTextInfo(xml::Node& textInfos, const QString& line)
{
    // Appends without looking for an equal line, so a second run on the same tree doubles the
    // entries.
    return textInfos.appendElement(QStringLiteral("TextInfo"), line);
}

int TextInfos::fReadTextInfos(xml::Node& station, IHvDeviceObj* dev, IService* service)
{
    xml::Node textInfos = couplerTextInfos(station);
    // The TextInfos node has to be there already, as it is not created here. Without it the device
    // is not asked at all.
    if (textInfos.isNull())
        return 0;
    const QStringList lines = readLines(couplerName(station), dev, service);
    for (const QString& line : lines)
        fAddTextInfo(textInfos, line);
    return static_cast<int>(lines.size());
}

} // namespace tvk::app
