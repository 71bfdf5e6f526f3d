#pragma once
// What the files of the main window share: the names of its menu arrays, the views its commands
// open, the tree pane's measures, and which windows closing the documents and the program touch.
#include <QString>
#include <QWidget>

#include "app/shell/frmMain.h"

namespace tvk::app {

// Menu arrays (control names without the index).
inline const QString kProjectItems = QStringLiteral("mnuProjectItem");
inline const QString kOnlineItems = QStringLiteral("mnuOnlineItem");
inline const QString kOptionItems = QStringLiteral("mnuOptionItem");
inline const QString kViewItems = QStringLiteral("mnuOptionAnsichtItem");
inline const QString kLanguageItems = QStringLiteral("mnuLanguageItem");
inline const QString kChannelItems = QStringLiteral("mnuDevChannelItem");
inline const QString kCouplerItems = QStringLiteral("mnuOnlineCouplerItem");
inline const QString kTerminalItems = QStringLiteral("mnuOnlineTerminalItem");

// Views the window opens by name.
inline constexpr char kPlaceholderView[] = "clsNotAvailable";
inline constexpr char kPictureUploadView[] = "ImageSendCtrl.View";
inline constexpr char kServicesView[] = "TvkTerm.Functions";
inline constexpr char kPlcVarsView[] = "TvkPlcVars.clsListSPSVariables";
inline constexpr char kOfflineEditorView[] = "HvOffline.Editor";

// The tree pane, in twips.
inline constexpr int kTreePaneWidth = 4380;   // after a tree refresh, until the user drags the splitter
inline constexpr int kStripWidth = 100;
inline constexpr int kSplitterKeyStep = 600;   // Ctrl+Shift+Right / Left in the tree: the tree's pane wider / narrower
inline constexpr int kTreeIndent = 200;

inline bool isStationGraphWindow(const QWidget* w)
{
    return w && w->property(frmMain::kTagProperty).toString() == QLatin1String(frmMain::kStationGraphTag);
}

// A top-level window of the program that closing the documents (or the program) closes: a visible
// window, not a popup or tooltip. Hidden windows belong to whoever holds them.
inline bool isClosableWindow(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

} // namespace tvk::app
