/*
 * Starts the program in a fixed order: component libraries and tool windows are registered first,
 * then modStartup::Main gets createMainWindow as the factory for the window. The event loop runs
 * only when a window came back; a null one gives the result 1.
 */
#include "app/shell/AppMain.h"

#include <QTextStream>

#include "app/shell/DemoSession.h"
#include "app/shell/frmMain.h"
#include "app/shell/modStartup.h"
#include "app/tools/RegisterTools.h"
#include "app/tools/firmware/frmFirmwareUpdate.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/FileDialogs.h"
#include "platform/paths/AppPaths.h"

namespace tvk::app {

namespace {

QWidget* createMainWindow()
{
    auto* window = new frmMain();
    window->MDIForm_Load();
    return window;
}

} // namespace

int runMain(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    forms::keepDialogsToThemselves();
    QTextStream err(stderr);
    const auto report = com::ComponentRegistry::instance().loadLibraries(
        paths::libraryFolder(), [&err](const QString& line) { err << line << Qt::endl; });
    (void)report;
    registerFirmwareTool();

    tools::registerToolWindows();
    QWidget* window = modStartup::Main(&createMainWindow);
    DemoSession::arm(window);
    const int result = window ? app.exec() : 1;
    // Deleted while the QApplication still exists and before fEndProgram; after a failed start
    // this deletes null, which does nothing.
    delete window;
    modStartup::fEndProgram();
    return result;
}

} // namespace tvk::app
