#pragma once
// The station scan and the station document: reads the coupler's identity and type list through
// the device object, names every device of the station, and builds the station document from the
// device description files, which are a cache keyed by the device name.
//
// Description files: a name is looked up first in the writable cache folder, then among the
// shipped description files (<resource folder>/Devices); a description that neither holds is built
// (DeviceXmlBuilder) into the cache. fDeleteDeviceFiles empties only the cache.
#include <QString>

#include "app/station/StationContext.h"
#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"

namespace tvk::station {

// The reason of a failed save without the file's name where the reason begins with it.
QString withoutPath(const QString& reason, const QString& path);

class ModDevice {
public:
    explicit ModDevice(StationContext& context) : m_ctx(context) {}

    // Scans the station through objDevCom and returns, through stationNode, the Station element of
    // a new station document. Starts from clean scan storage; leaves the coupler's registers and
    // type list in it, and the requests that the link lost (storage.linkFailures). Writes
    // "test2.xml" and "Report/TrvkFP.txt" into the writable folder (each written whole or not at
    // all), also after an incomplete scan, but not after a scan that ended with the link gone.
    void fScanStation(IHvDeviceObj* objDevCom, xml::Node& stationNode);

    // Reads the coupler's registers, type list and R255 into the scan storage and names the coupler.
    // When the device object fails as a call while the identity is read, `name` stays as it was.
    void fReadCouplerInfo(IHvDeviceObj* objDevCom, QString& name);

    // A new station document: Station (Name "Station X", Pos "0") with Comment/CompanyId and an
    // empty Devices element.
    static void fCreateStationXml(xml::Document& doc, int companyId = 0);

    // Loads (or builds) the description of `name` and appends its Device element, with `position`
    // and `selCompId` set, under the station's Devices. False when the device was not added. A
    // description is cached only when it was built from successful reads under a name that can be
    // a file name (an empty name, the coupler whose identity could not be read, is never cached).
    bool fAddDevice(IHvDeviceObj* objDevCom, xml::Node& station, const QString& name, int position, int selCompId,
                    bool boxStation, bool couplerBox);

    // Append an empty View (Desc1031, Desc1033, Icon, ProgID, UserData) or Table (Number "0",
    // Length "65") element as the last child of parent; result is the appended element.
    static bool fAddViewNode(xml::Node& parent, xml::Node& result);
    static bool fAddTableNode(xml::Node& parent, xml::Node& result);

    // Deletes the cached description files ("*.xml" in the cache folder); shipped ones stay.
    void fDeleteDeviceFiles();
    // New device files on the user's request: the next scans build every description anew, each
    // replacing its cached file whole; the first scan that reads every device then deletes the
    // cached files it did not build again. A scan that stops leaves the cache as it was but for
    // the files it built.
    void fRenewDeviceFiles();

    // Where description files are looked for and cached.
    QString shippedDevicesFolder() const;
    QString cacheDevicesFolder() const;
    // The description file of a name in a folder; empty when the name cannot be a file name there
    // (empty, a path separator, a name that leaves the folder).
    static QString descriptionFile(const QString& folder, const QString& name);

    // The firmware report of the last scan (without the final line end).
    QString firmwareReport() const { return m_firmwareReport; }
    // Files written by the last scan (empty when not written).
    QString lastStationCopy() const { return m_lastStationCopy; }
    QString lastFirmwareReportFile() const { return m_lastReportFile; }

private:
    // Adds a device; `cacheable` false builds the description without keeping it (a device whose
    // identity could not be read).
    bool addDevice(IHvDeviceObj* objDevCom, xml::Node& station, const QString& name, int position, int selCompId,
                   bool boxStation, bool couplerBox, bool cacheable);
    // One register read of the scan into storage cells; the cells change only when the read
    // succeeds. Returns the device error code; `threw` tells a failed call.
    TVK_NODISCARD int32_t readCells(IHvDeviceObj* objDevCom, int position, int tableOrChannel, int first, int count,
                      int32_t* cells, bool* threw = nullptr);
    void writeOutputs(const xml::Document& doc);
    void finishRenewal();
    // Records a file of the scan that could not be written, with the reason (StationContext).
    void noteUnwritten(const QString& path, const QString& reason);

    StationContext& m_ctx;
    QString m_firmwareReport;
    QString m_lastStationCopy;
    QString m_lastReportFile;
    bool m_couplerIdentityRead = false;
};

} // namespace tvk::station
