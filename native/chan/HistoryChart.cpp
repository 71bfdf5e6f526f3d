/*
 * Draws up to six histories over a grid, with a notice line on top when there is a text for it.
 * The chart keeps only pointers to the traces, so their owner must keep each one alive until
 * removeTrace. Data and update calls only request painting, at a limited rate; paintEvent computes
 * all lines afresh from the histories and the clock. Resizing recomputes the grid geometry that
 * painting relies on.
 */
#include "native/chan/HistoryChart.h"

#include <QLabel>
#include <QPainter>

namespace tvk::native {

IO_CHistoryChart::IO_CHistoryChart(Clock clock, QWidget* parent) : QFrame(parent), m_clock(std::move(clock))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Qt then does not erase the background, so paintEvent has to fill the whole contents area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_geometry = ChartGeometry::of(contentsRect().width(), contentsRect().height());
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblNotRead"));
    m_notice->setAutoFillBackground(true);
    m_notice->setContentsMargins(4, 1, 4, 1);
    m_notice->hide();
}

void IO_CHistoryChart::setNotice(const QString& text)
{
    m_noticeText = text;
    m_notice->setVisible(!text.isEmpty());
    placeNotice();
}

// Shortening starts from the stored full text, not from the label's, so a wider chart shows the
// cut part again.
void IO_CHistoryChart::placeNotice()
{
    const QRect area = contentsRect();
    const QMargins m = m_notice->contentsMargins();
    const int room = std::max(area.width() - m.left() - m.right(), 0);
    const QFontMetrics fm(m_notice->font());
    const QString shown = fm.elidedText(m_noticeText, Qt::ElideRight, room);
    m_notice->setText(shown);
    m_notice->setToolTip(shown == m_noticeText ? QString() : m_noticeText);
    m_notice->setGeometry(area.left(), area.top(), area.width(), m_notice->sizeHint().height());
}

int IO_CHistoryChart::addTrace(HistoryTrace* trace)
{
    const int slot = m_slots.add(trace);
    update();
    return slot;
}

void IO_CHistoryChart::removeTrace(HistoryTrace* trace)
{
    m_slots.remove(trace);
    update();
}

QColor IO_CHistoryChart::slotColour(int slot)
{
    static const QColor colours[TraceSlots<HistoryTrace>::kSlots] = {
        QColor(255, 255, 255), QColor(255, 0, 0), QColor(255, 255, 0),
        QColor(255, 0, 255),   QColor(0, 255, 255), QColor(0, 255, 0),
    };
    return slot >= 0 && slot < TraceSlots<HistoryTrace>::kSlots ? colours[slot] : QColor(Qt::white);
}

// The unsigned difference stays right when the tick wraps. onUpdate shares m_lastRequest, so a
// request from either one delays the next timed request of both.
void IO_CHistoryChart::onDataChanged(bool changed, uint32_t cycleTick)
{
    if (changed || cycleTick - m_lastRequest >= 30) {
        update();
        m_lastRequest = cycleTick;
    }
}

void IO_CHistoryChart::onUpdate(uint32_t tick)
{
    if (tick - m_lastRequest > 29) {
        update();
        m_lastRequest = tick;
    }
    // repaint() paints before it returns, whereas update() waits for the event loop.
    repaint();
}

void IO_CHistoryChart::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_geometry = ChartGeometry::of(contentsRect().width(), contentsRect().height());
    placeNotice();
}

void IO_CHistoryChart::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    p.setClipRect(area);
    // From here on 0,0 is the corner inside the frame, the origin that ChartGeometry and
    // his_ComputePoints count from.
    p.translate(area.topLeft());
    p.fillRect(QRect(QPoint(0, 0), area.size()), m_slots.count() > 0 ? QColor(Qt::black) : palette().color(QPalette::Dark));
    const ChartGeometry& g = m_geometry;
    p.setPen(QPen(depth() < 9 ? QColor(0, 128, 0) : QColor(0, 64, 0), 0));
    for (int i = 0; i <= 4; ++i)
        p.drawLine(0, i * g.step, g.right, i * g.step);
    for (int i = 0; i <= g.columns; ++i)
        p.drawLine(i * g.step, 0, i * g.step, g.bottom);
    // The clock is read once per paint so that all traces end at the same moment. Slots are drawn
    // in rising order, so a higher slot covers a lower one where lines meet.
    const uint32_t now = m_clock();
    for (int slot = 0; slot < TraceSlots<HistoryTrace>::kSlots; ++slot) {
        const HistoryTrace* t = m_slots.at(slot);
        if (!t)
            continue;
        p.setPen(QPen(slotColour(slot), 0));
        for (const std::vector<QPoint>& line : his_ComputePoints(t->history, t->traceType, 0, g, now))
            p.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
}

} // namespace tvk::native
