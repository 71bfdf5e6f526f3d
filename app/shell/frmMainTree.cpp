// The main window's tree: its refresh, the double click (or Enter) that opens a node's view, and
// the closing of the documents before anything new opens.
#include "app/shell/frmMain.h"

#include <algorithm>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTreeWidget>

#include "app/core/Globals.h"
#include "app/core/ViewOpening.h"
#include "app/core/clsCommon.h"
#include "app/shell/frmHelp.h"
#include "app/shell/WindowPartKeys.h"
#include "app/shell/frmMainShared.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "interfaces/ComError.h"
#include "interfaces/ViewContract.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/Twips.h"
#include "viewkit/ReportLine.h"
#include "platform/forms/KeyModifiers.h"

namespace tvk::app {

using forms::pixelsToTwips;
using forms::twipsToPixels;

void frmMain::fRefreshTree()
{
    forms::Hourglass hourglass;
    Globals& g = globals();

    // The width the user dragged the splitter to stays across logins and language switches.
    if (!m_paneWidthByUser)
        m_pane.picMDIWidth = kTreePaneWidth;
    const int paneHeight = picMDIHeightTw();
    const int statusHeight = statusBar()->isHidden() ? 0 : pixelsToTwips(statusBar()->height());
    m_pane.treeLeft = 0;
    m_pane.treeTop = 0;
    m_pane.treeWidth = m_pane.picMDIWidth - kStripWidth;
    m_pane.treeHeight = std::max(0, paneHeight - statusHeight);
    m_tvTreeView->setIndentation(twipsToPixels(kTreeIndent));
    m_tvTreeView->setRootIsDecorated(true);
    m_tvTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_pane.stripLeft = m_pane.treeWidth;
    m_pane.stripTop = 0;
    m_pane.stripHeight = paneHeight;
    m_pane.barVisible = false;
    applyPaneGeometry();

    gcolViews().clear();
    fCloseDocuments();
    m_tvTreeView->clear();

    g.gobjTreeStation = clsProject::instance().Online() ? g.gobjStationNode : g.gobjOfflineStation;
    if (g.gobjTreeStation)
        modTreeView::fBuildTree(m_tvTreeView, QString(), QString(), g.gobjTreeStation);

    // The first and the second node are shown, their parents expanded.
    if (QTreeWidgetItem* first = m_tvTreeView->topLevelItem(0)) {
        QTreeWidgetItem* second = first->childCount() > 0 ? first->child(0) : m_tvTreeView->topLevelItem(1);
        m_tvTreeView->scrollToItem(first);
        if (second) {
            if (second->parent())
                second->parent()->setExpanded(true);
            m_tvTreeView->scrollToItem(second);
        }
    }
    m_tvTreeView->setFocus();
    hourglass.release();
    MDIForm_Resize();
}

QString frmMain::viewTitle(const QTreeWidgetItem* item)
{
    // The device's entry without its description ("Pos 4: QT2752-0000  (2 channel intelligent)"),
    // then each folder down to the view's entry, without the dots of a command.
    QStringList path;
    for (const QTreeWidgetItem* i = item; i; i = i->parent()) {
        QString text = i->text(0).trimmed();
        if (!i->parent()) {
            const qsizetype description = text.indexOf(QStringLiteral("  ("));
            if (description > 0)
                text.truncate(description);
        }
        while (text.endsWith(u'.'))
            text.chop(1);
        path.prepend(text.trimmed());
    }
    return path.join(QStringLiteral(" - "));
}

void frmMain::tvTreeView_DblClick()
{
    forms::Hourglass hourglass;
    QTreeWidgetItem* item = m_tvTreeView->currentItem();
    const ViewPtr view = item ? gcolViews().item(modTreeView::nodeKey(item)) : nullptr;
    if (!view) {   // no selection or no record: nothing is closed or opened
        m_tvTreeView->setFocus();
        return;
    }
    fCloseDocuments();
    // The view's window is named by the device and the view, so that the windows can be told apart.
    const QString title = viewTitle(item);

    const clsCommon& common = clsCommon::instance();
    m_displayMode = optionChecked(3) ? 1 : 0;
    const ViewOpenPlan plan = ViewOpening::plan(view->progId(), view->userData(), common.CompanyID(),
                                                common.ThreadLocale(), m_displayMode == 1);
    switch (plan.kind) {
    case ViewOpenPlan::Kind::Nothing:
        break;
    case ViewOpenPlan::Kind::Internal:
        openInternalView(plan.progId, view->IXmlData, plan.params, title);
        break;
    case ViewOpenPlan::Kind::Document: {
        frmDocument* doc = newDocumentWindow(title);
        xml::Node node = view->IXmlData;       // what the view hands back is not kept
        DevComPtr devCom = globals().gobjDevCom;   // nor a device object it hands back
        doc->fKonstructor(node, devCom, plan.progId, plan.params);
        fitDocumentToContents(doc);
        break;
    }
    }
    m_tvTreeView->setFocus();
}

void frmMain::openInternalView(const QString& name, xml::Node node, const QString& params, const QString& title)
{
    DevComPtr devCom = globals().gobjDevCom;   // the view borrows the shell's object; it cannot replace it
    const InternalViews::Factory factory = InternalViews::factory(name);
    if (!factory) {
        // The program's window for this name is not available: the placeholder view shows instead.
        frmDocument* doc = newDocumentWindow(title);
        doc->fKonstructor(node, devCom, QLatin1String(kPlaceholderView), params);
        fitDocumentToContents(doc);
        return;
    }
    QWidget* window = factory();
    if (!window)
        return;
    window->setObjectName(window->objectName().isEmpty() ? name : window->objectName());
    addDocument(window, title.isEmpty() ? window->windowTitle() : title);
    auto* view = dynamic_cast<IView*>(window);
    if (!view) {
        reportLine(QStringLiteral("%1: the window offers no view contract").arg(name));
        return;
    }
    QVariant userData = params;
    try {
        view->RefreshData(node, devCom, userData);
    } catch (const ComError& e) {
        reportLine(QStringLiteral("%1: RefreshData failed: %2 (Number: %3)")
                       .arg(name, QString::fromStdString(e.what()))
                       .arg(e.number()));
    } catch (const std::exception& e) {
        reportLine(QStringLiteral("%1: RefreshData failed: %2").arg(name, QString::fromStdString(e.what())));
    }
    fitDocumentToContents(window);
    window->update();
}

void frmMain::tvTreeView_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers keys = forms::commandModifiers(shift);
    if (keyCode == 13 && keys == Qt::NoModifier) {
        const QList<QMdiSubWindow*> before = m_mdiArea->subWindowList();
        tvTreeView_DblClick();
        // The view opened by the key takes the focus, so that its own keys work at once.
        const QList<QMdiSubWindow*> after = m_mdiArea->subWindowList();
        for (auto it = after.rbegin(); it != after.rend(); ++it) {
            if (!before.contains(*it) && (*it)->isVisible()) {
                m_partKeys->focusDocument(*it, true);
                break;
            }
        }
    } else if ((keyCode == 37 || keyCode == 39) && keys == (Qt::ControlModifier | Qt::ShiftModifier)) {
        moveSplitterBy(keyCode == 39 ? kSplitterKeyStep : -kSplitterKeyStep);
    }
}

void frmMain::fCloseDocuments()
{
    const auto subs = m_mdiArea->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        QMdiSubWindow* sub = *it;
        if (isStationGraphWindow(sub) || isStationGraphWindow(sub->widget()))
            continue;
        sub->close();
    }
    QWidget* splash = nullptr;
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        QWidget* w = *it;
        if (w->objectName() == QLatin1String("frmSplash")) {
            splash = w;
            continue;
        }
        if (w == this || w->objectName() == QLatin1String("frmMain") || isStationGraphWindow(w)
            || w->objectName() == QLatin1String(frmHelp::kObjectName))
            continue;
        if (isClosableWindow(w))
            w->close();
    }
    if (splash)
        splash->hide();
    QCoreApplication::processEvents();
}

} // namespace tvk::app
