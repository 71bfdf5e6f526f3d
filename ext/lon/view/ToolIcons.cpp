/*
 * Paints a tool button's picture in code at the time of the call, so no image files are involved.
 * A 20 x 20 pixmap is cleared to transparent, a dark outline pen is set, and the branch picked by
 * the button name draws its shapes in pixel coordinates. An unknown name gets the circled "i", so
 * the icon is not left blank.
 */
#include "ext/lon/view/ToolIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace tvk::lon {

QIcon toolIcon(const QString& name)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(QColor(0x20, 0x20, 0x20), 1.5);
    p.setPen(ink);
    // Sets the brush to white and leaves it so; the slanted edge from (12, 2) to (16, 6) cuts off
    // the sheet's top right corner.
    auto page = [&p] {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(12, 2), QPointF(16, 6), QPointF(16, 18), QPointF(4, 18)}));
    };
    if (name == QLatin1String("cmdNew")) {
        page();
    } else if (name == QLatin1String("cmdOpen")) {
        p.setBrush(QColor(0xF0, 0xC8, 0x50));
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 5), QPointF(10, 7), QPointF(18, 7), QPointF(18, 17), QPointF(2, 17)}));
    } else if (name == QLatin1String("cmdSave")) {
        p.setBrush(QColor(0x40, 0x60, 0xB0));
        p.drawRect(QRectF(3, 3, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 3, 8, 5));
    } else if (name == QLatin1String("cmdAdd") || name == QLatin1String("cmdDelete")) {
        // The thick coloured pen replaces the ink: both names share the horizontal bar, and the
        // vertical one turns it into a plus.
        p.setPen(QPen(name == QLatin1String("cmdAdd") ? QColor(0x20, 0x90, 0x30) : QColor(0xC0, 0x20, 0x20), 3));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        if (name == QLatin1String("cmdAdd"))
            p.drawLine(QPointF(10, 4), QPointF(10, 16));
    } else if (name == QLatin1String("cmdEdit")) {
        p.setBrush(QColor(0xE0, 0xB0, 0x30));
        p.drawPolygon(QPolygonF({QPointF(4, 16), QPointF(5, 12), QPointF(14, 3), QPointF(17, 6), QPointF(8, 15)}));
    } else if (name == QLatin1String("cmdXif")) {
        page();
        QFont f = p.font();
        // A size in pixels, not points, keeps the letters matched to the fixed pixmap whatever the
        // screen's DPI.
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 7, 12, 9), Qt::AlignCenter, QStringLiteral("XIF"));
    } else {
        // Help and About: a question mark and an "i" in a circle.
        p.setBrush(name == QLatin1String("cmdHelp") ? QColor(0xFF, 0xF0, 0xA0) : QColor(0xC8, 0xDC, 0xFF));
        p.drawEllipse(QRectF(2, 2, 16, 16));
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(2, 2, 16, 16), Qt::AlignCenter,
                   name == QLatin1String("cmdHelp") ? QStringLiteral("?") : QStringLiteral("i"));
    }
    return QIcon(pm);
}

} // namespace tvk::lon
