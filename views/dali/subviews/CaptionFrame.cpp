#include "views/dali/subviews/CaptionFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace tvk::dali {

namespace {

constexpr int kCaptionLeft = 6;   // pixels from the frame's left edge to the gap
constexpr int kCaptionGap = 2;    // room on either side of the text

} // namespace

int CaptionFrame::borderTop() const
{
    return title().isEmpty() ? 0 : fontMetrics().height() / 2;
}

QRect CaptionFrame::captionRect() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics fm = fontMetrics();
    const int width = fm.horizontalAdvance(title()) + 2 * kCaptionGap;
    return {kCaptionLeft, 0, std::min(width, std::max(0, this->width() - 2 * kCaptionLeft)), fm.height()};
}

void CaptionFrame::paintEvent(QPaintEvent*)
{
    // An etched border, drawn here: the styles' group-box frame leaves room above itself for a
    // caption of their own.
    QPainter painter(this);
    const QRect caption = captionRect();
    painter.save();
    if (!caption.isEmpty())
        painter.setClipRegion(QRegion(rect()) - QRegion(caption));
    qDrawShadeRect(&painter, rect().adjusted(0, borderTop(), 0, 0), palette(), true, 1, 0);
    painter.restore();
    if (!caption.isEmpty())
        style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                              QPalette::WindowText);
}

} // namespace tvk::dali
