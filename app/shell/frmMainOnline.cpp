// The main window's side of the online switch: the menu state of the access level and the online
// state, the coupler's text infos, the mapping, the station graphics, and the options, report box
// and status bar as the online handler reads and writes them.
#include "app/shell/frmMain.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "app/core/Globals.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/shell/MenuState.h"
#include "app/shell/TextInfos.h"
#include "app/shell/WindowPartKeys.h"
#include "app/shell/frmMainShared.h"
#include "app/station/clsProject.h"
#include "app/station/frmDocument.h"
#include "interfaces/ClassIds.h"
#include "interfaces/ComError.h"
#include "interfaces/HvCfgData.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/LineBreak.h"
#include "viewkit/Params.h"

namespace tvk::app {

using forms::kCrLf;

void frmMain::fSetMenuState()
{
    const clsCommon& common = clsCommon::instance();
    const bool developer = (common.AccessLevel() & 1) != 0;
    const QList<MenuStateEntry> table = MenuState::compute(developer, clsProject::instance().Online(), common.CompanyID());
    for (const MenuStateEntry& entry : table) {
        QAction* action = entry.array == QLatin1String(MenuState::kToolBar) ? toolButton(entry.index)
                                                                              : menuItem(entry.array, entry.index);
        if (!action)
            continue;
        if (entry.enabled)
            action->setEnabled(*entry.enabled);
        if (entry.visible)
            action->setVisible(*entry.visible);
    }
    applyToolAvailability();
}

void frmMain::applyToolAvailability()
{
    const struct {
        const QString& array;
        int index;
        const char* tool;
    } items[] = {
        {kCouplerItems, 2, ToolWindows::kScriptInitCoupler}, {kCouplerItems, 5, ToolWindows::kFirmwareUpdate},
        {kOnlineItems, 14, ToolWindows::kFirmwareUpdate},    {kOnlineItems, 16, ToolWindows::kScript},
        {kTerminalItems, 0, ToolWindows::kScriptInitTerm},
    };
    for (const auto& item : items) {
        QAction* action = menuItem(item.array, item.index);
        if (!action)
            continue;
        if (!ToolWindows::isAvailable(QLatin1String(item.tool)))
            action->setEnabled(false);
        else if (item.array != kOnlineItems || item.index != 14)   // firmware load: the access level decides
            action->setEnabled(true);
    }
}

void frmMain::closeStationGraphs()
{
    const auto subs = m_mdiArea->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (isStationGraphWindow(*it) || isStationGraphWindow((*it)->widget()))
            (*it)->close();
    }
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (*it != this && isStationGraphWindow(*it) && isClosableWindow(*it))
            (*it)->close();
    }
    QCoreApplication::processEvents();
}

void frmMain::fShowStationGraph(bool show, int displayMode)
{
    if (!show) {
        closeStationGraphs();
        return;
    }
    const QString tag = QLatin1String(kStationGraphTag);
    frmDocument* doc = newDocumentWindow(tag);
    doc->setProperty(kTagProperty, tag);
    if (QWidget* sub = doc->parentWidget())
        sub->setProperty(kTagProperty, tag);
    const QString userData = displayMode >= 0 && displayMode <= 2 ? Params::graphicsText(displayMode) : QString();
    // The station graphics as registered under their class id; without them the placeholder view.
    const auto graphics = com::ComponentRegistry::instance().find(clsid::kStationGraph);
    const QString progId = graphics ? graphics->progId : QLatin1String(clsid::kStationGraphProgId);
    Globals& g = globals();
    xml::Node station = g.gobjTreeStation;
    DevComPtr devCom = g.gobjDevCom;   // the shell's own object stays whatever the view does
    doc->fKonstructor(station, devCom, progId, userData);
    g.gobjTreeStation = station;   // the graphics may hand back the station node
    // The graphics in front take the keyboard focus: they poll only while they have it, and their
    // keys (scrolling, Esc back to the tree) work at once.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget()); sub && sub->isVisible())
        m_partKeys->focusDocument(sub, true);
    else
        for (QWidget* control : doc->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus) {
                control->setFocus(Qt::OtherFocusReason);
                break;
            }
}

void frmMain::fReadTextInfos(xml::Node& station)
{
    // The station number is asked of the active channel's device object, as the registers are.
    const Globals& g = globals();
    TextInfos::fReadTextInfos(station, g.gobjDevCom.get(), g.gobjService.get());
}

void frmMain::fCalculateMapping()
{
    Globals& g = globals();
    QString error;
    std::unique_ptr<QObject> object(com::ComponentRegistry::instance().create(clsid::kHvCfgData, &error));
    auto* cfgData = dynamic_cast<IHvCfgData*>(object.get());
    if (!cfgData) {
        modLogger::writeLog(QStringLiteral("Mapping: ")
                            + (object ? QStringLiteral("%1 offers no configuration data interface")
                                            .arg(QLatin1String(clsid::kHvCfgDataProgId))
                                      : error)
                            + kCrLf);
        return;
    }
    xml::Node station = g.gobjStationNode;
    DevComPtr devCom = g.gobjDevCom;
    QVariant userData;
    try {
        const QVariant result = cfgData->RefreshData(station, devCom, userData);
        (void)result.toInt();   // converted and not used
    } catch (const ComError& e) {
        modLogger::writeLog(QStringLiteral("Mapping: %1 (Number: %2)").arg(QString::fromStdString(e.what())).arg(e.number())
                            + kCrLf);
        return;
    } catch (const std::exception& e) {
        modLogger::writeLog(QStringLiteral("Mapping: ") + QString::fromStdString(e.what()) + kCrLf);
        return;
    }
    if (station)   // the station of the same document, now with its process data
        g.gobjStationNode = station;
}

bool frmMain::optionChecked(int item) const
{
    const QAction* action = menuItem(kOptionItems, item);
    return action && action->isChecked();
}

void frmMain::setOptionChecked(int item, bool checked)
{
    if (QAction* action = menuItem(kOptionItems, item))
        action->setChecked(checked);
}

void frmMain::setOptionEnabled(int item, bool enabled)
{
    if (QAction* action = menuItem(kOptionItems, item))
        action->setEnabled(enabled);
}

bool frmMain::germanChecked() const
{
    const QAction* german = menuItem(kLanguageItems, 0);
    return german && german->isChecked();
}

void frmMain::clearReportBox()
{
    m_txtLogBox->clear();
}

void frmMain::setOnlineStatusText(const QString& text)
{
    m_panels[1]->setText(text);
}

void frmMain::setStatusText(const QString& text)
{
    m_panels[0]->setText(text);
    m_panels[0]->repaint();   // the scan holds the event loop; show the step now
}

} // namespace tvk::app
