#include "viewkit/StateLabel.h"

#include <algorithm>
#include <QPainter>
#include <QTextLayout>

namespace tvk {

StateLabel::StateLabel(QWidget* parent) : QLabel(parent)
{
    // Wrapped, the line asks for no width of its own (a view fitted to its texts keeps its width).
    setWordWrap(true);
}

QStringList StateLabel::shownLines(bool* cut) const
{
    const QRect room = contentsRect();
    const QFontMetrics fm(font());
    const int most = std::max(1, room.height() / std::max(1, fm.lineSpacing()));
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool more = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        if (lines.size() == most - 1) {
            // The last line the room holds takes the rest of the text, cut where it runs out.
            const QString rest = text().mid(line.textStart());
            const QString shown = fm.elidedText(rest, Qt::ElideRight, room.width());
            more = shown != rest;
            lines << shown;
            break;
        }
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (cut)
        *cut = more;
    return lines;
}

bool StateLabel::isCut() const
{
    bool cut = false;
    shownLines(&cut);
    return cut;
}

void StateLabel::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    const QFontMetrics fm(font());
    const QStringList lines = shownLines();
    // The lines stand in the middle of the room, as a single line stands beside its neighbours.
    const int height = static_cast<int>(lines.size()) * fm.lineSpacing();
    int y = room.top() + std::max(0, (room.height() - height) / 2);
    for (const QString& line : lines) {
        p.drawText(QRect(room.left(), y, room.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

} // namespace tvk
