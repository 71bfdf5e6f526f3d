/*
 * A filter on the view waits for the focus and selects the current row before the view handles the
 * event itself. The event is passed on, so the view's own focus handling still runs.
 */
#include "platform/forms/CurrentRowMark.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

namespace tvk::forms {

namespace {

class CurrentRowMark : public QObject {
public:
    explicit CurrentRowMark(QAbstractItemView* view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::FocusIn)
            mark();
        return QObject::eventFilter(watched, event);
    }

private:
    void mark()
    {
        // Both are asked for at each focus, since a view can be given another model after the
        // filter was installed.
        QItemSelectionModel* selection = m_view->selectionModel();
        QAbstractItemModel* model = m_view->model();
        if (!selection || !model || m_view->selectionMode() == QAbstractItemView::NoSelection)
            return;
        QModelIndex current = m_view->currentIndex();
        // The first row below the root the view shows; an empty model gives an invalid index and
        // nothing is selected.
        if (!current.isValid())
            current = model->index(0, 0, m_view->rootIndex());
        if (!current.isValid() || selection->isSelected(current))
            return;
        const auto rows = m_view->selectionBehavior() == QAbstractItemView::SelectItems ? QItemSelectionModel::NoUpdate
                                                                                      : QItemSelectionModel::Rows;
        // ClearAndSelect drops rows selected elsewhere; NoUpdate adds no flag, so a view that
        // selects items marks just the one cell.
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | rows);
    }

    QAbstractItemView* m_view;
};

} // namespace

void markCurrentRowOnFocus(QAbstractItemView* view)
{
    view->installEventFilter(new CurrentRowMark(view));
}

} // namespace tvk::forms
