#pragma once
// Scripted sessions of the running program, for the project's own scripts and smoke tests; both
// are off unless their environment variable is set:
//   TARVIK_QUIT_AFTER_MS=N       the main window closes N milliseconds after the start (as when the
//                                user closes it: a logout first, then the program ends).
//   TARVIK_DEMO_SCREENSHOT=PATH  logs in through the online menu, opens the first terminal view of
//                                the tree (TARVIK_DEMO_VIEW=ProgID picks another) filling the
//                                document area, saves a picture of the main window as PATH (PNG)
//                                and closes the window. The program ends with 0 when the picture
//                                was saved, else 2.
class QWidget;

namespace tvk::app::DemoSession {

// Arms what the environment asks for on the shown main window; does nothing when neither variable
// is set.
void arm(QWidget* mainWindow);

} // namespace tvk::app::DemoSession
