/*
 * Cells are edited in place through a line edit, with the keyboard rules split between the
 * delegate and the grid. The grid decides which keys open an editor; once it is open, the delegate
 * filters the editor's events and either commits on a confirming key or closes without writing
 * when the focus leaves. A commit by key then reaches onConfirmed through the confirmed signal,
 * which moves the current cell and reports the edit. The view's EditingState is the shared switch:
 * the grid takes over opening keys only outside it.
 */
#include "views/plcvars/grid/VariableGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace tvk::plcvars {

namespace {

// The same keys open a closed cell and confirm an open one, so a change here alters both.
bool confirmsEdit(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || key == Qt::Key_Tab;
}

} // namespace

QWidget* CellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The inherited setModelData writes back the editor's user property, which for QLineEdit is
    // its text; a replacement widget needs such a property too.
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("Text1"));
    editor->setFrame(false);
    return editor;
}

void CellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    line->setText(index.data(Qt::EditRole).toString());
    line->selectAll();
}

bool CellEditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (confirmsEdit(key->key())) {
            // Commit must precede close, which takes the editor out of the view; confirmed comes
            // last because its slot moves the current cell.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit confirmed(editor, key->key() == Qt::Key_Tab);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the editor drops what was typed; a focus change inside the editor (its own
        // context menu) is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w == editor)
                return false;
        }
        // The base filter would commit on focus loss, so this branch returns before reaching it;
        // false still lets the line edit handle the event.
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

VariableGrid::VariableGrid(QWidget* parent) : QTableWidget(parent)
{
    auto* delegate = new CellEditorDelegate(this);
    setItemDelegate(delegate);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    // With tab navigation on, the view's focusNextPrevChild would turn into a Tab key press and
    // reopen the editor instead of leaving the grid in onConfirmed.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(delegate, &CellEditorDelegate::confirmed, this, [this](QWidget*, bool byTab) { onConfirmed(byTab); });
}

bool VariableGrid::openEditor()
{
    const QModelIndex index = currentIndex();
    // AllEditTriggers gets past the double-click-only setting; a cell without the editable flag
    // still refuses.
    return index.isValid() && edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool VariableGrid::takeOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return false;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return false;
    // These are direct calls on the view, so the delegate's confirmed signal is not raised and the
    // row does not advance.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    emit editConfirmed();
    return true;
}

bool VariableGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool opened = QTableWidget::edit(index, trigger, event);
    // The base can also return true when the delegate merely consumed the event, so the state
    // tells whether an editor is open.
    if (opened && state() == QAbstractItemView::EditingState)
        emit editorOpened(index.row(), index.column());
    return opened;
}

bool VariableGrid::opensEditor(const QKeyEvent* event) const
{
    const int key = event->key();
    // Tested before the modifiers: Ctrl+Enter opens the editor, while Ctrl+C goes on to the base
    // class.
    if (confirmsEdit(key))
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

bool VariableGrid::event(QEvent* event)
{
    // Tab opens the editor here instead of moving the focus on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab
        && state() != QAbstractItemView::EditingState) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QTableWidget::event(event);
}

void VariableGrid::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState && opensEditor(event)) {
        // Enter, F2 and Tab only open the editor; a letter or digit opens it and is typed into it,
        // over the text it shows, as the first letter of the new entry.
        if (openEditor()) {
            emit editorOpenedByKey();
            QWidget* editor = QApplication::focusWidget();
            if (!confirmsEdit(event->key()) && !event->text().isEmpty() && editor && viewport()->isAncestorOf(editor)) {
                // With "10" in the cell, key 7 replaces the selected text and leaves "7".
                QKeyEvent typed(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
                QCoreApplication::sendEvent(editor, &typed);
            }
        }
        // Accepted even if no editor opened, so a letter does not start the base class's keyboard
        // search.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void VariableGrid::onConfirmed(bool byTab)
{
    const QModelIndex index = currentIndex();
    // With 5 rows, row 3 moves on to 4 and row 4 stays; no current cell counts as the last row.
    const bool lastRow = !index.isValid() || index.row() >= rowCount() - 1;
    if (!lastRow)
        setCurrentCell(index.row() + 1, index.column());
    setFocus();
    emit editConfirmed();
    // Tab confirming the last row's cell leaves the grid for the window's next control, so that
    // nothing after the grid is out of the keyboard's reach.
    if (byTab && lastRow)
        focusNextPrevChild(true);
}

void VariableGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Sent before the base class handles the press, so the current cell may still be the previous
    // one.
    emit pointerCell(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
    QTableWidget::mousePressEvent(event);
}

void VariableGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    emit pointerCell(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        emit rightReleased(event->globalPosition().toPoint());
}

} // namespace tvk::plcvars
