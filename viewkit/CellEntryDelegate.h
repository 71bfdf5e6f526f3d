#pragma once
// The cell delegate of a grid whose model may refuse what is typed (it says why and calls
// noteEntryRefused): Enter, Tab, Shift+Tab and the up and down keys in the cell's editor hand its
// text to the model first. Taken, the editor closes and the key moves on as the grid's own key does;
// refused, the editor stays open with the text and the focus, and the key does nothing more. The
// default delegate closes the editor whatever the model answered, and the text is lost.
#include <QStyledItemDelegate>

namespace tvk {

class CellEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

} // namespace tvk
