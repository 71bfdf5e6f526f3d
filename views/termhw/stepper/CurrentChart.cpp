/*
 * Paints the coil current curves of a step mode over a labelled grid. setTable copies the table
 * and the mode and asks for a repaint; paintEvent then rebuilds the curves from these copies and
 * maps their points through toPixel, so no curve is kept between paints. The drawing order
 * matters, as later strokes cover earlier ones: background, grid, axes, labels, sines, staircases.
 */
#include "views/termhw/stepper/CurrentChart.h"

#include <QPainter>
#include <QPolygonF>

namespace tvk::termhw::stepper {

namespace {

const QColor kAxis(174, 174, 174);
const QColor kGrid(228, 228, 228);
const QColor kCoilA(255, 0, 0);
const QColor kCoilB(0, 0, 255);
const QColor kSineA(255, 208, 208);
const QColor kSineB(208, 208, 255);

QPolygonF polygon(const std::vector<QPointF>& points, const CurrentChart& chart)
{
    QPolygonF out;
    for (const QPointF& p : points)
        out << chart.toPixel(p);
    return out;
}

} // namespace

CurrentChart::CurrentChart(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(570, 161);
    setAutoFillBackground(false);
}

void CurrentChart::setTable(const CurrentTable& table, int stepMode)
{
    m_table = table;
    m_stepMode = stepMode;
    // Counts the tables set, not the paints: several calls may end in one paintEvent.
    ++m_redraws;
    update();
}

QPointF CurrentChart::toPixel(const QPointF& p) const
{
    // Chart y grows downwards like pixel y, with kChartTop landing on pixel 0.
    return {p.x() * width() / kChartWidth, (p.y() - kChartTop) * height() / kChartHeight};
}

void CurrentChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Grid: one line per value step, the axes, and the value labels 15, 10, 5 and -5, -10, -15.
    for (int k = -15; k <= 15; ++k) {
        if (k == 0)
            continue;
        painter.setPen(kGrid);
        // One value step is ten chart units; k runs symmetrically around 0, so its sign does not
        // matter here.
        const double y = toPixel(QPointF(0, 10.0 * k)).y();
        painter.drawLine(QPointF(toPixel(QPointF(30, 0)).x(), y), QPointF(width(), y));
    }
    painter.setPen(kAxis);
    const QPointF origin = toPixel(QPointF(30, 0));
    painter.drawLine(QPointF(origin.x(), origin.y()), QPointF(width(), origin.y()));
    painter.drawLine(QPointF(origin.x(), 0), QPointF(origin.x(), height()));
    QFont f = painter.font();
    f.setPixelSize(9);
    painter.setFont(f);
    for (int v : {15, 10, 5, -5, -10, -15}) {
        // Positive values lie above the axis, hence the minus: 15 sits at chart y -150.
        const double y = toPixel(QPointF(0, -10.0 * v)).y();
        painter.drawLine(QPointF(origin.x() - 3, y), QPointF(origin.x(), y));
        painter.drawText(QRectF(0, y - 6, origin.x() - 4, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    painter.setPen(kSineA);
    painter.drawPolyline(polygon(referenceSine(0), *this));
    painter.setPen(kSineB);
    painter.drawPolyline(polygon(referenceSine(1), *this));
    painter.setPen(kCoilA);
    painter.drawPolyline(polygon(coilStaircase(m_table, m_stepMode, 0), *this));
    painter.setPen(kCoilB);
    painter.drawPolyline(polygon(coilStaircase(m_table, m_stepMode, 1), *this));
}

} // namespace tvk::termhw::stepper
