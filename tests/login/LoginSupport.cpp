#include "LoginSupport.h"

#include "app/shell/Globals.h"
#include "app/station/clsProject.h"
#include "app/station/modTreeView.h"

namespace tvk::test {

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
