/*
 * Creates the QApplication first, then returns runMain's result as exit code.
 */
#include <QApplication>

#include "app/shell/AppMain.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return tvk::app::runMain(app);
}
