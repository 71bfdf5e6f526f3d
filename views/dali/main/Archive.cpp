#include "views/dali/main/Archive.h"

#include <array>

#include <cmath>
#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QXmlStreamWriter>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"
#include "platform/xml/Xml.h"
#include "views/dali/protocol/DaliStrings.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::dali {

namespace {

const QString kArchiveDeviceName = QStringLiteral("Kastel NW9550");
// The cell of a value not known (an upload that got no answer).
const QString kUnknownCell = QStringLiteral("?");

// A query's result: kOk with the answer, the send's failure, or the receive's result.
int16_t archiveQuery(DaliLink& link, int16_t id, uint8_t data, int address, uint8_t& answer)
{
    const int16_t sent = link.SendDALICommand(id, data, kShort, static_cast<int16_t>(address), nullptr);
    if (sent != kOk)
        return sent;
    return link.ReceiveDALIData(answer, nullptr);
}

// The number a cell holds: digits with an optional sign and fraction (the interface language's
// decimal separator, a comma in German, or "."), blanks around them; nothing for any other text.
std::optional<double> cellNumber(const QString& cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QLocale interfaceLanguage(english() ? QLocale::English : QLocale::German);
    for (const QLocale& locale : {interfaceLanguage, QLocale::c()}) {
        QLocale l = locale;
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = l.toDouble(t, &ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

// What a cell converts to: the number rounded to the nearest whole number (a half to the even
// one); nothing for a cell that holds no number. A number outside the range is a fault.
struct CellRange {
    int min;
    int max;
};
constexpr CellRange kByte{0, 255};
constexpr CellRange kFileGroup{-32768, 32767};

std::optional<int> cellValue(const QString& cell)
{
    const std::optional<double> v = cellNumber(cell);
    if (!v)
        return std::nullopt;
    return static_cast<int>(std::nearbyint(*v));
}

} // namespace

QString ArchiveCellFault::text(bool german) const
{
    const QString caption = german ? QStringLiteral("%1 %2 von Adresse %3").arg(group ? QStringLiteral("Gruppe") : QStringLiteral("Szene"))
                                   : QStringLiteral("%1 %2 of address %3").arg(group ? QStringLiteral("Group") : QStringLiteral("Scene"));
    const QString field = caption.arg(index).arg(address);
    const int32_t languageId = german ? 7 : 9;
    if (noNumber)
        return notANumberReason(field, cell, QString::number(min), QString::number(max), languageId);
    if (notWhole) {
        const double v = cellNumber(cell).value_or(0);
        return notWholeReason(field, cell, QString::number(min), QString::number(max), v < min || v > max, languageId);
    }
    return outOfRangeReason(field, cell, QString::number(min), QString::number(max), languageId);
}

std::optional<ArchiveCellFault> archiveCellFault(const ArchiveGrids& grids, ArchiveUse use)
{
    const CellRange groupRange = use == ArchiveUse::Save ? kFileGroup : kByte;
    for (int a = 0; a < 64; ++a) {
        for (const bool group : {false, true}) {
            const CellRange range = group ? groupRange : kByte;
            for (int n = 0; n < 16; ++n) {
                const QString& cell = (group ? grids.groups : grids.scenes)[a][n];
                const QString text = cell.trimmed();
                if (text.isEmpty() || text == kUnknownCell)
                    continue;
                const std::optional<double> v = cellNumber(cell);
                if (!v)
                    return ArchiveCellFault{group, a, n, text, range.min, range.max, true};
                // A cell holds a whole number: a fraction would be rounded into a value not typed.
                if (*v != std::trunc(*v))
                    return ArchiveCellFault{group, a, n, text, range.min, range.max, false, true};
                if (*v < range.min || *v > range.max)
                    return ArchiveCellFault{group, a, n, text, range.min, range.max};
            }
        }
    }
    return std::nullopt;
}

namespace {

// A cell of the grids that holds a number fitting a data byte (the grids are checked first).
bool archiveCellByte(const QString& cell, uint8_t& value)
{
    const std::optional<int> v = cellValue(cell);
    if (!v || *v < kByte.min || *v > kByte.max)
        return false;
    value = static_cast<uint8_t>(*v);
    return true;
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
    // Written as UTF-8 bytes, so that the declaration names the encoding.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("physicaltree"));
    w.writeAttribute(QStringLiteral("generator"), QStringLiteral("Halvren Tarvik"));
    w.writeAttribute(QStringLiteral("version"), version);
    w.writeAttribute(QStringLiteral("revision"), QString());
    w.writeStartElement(QStringLiteral("hub"));
    w.writeStartElement(QStringLiteral("devices"));
    w.writeStartElement(QStringLiteral("device"));
    w.writeAttribute(QStringLiteral("name"), kArchiveDeviceName);
    w.writeStartElement(QStringLiteral("loops"));
    w.writeStartElement(QStringLiteral("loop"));
    w.writeStartElement(QStringLiteral("ballasts"));
    for (int a = 0; a < 64; ++a) {
        std::vector<std::pair<int, int>> scenes;
        std::vector<int> groups;
        for (int s = 0; s < 16; ++s) {
            const std::optional<int> level = cellValue(grids.scenes[a][s]);
            if (level && *level >= 0 && *level < 255)
                scenes.push_back({s, *level});
        }
        for (int g = 0; g < 16; ++g) {
            const std::optional<int> member = cellValue(grids.groups[a][g]);
            if (member && *member != 0)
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
    return QString::fromUtf8(bytes);
}

bool saveArchive(const QString& path, const ArchiveGrids& grids, const QString& version, QString* error)
{
    if (const std::optional<ArchiveCellFault> fault = archiveCellFault(grids, ArchiveUse::Save)) {
        if (error)
            *error = fault->text(!english());
        return false;
    }
    // The file is replaced only once it was written whole.
    QString why;
    if (!files::writeWholeFile(path, archiveXml(grids, version).toUtf8(), &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

namespace {

bool readArchive(const xml::Document& doc, ArchiveGrids& grids)
{
    const xml::Node loop = doc.selectSingleNode(
        QStringLiteral("/physicaltree/hub/devices/device[@name='%1']/loops/loop").arg(kArchiveDeviceName));
    if (loop.isNull())
        return true;
    // One pass over the ballasts: the first of each address (written as the plain number) counts.
    std::array<xml::Node, 64> ballasts{};
    for (const xml::Node& ballast : loop.selectNodes(QStringLiteral("./ballasts/ballast"))) {
        const QString address = ballast.attribute(QStringLiteral("address"));
        bool ok = false;
        const int a = address.toInt(&ok);
        if (ok && a >= 0 && a < 64 && address == QString::number(a) && ballasts[size_t(a)].isNull())
            ballasts[size_t(a)] = ballast;
    }
    for (int a = 0; a < 64; ++a) {
        grids.scenes[a].fill(QString());
        grids.groups[a].fill(QStringLiteral("0"));
        const xml::Node& ballast = ballasts[size_t(a)];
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

} // namespace

bool parseArchive(const QString& text, ArchiveGrids& grids, QString* error)
{
    xml::Document doc;
    if (!doc.loadXML(text)) {
        if (error)
            *error = doc.parseError().text();
        return false;
    }
    return readArchive(doc, grids);
}

bool parseArchiveBytes(const QByteArray& bytes, ArchiveGrids& grids, QString* error)
{
    xml::Document doc;
    if (!doc.loadBytes(bytes)) {
        if (error)
            *error = doc.parseError().text();
        return false;
    }
    return readArchive(doc, grids);
}

bool loadArchive(const QString& path, ArchiveGrids& grids, QString* error)
{
    QByteArray bytes;
    if (!files::readBoundedFile(path, xml::kMaxFileBytes, bytes, error))
        return false;
    ArchiveGrids read = grids;
    if (!parseArchiveBytes(bytes, read, error))
        return false;
    grids = read;
    return true;
}

int16_t uploadArchive(DaliLink& link, ArchiveGrids& grids, const std::function<bool(int)>& progress)
{
    for (int a = 0; a < 64; ++a) {
        bool answered = true;
        for (int s = 0; s < 16 && answered; ++s) {
            uint8_t level = 0;
            const int16_t r = archiveQuery(link, cmd::QuerySceneLevel, static_cast<uint8_t>(s), a, level);
            if (stationSilent(r))
                return r;
            answered = r == kOk;
            if (answered) {
                grids.scenes[a][s] = level > 254 ? QString() : QString::number(level);
            } else {
                // An address that misses a scene query is unreadable as a whole: no row mixes
                // levels read with "?", and the rest of its queries are not sent.
                grids.scenes[a].fill(kUnknownCell);
                grids.groups[a].fill(kUnknownCell);
            }
            if (progress && !progress(a * 16 + s + 1))
                return kOk;
        }
        if (!answered)
            continue;
        // A failed group query leaves "?" (never "0"), so that a later download does not take the
        // device out of groups it was never asked about.
        for (int half = 0; half < 2; ++half) {
            uint8_t bits = 0;
            const int16_t r = archiveQuery(link, half == 0 ? cmd::QueryGroups0to7 : cmd::QueryGroups8to15, 0, a, bits);
            if (stationSilent(r))
                return r;
            for (int b = 0; b < 8; ++b)
                grids.groups[a][half * 8 + b] = r == kOk ? QString::number((bits >> b) & 1) : kUnknownCell;
        }
    }
    return kOk;
}

bool downloadArchive(DaliLink& link, const ArchiveGrids& grids, const std::function<bool(int)>& progress, QString* error,
                     int16_t* stoppedBy, bool* stoppedAfterSend)
{
    if (stoppedBy)
        *stoppedBy = kOk;
    if (stoppedAfterSend)
        *stoppedAfterSend = false;
    // The first result that says the station did not answer stops the download; a command (not a
    // query) stopped once its frame was handed over may have gone out.
    auto stops = [&link, stoppedBy, stoppedAfterSend](int16_t result, bool command = true) {
        if (!stationSilent(result))
            return false;
        if (stoppedBy)
            *stoppedBy = result;
        if (stoppedAfterSend)
            *stoppedAfterSend = command && link.frameHandedOver();
        return true;
    };
    if (const std::optional<ArchiveCellFault> fault = archiveCellFault(grids, ArchiveUse::Download)) {
        if (error)
            *error = fault->text(!english());
        return false;
    }
    for (int a = 0; a < 64; ++a) {
        if (progress && !progress(a * 32))
            return true;
        uint8_t answer = 0;
        const int16_t there = archiveQuery(link, cmd::QueryBallast, 0, a, answer);
        if (stops(there, false))
            return true;
        if (there != kOk)
            continue;
        const auto address = static_cast<int16_t>(a);
        // Scene cells: a level, empty for "not in the scene" (DTR 255); "?" (not known) is left
        // alone.
        for (int s = 0; s < 16; ++s) {
            if (progress && !progress(a * 32 + s))
                return true;
            const QString& cell = grids.scenes[a][s];
            uint8_t level = 255;
            if (!cell.isEmpty() && !archiveCellByte(cell, level))
                continue;
            const int16_t dtr = link.SendDALICommand(cmd::Dtr, level, kBroadcast, 0, nullptr);
            if (stops(dtr))
                return true;
            if (dtr != kOk)
                continue;
            uint8_t scene = static_cast<uint8_t>(s);
            if (stops(link.SendDALICommand(cmd::StoreDtrAsScene, scene, kShort, address, nullptr)))
                return true;
        }
        // Group cells: any number other than 0 is a member, 0 is none; "?" and empty cells are left
        // alone.
        for (int g = 0; g < 16; ++g) {
            if (progress && !progress(a * 32 + 16 + g))
                return true;
            uint8_t member = 0;
            if (!archiveCellByte(grids.groups[a][g], member))
                continue;
            uint8_t group = static_cast<uint8_t>(g);
            if (stops(link.SendDALICommand(member != 0 ? cmd::AddToGroup : cmd::RemoveFromGroup, group, kShort, address,
                                           nullptr)))
                return true;
        }
    }
    return true;
}

} // namespace tvk::dali
