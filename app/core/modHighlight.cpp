/*
 * Cuts a text into coloured runs by a fixed keyword table and delivers them as RTF, as formatted
 * text in a QTextEdit, or as formats on the lines of a document being edited. All three ways go
 * through highlightPieces, so they agree on the colours. The tables are shared statics filled on
 * first use by ensureTables, which the public readers call before they touch them.
 */
#include "app/core/modHighlight.h"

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

// The coloured text while the keywords are replaced: pieces of text between the run boundaries the
// replacements put in. A keyword run starts with a boundary that sets its colour and ends with one
// that sets the plain colour again; the text inside a run is searched by the later keywords like
// any other, so a keyword found inside an earlier one's run opens a run of its own there.
struct HighlightPiece {
    enum Kind { Text, RunStart, RunEnd } kind = Text;
    int colour = 0;   // of a RunStart
    QString text;     // of a Text
};

// Starts with the whole text as one piece and rebuilds the list once per keyword, splitting Text
// pieces at each match and passing boundaries through. "a=b" becomes Text "a", RunStart 1, Text
// "=", RunEnd, Text "b". A match must lie within a single piece, so a keyword cannot match across
// a boundary put in by an earlier one; table order therefore affects the result.
std::vector<HighlightPiece> highlightPieces(const QString& plain, bool caseSensitive)
{
    std::vector<HighlightPiece> pieces{HighlightPiece{HighlightPiece::Text, 0, plain}};
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Keyword& k : tables().keywords) {
        // Unused table slots are empty. Searching for an empty text would match at the same
        // position each time and the inner loop would not end.
        if (k.text.isEmpty())
            continue;
        std::vector<HighlightPiece> out;
        out.reserve(pieces.size());
        for (HighlightPiece& p : pieces) {
            if (p.kind != HighlightPiece::Text) {
                out.push_back(std::move(p));
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = p.text.indexOf(k.text, from, cs);
                if (at < 0)
                    break;
                if (at > from)
                    out.push_back(HighlightPiece{HighlightPiece::Text, 0, p.text.mid(from, at - from)});
                out.push_back(HighlightPiece{HighlightPiece::RunStart, k.colour, {}});
                out.push_back(HighlightPiece{HighlightPiece::Text, 0, k.text});   // the keyword as the table spells it
                out.push_back(HighlightPiece{HighlightPiece::RunEnd, 0, {}});
                from = at + k.text.size();
            }
            // from is still 0 only when nothing matched; the piece is then moved on whole instead
            // of copied.
            if (from < p.text.size())
                out.push_back(HighlightPiece{HighlightPiece::Text, 0, from == 0 ? std::move(p.text) : p.text.mid(from)});
        }
        pieces = std::move(out);
    }
    return pieces;
}

QString rtfEscaped(QChar c)
{
    // These three characters are RTF syntax: a bare brace would open or close a group and a bare
    // backslash would start a control word.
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
    // Entries go in from slot 1. The 20 entries fill slots 1 to 20; slot 0 and slots 21 to 25 stay
    // empty and are skipped by the search.
    for (size_t i = 0; i < std::size(list); ++i)
        t.keywords[i + 1] = Keyword{list[i].first, QString::fromLatin1(list[i].second)};
    // Needs the colours set above. The flag is set last, once all three tables are filled.
    fInitColorTable();
    initialised() = true;
}

void fInitColorTable()
{
    // Reads tables() without ensureTables: during fInitHighlight the flag is not yet set, so that
    // call would start the filling again without end.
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
    // formatting, colour included, which is why a RunEnd needs only this prefix.
    const QString prefix = QStringLiteral("\\plain\\f2\\fs%1 ").arg(fontSize * 2);
    const QString header = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}"
                                          "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern ")
        + fontName + QStringLiteral(";}}\r\n");
    const QString colours = QStringLiteral("{\\colortbl") + tables().colourText + QStringLiteral("}\r\n");

    QString body;
    body.reserve(plain.size() * 2);
    for (const HighlightPiece& p : highlightPieces(plain, caseSensitive)) {
        if (p.kind == HighlightPiece::RunStart) {
            body += prefix + QStringLiteral("\\cf%1 ").arg(p.colour);
            continue;
        }
        if (p.kind == HighlightPiece::RunEnd) {
            body += prefix;
            continue;
        }
        const QString& text = p.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Only the pair \r\n becomes a paragraph; a lone \r or \n is passed on as it is. No
            // keyword contains either character, so a pair is never split between two pieces.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                body += QStringLiteral("\\par ");
                ++i;
            } else {
                body += rtfEscaped(c);
            }
        }
    }
    return header + colours + QStringLiteral("\\deflang1031\\pard") + prefix + body + QStringLiteral("}");
}

std::vector<Run> highlightRuns(const QString& plain, bool caseSensitive)
{
    ensureTables();
    std::vector<Run> runs;
    int colour = 0;
    for (const HighlightPiece& p : highlightPieces(plain, caseSensitive)) {
        if (p.kind != HighlightPiece::Text) {
            // A RunEnd returns to colour 0, not to the colour of a run around it, just as \plain
            // does in the RTF.
            colour = p.kind == HighlightPiece::RunStart ? p.colour : 0;
            continue;
        }
        if (p.text.isEmpty())
            continue;
        // Neighbouring pieces of one colour are joined: "/>" is two keywords of colour 1 but gives
        // one run.
        if (runs.empty() || runs.back().colour != colour)
            runs.push_back(Run{colour, {}});
        runs.back().text += p.text;
    }
    return runs;
}

void fHighlightText(QTextEdit* box, const QString& fontName, int fontSize, int comparison)
{
    if (!box)
        return;
    QFont font(fontName);
    font.setPointSize(fontSize);
    // Set before the empty check, so an empty box still takes the font for later text.
    box->setFont(font);
    const QString plain = box->toPlainText();
    if (plain.isEmpty())
        return;
    // Keeps the box from signalling its own refill as a change, once for clear() and again for the
    // inserted runs. The earlier blocking state is put back at the end, so a caller that had
    // already blocked the signals keeps them blocked.
    const bool blocked = box->blockSignals(true);
    box->clear();
    QTextCursor cursor(box->document());
    for (const Run& run : highlightRuns(plain, comparison == 0)) {
        QTextCharFormat format;
        format.setForeground(colourTable()[static_cast<size_t>(run.colour)]);
        format.setFont(font);
        cursor.insertText(run.text, format);
    }
    box->blockSignals(blocked);
}

XmlHighlighter::XmlHighlighter(QTextDocument* document, bool caseSensitive)
    : QSyntaxHighlighter(document), m_caseSensitive(caseSensitive)
{
    ensureTables();
}

// The runs cover the line without gaps, and a match has the length of its keyword even when the
// case differs, so adding up run lengths gives positions in the original text. "<Table>" gets
// formats at 0 (length 1), 1 (length 5) and 6 (length 1). Only lengths and colours are used, not
// the run's spelling.
void XmlHighlighter::highlightBlock(const QString& text)
{
    int at = 0;
    for (const Run& run : highlightRuns(text, m_caseSensitive)) {
        QTextCharFormat format;
        format.setForeground(tables().colours[static_cast<size_t>(run.colour)]);
        const int length = static_cast<int>(run.text.size());
        setFormat(at, length, format);
        at += length;
    }
}

} // namespace tvk::app::modHighlight
