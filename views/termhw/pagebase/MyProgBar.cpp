/*
 * Draws a horizontal bar from two nested labels, a boxed frame and a filled bar raised above it.
 * The setters and a resize all end in redraw, which works the geometry out again from the current
 * fields. Set the maximum before the value, because setValue caps against the maximum held at that
 * moment.
 */
#include "views/termhw/pagebase/MyProgBar.h"

#include <algorithm>
#include <QLabel>
#include <QPalette>

namespace tvk::termhw {

MyProgBar::MyProgBar(QWidget* parent)
    : QWidget(parent), m_frame(new QLabel(this)), m_bar(new QLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_frame->setObjectName(QStringLiteral("Shape_0"));
    m_frame->setFrameShape(QFrame::Box);
    m_bar->setObjectName(QStringLiteral("Shape_1"));
    m_bar->setAutoFillBackground(true);
    m_bar->setBackgroundRole(QPalette::Highlight);
    m_bar->raise();
    redraw();
}

QColor MyProgBar::Color() const
{
    return m_bar->palette().color(m_bar->backgroundRole());
}

void MyProgBar::setColor(const QColor& color)
{
    QPalette p = m_bar->palette();
    p.setColor(m_bar->backgroundRole(), color);
    m_bar->setPalette(p);
    redraw();
}

void MyProgBar::setMin(int32_t value)
{
    m_min = value;
    redraw();
}

void MyProgBar::setMax(int32_t value)
{
    m_max = value;
    redraw();
}

void MyProgBar::setValue(int32_t value)
{
    // With the initial maximum of 0, setValue(50) stores 0, and a later setMax(100) does not bring
    // the 50 back.
    m_value = value > m_max ? m_max : value;
    redraw();
}

int MyProgBar::barWidth(int innerWidth, int32_t max, int32_t value)
{
    if (innerWidth <= 0)
        return 0;
    if (max <= 0)
        return innerWidth;
    // The product is formed in 64 bits so that it cannot overflow, and the division rounds down:
    // 94 pixels, max 200 and value 50 give 4700 / 200 = 23.
    const int64_t w = int64_t(innerWidth) * std::clamp<int64_t>(value, 0, max) / max;
    return static_cast<int>(w);
}

void MyProgBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void MyProgBar::redraw()
{
    // A widget 100 pixels wide gets a frame of 98 and an inner width of 94.
    const int frameW = std::max(0, width() - 2);
    const int frameH = std::max(0, height() - 2);
    m_frame->setGeometry(0, 0, frameW, frameH);
    const int inner = std::max(0, frameW - 4);
    m_bar->setGeometry(2, 2, barWidth(inner, m_max, m_value), std::max(0, frameH - 4));
}

} // namespace tvk::termhw
