#pragma once
// The coupler's text lines in the station document (Device/CfgTool/TextInfos/TextInfo), which the
// station graphics show beside the coupler: the firmware version and, by coupler family, the station
// number or the IP address. The rules are here; the main window runs them after every scan.
//
// Every line comes from a read of the coupler through the active channel's device object (and its
// service object for the station number). A read or request that fails adds no line: the document
// never shows a value that was not read from this coupler.
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"

namespace tvk {
class IService;
}

namespace tvk::app {

class TextInfos {
public:
    // The text of the firmware register (table 0, R255): "Version " and the value in four upper-case
    // hexadecimal digits split after the second ("Version B5 00"); the empty text for a value that
    // needs more than four digits (or is negative).
    static QString versionText(int32_t firmware);
    // The address of two registers: low and high byte of a, then of b, in decimal, joined by ".".
    static QString addressText(int32_t a, int32_t b);

    // How the coupler's station number is obtained, by its order number and firmware register.
    enum class StationIdSource {
        None,          // no station number line
        Request,       // the service object's ReadStationIdReq
        Request2,      // the service object's ReadStationId2Req
        Table100,      // register 8 of table 100
    };
    static StationIdSource stationIdSource(const QString& couplerName, int32_t firmware);

    // Where the coupler's IP address lies: two registers of one table of the coupler.
    struct AddressRegisters {
        int table = 0;
        int first = 0;    // register of the first two address bytes
        int second = 0;   // register of the last two
        bool operator==(const AddressRegisters&) const = default;
    };
    static std::optional<AddressRegisters> addressRegisters(const QString& couplerName);
    // Where a coupler whose address registers are its net id keeps the address it holds (table 100,
    // R0 and R1): read in their place when the net id is zeros, which names no station.
    static std::optional<AddressRegisters> heldAddressRegisters(const QString& couplerName);

    // The lines for a coupler, in order: firmware, station number, IP address. dev may be null (no
    // line), service may be null (no station number line).
    static QStringList readLines(const QString& couplerName, IHvDeviceObj* dev, IService* service);

    // The coupler's TextInfos element in the station's document ("Station/Devices/Device", the
    // first device, then "CfgTool/TextInfos"); a null node when it is missing.
    static xml::Node couplerTextInfos(const xml::Node& station);
    // The coupler's order number (its Name attribute); empty when there is no coupler.
    static QString couplerName(const xml::Node& station);
    // Appends one TextInfo element holding the line; the new element.
    static xml::Node fAddTextInfo(xml::Node& textInfos, const QString& line);

    // Firmware, station number and IP-address lines read from the coupler and appended to its
    // TextInfos; nothing when the station has no coupler or the coupler no TextInfos. The number of
    // lines appended.
    static int fReadTextInfos(xml::Node& station, IHvDeviceObj* dev, IService* service);
};

} // namespace tvk::app
