#pragma once
// Builds a device's description file from the live station: identity, icon, channel folders and
// views, coupler entries and tables, box sub-devices. The scan calls it through fAddDevice when a
// device has no description file yet.
//
// The description file is a cache keyed by the device name, so it holds only what is the same for
// every device of that name:
// - a description built from a read that failed (no answer, error code) is handed back but not
//   written, so that the next scan builds it again; so is one built while the terminal catalogue
//   "TerminalResource.xml" could not be read;
// - entries that depend on the access level are not written; applyAccessLevel() adds them to a
//   loaded description before it joins the station.
#include <QString>

#include "app/station/StationContext.h"
#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"
#include "interfaces/Discard.h"

namespace tvk::station {

class DeviceXmlBuilder {
public:
    explicit DeviceXmlBuilder(StationContext& context) : m_ctx(context) {}

    // Builds the description of `name` at `position` and writes it to `path` (the folder is made
    // when missing). Returns true when the file was written; false when the description was built
    // from failed reads (not cached) or the file could not be written. `built`, when given,
    // receives the description document in every case, so that the caller can still add the
    // device to the station; `writeError`, when given, the reason when the file could not be
    // written (it stays empty for a description that was not to be written).
    bool fCreateDeviceXml(IHvDeviceObj* objDevCom, const QString& name, int position,
                          bool boxStation, bool couplerBox, const QString& path,
                          xml::Document* built = nullptr, QString* writeError = nullptr);

    // The description document without writing it; lastBuildComplete() tells whether every read
    // it needed succeeded, the catalogue's included.
    xml::Document buildDescription(IHvDeviceObj* objDevCom, const QString& name, int position,
                                   bool boxStation, bool couplerBox);
    bool lastBuildComplete() const { return !m_readFailed && !m_catalogueUnread; }

    // The SubDevice element of a box station (the box's built-in I/O module at position 1), in a
    // document of its own. Always true.
    bool fCreateSubDevices(IHvDeviceObj* objDevCom, xml::Node& subDevice, int boxType,
                           bool boxStation, bool couplerBox);

    // Whether a coupler's description (one cached before) lists the tables the coupler's table
    // directory names now, with their lengths: a description built from another station's coupler
    // of the same name does not. True when the directory cannot be read (nothing then tells them
    // apart).
    bool couplerTablesAgree(IHvDeviceObj* objDevCom, const xml::Node& device);

    // Applies the access level to a description (a Device element, loaded or built): at the
    // developer level the coupler's "Reports" folder gets the developer entry "Entwickler: Tools"
    // as its last entry (once); below it, such an entry is removed. Devices without a "Reports"
    // folder are left as they are.
    static void applyAccessLevel(xml::Node& device, bool developer);

private:
    // One register read: the device error code, or the call's error number when it fails as a call
    // (no device object counts as a failed call). A failure marks the build as incomplete unless
    // `optional` is set.
    TVK_NODISCARD int32_t readRegs(IHvDeviceObj* dev, int position, int tableOrChannel, int first, int count,
                     int32_t* cells, bool optional = false);

    void buildTerminal(IHvDeviceObj* dev, xml::Node& device, const QString& name, int position,
                       bool boxStation, bool boxNaming);
    void buildDigital(xml::Node& device, const QString& name, int typeWord, bool anyBoxFlag);
    void buildIntelligent(IHvDeviceObj* dev, xml::Node& device, int position, int typeWord, bool boxStation);
    void buildCoupler(IHvDeviceObj* dev, xml::Node& device, const QString& name, bool boxStation,
                      bool couplerBox);
    void buildCouplerTables(IHvDeviceObj* dev, xml::Node& device);

    // The channel entry of a box module's channel i (folder, table, register view, settings view).
    xml::Node addBoxChannel(xml::Node& views, xml::Node& tables, int channel, const QString& desc1031,
                            const QString& desc1033, const QString& settingsProgId);
    void subDeviceDigital(IHvDeviceObj* dev, xml::Node& views, int typeWord);
    void subDeviceMixed(IHvDeviceObj* dev, xml::Node& views, xml::Node& tables);
    void subDeviceChannelTyped(IHvDeviceObj* dev, xml::Node& views, xml::Node& tables);
    void subDeviceGeneral(IHvDeviceObj* dev, xml::Node& views, xml::Node& tables, int typeWord);
    int readChannelCount(IHvDeviceObj* dev, int position);

    void writeLog(const QString& text) const;

    StationContext& m_ctx;
    bool m_readFailed = false;
    bool m_catalogueUnread = false;   // "TerminalResource.xml" could not be read for this build
};

} // namespace tvk::station
