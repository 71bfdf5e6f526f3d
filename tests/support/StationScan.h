#pragma once
// A station scanned into its station document through a device object, the way the program scans
// it at login: the resource folder is the build's share folder, the description cache and the
// written files go to a temporary folder. Header only; tests that use it link TvkApp.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "app/station/RefList.h"
#include "app/station/StationContext.h"
#include "app/station/TerminalResource.h"
#include "app/station/modDevice.h"
#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"

namespace tvk::test {

class StationScan {
public:
    explicit StationScan(const QString& shareFolder) : m_catalogue(shareFolder)
    {
        m_ctx.programFolder = shareFolder;
        m_ctx.resourceFolder = shareFolder;
        m_ctx.deviceCacheFolder = m_dir.filePath(QStringLiteral("cache"));
        m_ctx.writableFolder = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_ctx.writableFolder);
        m_ctx.terminalResource = &m_catalogue;
        m_refList.fLoadRefList(shareFolder + QStringLiteral("/RefList.xml"));
        m_ctx.refList = &m_refList;
    }

    // The station element of the scan (null when the scan failed).
    xml::Node scan(IHvDeviceObj* dev)
    {
        xml::Node station;
        station::ModDevice(m_ctx).fScanStation(dev, station);
        return station;
    }

    station::StationContext& context() { return m_ctx; }

private:
    QTemporaryDir m_dir;
    station::StationContext m_ctx;
    station::TerminalResource m_catalogue;
    station::RefList m_refList;
};

} // namespace tvk::test
