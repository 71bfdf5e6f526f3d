/*
 * Loads a table of terminal view entries from XML and looks up the rows for a type and extension.
 * Both load paths, from the file and from a text, parse first and only then hand the rows to
 * setRows(), so a failed load leaves the table as it was. setRows() also fills a parallel list of
 * parsed numbers, which matchingRows() reads by the same index. A remembered path and stamp let
 * repeated file loads return without parsing.
 */
#include "app/station/TerminalResource.h"

#include <cmath>
#include <limits>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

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

// The file's identity and state: device, inode, size, modification and change times; empty when
// it cannot be looked at.
QByteArray fileStamp(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The separators keep neighbouring numbers apart: without them size 12 with time 3 would read
    // the same as size 1 with time 23.
    return QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino)) + ' '
        + QByteArray::number(qlonglong(st.st_size)) + ' ' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qlonglong(st.st_ctim.tv_sec))
        + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

} // namespace

QString TerminalResource::filePath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("TerminalResource.xml"));
}

bool TerminalResource::fLoadTerminalResource()
{
    // The file is asked for at every terminal of a scan: read again only when it changed, and
    // within its own bound, a generous multiple of the shipped file.
    const QByteArray stamp = m_programFolder.isEmpty() ? QByteArray() : fileStamp(filePath());
    // An empty stamp never counts as unchanged, so a file that cannot be looked at goes on to the
    // read and its error report.
    if (!stamp.isEmpty() && stamp == m_readStamp && filePath() == m_readPath) {
        m_lastError.clear();
        return true;
    }
    xml::Document doc;
    QByteArray bytes;
    QString why;
    // The folder test comes first because an empty folder would make filePath() point into the
    // current directory.
    const bool read = !m_programFolder.isEmpty() && files::readBoundedFile(filePath(), kMaxFileBytes, bytes, &why);
    if (!read || !doc.loadBytes(bytes)) {
        m_lastError = m_programFolder.isEmpty() ? QStringLiteral("no program folder")
                      : !read                   ? why
                                                : filePath() + QStringLiteral(": ") + doc.parseError().text();
        // A failure records no stamp, so the next call tries the file again and, if that fails
        // too, shows the box again.
        forms::MsgBox::show(nullptr, QStringLiteral("Cannot load TerminalResource.XML"), QStringLiteral("Tarvik"),
                            forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
        return false;
    }
    setRows(rowsOf(doc));
    m_lastError.clear();
    // A stamp taken after the read that differs from the one before leaves the next call to read.
    m_readPath = filePath();
    m_readStamp = fileStamp(m_readPath) == stamp ? stamp : QByteArray();
    return true;
}

bool TerminalResource::loadXml(const QString& text)
{
    xml::Document doc;
    if (!doc.loadXML(text)) {
        m_lastError = doc.parseError().text();
        return false;
    }
    setRows(rowsOf(doc));
    m_lastError.clear();
    // Forgetting the file makes the next fLoadTerminalResource() read it again instead of taking
    // these rows for the file's.
    m_readPath.clear();
    m_readStamp.clear();
    return true;
}

void TerminalResource::setRows(std::vector<TermResRow> rows)
{
    // Rows and numbers are replaced together, since matchingRows() relies on both having the same
    // length and order.
    m_rows = std::move(rows);
    m_numbers.clear();
    m_numbers.reserve(m_rows.size());
    const auto number = [](const QString& cell) {
        bool ok = false;
        const double v = cell.trimmed().toDouble(&ok);
        // No number means a wildcard: Terminal "3052" with an empty Extension gives (3052, none)
        // and matches type 3052 with any extension.
        return ok ? std::optional<double>(v) : std::nullopt;
    };
    for (const TermResRow& row : m_rows)
        m_numbers.emplace_back(number(row.terminal), number(row.extension));
}

bool TerminalResource::cellMatches(const QString& cell, int value)
{
    bool ok = false;
    const double number = cell.trimmed().toDouble(&ok);
    // " 3052 " equals 3052 after trimming, while "3052.5" is a number and so matches no whole
    // value.
    return !ok || number == static_cast<double>(value);
}

std::vector<TermResRow> TerminalResource::matchingRows(int terminal, int extension) const
{
    // As cellMatches, with the cells' numbers taken once.
    const auto matches = [](const std::optional<double>& cell, int value) {
        return !cell || *cell == static_cast<double>(value);
    };
    std::vector<TermResRow> found;
    // The limit is tested before each row, so the search ends at the sixteenth match and later
    // rows are left out without notice.
    for (size_t i = 0; i < m_rows.size() && found.size() < kMaxMatchingRows; ++i)
        if (matches(m_numbers[i].first, terminal) && matches(m_numbers[i].second, extension))
            found.push_back(m_rows[i]);
    return found;
}

} // namespace tvk::station
