/*
 * Puts off a window's close while a handler waits or a modal widget is open, by ignoring the event
 * and calling close() again after 50 ms.
 */
#include "app/shell/CloseWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/wait/OffWindow.h"

namespace tvk::app {

namespace {
// The pause after which a close that waited is tried again.
constexpr int kCloseRetryMs = 50;
const char kCloseWaits[] = "tvkCloseWaits";
} // namespace

bool closeWaitsForHandler(QWidget* window, QCloseEvent* event)
{
    if (!wait::handlerWaits() && !QApplication::activeModalWidget())
        return false;
    event->ignore();
    // The flag on the window marks a pending retry, so three closes within 50 ms start one timer.
    // It is cleared before close(), so a retry that must wait again can start the next.
    if (!window->property(kCloseWaits).toBool()) {
        window->setProperty(kCloseWaits, true);
        QTimer::singleShot(kCloseRetryMs, window, [window] {
            window->setProperty(kCloseWaits, false);
            window->close();
        });
    }
    return true;
}

} // namespace tvk::app
