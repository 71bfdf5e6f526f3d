#include "platform/forms/WindowPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tvk::forms {

namespace {

// A frame the window manager has not reported yet: a title bar and thin borders.
const QMargins kTypicalFrame(4, 30, 4, 4);

QMargins frameOf(const QWidget* window)
{
    // Platforms without a window manager draw no frames.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QMargins();
    if (!window->isVisible())
        return kTypicalFrame;
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    return m.isNull() ? kTypicalFrame : m;
}

QRect availableAreaFor(const QWidget* window)
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QRect fitIntoArea(const QRect& wanted, const QRect& area)
{
    if (area.isEmpty())
        return wanted;
    const int width = std::max(1, std::min(wanted.width(), area.width()));
    const int height = std::max(1, std::min(wanted.height(), area.height()));
    const int left = std::clamp(wanted.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(wanted.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

QRect placeOverArea(const QRect& window, const QRect& owner, const QRect& area)
{
    QRect placed = window;
    if (!owner.isEmpty())
        placed.moveCenter(owner.center());
    return fitIntoArea(placed, area);
}

namespace {

// The window's outer rectangle: its position (which is the frame's) and its size with the frame.
QRect outerRect(const QWidget* window, const QMargins& frame)
{
    return QRect(window->pos(), window->size().grownBy(frame));
}

void applyOuter(QWidget* window, const QRect& outer, const QMargins& frame)
{
    window->resize(outer.size().shrunkBy(frame));
    window->move(outer.topLeft());
}

} // namespace

void fitToScreen(QWidget* window)
{
    if (!window)
        return;
    const QMargins frame = frameOf(window);
    applyOuter(window, fitIntoArea(outerRect(window, frame), availableAreaFor(window)), frame);
}

void placeOver(QWidget* window, const QWidget* owner)
{
    if (!window)
        return;
    const QMargins frame = frameOf(window);
    // Over the owner's window: a control inside it (a view in its document window) has its
    // geometry in its parent's coordinates, not on the screen.
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    const QRect ownerRect = ownerWindow ? ownerWindow->frameGeometry() : QRect();
    applyOuter(window, placeOverArea(outerRect(window, frame), ownerRect, availableAreaFor(owner ? owner : window)),
               frame);
}

} // namespace tvk::forms
