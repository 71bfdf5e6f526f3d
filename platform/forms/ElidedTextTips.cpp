/*
 * Answers a view's tooltip requests as its item delegate: helpEvent asks isCut whether an entry's
 * size hint exceeds its visible width, then shows the full text or hides the tip.
 */
#include "platform/forms/ElidedTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace tvk::forms {

ElidedTextTips* ElidedTextTips::install(QAbstractItemView* view)
{
    auto* tips = new ElidedTextTips(view);
    // setItemDelegate takes no ownership; the parent passed above does.
    view->setItemDelegate(tips);
    return tips;
}

bool ElidedTextTips::isCut(const QAbstractItemView* view, const QModelIndex& index) const
{
    if (!view || !index.isValid())
        return false;
    const QRect shown = view->visualRect(index);
    if (shown.isEmpty())
        return false;
    // What the entry needs whole against the part of the viewport it gets.
    const int visibleRight = std::min(shown.right(), view->viewport()->rect().right());
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = shown;
    option.font = view->font();
    option.features |= QStyleOptionViewItem::HasDisplay;
    const QSize whole = sizeHint(option, index);
    // QRect::right() is the last pixel inside, hence the + 1: from left 0 to right 99, a hint of
    // 100 fits and 101 is cut.
    return shown.left() + whole.width() > visibleRight + 1;
}

bool ElidedTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // An entry with a tooltip of its own goes to the base class.
    if (event && event->type() == QEvent::ToolTip && index.isValid()
        && !index.data(Qt::ToolTipRole).isValid()) {
        if (isCut(view, index)) {
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tvk::forms
