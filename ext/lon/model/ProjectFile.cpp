/*
 * Opens and saves project files and produces the text export. Opening reads a limited number of
 * bytes, and readProjectRecord checks size, magic, checksum and count in that order before the
 * caller's project is touched. Saving sets the magic and the checksum first, then writes the
 * record. The export is built as one string with plain line feeds, which writeTextFile converts on
 * the way out. Failures go back to the caller as a result or a text.
 */
#include "ext/lon/model/ProjectFile.h"

#include <QFile>
#include <QFileInfo>

#include "ext/lon/model/SnvtList.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"

namespace tvk::lon {

namespace {

const QString kCopyright = QStringLiteral("QT6251 LON project - Copyright (c) Halvren. All rights reserved.");

QString withLastPointCut(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

} // namespace

OpenResult readProjectRecord(const QByteArray& bytes, LonProject& project)
{
    LonProject p;
    if (!LonProject::fromBytes(bytes, p))
        return OpenResult::Damaged;
    // Only this magic has its checksum compared. The old one is accepted without a comparison, and
    // any other value is refused.
    if (p.magic == kMagicChecked) {
        // The checksum was computed with its own field at 0, as saveProjectFile does it, so bytes
        // 2 and 3 are cleared in a copy before the sum is repeated.
        QByteArray zeroed = bytes;
        zeroed[2] = 0;
        zeroed[3] = 0;
        if (ProjectChecksum(zeroed) != p.checksum)
            return OpenResult::DamagedChecksum;
    } else if (p.magic != kMagicOld) {
        return OpenResult::Damaged;
    }
    // Must come before the project is handed over, since used() spans as many records as count
    // says and the array has 62.
    if (p.count > kMaxNv)
        return OpenResult::BadCount;
    project = p;
    return OpenResult::Ok;
}

OpenResult openProjectFile(const QString& path, LonProject& project)
{
    // A device or a pipe is no project: it is not read (nor waited on). Up to one record and one
    // byte more, so that a longer file is not taken for a record.
    QByteArray bytes;
    if (!files::readBoundedFile(path, kProjectSize + 1, bytes)) {
        // A longer regular file is a damaged project, as a record with bytes after it is.
        const QFileInfo info(path);
        // A file of 1769 bytes is within the read limit and fails by its size in
        // readProjectRecord, so this test begins above that.
        return info.isFile() && info.size() > kProjectSize + 1 ? OpenResult::Damaged : OpenResult::Unreadable;
    }
    return readProjectRecord(bytes, project);
}

QString openResultText(OpenResult result)
{
    switch (result) {
    case OpenResult::Unreadable: return QStringLiteral("sorry, the file could not be read.");
    case OpenResult::Damaged: return QStringLiteral("sorry, file is damaged.");
    case OpenResult::DamagedChecksum: return QStringLiteral("sorry, file is damaged! (chksum).");
    case OpenResult::Ok:
    case OpenResult::BadCount: break;
    }
    return {};
}

QString pathWithExtension(const QString& chosen, const QString& extension)
{
    // Only the file name is searched, so a point in a folder name is not taken for an extension:
    // "v1.2/plant" becomes "v1.2/plant.hlc". Mixed case does not count, and "plant.Hlc" becomes
    // "plant.Hlc.hlc".
    const QString name = QFileInfo(chosen).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    if (dot >= 0 && (ext == extension || ext == extension.toUpper()))
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

QString projectSavePath(const QString& chosen) { return pathWithExtension(chosen, QStringLiteral("hlc")); }

QString textExportPath(const QString& chosen)
{
    const QFileInfo info(chosen);
    // Cutting off the length of the file name leaves the folder exactly as it was given:
    // "a/plant.v2.hlc" becomes "a/plant.v2.txt".
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + withLastPointCut(info.fileName()) + QStringLiteral(".txt");
}

bool saveProjectFile(const QString& path, LonProject& project, QString* error)
{
    project.magic = kMagicChecked;
    // The field must be 0 while the sum runs, because readProjectRecord clears it too. The record
    // is then built a second time so that it contains the result.
    project.checksum = 0;
    project.checksum = ProjectChecksum(project.toBytes());
    return files::writeWholeFile(path, project.toBytes(), error);
}

QString calendarText(const QDateTime& when)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date must be valid: dayOfWeek counts from 1 for Monday and month from 1, but both are 0
    // for an invalid date, which would index before the arrays. The fixed names keep the text
    // English under any locale.
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]), QLatin1String(months[d.month() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char(' '))
        .arg(t.toString(QStringLiteral("HH:mm:ss")))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString snvtNameOf(const SnvtList& snvt, const NvRecord& record)
{
    const SnvtEntry* e = snvt.at(record.snvtIndex);
    return e ? e->name : QStringLiteral("?");
}

QString textExportLine(const NvRecord& record, const QString& typeName)
{
    QString line = record.id < 10 ? QStringLiteral("\n %1").arg(record.id) + QString(53, QLatin1Char(' '))
                                  : QStringLiteral("\n%1").arg(record.id) + QString(54, QLatin1Char(' '));
    // Position 0 is the line feed, so 6, 26 and 51 are columns 5, 25 and 50, where the heading in
    // textExport has its titles. The inserts must go from left to right, as each pushes the blanks
    // behind it along. "nvoName2" fills 6 to 13, and the type then starts at 26 with blanks
    // between.
    line.insert(6, NameToText(record.name));
    line.insert(26, typeName);
    line.insert(51, record.isOutput() ? QStringLiteral("OUT") : QStringLiteral("IN"));
    return line;
}

QString textExport(const LonProject& project, const SnvtList& snvt, const QString& projectPath, const QDateTime& when)
{
    int inputs = 0;
    for (const NvRecord& r : project.used())
        inputs += r.isOutput() ? 0 : 1;
    const ProgramId& id = project.programId;
    QString t;
    t += QStringLiteral("Creation-Date: %1\n\n").arg(calendarText(when));
    t += QStringLiteral("Project-Name: %1\n\n").arg(project.nameText());
    QString idText;
    // Each byte is padded to two digits, so 0x02 appears as "02", and the separator precedes every
    // byte but the first.
    for (size_t i = 0; i < id.size(); ++i)
        idText += (i ? QStringLiteral(":") : QString()) + QStringLiteral("%1").arg(id[i], 2, 16, QLatin1Char('0')).toUpper();
    t += QStringLiteral("Prog-ID: %1\n\n").arg(idText);
    t += QStringLiteral("related QT6251-Project-File: %1 \n\n").arg(projectPath);
    t += QStringLiteral("SNVT-Count: %1 (%2IN/%3OUT)\n").arg(project.count).arg(inputs).arg(project.count - inputs);
    const QString stars(56, QLatin1Char('*'));
    t += QStringLiteral("\n") + stars + QStringLiteral("\n");
    t += QStringLiteral("ID   NAME                SNVT-Type                IN/OUT\n");
    // No line feed follows here, since each variable's line brings its own in front.
    t += stars;
    for (const NvRecord& r : project.used())
        t += textExportLine(r, snvtNameOf(snvt, r));
    t += QStringLiteral("\n\n") + kCopyright + QStringLiteral("\n");
    return t;
}

bool writeTextFile(const QString& path, const QString& text, QString* error)
{
    QString crlf = text;
    // The text must come with lone line feeds: a CR LF already in it would get a second CR.
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return files::writeWholeFile(path, crlf.toLatin1(), error);
}

QString notWrittenText(const QString& path, const QString& reason)
{
    return QStringLiteral("sorry, the file \"%1\" could not be written: %2.").arg(path, reason);
}

} // namespace tvk::lon
