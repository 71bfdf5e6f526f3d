#include "views/termhw/pagebase/StateLine.h"

#include <algorithm>
#include <QGroupBox>
#include <QVariant>

#include "platform/forms/Twips.h"
#include "viewkit/ReportLine.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::termhw {

namespace {

const char* const kMadeHeight = "tvkMadeHeight";
const char* const kReported = "tvkReported";
// Room between the line and its frame's right edge, twips.
constexpr int kMarginTwips = 120;
// The least width of a line in a frame, twips.
constexpr int kLeastWidthTwips = 1500;

// The height a widget was made with, kept on its first call.
int madeHeight(QWidget* w)
{
    if (!w->property(kMadeHeight).isValid())
        w->setProperty(kMadeHeight, w->height());
    return w->property(kMadeHeight).toInt();
}

// The text of a label of the frame, or empty.
QString frameLabel(const QWidget* frame, const char* name)
{
    const auto* l = frame->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QString();
}

// The report line of a text the line cannot show whole: the page's terminal and position first.
QString reportText(const QWidget* frame, const QString& text)
{
    const QString type = frameLabel(frame, "lblValueType");
    const QString pos = frameLabel(frame, "lblValuePos");
    if (type.isEmpty() && pos.isEmpty())
        return text;
    return QStringLiteral("%1 (Pos. %2): %3").arg(type, pos, text);
}

} // namespace

void reportOutcome(const QWidget* page, const QStringList& pieces)
{
    for (const QString& piece : pieces)
        reportLine(page ? reportText(page, piece) : piece);
}

void showStateLine(QLabel* line, const QString& text, const QStringList& pieces, const QStringList& told)
{
    if (!line)
        return;
    // The outcome of an operation just ended is told now, unless this operation told it already
    // (forgetTold begins each operation, so a read that fails again is told again).
    if (!told.isEmpty()) {
        const QWidget* page = line->parentWidget();
        while (page && page->parentWidget() && !page->findChild<QLabel*>(QStringLiteral("lblValueType")))
            page = page->parentWidget();
        QStringList reported = line->property(kReported).toStringList();
        for (const QString& piece : told) {
            if (reported.contains(piece))
                continue;
            reportLine(page ? reportText(page, piece) : piece);
            reported << piece;
        }
        line->setProperty(kReported, reported);
    }
    line->setWordWrap(true);
    line->setText(text);
    line->setVisible(!text.isEmpty());
    const int lineMade = madeHeight(line);
    if (auto* frame = qobject_cast<QGroupBox*>(line->parentWidget())) {
        // In the header: as wide as the frame lets it be, as high as it was made.
        const int margin = forms::twipsToPixels(kMarginTwips);
        line->resize(std::max(frame->width() - line->x() - margin, forms::twipsToPixels(kLeastWidthTwips)), lineMade);
        const auto* state = dynamic_cast<const StateLabel*>(line);
        const bool cut = !text.isEmpty() && (state ? state->isCut() : line->heightForWidth(line->width()) > lineMade);
        line->setToolTip(cut ? text : QString());
        // What was reported and still stands is not reported again; what went may come back.
        const QStringList standing = text.isEmpty() ? QStringList() : pieces.isEmpty() ? QStringList{text} : pieces;
        QStringList reported;
        for (const QString& piece : line->property(kReported).toStringList())
            if (standing.contains(piece))
                reported << piece;
        if (cut) {
            for (const QString& piece : standing) {
                if (!reported.contains(piece)) {
                    reportLine(reportText(frame, piece));
                    reported << piece;
                }
            }
        }
        line->setProperty(kReported, reported);
        return;
    }
    const int needed = text.isEmpty() ? lineMade : std::max(lineMade, line->heightForWidth(line->width()));
    line->resize(line->width(), needed);
    for (QWidget* w = line->parentWidget(); w; w = w->parentWidget()) {
        if (auto* sw = qobject_cast<ScrolledWindow*>(w)) {
            sw->ArrangeConstituentControls();
            break;
        }
    }
    // Below the part of the page in sight (a small screen), the line is not where the user looks:
    // what it tells goes to the report box as well, each piece once while it stands.
    const QStringList standing = text.isEmpty() ? QStringList() : pieces.isEmpty() ? QStringList{text} : pieces;
    QStringList reported;
    for (const QString& piece : line->property(kReported).toStringList())
        if (standing.contains(piece))
            reported << piece;
    const bool outOfSight = !text.isEmpty() && line->isVisible() && line->window()->isVisible()
                            && line->visibleRegion().boundingRect() != line->rect();
    if (outOfSight) {
        const QWidget* page = line->parentWidget();
        while (page->parentWidget() && !page->findChild<QLabel*>(QStringLiteral("lblValueType")))
            page = page->parentWidget();
        for (const QString& piece : standing) {
            if (!reported.contains(piece)) {
                reportLine(reportText(page, piece));
                reported << piece;
            }
        }
    }
    line->setProperty(kReported, reported);
}

void forgetTold(QLabel* line, const QStringList& keep)
{
    if (!line)
        return;
    QStringList reported;
    for (const QString& piece : line->property(kReported).toStringList())
        if (keep.contains(piece))
            reported << piece;
    line->setProperty(kReported, reported);
}

} // namespace tvk::termhw
