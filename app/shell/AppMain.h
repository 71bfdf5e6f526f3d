#pragma once
#include <QApplication>

namespace tvk::app {

// Loads the component libraries and runs the program until its main window closes.
int runMain(QApplication& app);

} // namespace tvk::app
