#pragma once
// Item views whose entries may be cut with "…" where the view is narrow: an entry that does not
// show whole gets its whole text as a tooltip; one that shows whole gets none.
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace tvk::forms {

class ElidedTextTips : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Installs the delegate on the view (the view owns it).
    static ElidedTextTips* install(QAbstractItemView* view);

    // Whether the entry's text is cut in the place the view gives it.
    bool isCut(const QAbstractItemView* view, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace tvk::forms
