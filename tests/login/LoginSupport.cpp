#include "LoginSupport.h"

#include "app/shell/Globals.h"
#include "app/shell/clsCommon.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/modTreeView.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ReportLine.h"

namespace tvk::test {

namespace {
const QString kKey = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");

void resetProgramState()
{
    setReportSink({});
    app::clsProject::release();
    app::clsCommon::release();
    app::Globals& g = app::globals();
    g.clearObjects();
    g.gtxtLogBox = nullptr;
    g.gbDeveloper = false;
    g.stationContext = station::StationContext{};
    app::gcolViews().clear();
    LanguageHelper().SetThreadLanguage(7, 1);
}
} // namespace

LoginEnvironment::LoginEnvironment()
{
    qputenv("TARVIK_RESOURCE_DIR", m_program.path().toLocal8Bit());
    qputenv("TARVIK_DATA_DIR", m_data.path().toLocal8Bit());
    resetProgramState();
}

LoginEnvironment::~LoginEnvironment()
{
    resetProgramState();
    qunsetenv("TARVIK_RESOURCE_DIR");
    qunsetenv("TARVIK_DATA_DIR");
}

QString LoginEnvironment::userValue(const QString& name, bool* exists) const
{
    QString value;
    const bool found = RegAccess().ReadRegString(HKEY_CURRENT_USER, kKey, name, value);
    if (exists)
        *exists = found;
    return value;
}

void LoginEnvironment::setUserValue(const QString& name, const QString& value) const
{
    RegAccess().WriteRegString(HKEY_CURRENT_USER, kKey, name, value);
}

QStringList boxLines(const QPlainTextEdit* box)
{
    QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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
    const auto it = checkedOptions.find(item);
    return it != checkedOptions.end() && it->second;
}

} // namespace tvk::test
