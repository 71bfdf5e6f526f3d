#include "app/shell/DocumentPlacement.h"

#include <algorithm>

namespace tvk::app {

QSize DocumentPlacement::initialSize(QSize area)
{
    const int w = std::max(320, area.width() * 3 / 4);
    const int h = std::max(240, area.height() * 3 / 4);
    return {std::max(1, std::min(w, area.width())), std::max(1, std::min(h, area.height()))};
}

QRect DocumentPlacement::keptInside(QSize area, QRect window)
{
    const int w = std::max(1, std::min(window.width(), area.width()));
    const int h = std::max(1, std::min(window.height(), area.height()));
    const int x = std::max(0, std::min(window.x(), area.width() - w));
    const int y = std::max(0, std::min(window.y(), area.height() - h));
    return {x, y, w, h};
}

QRect DocumentPlacement::cascade(QSize area, QSize size, int openBefore, int step)
{
    const int offset = std::max(0, openBefore) * std::max(0, step);
    return keptInside(area, QRect(QPoint(offset, offset), size));
}

QRect DocumentPlacement::grownToContents(QSize area, QRect window, QSize shown, QSize contents, int bar)
{
    // Each side as the contents need it, no larger than the area, never smaller than it was.
    const auto side = [](int now, int need, int room) { return std::min(std::max(now, need), std::max(now, room)); };
    int needW = window.width() + contents.width() - shown.width();
    int needH = window.height() + contents.height() - shown.height();
    int w = side(window.width(), needW, area.width());
    int h = side(window.height(), needH, area.height());
    // A side that still falls short keeps its scroll bar, which takes room from the other side.
    if (h < needH)
        w = side(window.width(), needW + bar, area.width());
    if (w < needW)
        h = side(window.height(), needH + bar, area.height());
    return keptInside(area, QRect(window.topLeft(), QSize(w, h)));
}

} // namespace tvk::app
