#include "views/dali/main/Archive.h"

#include <QFile>
#include <QXmlStreamWriter>

#include "platform/xml/Xml.h"

namespace tvk::dali {

namespace {

const QString kDeviceName = QStringLiteral("Kastel NW9550");

bool query(DaliLink& link, int16_t id, uint8_t data, int address, uint8_t& answer)
{
    if (link.SendDALICommand(id, data, kShort, static_cast<int16_t>(address), nullptr) != kOk)
        return false;
    return link.ReceiveDALIData(answer, nullptr) == kOk;
}

} // namespace

void ArchiveGrids::clear()
{
    for (auto& row : scenes)
        row.fill(QString());
    for (auto& row : groups)
        row.fill(QString());
}

QString archiveXml(const ArchiveGrids& grids, const QString& version)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("physicaltree"));
    w.writeAttribute(QStringLiteral("generator"), QStringLiteral("Halvren Tarvik"));
    w.writeAttribute(QStringLiteral("version"), version);
    w.writeAttribute(QStringLiteral("revision"), QString());
    w.writeStartElement(QStringLiteral("hub"));
    w.writeStartElement(QStringLiteral("devices"));
    w.writeStartElement(QStringLiteral("device"));
    w.writeAttribute(QStringLiteral("name"), kDeviceName);
    w.writeStartElement(QStringLiteral("loops"));
    w.writeStartElement(QStringLiteral("loop"));
    w.writeStartElement(QStringLiteral("ballasts"));
    for (int a = 0; a < 64; ++a) {
        std::vector<std::pair<int, int>> scenes;
        std::vector<int> groups;
        for (int s = 0; s < 16; ++s) {
            bool ok = false;
            const int level = grids.scenes[a][s].toInt(&ok);
            if (ok && level >= 0 && level < 255)
                scenes.push_back({s, level});
        }
        for (int g = 0; g < 16; ++g) {
            bool ok = false;
            if (grids.groups[a][g].toInt(&ok) != 0 && ok)
                groups.push_back(g);
        }
        if (scenes.empty() && groups.empty())
            continue;
        w.writeStartElement(QStringLiteral("ballast"));
        w.writeAttribute(QStringLiteral("address"), QString::number(a));
        for (const auto& [id, level] : scenes) {
            w.writeEmptyElement(QStringLiteral("scene"));
            w.writeAttribute(QStringLiteral("id"), QString::number(id));
            w.writeAttribute(QStringLiteral("lightlevel"), QString::number(level));
        }
        for (int id : groups) {
            w.writeEmptyElement(QStringLiteral("group"));
            w.writeAttribute(QStringLiteral("id"), QString::number(id));
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return text;
}

bool saveArchive(const QString& path, const ArchiveGrids& grids, const QString& version, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = archiveXml(grids, version).toUtf8();
    if (f.write(bytes) != bytes.size()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool parseArchive(const QString& text, ArchiveGrids& grids, QString* error)
{
    xml::Document doc;
    if (!doc.loadXML(text)) {
        if (error)
            *error = doc.parseError().text();
        return false;
    }
    const xml::Node loop = doc.selectSingleNode(
        QStringLiteral("/physicaltree/hub/devices/device[@name='%1']/loops/loop").arg(kDeviceName));
    if (loop.isNull())
        return true;
    for (int a = 0; a < 64; ++a) {
        grids.scenes[a].fill(QString());
        grids.groups[a].fill(QStringLiteral("0"));
        const xml::Node ballast = loop.selectSingleNode(QStringLiteral("./ballasts/ballast[@address='%1']").arg(a));
        if (ballast.isNull())
            continue;
        for (const xml::Node& child : ballast.childElements()) {
            bool okId = false;
            const int id = child.attribute(QStringLiteral("id")).toInt(&okId);
            if (!okId || id < 0 || id > 15)
                continue;
            if (child.nodeName() == QLatin1String("group")) {
                grids.groups[a][id] = QStringLiteral("1");
            } else if (child.nodeName() == QLatin1String("scene")) {
                bool okLevel = false;
                const int level = child.attribute(QStringLiteral("lightlevel")).toInt(&okLevel);
                grids.scenes[a][id] = okLevel && level >= 0 && level <= 254 ? QString::number(level) : QString();
            }
        }
    }
    return true;
}

bool loadArchive(const QString& path, ArchiveGrids& grids, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    ArchiveGrids read = grids;
    if (!parseArchive(QString::fromUtf8(f.readAll()), read, error))
        return false;
    grids = read;
    return true;
}

void uploadArchive(DaliLink& link, ArchiveGrids& grids, const std::function<bool(int)>& progress)
{
    for (int a = 0; a < 64; ++a) {
        if (progress && !progress(a))
            return;
        for (int s = 0; s < 16; ++s) {
            uint8_t level = 0;
            grids.scenes[a][s] = query(link, cmd::QuerySceneLevel, static_cast<uint8_t>(s), a, level)
                ? (level == 255 ? QString() : QString::number(level))
                : QStringLiteral("?");
        }
        for (int half = 0; half < 2; ++half) {
            uint8_t bits = 0;
            const bool got = query(link, half == 0 ? cmd::QueryGroups0to7 : cmd::QueryGroups8to15, 0, a, bits);
            for (int b = 0; b < 8; ++b)
                grids.groups[a][half * 8 + b] = got ? QString::number((bits >> b) & 1) : QStringLiteral("?");
        }
    }
}

void downloadArchive(DaliLink& link, const ArchiveGrids& grids, const std::function<bool(int)>& progress)
{
    for (int a = 0; a < 64; ++a) {
        if (progress && !progress(a))
            return;
        uint8_t answer = 0;
        if (!query(link, cmd::QueryBallast, 0, a, answer))
            continue;
        for (int s = 0; s < 16; ++s) {
            bool ok = false;
            const int level = grids.scenes[a][s].toInt(&ok);
            uint8_t dtr = static_cast<uint8_t>(ok && level >= 0 && level <= 254 ? level : 255);
            if (grids.scenes[a][s] == QLatin1String("?"))
                continue;
            link.SendDALICommand(cmd::Dtr, dtr, kBroadcast, 0, nullptr);
            uint8_t scene = static_cast<uint8_t>(s);
            link.SendDALICommand(cmd::StoreDtrAsScene, scene, kShort, static_cast<int16_t>(a), nullptr);
        }
        for (int g = 0; g < 16; ++g) {
            const QString& cell = grids.groups[a][g];
            if (cell != QLatin1String("0") && cell != QLatin1String("1"))
                continue;
            uint8_t group = static_cast<uint8_t>(g);
            link.SendDALICommand(cell == QLatin1String("1") ? cmd::AddToGroup : cmd::RemoveFromGroup, group, kShort,
                                 static_cast<int16_t>(a), nullptr);
        }
    }
}

} // namespace tvk::dali
