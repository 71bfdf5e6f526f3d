#include "app/shell/AppMain.h"

#include <QMainWindow>
#include <QTextStream>

#include "platform/com/ComponentRegistry.h"
#include "platform/paths/AppPaths.h"

namespace tvk::app {

int runMain(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    QTextStream err(stderr);
    const auto report = com::ComponentRegistry::instance().loadLibraries(
        paths::libraryFolder(), [&err](const QString& line) { err << line << Qt::endl; });
    (void)report;

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("Tarvik"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}

} // namespace tvk::app
