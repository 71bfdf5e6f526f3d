#include "app/shell/WindowReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QTimer>

namespace tvk::app {

namespace {

bool canTakeKeyboard(const QWidget* w)
{
    return w && w->isWindow() && w->isVisible() && !w->isMinimized() && w->isEnabled();
}

// A window of its own the user works in: not a menu, a tooltip or another passing window.
bool isDialogLike(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowReturn::WindowReturn(QWidget* mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("WindowReturn"));
    qApp->installEventFilter(this);
}

QWidget* WindowReturn::successor(QWidget* over, QWidget* mainWindow)
{
    // A box still open keeps the keyboard: the windows under it take no keys.
    if (QWidget* modal = QApplication::activeModalWidget(); canTakeKeyboard(modal))
        return modal;
    if (canTakeKeyboard(over))
        return over;
    return canTakeKeyboard(mainWindow) ? mainWindow : nullptr;
}

bool WindowReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* closing = static_cast<QWidget*>(watched);
    // The main window's own hiding (the program ends) hands nothing on.
    if (!closing->isWindow() || closing == m_main || !isDialogLike(closing))
        return QObject::eventFilter(watched, event);
    // Decided once the window system has taken the hiding in (and the window may be gone): a window
    // the program opened meanwhile, or that took the keyboard, keeps it.
    QPointer<QWidget> gone(closing);
    QPointer<QWidget> over(closing->parentWidget() ? closing->parentWidget()->window() : nullptr);
    QTimer::singleShot(0, this, [this, gone, over] {
        if (gone && gone->isVisible())
            return;   // shown again
        QWidget* next = successor(over, m_main);
        if (!next)
            return;
        QWidget* active = QApplication::activeWindow();
        if (active && active != gone && active != next && active->isVisible())
            return;
        // Asked of the window system even where the program counts the window active already:
        // without a window manager the keyboard stays with the closed window until then.
        next->activateWindow();
    });
    return QObject::eventFilter(watched, event);
}

} // namespace tvk::app
