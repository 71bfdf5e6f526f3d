#pragma once
// Hands the keyboard back when a window of the program closes. A dialog, a tool window or a box
// that had the keyboard hands it to the window it was opened over (the main window when it was
// opened over none, the box still open when one is), and the main window's activation puts the
// focus back into the control that had it. A window manager does this itself; without one (a bare
// X server) nobody would, and typed keys would reach nothing until the user clicked a window.
#include <QObject>
#include <QPointer>

class QWidget;

namespace tvk::app {

class WindowReturn : public QObject {
public:
    // Watches the windows of the application (as an event filter of it) for the main window.
    explicit WindowReturn(QWidget* mainWindow);

    // The window that gets the keyboard when a window opened over `over` (null: over none) goes:
    // a box still open, else `over`, else the main window; null when none of them can take it.
    static QWidget* successor(QWidget* over, QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_main;
};

} // namespace tvk::app
