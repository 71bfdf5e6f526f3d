#pragma once
// Keeping windows on the screen: a stored or designed placement is fitted into the screen's
// available area, and a secondary window opens over the window it belongs to.
#include <QRect>

class QWidget;

namespace tvk::forms {

// The outer (frame) rectangle `wanted` moved and, where it must, shrunk so that it lies within
// `area`. An empty area leaves it as it is.
QRect fitIntoArea(const QRect& wanted, const QRect& area);

// The centre of the outer rectangle `window` over the centre of `owner`, then fitted into `area`.
// Without an owner, only the fitting.
QRect placeOverArea(const QRect& window, const QRect& owner, const QRect& area);

// Fits a top-level window into the available area of its screen (the primary one when it has
// none yet). The window's frame counts where it is known, else a typical title bar and border.
void fitToScreen(QWidget* window);
// Centres a top-level window over `owner` (over the window that holds it, where the owner is a
// control) and fits it into the owner's screen.
void placeOver(QWidget* window, const QWidget* owner);

} // namespace tvk::forms
