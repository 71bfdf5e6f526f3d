#include "app/station/TerminalResource.h"

#include <QDir>

#include "platform/files/BoundedRead.h"
#include "platform/forms/MsgBox.h"
#include "platform/xml/Xml.h"

namespace tvk::station {

namespace {

std::vector<TermResRow> rowsOf(const xml::Document& doc)
{
    std::vector<TermResRow> rows;
    for (const xml::Node& t : doc.selectNodes(QStringLiteral("/TerminalResource/TermTyp"))) {
        TermResRow row;
        row.terminal = t.attribute(QStringLiteral("Terminal"));
        row.extension = t.attribute(QStringLiteral("Extension"));
        row.desc1031 = t.attribute(QStringLiteral("Desc1031"));
        row.desc1033 = t.attribute(QStringLiteral("Desc1033"));
        row.icon = t.attribute(QStringLiteral("Icon"));
        row.progId = t.attribute(QStringLiteral("ProgID"));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

QString TerminalResource::filePath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("TerminalResource.xml"));
}

bool TerminalResource::fLoadTerminalResource()
{
    // The file is read again for every terminal of a scan: its own bound, a generous multiple of
    // the shipped file, keeps a scan quick whatever the file holds.
    xml::Document doc;
    QByteArray bytes;
    QString why;
    const bool read = !m_programFolder.isEmpty() && files::readBoundedFile(filePath(), kMaxFileBytes, bytes, &why);
    if (!read || !doc.loadBytes(bytes)) {
        m_lastError = m_programFolder.isEmpty() ? QStringLiteral("no program folder")
                      : !read                   ? why
                                                : filePath() + QStringLiteral(": ") + doc.parseError().text();
        forms::MsgBox::show(nullptr, QStringLiteral("Cannot load TerminalResource.XML"), QStringLiteral("Tarvik"),
                            forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
        return false;
    }
    m_rows = rowsOf(doc);
    m_lastError.clear();
    return true;
}

bool TerminalResource::loadXml(const QString& text)
{
    xml::Document doc;
    if (!doc.loadXML(text)) {
        m_lastError = doc.parseError().text();
        return false;
    }
    m_rows = rowsOf(doc);
    m_lastError.clear();
    return true;
}

bool TerminalResource::cellMatches(const QString& cell, int value)
{
    bool ok = false;
    const double number = cell.trimmed().toDouble(&ok);
    return !ok || number == static_cast<double>(value);
}

std::vector<TermResRow> TerminalResource::matchingRows(int terminal, int extension) const
{
    std::vector<TermResRow> found;
    for (const TermResRow& row : m_rows) {
        if (found.size() == kMaxMatchingRows)
            break;
        if (cellMatches(row.terminal, terminal) && cellMatches(row.extension, extension))
            found.push_back(row);
    }
    return found;
}

} // namespace tvk::station
