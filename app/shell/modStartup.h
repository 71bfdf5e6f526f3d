#pragma once
// The program's start: settings from the registry (access level, resource folders), the
// device-communication channel, the splash window, the main window, the name reference list and the
// greeting in the report box.
#include <cstdint>
#include <functional>
#include <memory>
#include <QString>

#include "interfaces/DeviceObj.h"
#include "interfaces/Service.h"

class QLocale;
class QWidget;

namespace tvk::app::modStartup {

// Creates the main window and runs its load (settings, language, menus, tree). The window names its
// report box "txtLogBox" (a QPlainTextEdit); when it implements MainWindowOps and holds no
// OnlineHandler of its own, start-up gives it one, bound to the project.
using MainWindowFactory = std::function<QWidget*()>;

// Starts the program and returns the main window (gfrmMain), shown; null when the factory gave
// none. Waits "Splash" seconds (default 3) from the start before it greets. Closing the main
// window while online logs out first.
QWidget* Main(const MainWindowFactory& createMainWindow);
// The splash wait in milliseconds: the per-user "Splash" seconds (default 3); 0 when the value is 0,
// negative or not a number, and then no splash window is shown.
qint64 splashWaitMs();

// The main window created by Main (null before, and once it is gone).
QWidget* gfrmMain();

// Access level, language resource library, resource and firmware folders, then the channel.
void fInitSettings();
// The folders used while "PathResCommon" and "PathResFirmware" are missing: the installed
// resources (the program folder) and its folder "Firmware".
QString defaultResourceFolder();
QString defaultFirmwareFolder();

// Loads the language resource library "TorvRes<locale id>" of the user's locale from the
// installation's library folder (never from the program folder, the data folder or a search path).
// True when it was loaded.
bool fLoadLanguageDll();
// The file it looks for, without the platform's suffix: <library folder>/TorvRes<LCID hex>.
QString languageDllPath();
// The user's default locale as a locale identifier (0x407 German (Germany), 0x409 English (United
// States), ...).
uint32_t userDefaultLocaleId();
// The locale identifier of a locale; a language without its country gets its main form, and an
// unknown language English (United States).
uint32_t localeIdOf(const QLocale& locale);

// Reads the selected channel and its parameters (storing the defaults of missing values), creates
// the channel's device object once, hands it the parameters, points gobjDevCom at it and makes sure
// the service object exists.
void fInitDeviceChannel();

// Replaces how the device objects and the service object are made (tests); an empty function
// restores the program's own. A factory that returns null counts as a creation that failed.
struct ChannelFactories {
    std::function<DevComPtr()> serial;
    std::function<DevComPtr()> nelm;
    std::function<std::shared_ptr<IService>()> service;
    std::function<DevComPtr()> panel;
};
void setChannelFactories(ChannelFactories factories);
// A new device object of the serial or the device-access channel, made as fInitDeviceChannel makes
// it (through the factories when set); null when it cannot be made.
DevComPtr createSerialChannel();
DevComPtr createNelmChannel();
// The panel-link channel's device object (the device-access values address its station).
DevComPtr createPanelChannel();

// The end of the program, after its main window has gone: releases the device objects, the
// project and the settings object (which stores the language once more).
void fEndProgram();

} // namespace tvk::app::modStartup
