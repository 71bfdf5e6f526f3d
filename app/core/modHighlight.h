#pragma once
// XML text shown with its markup coloured. The coloured form is RTF: every keyword of a fixed
// list (markup characters, the element and attribute names of the script files and of the version
// report, the script files' description comment) is wrapped in a run of its colour; the rest is
// plain. The keywords are replaced in table order on the text as the earlier ones left it. RTF's
// own special characters (backslash and braces) are escaped.
//
// The same runs can be put into a rich-text control directly (Qt shows no RTF).
#include <array>
#include <QColor>
#include <QString>
#include <QSyntaxHighlighter>
#include <vector>

class QTextDocument;
class QTextEdit;

namespace tvk::app::modHighlight {

struct Keyword {
    int colour = 0;
    QString text;
};

// Fills the colour and keyword tables and the colour-table text; may run any number of times.
void fInitHighlight();
// The colour-table text: "\redR\greenG\blueB;" for each colour in index order.
void fInitColorTable();

const std::array<QColor, 4>& colourTable();
const std::array<Keyword, 26>& keywordTable();
QString colourTableText();

// The RTF of a plain text; the empty text for an empty one. caseSensitive false compares the
// keywords without regard to case; a keyword found then shows as the table spells it. Every other
// character of the text stays as it is.
QString highlightRtf(const QString& plain, const QString& fontName, int fontSize, bool caseSensitive = true);

// A run of text in one colour (index into the colour table).
struct Run {
    int colour = 0;
    QString text;
};
// The runs the RTF of highlightRtf shows, in order (line breaks kept as they are in the text).
std::vector<Run> highlightRuns(const QString& plain, bool caseSensitive = true);

// fHighlightText: sets the control's font and replaces its content by the coloured text of its
// plain text; an empty control stays as it is. comparison 0 is case-sensitive.
void fHighlightText(QTextEdit* box, const QString& fontName, int fontSize, int comparison);

// The same colours kept on a text that the user edits, line by line: a line is coloured when it
// changes, so a key typed costs the colouring of its line, however long the text. No keyword holds
// a line break, so a line coloured alone has the colours the whole text gives it. The text itself
// is never changed (a keyword in another case keeps its spelling).
class XmlHighlighter : public QSyntaxHighlighter {
public:
    explicit XmlHighlighter(QTextDocument* document, bool caseSensitive = true);

protected:
    void highlightBlock(const QString& text) override;

private:
    bool m_caseSensitive;
};

} // namespace tvk::app::modHighlight
