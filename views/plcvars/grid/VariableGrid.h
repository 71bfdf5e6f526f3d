#pragma once
// The variable grid of the declaration generator: a table edited in place. A double click, or Enter,
// F2, Tab, a digit or a letter key, opens the cell editor ("Text1") with the whole cell text
// selected; Enter, F2 or Tab in the editor writes the text into the cell and moves one row down
// (the last row stays current); when the editor loses the focus it closes without writing.
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tvk::plcvars {

class CellEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

signals:
    // The edit was confirmed and written into the model.
    void confirmed(QWidget* editor, bool byTab);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

class VariableGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit VariableGrid(QWidget* parent = nullptr);

    // Opens the editor on the current cell, as a double click does.
    bool openEditor();
    // Writes the open editor's text into its cell and closes it (an action that wants every entry
    // typed: a change of tab); the current cell stays. False when no editor was open.
    bool takeOpenEditor();

signals:
    // The editor opened on a cell (row and column of the table).
    void editorOpened(int row, int column);
    // A key opened the editor.
    void editorOpenedByKey();
    // The edit was confirmed (the cell holds the editor's text, the current row has moved on).
    void editConfirmed();
    // A mouse button went down or up over the table: the cell under the pointer (-1 outside).
    void pointerCell(int row, int column);
    // The right mouse button was released over the table.
    void rightReleased(const QPoint& globalPos);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onConfirmed(bool byTab);
    bool opensEditor(const QKeyEvent* event) const;
};

} // namespace tvk::plcvars
