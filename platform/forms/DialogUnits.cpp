/*
 * Scales dialog-unit rectangles by the application font's metrics and applies them as widget
 * geometry.
 */
#include "platform/forms/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace tvk::forms {

QRect dluRect(int x, int y, int width, int height)
{
    const QFontMetrics metrics(QApplication::font());
    const int cx = qMax(metrics.averageCharWidth(), 6);
    const int cy = qMax(metrics.height(), 13);
    // Multiplying before the integer division keeps the fraction: with cx 7, x 10 gives 17, not
    // 10.
    return QRect(x * cx / 4, y * cy / 8, width * cx / 4, height * cy / 8);
}

void placeDlu(QWidget* widget, int x, int y, int width, int height)
{
    widget->setGeometry(dluRect(x, y, width, height));
}

} // namespace tvk::forms
