#pragma once
// A station scanned as the program scans it, with the shipped catalogues, and the views of its
// tree opened as the program opens them: in a document window, with the entry's Params text.
#include <memory>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "app/station/RefList.h"
#include "app/station/TerminalResource.h"
#include "app/station/frmDocument.h"
#include "app/station/modDevice.h"
#include "interfaces/DeviceObj.h"
#include "platform/xml/Xml.h"
#include "viewkit/Params.h"

namespace tvk::test {

class ScannedStation {
public:
    // Scans the station behind dev; the station node is empty when the scan failed.
    explicit ScannedStation(IHvDeviceObj* dev)
        : m_catalogue(QStringLiteral(TVK_SHARE_DIR))
    {
        m_ctx.programFolder = QStringLiteral(TVK_SHARE_DIR);
        m_ctx.resourceFolder = QStringLiteral(TVK_SHARE_DIR);
        m_ctx.deviceCacheFolder = m_dir.filePath(QStringLiteral("cache"));
        m_ctx.writableFolder = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(m_ctx.writableFolder);
        m_ctx.terminalResource = &m_catalogue;
        m_refList.fLoadRefList(QStringLiteral(TVK_SHARE_DIR "/RefList.xml"));
        m_ctx.refList = &m_refList;
        station::ModDevice(m_ctx).fScanStation(dev, m_station);
    }

    const xml::Node& stationNode() const { return m_station; }

private:
    QTemporaryDir m_dir;
    station::StationContext m_ctx;
    station::TerminalResource m_catalogue;
    station::RefList m_refList;
    xml::Node m_station;
};

// The view of a View entry of a device, hosted by a new document window that owns it.
inline std::unique_ptr<app::frmDocument> openTreeView(const xml::Node& device, const xml::Node& entry, const DevComPtr& dev)
{
    Params params;
    params.UserData = entry.attribute(QStringLiteral("UserData"));
    auto doc = std::make_unique<app::frmDocument>();
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    xml::Node node = device;
    DevComPtr devCom = dev;
    doc->fKonstructor(node, devCom, entry.attribute(QStringLiteral("ProgID")), params.fullText());
    return doc;
}

} // namespace tvk::test
