#pragma once
// The terminal resource catalogue "TerminalResource.xml" of the program folder: per terminal type
// and order-number extension, the view entry that the description builder puts into a terminal's
// CfgTool/Views. Read into a table in document order.
//
//   <TerminalResource>
//     <TermTyp Terminal="3052" Extension="0" Desc1031="..." Desc1033="..." Icon="41"
//              ProgID="TvkTermViews.clsQT3052" UserData="0"/>
//   </TerminalResource>
#include <optional>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QString>

namespace tvk::station {

// One row of the table; a missing attribute leaves its cell empty.
struct TermResRow {
    QString terminal;    // gstrTermResTerminal
    QString extension;   // gstrTermResExtension
    QString desc1031;    // gstrTermResDesc1031
    QString desc1033;    // gstrTermResDesc1033
    QString icon;        // gstrTermResIcon
    QString progId;      // gstrTermResProgID
};

class TerminalResource {
public:
    TerminalResource() = default;
    explicit TerminalResource(const QString& programFolder) : m_programFolder(programFolder) {}

    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    QString programFolder() const { return m_programFolder; }
    // <program folder>/TerminalResource.xml
    QString filePath() const;

    // modDevice.fLoadTerminalResource: makes the table anew from the file, which is read again only
    // when it changed since it was last read (another file, size or times): a scan asks for it at
    // every terminal. When the file cannot be
    // loaded (missing, not well-formed) the message box "Cannot load TerminalResource.XML" (title
    // "Tarvik", OK) is shown, the table keeps its previous rows and the result is false;
    // lastError() then says why. A file larger than kMaxFileBytes counts as one that cannot be
    // loaded (the shipped file is about 10 KB).
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    bool fLoadTerminalResource();
    // The same from a text (no message box); false and the table unchanged when it is not well-formed.
    bool loadXml(const QString& text);

    // glngTermResCount: the number of rows.
    int glngTermResCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<TermResRow>& rows() const { return m_rows; }

    // The rows, in table order, that match a terminal type and order-number extension. A cell
    // matches when it equals the value as a number; a cell that is not a number (the empty text
    // included) matches any value. At most kMaxMatchingRows rows, the first ones: each becomes a
    // view entry in every channel of the terminal, so a file of rows matching every terminal
    // would otherwise ask a scan for millions of entries.
    static constexpr size_t kMaxMatchingRows = 16;
    std::vector<TermResRow> matchingRows(int terminal, int extension) const;
    static bool cellMatches(const QString& cell, int value);

    QString lastError() const { return m_lastError; }

private:
    void setRows(std::vector<TermResRow> rows);

    QString m_programFolder;
    std::vector<TermResRow> m_rows;
    // The cells of each row as numbers (none: no number, matches any value), taken once.
    std::vector<std::pair<std::optional<double>, std::optional<double>>> m_numbers;
    QString m_lastError;
    QString m_readPath;       // the file the rows were last read from, empty when from a text
    QByteArray m_readStamp;   // what identifies the file as it was then read
};

} // namespace tvk::station
