#include "platform/forms/TextFit.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTextDocument>

namespace tvk::forms {

namespace {

// The widest line of a text.
int advance(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The child widgets that lie in the parent's own coordinates (not windows, not in a layout).
std::vector<QWidget*> placedChildren(QWidget* parent)
{
    std::vector<QWidget*> children;
    if (parent->layout())
        return children;   // the layout places them
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow())
            children.push_back(w);
    }
    return children;
}

// The right edge of the children that are shown (a hidden one takes no room).
int rightEdge(const std::vector<QWidget*>& children)
{
    int right = 0;
    for (const QWidget* c : children) {
        if (!c->isHidden())
            right = std::max(right, c->geometry().right() + 1);
    }
    return right;
}

bool overlapVertically(const QRect& a, const QRect& b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The room a grown control keeps from the next control to its right (less where the design
// itself leaves less).
constexpr int kGrownKeepsClear = 4;

// Moves the siblings that begin at or right of `edge` (the grown control's former right edge) and
// share rows with `grown`, all by the same amount: as far as the nearest of them needs to stay
// clear of the grown control. Where the design leaves room, the grown text takes it and nothing
// moves.
void shiftRightNeighbours(const std::vector<QWidget*>& siblings, const QWidget* grown, int edge, int dx)
{
    const QRect row = grown->geometry();
    std::vector<QWidget*> moved;
    int nearest = 0;
    for (QWidget* s : siblings) {
        const QRect g = s->geometry();
        if (s == grown || g.left() < edge || !overlapVertically(g, row))
            continue;
        nearest = moved.empty() ? g.left() : std::min(nearest, g.left());
        moved.push_back(s);
    }
    if (moved.empty())
        return;
    const int room = std::max(0, nearest - edge - kGrownKeepsClear);
    const int shift = std::max(0, dx - room);
    for (QWidget* s : moved)
        s->move(s->x() + shift, s->y());
}

int grow(QWidget* w)
{
    if (w->layout()) {
        // A layout places the children (pages of a tab widget, say): each grows inside itself, and
        // the widget grows by the most any of them grew, so that its own parent (the tab widget)
        // makes room for the page.
        int most = 0;
        for (QObject* o : w->children()) {
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow())
                most = std::max(most, grow(c));
        }
        if (most > 0)
            w->resize(w->width() + most, w->height());
        return most;
    }
    const std::vector<QWidget*> children = placedChildren(w);
    const int designRight = rightEdge(children);
    // Children first, in their order from left to right, so that each shift is seen by the next.
    std::vector<QWidget*> byLeft = children;
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (QWidget* c : byLeft) {
        const int edge = c->geometry().right() + 1;
        const int dx = grow(c);
        if (dx > 0)
            shiftRightNeighbours(children, c, edge, dx);
    }
    int dx = std::max(0, rightEdge(children) - designRight);
    dx = std::max(dx, textWidthNeeded(w) - w->width());
    if (dx > 0)
        w->resize(w->width() + dx, w->height());
    return dx;
}

} // namespace

QString withoutMnemonics(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

int textWidthNeeded(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QString& text = label->text();
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (label->wordWrap() || text.isEmpty() || rich)
            return 0;
        // A label shows "&" as it stands unless it names a buddy.
        const QString shown = label->buddy() ? withoutMnemonics(text) : text;
        const QMargins m = label->contentsMargins();
        const int indent = label->indent() > 0 ? label->indent() : 0;
        return advance(label->fontMetrics(), shown) + indent + m.left() + m.right() + 2 * label->margin() + 1;
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        if (box->title().isEmpty())
            return 0;
        // The title sits inset from the frame's left edge and keeps as much room on its right.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        const int inset = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, &option, box);
        return advance(box->fontMetrics(), withoutMnemonics(box->title())) + 2 * std::max(inset, 8) + 4;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (button->text().isEmpty())
            return 0;
        const int text = advance(button->fontMetrics(), withoutMnemonics(button->text()));
        if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
            // Indicator, spacing, the text and its focus frame.
            const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
            QStyle* style = button->style();
            const int indicator = style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                                     nullptr, button);
            const int spacing = style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                                                   nullptr, button);
            return indicator + spacing + text + 4;
        }
        if (qobject_cast<const QPushButton*>(button)) {
            QStyle* style = button->style();
            const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            return text + icon + margin + 2 * frame + 4;
        }
    }
    return 0;
}

int growToText(QWidget* root)
{
    return root ? grow(root) : 0;
}

int lineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    // What the frame takes of the box's width, then the box's own margin of 2 on each side.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 1000, std::max(edit->height(), 1));
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins m = edit->textMargins();
    return edit->fontMetrics().horizontalAdvance(text) + (option.rect.width() - contents.width()) + 2 * 2 + m.left()
        + m.right() + 1;
}

} // namespace tvk::forms
