/*
 * Builds a table of component files with their versions and carries it to and from an XML file.
 * The data runs from readReport (the old text) through VersionRefresh (its names),
 * fFillVersionList (names and versions) and XMLschreiben (the new text) to saveReport. Each step
 * works only on its arguments, so the caller passes the results along. Rows are matched by
 * position alone: index i means the same row in every step. Reading problems end as empty texts or
 * names, while saveReport is the step that reports failure.
 */
#include "app/shell/ResourceReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/LineBreak.h"
#include "platform/paths/AppPaths.h"
#include "platform/version/ComponentVersion.h"
#include "platform/xml/Xml.h"

namespace tvk::app {

namespace {

using forms::kCrLf;

} // namespace

ResourceReport::Folders ResourceReport::Folders::current()
{
    Folders f;
    // applicationDirPath needs an application object; without one the current folder stands in.
    f.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    f.componentFolder = paths::libraryFolder();
    return f;
}

QString ResourceReport::noInformation()
{
    return QStringLiteral("Keine Information");
}

const QStringList& ResourceReport::deliverables()
{
    // The position in this list is the row number, so an entry put in the middle shifts the rows
    // after it. The length has to match kFixedRows: with fewer entries the last fixed rows would
    // get no file name.
    static const QStringList list{
        QStringLiteral("Tarvik"),        QStringLiteral("HvGfxSvr"),        QStringLiteral("HvConfigTerm"),
        QStringLiteral("HvDcNelm"),      QStringLiteral("HvDcCOM"),         QStringLiteral("HvDcSIE"),
        QStringLiteral("HvDevSrv"),      QStringLiteral("HvFirmwareSrv"),   QStringLiteral("HvMapping"),
        QStringLiteral("Edt32x30"),      QStringLiteral("HvChanSrv"),       QStringLiteral("TvkPanelViews"),
        QStringLiteral("TvkGrid"),       QStringLiteral("TvkBoxViews"),     QStringLiteral("TvkTermHw"),
        QStringLiteral("TvkTermQT6481"), QStringLiteral("TvkTermQT6401"),   QStringLiteral("TvkTermViews"),
        QStringLiteral("HvOffline"),     QStringLiteral("HvReportSrv"),     QStringLiteral("AppLibSix"),
        QStringLiteral("TvkPlcVars"),
    };
    return list;
}

QString ResourceReport::fileNameOfRow(int row)
{
    if (row == 0)
        return deliverables().first();
    if (row < 0 || row >= deliverables().size())
        return {};
    return QStringLiteral("lib") + deliverables()[row] + QStringLiteral(".so");
}

QString ResourceReport::reportPath()
{
    return paths::userDataFile(QStringLiteral("Report/ResourceReport.xml"));
}

QString ResourceReport::builtInVersion(const QString& deliverable)
{
    if (deliverable != QLatin1String("HvDcNelm") && deliverable != QLatin1String("HvDcCOM"))
        return noInformation();
    const auto v = version::readFileVersion(version::platformLibraryPath(), deliverable);
    return v ? v->fileVersion() : noInformation();
}

QString ResourceReport::fGetFileVersion(const QString& path)
{
    const auto v = version::readFileVersion(path);
    return v ? v->fileVersion() : noInformation();
}

// One bad character refuses the whole name; nothing is stripped. "a/b.so" and "C:b.so" fail,
// "libb.so" passes. Backslash and colon are refused too, although a file name may hold them on
// this platform.
bool ResourceReport::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            return false;
    }
    return xml::isXmlText(name);
}

QStringList ResourceReport::VersionRefresh(const QString& text)
{
    QStringList names;
    xml::Document doc;
    // A report written before the writer escaped U+FFFE and U+FFFF may hold them as they are: the
    // rows are read without those characters, and a name that held one is dropped.
    const bool loaded = !text.trimmed().isEmpty() && doc.loadXML(text);
    const bool repaired = !loaded && !text.trimmed().isEmpty() && doc.loadXML(xml::replaceRefusedCharacters(text));
    if (loaded || repaired) {
        for (const xml::Node& files : doc.selectNodes(QStringLiteral("SESSION/FILES"))) {
            if (names.size() == kRows)
                break;
            const QString name = files.attribute(QStringLiteral("FILENAME"));
            // The replacement character marks damage only after the repair. In a text that loaded
            // as it stands it is an ordinary character, and the name is kept.
            const bool damaged = repaired && name.contains(QChar(QChar::ReplacementCharacter));
            // A refused name still takes its place as an empty text. Skipping it would move the
            // later names up, and row 23 would be read as row 22.
            names << (isPlainFileName(name) && !damaged ? name : QString());
        }
    }
    while (names.size() < kRows)
        names << QString();
    return names;
}

QString ResourceReport::XMLschreiben(const QList<Row>& rows)
{
    // No encoding is declared, which in XML means UTF-8; this must agree with the toUtf8 in
    // saveReport.
    QString text = QStringLiteral("<?xml version=\"1.0\" ?>") + kCrLf;
    text += QStringLiteral("<SESSION DESC1031=\"Resource Report\">") + kCrLf;
    for (int i = 0; i < kRows; ++i) {
        // The report gets kRows entries whatever the list holds: 2 rows give 2 filled and 31 empty
        // entries, and rows past the 33rd are left out.
        const Row row = i < rows.size() ? rows[i] : Row();
        text += QStringLiteral("\t<FILES FILENAME=\"") + xml::escapeText(row.fileName) + QStringLiteral("\" VERSION=\"")
            + xml::escapeText(row.version) + QStringLiteral("\"></FILES>") + kCrLf;
    }
    text += QStringLiteral("</SESSION>");
    return text;
}

QString ResourceReport::readReport(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        // WriteOnly would empty an existing file, so this open is reached only when the file is
        // missing. Its failure changes nothing for the caller, who gets the empty text either way.
        if (QFileInfo(QFileInfo(path).absolutePath()).isDir() && file.open(QIODevice::WriteOnly))
            file.close();
        return {};
    }
    // A report that is no regular file, or larger than any XML file the program reads, is not read.
    QByteArray bytes;
    if (!files::readBoundedFile(path, xml::kMaxFileBytes, bytes))
        return {};
    // Decoded as the file declares; bytes that are not valid in that encoding are read as they
    // always were, as UTF-8 with each bad byte replaced, so that the names around them are kept.
    QString text;
    if (!xml::decodeFileBytes(bytes, &text))
        text = QString::fromUtf8(bytes);
    return text;
}

bool ResourceReport::saveReport(const QString& path, const QString& text, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return files::writeWholeFile(path, (text + kCrLf).toUtf8(), error);
}

QList<ResourceReport::Row> ResourceReport::fFillVersionList(const QStringList& previousNames, const Folders& folders)
{
    QList<Row> rows;
    for (int i = 0; i < kRows; ++i) {
        Row row;
        if (i < kFixedRows)
            row.fileName = fileNameOfRow(i);
        else if (i < previousNames.size() && isPlainFileName(previousNames[i]))
            row.fileName = previousNames[i];
        rows << row;
    }
    rows[0].version = fGetFileVersion(QDir(folders.programFolder).filePath(rows[0].fileName));
    for (int i = 1; i < kRows; ++i) {
        // A row without a name keeps an empty version too, not the "no information" text.
        if (rows[i].fileName.isEmpty())
            continue;
        // The name stays inside the component folder, also through links.
        const QString path = paths::resolveInside(folders.componentFolder, rows[i].fileName);
        rows[i].version = path.isEmpty() ? noInformation() : fGetFileVersion(path);
        // The lookup takes the bare deliverable name, not the file name: row 3 without a readable
        // "libHvDcNelm.so" asks for "HvDcNelm". Rows from the previous report have no such
        // fallback.
        if (i < kFixedRows && rows[i].version == noInformation())
            rows[i].version = builtInVersion(deliverables()[i]);
    }
    return rows;
}

} // namespace tvk::app
