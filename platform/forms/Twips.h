#pragma once
// Window lengths in twips. 15 twips make one pixel at 96 dpi.
#include <QRect>
#include <QSize>

class QWidget;

namespace tvk::forms {

inline constexpr int kTwipsPerPixel = 15;

// Twips to pixels, rounded to the nearest pixel (symmetrically for negative lengths).
constexpr int twipsToPixels(int twips)
{
    const long long t = twips;
    return static_cast<int>(t >= 0 ? (t + kTwipsPerPixel / 2) / kTwipsPerPixel
                                   : -((-t + kTwipsPerPixel / 2) / kTwipsPerPixel));
}

constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// The pixel rectangle of a twips rectangle. The edges are rounded, not the width and height, so
// controls that touch in twips also touch in pixels. A negative size becomes an empty one.
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

// Places a control at its twips rectangle.
void placeTwips(QWidget* w, int left, int top, int width, int height);

} // namespace tvk::forms
