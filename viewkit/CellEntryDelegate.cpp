#include "viewkit/CellEntryDelegate.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include "viewkit/TypedEntries.h"

namespace tvk {

namespace {

// The keys that end the editing and take the entry, and whether the grid moves on after it.
bool takesEntry(const QKeyEvent* key, bool& movesOn)
{
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        movesOn = false;
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        movesOn = true;
        return true;
    default:
        return false;
    }
}

} // namespace

bool CellEntryDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool movesOn = false;
    if (!takesEntry(key, movesOn))
        return QStyledItemDelegate::eventFilter(object, event);
    QAbstractItemView* view = nullptr;
    for (QWidget* w = editor->parentWidget(); w && !view; w = w->parentWidget())
        view = qobject_cast<QAbstractItemView*>(w);
    QPointer<QWidget> kept = editor;
    switch (takeCellEditor(editor)) {
    case CellEntry::Refused:
        // The model said why; the text stays where it was typed.
        if (kept)
            kept->setFocus(Qt::OtherFocusReason);
        return true;
    case CellEntry::Taken:
        // The editor is closed and the grid has the focus: the key moves its current cell.
        if (movesOn && view) {
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(view, &again);
        }
        return true;
    case CellEntry::None:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tvk
