/*
 * Lays out, paints and drives a scrolling grid of register cells. Setting a table or resizing runs
 * relayout, which works out columns and rows, decides whether the scroll bar is needed and goes
 * back to the first row. Painting and hit testing read the same m_geo, so a click finds the cell
 * that was drawn. Scrolling changes m_geo.firstRow, and m_updatingBar keeps the bar's signal from
 * answering changes made by the widget itself. The caret is kept apart from the selection, which
 * is empty while m_end is below 0.
 */
#include "services/offline/editor/HexWindow.h"

#include <algorithm>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace tvk::offline {

// The first cell is taken off the width before dividing, hence the + 1. With labelWidth 20,
// cellWidth 40, gap 8 and width 200, x0 is 24, avail 132 and step 48, which gives 3 columns. The
// result is at least 1, because other methods divide by columns.
void GridGeometry::layout(int width, int height)
{
    const int x0 = cellAreaLeft();
    const int avail = width - x0 - (gap / 2 + cellWidth);
    const int step = cellWidth + gap;
    columns = avail >= 0 && step > 0 ? avail / step + 1 : 1;
    // Only whole rows count; a partly fitting row at the bottom is not painted.
    visibleRows = cellHeight > 0 ? height / cellHeight : 0;
}

int GridGeometry::hitTest(int x, int y, int length) const
{
    // The gap to the right of a cell belongs to that cell. With labelWidth 20, gap 8 and cellWidth
    // 40, x = 75 gives 47 / 48, so column 0. Points left or right of the cells go to the first or
    // last column.
    const int column = std::min(std::max(0, x - (labelWidth + gap)) / std::max(1, cellWidth + gap), columns - 1);
    const int row = std::max(0, y) / std::max(1, cellHeight) + firstRow;
    // A point below the last register gives the last one: with 3 columns and length 10, row 5,
    // column 1 is 16 and becomes 9. An empty table gives 0, which is no valid index, so callers
    // rule that case out first.
    return std::max(0, std::min(row * columns + column, length - 1));
}

HexWindow::HexWindow(QWidget* parent) : QWidget(parent), m_bar(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("CHexWindow"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background with this attribute, so paintEvent has to fill the whole
    // area beside the bar itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The measures are taken from the font set just above, so setFont has to come first.
    const QFontMetrics fm(font());
    m_geo.labelWidth = fm.horizontalAdvance(QStringLiteral("FF"));
    m_geo.cellWidth = fm.horizontalAdvance(QStringLiteral("FFFF"));
    m_geo.cellHeight = fm.height();
    m_geo.gap = m_geo.cellWidth / 5;
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        // scrollTo and updateScrollBar set firstRow and repaint on their own; only changes made at
        // the bar itself go on from here.
        if (m_updatingBar)
            return;
        m_geo.firstRow = value;
        repaintGrid();
    });
}

int HexWindow::minimumWidthHint() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent) + m_geo.gap + m_geo.cellWidth + m_geo.labelWidth + 4;
}

// The pointer is kept, not a copy, so the table must live as long as it is shown. Passing the same
// table again keeps the selection but still lays out anew, which picks up a changed length and
// returns to the top.
void HexWindow::setTable(const RegisterTable* table)
{
    if (table != m_table) {
        m_anchor = 0;
        m_end = -1;
        m_table = table;
        repaintGrid();
    }
    relayout();
}

bool HexWindow::isSelected(int index) const
{
    if (m_end < 0)
        return false;
    // A drag upwards leaves the end below the anchor: anchor 9 and end 4 select 4 to 9.
    return index >= std::min(m_anchor, m_end) && index <= std::max(m_anchor, m_end);
}

void HexWindow::setSelection(int anchor, int end)
{
    // Without a table length() is 0, so last is -1 and the selection is cleared. This also keeps
    // std::clamp from getting an upper limit below the lower one, which is undefined.
    const int last = length() - 1;
    if (last < 0 || end < 0) {
        m_anchor = 0;
        m_end = -1;
    } else {
        m_anchor = std::clamp(anchor, 0, last);
        m_end = std::clamp(end, 0, last);
    }
    repaintGrid();
}

QString HexWindow::cellText(int index) const
{
    if (!m_table || index < 0 || index >= m_table->length)
        return {};
    const RegisterCell& cell = m_table->cells[static_cast<size_t>(index)];
    return cell.written ? QStringLiteral("%1").arg(cell.value, 4, 16, QLatin1Char('0')).toUpper() : QStringLiteral("????");
}

QString HexWindow::rowLabel(int row) const
{
    // With 5 columns, row 3 starts at register 15 and shows "0F".
    return QStringLiteral("%1").arg((row * m_geo.columns) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

void HexWindow::repaintGrid()
{
    // This counts requests, not paints: Qt may merge several update() calls into one paintEvent.
    ++m_repaints;
    update();
}

void HexWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HexWindow::relayout()
{
    // The bar takes its width from the client area when it is needed.
    const int barWidth = m_bar->sizeHint().width();
    // The first pass tries the full width; only when the table does not fit is the layout repeated
    // without the bar's strip. A narrower area never holds more cells, so the same test in
    // updateScrollBar comes out alike.
    m_geo.layout(width(), height());
    const bool needed = m_table && m_geo.columns * m_geo.visibleRows < m_table->length;
    if (needed)
        m_geo.layout(width() - barWidth, height());
    m_bar->setGeometry(width() - barWidth, 0, barWidth, height());
    updateScrollBar();
}

void HexWindow::updateScrollBar()
{
    // setRange and setValue can both emit valueChanged, so the flag covers the whole update.
    m_updatingBar = true;
    if (m_table && m_geo.columns * m_geo.visibleRows < m_table->length) {
        const int rows = m_geo.rowsOf(m_table->length);
        // The largest value puts the last row at the bottom: 256 registers in 5 columns make 52
        // rows, and with 20 visible the maximum is 32.
        m_bar->setRange(0, std::max(0, rows - m_geo.visibleRows));
        m_bar->setPageStep(std::max(1, m_geo.visibleRows));
        m_bar->setValue(0);
        m_geo.firstRow = 0;
        m_bar->show();
    } else {
        m_bar->hide();
        m_geo.firstRow = 0;
    }
    m_updatingBar = false;
    repaintGrid();
}

void HexWindow::scrollTo(int row)
{
    // Without a bar the grid stays at row 0. isVisible is also false while the window itself is
    // not shown.
    const int clamped = m_bar->isVisible() ? std::clamp(row, m_bar->minimum(), m_bar->maximum()) : 0;
    m_updatingBar = true;
    m_bar->setValue(clamped);
    m_updatingBar = false;
    m_geo.firstRow = clamped;
    repaintGrid();
}

bool HexWindow::caretVisible() const
{
    const int row = m_caret / m_geo.columns;
    return row >= m_geo.firstRow && row < m_geo.firstRow + m_geo.visibleRows;
}

bool HexWindow::endVisible() const
{
    // An empty table has last row -1, so its end counts as visible.
    return m_geo.rowsOf(length()) - 1 < m_geo.firstRow + m_geo.visibleRows;
}

void HexWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const int cols = m_geo.columns;
    const int labelRight = m_geo.cellAreaLeft();
    const int clientWidth = m_bar->isVisible() ? m_bar->x() : width();
    p.fillRect(0, 0, labelRight, height(), pal.color(QPalette::Button));
    p.fillRect(labelRight, 0, clientWidth - labelRight, height(), pal.color(QPalette::Base));
    if (!m_table)
        return;
    const int len = m_table->length;
    const int lastRow = m_geo.rowsOf(len);
    p.setPen(pal.color(QPalette::WindowText));
    for (int row = m_geo.firstRow, y = 0; row < lastRow && row < m_geo.firstRow + m_geo.visibleRows;
         ++row, y += m_geo.cellHeight)
        p.drawText(QRect(0, y, m_geo.labelWidth, m_geo.cellHeight), Qt::AlignLeft | Qt::AlignVCenter, rowLabel(row));

    const bool focused = hasFocus();
    const QColor selBack = focused ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Mid);
    const QColor selText = focused ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text);
    const int first = m_geo.firstRow * cols;
    const int last = std::min(first + m_geo.visibleRows * cols, len);
    // The first selected cell does not take in the gap on its left, since the cell before it is
    // not selected. With 5 columns and a selection of 4 to 9, only 6 to 9 are widened: 4 is the
    // first and 5 starts a row.
    const int selFirst = m_end < 0 ? -1 : std::min(m_anchor, m_end);
    for (int i = first; i < last; ++i) {
        const QRect cell(m_geo.cellX(i), m_geo.cellY(i), m_geo.cellWidth, m_geo.cellHeight);
        const bool selected = isSelected(i);
        if (selected) {
            // The gap to the left joins the cells of a row into one band.
            const QRect band = (i % cols != 0 && i != selFirst) ? cell.adjusted(-m_geo.gap, 0, 0, 0) : cell;
            p.fillRect(band, selBack);
            p.setPen(selText);
        } else {
            p.setPen(m_table->cells[static_cast<size_t>(i)].written ? pal.color(QPalette::Text)
                                                                    : pal.color(QPalette::Disabled, QPalette::Text));
        }
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, cellText(i));
    }
    // The caret may lie past the end of a shorter table, as setTable leaves it where it was; it is
    // not drawn then.
    if (focused && caretVisible() && m_caret < len) {
        const QRect caret(m_geo.cellX(m_caret), m_geo.cellY(m_caret), m_geo.cellWidth, m_geo.cellHeight);
        // XOR with white inverts what is already there, so the caret shows on plain and selected
        // cells alike. It has to be drawn last.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(caret, Qt::white);
    }
}

void HexWindow::keyPressEvent(QKeyEvent* event)
{
    const int len = length();
    const int cols = m_geo.columns;
    const int rows = m_geo.visibleRows;
    if (len == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Called after the caret has moved. Each branch asks for one repaint, as scrollBy repaints by
    // itself.
    auto scrollOrMove = [this](int lines) {
        if (!caretVisible())
            scrollBy(lines);
        else
            repaintGrid();
    };
    switch (event->key()) {
    case Qt::Key_Left:
        if (m_caret > 0) {
            --m_caret;
            scrollOrMove(-1);
        }
        break;
    case Qt::Key_Right:
        if (m_caret + 1 < len) {
            ++m_caret;
            scrollOrMove(1);
        }
        break;
    case Qt::Key_Up:
        if (m_caret >= cols) {
            m_caret -= cols;
            scrollOrMove(-1);
        }
        break;
    case Qt::Key_Down:
        // Down keeps the column, so it may stop above a short last row: with 10 cells in 3
        // columns, caret 8 stays, though cell 9 is in the row below. The grid then scrolls a line
        // if that row is out of view.
        if (m_caret + cols < len) {
            m_caret += cols;
            scrollOrMove(1);
        } else if (!endVisible()) {
            scrollBy(1);
        }
        break;
    case Qt::Key_PageUp: {
        for (int i = 0; i < rows && m_caret >= cols; ++i)
            m_caret -= cols;
        scrollOrMove(-rows);
        break;
    }
    case Qt::Key_PageDown: {
        int moved = 0;
        // moved falls short of a page when the column ends; the view still scrolls on then if the
        // last row is not visible yet.
        while (moved < rows && m_caret + cols < len) {
            m_caret += cols;
            ++moved;
        }
        if (!caretVisible() || (moved < rows && !endVisible()))
            scrollBy(rows);
        else
            repaintGrid();
        break;
    }
    case Qt::Key_Home:
        m_caret = 0;
        if (m_geo.firstRow != 0)
            scrollTo(0);
        else
            repaintGrid();
        break;
    case Qt::Key_End:
        m_caret = len - 1;
        // The last row is never above the view, so one test is enough.
        if (m_caret / cols >= m_geo.firstRow + rows)
            scrollTo(m_bar->maximum());
        else
            repaintGrid();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void HexWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_table || m_table->length == 0)
        return;
    // mouseMoveEvent extends the selection only while the widget has focus, so focus is taken
    // before any drag.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const int index = m_geo.hitTest(pos.x(), pos.y(), m_table->length);
    m_caret = index;
    // With Shift the anchor stays. After a cleared selection it is 0, so a Shift click on cell 7
    // selects 0 to 7.
    if (event->modifiers() & Qt::ShiftModifier) {
        if (index != m_end) {
            m_end = index;
            repaintGrid();
        }
    } else if (!(index == m_anchor && index == m_end)) {
        m_anchor = m_end = index;
        repaintGrid();
    }
}

void HexWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !hasFocus() || !m_table || m_table->length == 0)
        return;
    const QPoint pos = event->position().toPoint();
    const int index = m_geo.hitTest(pos.x(), pos.y(), m_table->length);
    m_caret = index;
    if (index != m_end) {
        m_end = index;
        repaintGrid();
    }
}

void HexWindow::wheelEvent(QWheelEvent* event)
{
    if (m_bar->isVisible())
        scrollBy(event->angleDelta().y() > 0 ? -3 : 3);
}

void HexWindow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The caret and the selection colours depend on focus, so gaining or losing it needs a
    // repaint.
    repaintGrid();
}

void HexWindow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    repaintGrid();
}

} // namespace tvk::offline
