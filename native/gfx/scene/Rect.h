#pragma once
// A rectangle as the station graphics keep it: left, top, right, bottom with right and bottom
// exclusive (a rectangle is right - left wide).
#include <algorithm>

namespace tvk::native::gfx {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    Rect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The union; an empty rectangle adds nothing.
    Rect united(const Rect& o) const
    {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return o;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    bool operator==(const Rect&) const = default;
};

} // namespace tvk::native::gfx
