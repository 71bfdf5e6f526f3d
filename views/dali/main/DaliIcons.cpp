/*
 * Paints the 16 x 16 icons and the header logo with QPainter, so no image files are loaded. The
 * key picks one branch, which combines the two helpers for lamps and lettering with shapes of its
 * own. A key that matches no branch gives a fully transparent icon. Both helpers leave their pen
 * on the painter, so code drawing after them sets its own.
 */
#include "views/dali/main/DaliIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tvk::dali {

namespace {

void bulb(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(255, 230, 60));
    p.drawEllipse(r);
    p.setBrush(QColor(150, 150, 150));
    // The base hangs 3 pixels below r, so callers leave room for it: a lamp with its bottom at 9
    // reaches down to 12.
    p.drawRect(QRectF(r.center().x() - 2, r.bottom(), 4, 3));
}

void letters(QPainter& p, const QRect& r, const QString& text, int size)
{
    QFont f = p.font();
    // A pixel size, unlike a point size, keeps the text fitting its box whatever the screen's
    // resolution.
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

QIcon daliIcon(const QString& key)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("DALI")) {
        letters(p, QRect(0, 0, 16, 8), QStringLiteral("DA"), 7);
        letters(p, QRect(0, 8, 16, 8), QStringLiteral("LI"), 7);
    } else if (key == QLatin1String("LampDALI") || key == QLatin1String("LampDALIError")) {
        bulb(p, QRectF(3, 0, 10, 9));
        letters(p, QRect(0, 11, 16, 5), QStringLiteral("DALI"), 5);
        if (key == QLatin1String("LampDALIError")) {
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(QPointF(14, 1), QPointF(14, 7));
            p.drawPoint(QPointF(14, 10));
        }
    } else if (key == QLatin1String("Lamp")) {
        bulb(p, QRectF(3, 1, 10, 10));
    } else if (key == QLatin1String("LampFade")) {
        bulb(p, QRectF(3, 1, 10, 10));
        p.setPen(QPen(Qt::blue, 1.5));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawLine(QPointF(1, 8), QPointF(4, 5));
        p.drawLine(QPointF(15, 8), QPointF(12, 11));
    } else if (key == QLatin1String("Groups")) {
        QPainterPath tri;
        tri.moveTo(4, 1);
        tri.lineTo(8, 8);
        tri.lineTo(0, 8);
        tri.closeSubpath();
        p.fillPath(tri, Qt::red);
        p.setBrush(Qt::cyan);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(8, 2, 7, 7));
        p.fillRect(QRectF(2, 11, 12, 4), Qt::darkGreen);
    } else if (key == QLatin1String("Scenes")) {
        const QColor colours[] = {Qt::red, QColor(255, 140, 0), Qt::yellow, Qt::green, Qt::blue};
        for (int i = 0; i < 5; ++i) {
            p.setPen(QPen(colours[i], 1.2));
            // drawArc counts in sixteenths of a degree, so 180 * 16 is the upper half circle. All
            // five arcs share the centre (8, 13): i = 0 starts at y 3, i = 4 at y 7.
            p.drawArc(QRectF(1 + i, 3 + i, 14 - 2 * i, 20 - 2 * i), 0, 180 * 16);
        }
    }
    p.end();
    return QIcon(pm);
}

QPixmap daliLogo()
{
    QPixmap pm(161, 60);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, 159, 58), 6, 6);
    letters(p, QRect(0, 2, 161, 34), QStringLiteral("DALI"), 28);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.drawLine(12, 44, 149, 44);
    // The lamps start at x 22, 48, 74, 100 and 126, and their bulbs span y 38 to 48, across the
    // line drawn at 44.
    for (int i = 0; i < 5; ++i)
        bulb(p, QRectF(22 + i * 26, 38, 10, 10));
    return pm;
}

} // namespace tvk::dali
