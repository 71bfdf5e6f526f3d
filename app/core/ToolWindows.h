#pragma once
// The program's own tool windows that the menus open: the coupler and terminal script tools, the
// firmware dialog and the script conversion. A window is offered once its factory is registered
// here (the tools register theirs when the program starts); until then the menu item that opens it
// is shown disabled.
//
// Entry of a tool window: the main window creates it, shows it non-modal as a window of its own and,
// when it implements the view contract (IView), calls RefreshData with the station node shown in
// the tree, the active channel's device object and the tool's UserData ("FIRMWARE_UPDATE",
// "FIRMWARE_LOAD" or empty). The script conversion gets no call: it loads itself when it is created.
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

namespace tvk::app {

class ToolWindows {
public:
    using Factory = std::function<QWidget*()>;

    static constexpr const char* kScriptInitCoupler = "frmScriptInitCoupler";
    static constexpr const char* kScriptInitTerm = "frmScriptInitTerm";
    static constexpr const char* kFirmwareUpdate = "frmFirmwareUpdate";
    static constexpr const char* kScript = "frmScript";

    // The four names above.
    static const QStringList& names();

    // False when the name is not one of the tool names. A second registration replaces the first.
    static bool registerWindow(const QString& name, Factory factory);
    static void unregisterWindow(const QString& name);
    // The factory of a name, or an empty function.
    static Factory factory(const QString& name);
    static bool isAvailable(const QString& name) { return static_cast<bool>(factory(name)); }
};

} // namespace tvk::app
