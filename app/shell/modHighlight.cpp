/*
 * Colours a fixed list of keywords in a text, either as RTF source or directly in a QTextEdit.
 * Both ways share marked(), which puts private use characters around the hits; highlightRtf turns
 * these into control words, while highlightRuns turns them into coloured pieces that
 * fHighlightText inserts. The tables live in function-local statics, filled on first use or by an
 * explicit fInitHighlight.
 */
#include "app/shell/modHighlight.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace tvk::app::modHighlight {

namespace {

struct Tables {
    std::array<QColor, 4> colours;
    std::array<Keyword, 26> keywords;
    QString colourText;
};

Tables& tables()
{
    static Tables t;
    return t;
}

bool& initialised()
{
    static bool done = false;
    return done;
}

void ensureTables()
{
    if (!initialised())
        fInitHighlight();
}

// Markers of the run boundaries while the keywords are replaced: characters of the private use
// area, which no keyword holds. The input is freed of them first.
constexpr char16_t kRunStart = 0xE000;   // start of a run: the plain run prefix
constexpr char16_t kColourBase = 0xE010; // kColourBase + n: the run's colour n

// With "<" in colour 1, "a<b" becomes a, run start, colour 1, <, run start, b. Each keyword
// searches the text with the earlier markers already in it, so a keyword that spans an earlier hit
// is no longer found; the table order therefore matters.
QString marked(const QString& plain, bool caseSensitive)
{
    QString text;
    text.reserve(plain.size());
    for (QChar c : plain)
        if (c.unicode() < 0xE000 || c.unicode() > 0xE0FF)
            text.append(c);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Keyword& k : tables().keywords) {
        // An empty keyword would match at every position without moving "from" forward, and the
        // inner loop would not end.
        if (k.text.isEmpty())
            continue;
        QString out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(k.text, from, cs);
            if (at < 0)
                break;
            out += QStringView(text).mid(from, at - from);
            out += QChar(kRunStart);
            out += QChar(char16_t(kColourBase + k.colour));
            out += QStringView(text).mid(at, k.text.size());   // the text as it stands (its own case)
            out += QChar(kRunStart);
            from = at + k.text.size();
        }
        out += QStringView(text).mid(from);
        text = out;
    }
    return text;
}

QString rtfEscaped(QChar c)
{
    // These three characters are RTF syntax and need a backslash to appear as text.
    if (c == u'\\' || c == u'{' || c == u'}')
        return QStringLiteral("\\") + c;
    return QString(c);
}

} // namespace

void fInitHighlight()
{
    Tables& t = tables();
    t.colours = {QColor(0, 0, 0), QColor(0, 0, 255), QColor(255, 6, 0), QColor(170, 170, 170)};
    t.keywords = {};
    const std::pair<int, const char*> list[] = {
        {1, ">"},       {1, "<"},           {2, "SESSION"}, {2, "FILENAME"}, {2, "FILES"},
        {2, "VERSION"}, {1, "\""},          {1, "="},       {1, "/"},        {2, "DESC1031"},
        {1, "xml version"}, {1, " ?"},      {2, "Desc"},    {2, "Value"},    {2, "Offset"},
        {2, "Register"}, {2, "Script"},     {2, "Nummer"},  {2, "Table"},
        {3, "!--  optional: description --"},
    };
    // Slot 0 stays empty. The 20 entries take slots 1 to 20, and marked() skips the empty rest;
    // the array has room for 25 entries at most.
    for (size_t i = 0; i < std::size(list); ++i)
        t.keywords[i + 1] = Keyword{list[i].first, QString::fromLatin1(list[i].second)};
    fInitColorTable();
    initialised() = true;
}

// Reads tables() directly: colourTable() would call fInitHighlight again, as the flag is not set
// until this returns.
void fInitColorTable()
{
    QString text;
    for (const QColor& c : tables().colours)
        text += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    tables().colourText = text;
}

const std::array<QColor, 4>& colourTable()
{
    ensureTables();
    return tables().colours;
}

const std::array<Keyword, 26>& keywordTable()
{
    ensureTables();
    return tables().keywords;
}

QString colourTableText()
{
    ensureTables();
    return tables().colourText;
}

QString highlightRtf(const QString& plain, const QString& fontName, int fontSize, bool caseSensitive)
{
    ensureTables();
    if (plain.isEmpty())
        return {};
    // RTF counts font sizes in half points, so size 10 gives \fs20. \plain resets the character
    // format and thereby ends the colour of the run before.
    const QString prefix = QStringLiteral("\\plain\\f2\\fs%1 ").arg(fontSize * 2);
    const QString header = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
                                          "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern ")
        + fontName + QStringLiteral(";}}\r\n");
    // No empty entry precedes the colours, so \cf1 picks the second one, blue, just as index 1
    // does in the array.
    const QString colours = QStringLiteral("{\\colortbl") + tables().colourText + QStringLiteral("}\r\n");

    const QString text = marked(plain, caseSensitive);
    QString body;
    body.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(kRunStart)) {
            body += prefix;
        } else if (c.unicode() >= kColourBase && c.unicode() < kColourBase + 16) {
            // The blank ends the control word; without it a digit that follows in the text would
            // join the colour number.
            body += QStringLiteral("\\cf%1 ").arg(c.unicode() - kColourBase);
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            body += QStringLiteral("\\par ");
            ++i;
        } else {
            body += rtfEscaped(c);
        }
    }
    return header + colours + QStringLiteral("\\deflang1031\\pard") + prefix + body + QStringLiteral("}");
}

std::vector<Run> highlightRuns(const QString& plain, bool caseSensitive)
{
    ensureTables();
    std::vector<Run> runs;
    const QString text = marked(plain, caseSensitive);
    int colour = 0;
    for (QChar c : text) {
        if (c == QChar(kRunStart)) {
            colour = 0;
            continue;
        }
        if (c.unicode() >= kColourBase && c.unicode() < kColourBase + 16) {
            colour = c.unicode() - kColourBase;
            continue;
        }
        // A run opens only when a character arrives, so markers alone leave no empty run and
        // neighbouring hits of one colour merge: the two characters =" form a single run.
        if (runs.empty() || runs.back().colour != colour)
            runs.push_back(Run{colour, {}});
        runs.back().text += c;
    }
    return runs;
}

void fHighlightText(QTextEdit* box, const QString& fontName, int fontSize, int comparison)
{
    if (!box)
        return;
    QFont font(fontName);
    font.setPointSize(fontSize);
    box->setFont(font);
    const QString plain = box->toPlainText();
    if (plain.isEmpty())
        return;
    // Keeps the box from emitting textChanged while it is emptied and refilled. Restoring the
    // saved state leaves a caller's own block in force.
    const bool blocked = box->blockSignals(true);
    box->clear();
    QTextCursor cursor(box->document());
    // A comparison of 0 respects case; other values ignore it.
    for (const Run& run : highlightRuns(plain, comparison == 0)) {
        QTextCharFormat format;
        // The index is not checked, so a keyword's colour has to lie between 0 and 3.
        format.setForeground(colourTable()[static_cast<size_t>(run.colour)]);
        format.setFont(font);
        cursor.insertText(run.text, format);
    }
    box->blockSignals(blocked);
}

} // namespace tvk::app::modHighlight
