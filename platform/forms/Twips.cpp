#include "platform/forms/Twips.h"

#include <QWidget>
#include <algorithm>

namespace tvk::forms {

namespace {
// One edge to the next in pixels; the far edge is computed in 64 bits so huge values cannot wrap.
int spanPixels(int start, int length)
{
    const long long end = static_cast<long long>(start) + std::max(length, 0);
    const long long clampedEnd = std::clamp<long long>(end, INT_MIN, INT_MAX);
    return twipsToPixels(static_cast<int>(clampedEnd)) - twipsToPixels(start);
}
} // namespace

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), spanPixels(left, width), spanPixels(top, height));
}

QSize twipsSize(int width, int height)
{
    return QSize(spanPixels(0, width), spanPixels(0, height));
}

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    if (w)
        w->setGeometry(twipsRect(left, top, width, height));
}

} // namespace tvk::forms
