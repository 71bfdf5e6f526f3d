#pragma once
// The program's window closed while a handler of a view waits on the window's thread (for the
// station beside the window, in a responsive pause, or behind a box): the desktop's close is no
// input of the user, so it arrives during such a wait, and the log-out and the program's end would
// destroy the view under the handler. Such a close waits until the handler has gone on.
class QCloseEvent;
class QWidget;

namespace tvk::app {

// True when the close must wait: the event is ignored and the window is closed again a moment
// later (once, however often the desktop asked meanwhile).
bool closeWaitsForHandler(QWidget* window, QCloseEvent* event);

} // namespace tvk::app
