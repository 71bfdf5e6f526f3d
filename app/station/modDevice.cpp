#include "app/station/modDevice.h"

#include <exception>
#include <utility>
#include <vector>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/station/DescriptionCheck.h"
#include "app/station/DeviceXmlBuilder.h"
#include "app/station/LinkFailureRecorder.h"
#include "app/station/StationNaming.h"
#include "interfaces/DeviceFamily.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::station {

namespace {

const QString kDevicesFolder = QStringLiteral("Devices");

// The report text of a mismatching terminal in the current language (empty for a language that
// has none).
QString firmwareProblemText()
{
    switch (LanguageHelper::current()) {
    case 9: return QStringLiteral("Firmware problem with the configuration on position ");
    case 7: return QStringLiteral("Firmware Probleme mit dieser Konfiguration an der Position ");
    default: return {};
    }
}

// The Device element of a description file that holds what the builder writes for `name`, or a
// null node (no such file, not well-formed, or not a whole description).
xml::Node loadDescription(const QString& path, const QString& name)
{
    // Read within a bound of its own, through the one bounded reader: a description is copied into
    // the station for every position of its name, so a large file would be taken many times over.
    QByteArray bytes;
    if (path.isEmpty() || !files::readBoundedFile(path, kMaxDescriptionFileBytes, bytes))
        return {};
    xml::Document doc;
    if (!doc.loadBytes(bytes))
        return {};
    xml::Node root = doc.documentElement();
    if (!isWholeDescription(root, name))
        return {};
    return root;
}

} // namespace

QString withoutPath(const QString& reason, const QString& path)
{
    // The XML save names the file before the system's reason; the list names it already.
    const QString named = QStringLiteral("Cannot write \"%1\": ").arg(path);
    return reason.startsWith(named) ? reason.mid(named.size()) : reason;
}

int32_t ModDevice::readCells(IHvDeviceObj* objDevCom, int position, int tableOrChannel, int first, int count,
                             int32_t* cells, bool* threw)
{
    bool failedCall = !objDevCom;   // no device object: the call itself fails
    std::vector<int32_t> buffer(static_cast<size_t>(count), 0);
    int32_t code = ComErrSendTel;
    if (objDevCom) {
        try {
            code = objDevCom->VbRegSyncReadReq(position, tableOrChannel, first, count, buffer.data());
        } catch (const std::exception&) {
            failedCall = true;
        }
    }
    if (threw)
        *threw = failedCall;
    if (failedCall)
        return objDevCom ? ComErrSendTel : ComErrNotSent;
    if (code == ComErrNo) {
        for (int i = 0; i < count; ++i)
            cells[i] = buffer[static_cast<size_t>(i)] & 0xFFFF;
    }
    return code;
}

void ModDevice::fReadCouplerInfo(IHvDeviceObj* objDevCom, QString& name)
{
    ScanStorage& s = m_ctx.storage;
    m_couplerIdentityRead = false;
    bool threw = false;
    bool allRead = true;   // every read of the identity answered

    // Table 0: R200..R254, then R50..R104, then R55..R109 (the last overlapping the second).
    s.couplerFeaturesRead = readCells(objDevCom, 0, 0, 200, 55, &s.glngCouplerRegs[200], &threw) == ComErrNo;
    allRead = s.couplerFeaturesRead && allRead;
    if (threw)
        return;
    allRead = readCells(objDevCom, 0, 0, 50, 55, &s.glngCouplerRegs[50], &threw) == ComErrNo && allRead;
    if (threw)
        return;
    allRead = readCells(objDevCom, 0, 0, 55, 55, &s.glngCouplerRegs[55], &threw) == ComErrNo && allRead;
    if (threw)
        return;
    // Table 9, the type list; a failed call leaves it as it is and the read goes on.
    allRead = readCells(objDevCom, 0, family::kTypeListTable, 0, 255, &s.glngTypeList[0], &threw) == ComErrNo
        && allRead;
    // R255 (firmware version) not read is not known, never 0: the coupler's description is then not
    // cached, and the views that depend on it are judged again at the next scan.
    int32_t r255 = 0;
    const bool r255Read = readCells(objDevCom, 0, 0, 255, 1, &r255, &threw) == ComErrNo;
    if (r255Read)
        s.glngCouplerR255 = r255;
    allRead = r255Read && allRead;
    if (threw)
        return;

    name = naming::couplerName(s);
    m_couplerIdentityRead = allRead;
}

void ModDevice::fScanStation(IHvDeviceObj* objDevCom, xml::Node& stationNode)
{
    ScanStorage& s = m_ctx.storage;
    s.clear();
    m_firmwareReport.clear();
    m_lastStationCopy.clear();
    m_lastReportFile.clear();
    m_ctx.unwrittenFiles.clear();

    // Every read of the scan and of the description builders goes through the recorder.
    LinkFailureRecorder recorder(objDevCom, s.linkFailures);
    if (objDevCom)
        objDevCom = &recorder;

    QString couplerName;
    fReadCouplerInfo(objDevCom, couplerName);
    const ScanFlags flags = naming::scanFlags(s, couplerName);
    const bool anyBox = flags.boxStation || flags.boxNaming;

    xml::Document doc;
    fCreateStationXml(doc, m_ctx.companyId);
    xml::Node station = doc.documentElement();

    addDevice(objDevCom, station, couplerName, 0, flags.selCompId, flags.boxStation, flags.couplerBox,
              m_couplerIdentityRead && !couplerName.isEmpty());

    const int firstPosition = flags.boxStation ? 2 : 1;
    const int lastPosition = naming::lastTerminalPosition(s.glngTypeList, firstPosition, anyBox);
    for (int p = firstPosition; p <= 255; ++p) {
        if (m_ctx.progress && p <= lastPosition)
            m_ctx.progress(p, lastPosition);
        const int word = s.glngTypeList[static_cast<size_t>(p)];
        const int previous = s.glngTypeList[static_cast<size_t>(p - 1)];
        QString name;
        QString suffix;
        bool coded = false;
        bool identityRead = true;

        const naming::PositionKind kind = naming::positionKind(word, anyBox);
        if (kind == naming::PositionKind::BusEnd) {
            if (naming::addsBusEndTerminal(previous, anyBox))
                addDevice(objDevCom, station, QString::fromLatin1(naming::kBusEndTerminal), p, flags.selCompId,
                          false, false, true);
            break;
        }
        if (kind == naming::PositionKind::Coded) {
            name = anyBox ? naming::codedBoxName(word, flags.boxStation) : naming::codedTerminalName(word);
            coded = true;
        } else {
            s.glngTermRegs[29] = 0;
            bool threw = false;
            const int32_t code = readCells(objDevCom, p, 0, 29, 2, &s.glngTermRegs[29], &threw);
            if (!threw)
                s.glngDevErr = code;
            if (threw || code != ComErrNo) {
                s.glngTermRegs[29] = 0;
                identityRead = false;   // the suffix is a guess: do not cache under it
            }
            suffix = naming::suffixText(s.glngTermRegs[29]);
            name = naming::typeNumberName(word, suffix, anyBox);
        }
        name = naming::applyRenames(name, word, suffix);

        // The type the terminal reports against the type list.
        bool threw8 = false, threw30 = false;
        const int32_t code8 = readCells(objDevCom, p, 0, 8, 2, &s.glngTermRegs[8], &threw8);
        if (!threw8)
            s.glngDevErr = code8;
        const int32_t code30 = readCells(objDevCom, p, 0, 30, 2, &s.glngTermRegs[30], &threw30);
        if (!threw30)
            s.glngDevErr = code30;
        const bool fresh = !threw8 && !threw30 && code8 == ComErrNo && code30 == ComErrNo;
        if (fresh && !coded && s.glngTermRegs[30] == 0 && s.glngTermRegs[8] != word)
            m_firmwareReport += QStringLiteral("\r\n") + firmwareProblemText() + QString::number(p) + QLatin1Char('!');

        addDevice(objDevCom, station, name, p, flags.selCompId, flags.boxStation, false, identityRead);
    }

    stationNode = station;
    // A scan that lost the link leaves no files: its station is not used.
    if (!s.linkFailures.linkGone())
        writeOutputs(doc);
    // Descriptions built anew: once a scan read every device, the cached files it did not build
    // again are deleted; a scan that stopped keeps them all (built ones replaced the old whole).
    if (m_ctx.renewDescriptions && !s.linkFailures.any())
        finishRenewal();
}

void ModDevice::fRenewDeviceFiles()
{
    m_ctx.renewDescriptions = true;
    m_ctx.renewedFiles.clear();
}

void ModDevice::finishRenewal()
{
    const QString cacheFolder = cacheDevicesFolder();
    m_ctx.renewDescriptions = false;
    const QSet<QString> renewed = std::exchange(m_ctx.renewedFiles, {});
    if (cacheFolder.isEmpty() || !QDir(cacheFolder).exists())
        return;
    const QString shipped = QFileInfo(shippedDevicesFolder()).canonicalFilePath();
    if (!shipped.isEmpty() && QFileInfo(cacheFolder).canonicalFilePath() == shipped)
        return;
    for (const QFileInfo& file :
         QDir(cacheFolder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!renewed.contains(file.absoluteFilePath()))
            QFile::remove(file.absoluteFilePath());
    }
}

void ModDevice::writeOutputs(const xml::Document& doc)
{
    if (m_ctx.writableFolder.isEmpty())
        return;
    const QDir folder(m_ctx.writableFolder);
    const QString copy = folder.filePath(QStringLiteral("test2.xml"));
    if (doc.save(copy))
        m_lastStationCopy = copy;
    else
        noteUnwritten(copy, doc.errorString());

    const QString reportPath = folder.filePath(QStringLiteral("Report/TrvkFP.txt"));
    if (!folder.mkpath(QStringLiteral("Report"))) {
        noteUnwritten(reportPath, QStringLiteral("the folder %1 cannot be created").arg(folder.filePath(QStringLiteral("Report"))));
        return;
    }
    QString why;
    if (files::writeWholeFile(reportPath, (m_firmwareReport + QStringLiteral("\r\n")).toUtf8(), &why))
        m_lastReportFile = reportPath;
    else
        noteUnwritten(reportPath, why);
}

void ModDevice::noteUnwritten(const QString& path, const QString& reason)
{
    const QString inside = m_ctx.writableFolder.isEmpty() ? QString() : QDir(m_ctx.writableFolder).relativeFilePath(path);
    const QString shown = inside.isEmpty() || inside.startsWith(QLatin1String("..")) ? path : inside;
    m_ctx.unwrittenFiles.emplace_back(shown, withoutPath(reason, path));
}

void ModDevice::fCreateStationXml(xml::Document& doc, int companyId)
{
    doc.loadXML(QStringLiteral("<?xml version=\"1.0\" ?><Station Name=\"Station X\" Pos=\"0\"><Comment><CompanyId>%1"
                               "</CompanyId></Comment><Devices/></Station>")
                    .arg(companyId));
}

QString ModDevice::shippedDevicesFolder() const
{
    if (m_ctx.resourceFolder.isEmpty())
        return {};
    return QDir(m_ctx.resourceFolder).filePath(kDevicesFolder);
}

QString ModDevice::cacheDevicesFolder() const
{
    if (!m_ctx.deviceCacheFolder.isEmpty())
        return m_ctx.deviceCacheFolder;
    if (m_ctx.writableFolder.isEmpty())
        return {};
    return QDir(m_ctx.writableFolder).filePath(QStringLiteral("Cache/") + kDevicesFolder);
}

QString ModDevice::descriptionFile(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(u'\0')))
        return {};
    return paths::resolveInside(folder, name + QStringLiteral(".xml"));
}

bool ModDevice::fAddDevice(IHvDeviceObj* objDevCom, xml::Node& station, const QString& name, int position,
                           int selCompId, bool boxStation, bool couplerBox)
{
    return addDevice(objDevCom, station, name, position, selCompId, boxStation, couplerBox, !name.isEmpty());
}

bool ModDevice::addDevice(IHvDeviceObj* objDevCom, xml::Node& station, const QString& name, int position,
                          int selCompId, bool boxStation, bool couplerBox, bool cacheable)
{
    xml::Node devices = station ? station.childElement(QStringLiteral("Devices")) : xml::Node();
    if (!devices)
        return false;

    const QString cacheFolder = cacheDevicesFolder();
    const QString cachePath = descriptionFile(cacheFolder, name);
    const QString shippedPath = descriptionFile(shippedDevicesFolder(), name);

    // This device's description is always built anew.
    const bool rebuild = name.startsWith(QLatin1String("QT8180"));
    if (rebuild && !cachePath.isEmpty())
        QFile::remove(cachePath);
    // Built anew on the user's request: the cached file is replaced once the new one is built.
    const bool renew = m_ctx.renewDescriptions && cacheable && !cachePath.isEmpty();

    xml::Node device;
    if (!rebuild) {
        if (!renew) {
            device = loadDescription(cachePath, name);
            // A coupler's description cached from another station's coupler of the same name is not
            // this one's: its tables tell them apart.
            if (device && position == 0 && !DeviceXmlBuilder(m_ctx).couplerTablesAgree(objDevCom, device))
                device = xml::Node();
            if (!device && !cachePath.isEmpty() && QFileInfo::exists(cachePath))
                QFile::remove(cachePath);   // not a whole description, or not this coupler's: built anew below
        }
        if (!device)
            device = loadDescription(shippedPath, name);
    }
    if (!device) {
        DeviceXmlBuilder builder(m_ctx);
        xml::Document built;
        try {
            if (cacheable && !cachePath.isEmpty()) {
                QString why;
                if (builder.fCreateDeviceXml(objDevCom, name, position, boxStation, couplerBox, cachePath, &built,
                                             &why)) {
                    device = loadDescription(cachePath, name);
                    if (renew)
                        m_ctx.renewedFiles.insert(QFileInfo(cachePath).absoluteFilePath());
                } else {
                    if (!why.isEmpty())
                        noteUnwritten(cachePath, why);
                    // Not built again (a full disk, failed reads): the description cached before
                    // stays, the renewal does not delete it.
                    if (renew && QFileInfo::exists(cachePath))
                        m_ctx.renewedFiles.insert(QFileInfo(cachePath).absoluteFilePath());
                }
            } else {
                built = builder.buildDescription(objDevCom, name, position, boxStation, couplerBox);
            }
        } catch (const std::exception&) {
            // A builder that fails as a whole adds nothing.
        }
        // Not written (failed reads, no cache folder, identity unknown): used for this scan only.
        if (!device) {
            const xml::Node root = built.documentElement();
            if (root && root.nodeName() == QLatin1String("Device"))
                device = root;
        }
    }
    if (!device)
        return false;

    DeviceXmlBuilder::applyAccessLevel(device, m_ctx.developer);
    device.setAttribute(QStringLiteral("Pos"), QString::number(position));
    xml::Node sel = device.childElement(QStringLiteral("SelCompID"));
    if (sel)
        sel.setText(QString::number(selCompId));
    return !devices.appendChild(device).isNull();
}

bool ModDevice::fAddViewNode(xml::Node& parent, xml::Node& result)
{
    result = xml::Node();
    if (!parent)
        return false;
    xml::Document doc;
    if (!doc.loadXML(QStringLiteral("<?xml version=\"1.0\" ?>"
                                    "<View Desc1031=\"\" Desc1033=\"\" Icon=\"\" ProgID=\"\" UserData=\"\"/>")))
        return false;
    result = parent.appendChild(doc.documentElement());
    return !result.isNull();
}

bool ModDevice::fAddTableNode(xml::Node& parent, xml::Node& result)
{
    result = xml::Node();
    if (!parent)
        return false;
    xml::Document doc;
    if (!doc.loadXML(QStringLiteral("<?xml version=\"1.0\" ?><Table Number=\"0\" Length=\"65\"/>")))
        return false;
    result = parent.appendChild(doc.documentElement());
    return !result.isNull();
}

void ModDevice::fDeleteDeviceFiles()
{
    const QString cacheFolder = cacheDevicesFolder();
    if (cacheFolder.isEmpty())
        return;
    const QDir cache(cacheFolder);
    if (!cache.exists())
        return;
    // Never the shipped files, even when the cache is configured onto their folder.
    const QString shipped = QFileInfo(shippedDevicesFolder()).canonicalFilePath();
    if (!shipped.isEmpty() && QFileInfo(cacheFolder).canonicalFilePath() == shipped)
        return;
    for (const QFileInfo& file : cache.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(file.absoluteFilePath());
}

} // namespace tvk::station
