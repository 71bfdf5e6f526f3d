/*
 * Starts the program against a serial station and gives it a window whose calls a test can check
 * afterwards. startOnSerialPort2 puts files, device path and settings in place before it runs
 * Main, then hands the window made on the way to the caller. FakeMainWindow logs what the shell
 * asks of it, but fills a real tree from the shared globals, so node texts can be checked too.
 */
#include "LoginSupport.h"

#include <QFile>

#include "app/core/Globals.h"
#include "app/shell/modStartup.h"
#include "app/station/clsProject.h"
#include "app/station/modTreeView.h"

namespace tvk::test {

QStringList boxLines(const QPlainTextEdit* box)
{
    QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    // An empty box splits into one empty string, so it gives an empty list; a single trailing line
    // break adds no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

bool copyShippedFile(const QString& name, const QString& folder)
{
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::copy refuses to overwrite, so a copy left from before has to go first.
    QFile::remove(target);
    return QFile::copy(QStringLiteral(TVK_SOURCE_DIR "/resources/files/") + name, target);
}

} // namespace

std::unique_ptr<FakeMainWindow> startOnSerialPort2(LoginEnvironment& env, const QString& linkPath,
                                                   const QList<QPair<QString, QString>>& settings)
{
    if (!copyShippedFile(QStringLiteral("TerminalResource.xml"), env.programFolder())
        || !copyShippedFile(QStringLiteral("RefList.xml"), env.programFolder()))
        return {};
    qputenv("TARVIK_SERIAL_DEVICE_2", linkPath.toLocal8Bit());
    env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("Language"), QStringLiteral("1"));
    for (const auto& [name, value] : settings)
        env.setUserValue(name, value);
    // Stays null when Main returns without calling the factory, and the caller then gets a null
    // pointer.
    FakeMainWindow* window = nullptr;
    app::modStartup::Main([&window]() -> QWidget* { return window = new FakeMainWindow(); });
    return std::unique_ptr<FakeMainWindow>(window);
}

FakeMainWindow::FakeMainWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    txtLogBox = new QPlainTextEdit(this);
    txtLogBox->setObjectName(QStringLiteral("txtLogBox"));
    tvTreeView = new QTreeWidget(this);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
}

void FakeMainWindow::fRefreshTree()
{
    log << QStringLiteral("fRefreshTree");
    app::Globals& g = app::globals();
    app::gcolViews().clear();
    tvTreeView->clear();
    g.gobjTreeStation = app::clsProject::instance().Online() ? g.gobjStationNode : g.gobjOfflineStation;
    if (g.gobjTreeStation)
        app::modTreeView::fBuildTree(tvTreeView, QString(), QString(), g.gobjTreeStation);
}

void FakeMainWindow::fReadTextInfos(xml::Node& station)
{
    log << QStringLiteral("fReadTextInfos(%1)").arg(station ? station.nodeName() : QStringLiteral("null"));
}

bool FakeMainWindow::optionChecked(int item) const
{
    // A lookup with find adds no entry; an option never set counts as unchecked.
    const auto it = checkedOptions.find(item);
    return it != checkedOptions.end() && it->second;
}

} // namespace tvk::test
