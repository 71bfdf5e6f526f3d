#pragma once
// The register grid: one register table as four-digit hexadecimal cells, as many a row as fit, the
// low byte of each row's first register number in a label column on the left. Registers never
// written show "????". The mouse selects a range of cells (one band a row), the keyboard moves the
// caret; the grid scrolls by rows. It only reads the table.
#include <QWidget>

#include "services/offline/model/RegisterImage.h"

class QScrollBar;

namespace tvk::offline {

// The grid's measures and the rules that map cells to places, without a window.
struct GridGeometry {
    int labelWidth = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int gap = 0;
    int columns = 1;
    int visibleRows = 0;
    int firstRow = 0;

    // Columns and visible rows for a client area of width x height.
    void layout(int width, int height);
    int cellAreaLeft() const { return labelWidth + gap / 2; }
    // The register index under a point of a table of length registers (clamped to the table).
    int hitTest(int x, int y, int length) const;
    int cellX(int index) const { return (cellWidth + gap) * (index % columns) + labelWidth + gap; }
    int cellY(int index) const { return (index / columns - firstRow) * cellHeight; }
    int rowsOf(int length) const { return (length + columns - 1) / columns; }
};

class HexWindow : public QWidget {
    Q_OBJECT
public:
    explicit HexWindow(QWidget* parent = nullptr);

    // Shows a table (null: none). A new table resets the selection.
    void setTable(const RegisterTable* table);
    const RegisterTable* table() const { return m_table; }
    // The narrowest width that shows one column with its label and the scroll bar.
    int minimumWidthHint() const;

    const GridGeometry& geometryRules() const { return m_geo; }
    int caret() const { return m_caret; }
    int selectionAnchor() const { return m_anchor; }
    int selectionEnd() const { return m_end; }
    bool isSelected(int index) const;
    bool hasSelection() const { return m_end >= 0; }
    // Selects the registers between anchor and end (both included, either order), each kept within
    // the shown table; nothing is selected when no table or an empty one is shown or end is below 0.
    void setSelection(int anchor, int end);
    // What a cell and a row label show ("0ED8", "????"; "08").
    QString cellText(int index) const;
    QString rowLabel(int row) const;
    QScrollBar* scrollBar() const { return m_bar; }
    int repaintCount() const { return m_repaints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void relayout();
    void updateScrollBar();
    void scrollTo(int row);
    void scrollBy(int rows) { scrollTo(m_geo.firstRow + rows); }
    bool caretVisible() const;
    bool endVisible() const;
    int length() const { return m_table ? m_table->length : 0; }
    void repaintGrid();

    const RegisterTable* m_table = nullptr;
    GridGeometry m_geo;
    int m_caret = 0;
    int m_anchor = 0;
    int m_end = -1;
    int m_repaints = 0;
    bool m_updatingBar = false;
    QScrollBar* m_bar;
};

} // namespace tvk::offline
