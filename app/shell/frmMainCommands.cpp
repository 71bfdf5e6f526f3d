// The main window's menu and toolbar commands, the language and channel switches they lead to, the
// view options and the help file.
#include "app/shell/frmMain.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "app/channels/frmParamHvDcCOM.h"   // the channel dialogs
#include "app/channels/frmParamHvDcNelmGX3.h"
#include "app/core/AppStrings.h"
#include "app/core/Globals.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/core/modLogger.h"
#include "app/shell/MainMenus.h"
#include "app/shell/QtTranslations.h"
#include "app/shell/RegistryHelpers.h"
#include "app/shell/WindowPartKeys.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmHelp.h"
#include "app/shell/frmMainShared.h"
#include "app/shell/modStartup.h"
#include "app/station/clsProject.h"
#include "app/station/frmDocument.h"
#include "app/station/modFiles.h"
#include "interfaces/ComError.h"
#include "interfaces/ViewContract.h"
#include "platform/forms/LineBreak.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WindowPlacement.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Params.h"

namespace tvk::app {

using forms::kCrLf;

namespace {

// Menu arrays whose check marks the program sets: a click does not toggle them by itself.
bool checkedByProgram(const QString& array)
{
    return array == kLanguageItems || array == kChannelItems || array == kViewItems;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Menu and toolbar commands.

void frmMain::menuTriggered(const QString& array, int index)
{
    if (checkedByProgram(array)) {   // undo the click's own toggle: the handlers set the marks
        if (QAction* action = menuItem(array, index))
            action->setChecked(!action->isChecked());
    }
    if (array == kProjectItems)
        mnuProjectItem_Click(index);
    else if (array == kOnlineItems)
        mnuOnlineItem_Click(index);
    else if (array == kOptionItems)
        mnuOptionItem_Click(index);
    else if (array == kViewItems)
        mnuOptionAnsichtItem_Click(index);
    else if (array == kLanguageItems)
        mnuLanguageItem_Click(index);
    else if (array == kChannelItems)
        mnuDevChannelItem_Click(index);
    else if (array == QLatin1String("mnuOnlineTerminalItem"))
        mnuOnlineTerminalItem_Click(index);
    else if (array == QLatin1String("mnuOnlineCouplerItem"))
        mnuOnlineCouplerItem_Click(index);
    else if (array == QLatin1String("mnuOnlineStationItem"))
        mnuOnlineStationItem_Click(index);
    else if (array == QLatin1String("mnuHelpItem"))
        mnuHelpItem_Click(index);
}

void frmMain::mnuProjectItem_Click(int index)
{
    if (index == 19)   // "Offline Mode": the offline editor in a document window
        fOpenDocument(QLatin1String(kOfflineEditorView), QVariant::fromValue<int16_t>(0));
    else if (index == 21)
        fEnd();
}

void frmMain::mnuOnlineItem_Click(int index)
{
    // Every command of the online menu works with the stored channel settings.
    switch (index) {
    case 1:
        modStartup::fInitDeviceChannel();
        clsProject::instance().setOnline(true);
        break;
    case 2:
        modStartup::fInitDeviceChannel();
        clsProject::instance().setOnline(false);
        setOptionEnabled(3, true);
        break;
    case 14:   // firmware load through the boot loader
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kFirmwareUpdate), QStringLiteral("FIRMWARE_LOAD"));
        break;
    case 15:   // the picture-upload view
        modStartup::fInitDeviceChannel();
        fCloseDocuments();
        fOpenDocument(QLatin1String(kPictureUploadView), QVariant::fromValue<int16_t>(0));
        break;
    case 16:   // conversion of old scripts
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kScript), QString());
        break;
    case 17:   // the PLC declaration generator: reads the last scanned station itself
        fOpenDocument(QLatin1String(kPlcVarsView), QVariant());
        break;
    default:   // item 4 has no command
        break;
    }
}

void frmMain::mnuOptionItem_Click(int index)
{
    // Items 2 and 3 toggle their own check marks and are stored when the window unloads; item 5
    // is stored at once.
    if (index == 5)
        fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("DeleteDevices"),
                         optionChecked(5) ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmMain::mnuOptionAnsichtItem_Click(int index)
{
    if (index == 0) {
        if (m_picMDIHor->isHidden())
            viewMessageBox();
        else
            noviewMessageBox();
    } else if (index == 1) {
        if (m_picMDI->isHidden())
            viewTreeView();
        else
            noviewTreeView();
    }
}

void frmMain::mnuLanguageItem_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    // The settings object switches the thread language, raises the language switch of the window
    // and stores the per-user value; the per-machine value decides at the next start.
    clsCommon& common = clsCommon::instance();
    common.setLanguageType(static_cast<int16_t>(index));
    RegAccess().WriteRegString(HKEY_LOCAL_MACHINE, common.CompanyRegKey(), QStringLiteral("Language"),
                               index == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    m_tvTreeView->setFocus();
}

void frmMain::mnuDevChannelItem_Click(int index)
{
    if (index < 0 || index > 2)
        return;   // the older device-access channel has no dialog
    fCloseDocuments();
    Globals& g = globals();
    const QString shortName = index == 0 ? QStringLiteral("COM") : index == 1 ? QStringLiteral("Nelm") : QStringLiteral("VD9590");
    DevComPtr& channel = index == 0 ? g.gobjDevComSerial : index == 1 ? g.gobjDevComNelm : g.gobjDevComPanel;
    if (!channel)
        channel = index == 0 ? modStartup::createSerialChannel()
            : index == 1     ? modStartup::createNelmChannel()
                             : modStartup::createPanelChannel();
    if (!channel) {
        modLogger::writeLog(QStringLiteral("Device communication channel %1: the channel object cannot be created").arg(shortName)
                            + kCrLf);
        return;
    }
    channels::ChannelDialogBase* dialog = nullptr;
    if (index == 0)
        dialog = new channels::frmParamHvDcCOM(this);
    else
        dialog = new channels::frmParamHvDcNelmGX3(this);
    // The channel is chosen when the user confirms the dialog: only then the check mark moves and
    // the report box tells it. The panel link is set up with the device-access dialog.
    connect(dialog, &channels::ChannelDialogBase::Confirmed, this, [this, index, shortName] {
        if (index == 2)   // the dialog stored its own channel's number: the panel link is chosen
            RegAccess().WriteRegString(HKEY_CURRENT_USER, clsCommon::instance().CompanyRegKey(), QStringLiteral("Device"),
                                       QStringLiteral("2"));
        clsCommon::instance().setDevChannel(index);
        // In the interface's language, as the other lines of a session are.
        modLogger::writeLog((germanChecked() ? QStringLiteral("Kommunikationskanal umgeschaltet auf ")
                                             : QStringLiteral("Device communication channel switched to "))
                            + shortName + kCrLf);
    });
    xml::Node none;
    QVariant userData = clsCommon::instance().CompanyName();
    DevComPtr handed = channel;   // the dialog keeps the object it is given; the variable stays
    dialog->RefreshData(none, handed, userData);
    if (handed)
        channel = handed;
}

void frmMain::mnuOnlineTerminalItem_Click(int index)
{
    if (index == 0)
        openTerminalScript();
}

void frmMain::mnuOnlineCouplerItem_Click(int index)
{
    // Every command of the coupler menu works with the stored channel settings.
    switch (index) {
    case 0:
        modStartup::fInitDeviceChannel();
        fServicesView();
        break;
    case 2:
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kScriptInitCoupler), QString());
        break;
    case 5:
        modStartup::fInitDeviceChannel();
        openToolWindow(QLatin1String(ToolWindows::kFirmwareUpdate), QStringLiteral("FIRMWARE_UPDATE"));
        break;
    default:
        break;
    }
}

void frmMain::mnuOnlineStationItem_Click(int index)
{
    // Item 0 saves the station's registers into a file, item 1 restores them; both work on the
    // station shown in the tree.
    if (index != 0 && index != 1)
        return;
    modStartup::fInitDeviceChannel();
    fCloseDocuments();
    const bool german = germanChecked();
    const clsCommon& common = clsCommon::instance();
    const QString params = QStringLiteral("<Params><CompanyId>%1</CompanyId><LanguageId>%2</LanguageId>"
                                          "<UserData>%3</UserData></Params>")
                               .arg(common.CompanyID())
                               .arg(common.ThreadLocale())
                               .arg(index == 0 ? 0 : 2);
    frmDocument* doc = newDocumentWindow(index == 0 ? (german ? QStringLiteral("Stations-Einstellung speichern in Datei")
                                                              : QStringLiteral("Save station-settings in file"))
                                                    : (german ? QStringLiteral("Stations-Einstellungen aus Datei übertragen")
                                                              : QStringLiteral("Restore station-settings from file")));
    xml::Node station = globals().gobjTreeStation;
    DevComPtr devCom = globals().gobjDevCom;
    doc->fKonstructor(station, devCom, QStringLiteral("HvOffline.TableSync"), params);
    fitDocumentToContents(doc);
}

void frmMain::mnuHelpItem_Click(int index)
{
    if (index == 1)
        fHelpContents();
    else if (index == 5)
        fShowAbout();
}

void frmMain::fServicesView()
{
    fCloseDocuments();
    const clsCommon& common = clsCommon::instance();
    Params params;
    params.CompanyId = common.CompanyID();
    params.LanguageId = common.ThreadLocale();
    fOpenDocument(QLatin1String(kServicesView), params.shortText());
}

QVariant frmMain::fOpenDocument(const QString& ProgID, const QVariant& UserData)
{
    fCloseDocuments();
    ++m_documentCounter;
    const bool german = germanChecked();
    QString caption;
    // Each window is named by what it is, so that the windows can be told apart; another view's
    // window is numbered.
    if (ProgID == QLatin1String(kServicesView))
        caption = german ? QStringLiteral("Dienste") : QStringLiteral("Services");
    else if (ProgID == QLatin1String(kOfflineEditorView))
        caption = QStringLiteral("Offline Mode");
    else if (ProgID == QLatin1String(kPlcVarsView))
        caption = german ? QStringLiteral("SPS Deklarations-Generator") : QStringLiteral("PLC Declaration-Generator");
    else if (ProgID == QLatin1String(kPictureUploadView))
        caption = QStringLiteral("Loader");
    else
        caption = (german ? QStringLiteral("Dokument ") : QStringLiteral("Document ")) + QString::number(m_documentCounter);
    frmDocument* doc = newDocumentWindow(caption);
    xml::Node none;
    DevComPtr devCom = globals().gobjDevCom;   // the view borrows the shell's object; it cannot replace it
    doc->fKonstructor(none, devCom, ProgID, UserData);
    fitDocumentToContents(doc);
    // The window takes the focus in its first control, with its mark, as a view opened from the tree
    // by Enter does: its keys (the arrows in the offline editor's list) work at once.
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = doc; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow*>(w);
    if (sub && sub->isVisible() && m_partKeys)
        m_partKeys->focusDocument(sub, true);
    return {};
}

void frmMain::openToolWindow(const QString& name, const QString& userData)
{
    fCloseDocuments();
    const ToolWindows::Factory factory = ToolWindows::factory(name);
    QWidget* window = factory ? factory() : nullptr;
    if (!window) {
        modLogger::writeLog(name + QStringLiteral(": the tool is not available") + kCrLf);
        return;
    }
    if (window->objectName().isEmpty())
        window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Over the main window, as its dialogs open, not over its menu and tree at the screen's corner.
    forms::placeOver(window, this);
    window->show();
    if (name == QLatin1String(ToolWindows::kScript))
        return;   // the conversion loads itself
    if (!callToolEntry(window, name, userData))
        modLogger::writeLog(name + QStringLiteral(": the window offers no entry") + kCrLf);
}

bool frmMain::callToolEntry(QWidget* window, const QString& name, const QString& userData)
{
    auto* entry = dynamic_cast<IView*>(window);
    if (!entry)
        return false;
    Globals& g = globals();
    xml::Node station = g.gobjTreeStation;   // the tool keeps them; what it hands back is not taken
    DevComPtr devCom = g.gobjDevCom;
    QVariant data = userData;
    try {
        entry->RefreshData(station, devCom, data);
    } catch (const ComError& e) {
        modLogger::writeLog(QStringLiteral("%1: RefreshData failed: %2 (Number: %3)")
                                .arg(name, QString::fromStdString(e.what()))
                                .arg(e.number())
                            + kCrLf);
    } catch (const std::exception& e) {
        modLogger::writeLog(QStringLiteral("%1: RefreshData failed: %2").arg(name, QString::fromStdString(e.what()))
                            + kCrLf);
    }
    return true;
}

void frmMain::openTerminalScript()
{
    fCloseDocuments();
    const QString name = QLatin1String(ToolWindows::kScriptInitTerm);
    if (!m_scriptInitTerm) {   // one shared window, made on first use
        const ToolWindows::Factory factory = ToolWindows::factory(name);
        m_scriptInitTerm = factory ? factory() : nullptr;
        if (!m_scriptInitTerm) {
            modLogger::writeLog(name + QStringLiteral(": the tool is not available") + kCrLf);
            return;
        }
        if (m_scriptInitTerm->objectName().isEmpty())
            m_scriptInitTerm->setObjectName(name);
    }
    // Placed over the main window when it opens, as the other tool windows are.
    if (!m_scriptInitTerm->isVisible())
        forms::placeOver(m_scriptInitTerm, this);
    // The tool shows itself and opens its file choice; one without an entry is just shown.
    // The station graphics stay open, as for every other tool.
    if (!callToolEntry(m_scriptInitTerm, name, QString()))
        m_scriptInitTerm->show();
}

QWidget* frmMain::terminalScriptWindow() const
{
    return m_scriptInitTerm.data();
}

void frmMain::fHelpContents()
{
    SetHelpFile();
    if (m_helpFile.isEmpty()) {
        forms::MsgBox::show(this,
                            QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
                            windowTitle(), forms::MsgBox::Icon::Information);
        return;
    }
    frmHelp* help = qobject_cast<frmHelp*>(m_help.data());
    const bool created = !help;
    if (created) {
        help = new frmHelp(this);
        forms::placeOver(help, this);
    }
    QString error;
    if (!help->showFile(m_helpFile, &error)) {
        if (created)
            delete help;
        forms::MsgBox::show(this, error, QStringLiteral(" "));
        return;
    }
    m_help = help;
    help->show();
    help->raise();
    help->activateWindow();
}

QWidget* frmMain::helpWindow() const
{
    return m_help.data();
}

void frmMain::fShowAbout()
{
    frmAbout about(this);
    about.exec();
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("OnlineLog")) {
        modStartup::fInitDeviceChannel();
        clsProject::instance().setOnline(true);
    } else if (key == QLatin1String("OfflineLog")) {
        clsProject::instance().setOnline(false);
        setOptionEnabled(3, true);
    } else if (key == QLatin1String("Services")) {
        fServicesView();   // with the channel objects as they are
    } else if (key == QLatin1String("Baumansicht")) {
        mnuOptionAnsichtItem_Click(1);
    } else if (key == QLatin1String("Berichtsbox")) {
        mnuOptionAnsichtItem_Click(0);
    } else if (key == QLatin1String("Help")) {
        fHelpContents();
    } else if (key == QLatin1String("Info")) {
        mnuHelpItem_Click(5);
    }
}

// ---------------------------------------------------------------------------------------------
// The settings object's events.

void frmMain::TorvCommon_ChangedDevChannel(int32_t channel)
{
    for (int i = 0; i <= 3; ++i) {
        if (QAction* item = menuItem(kChannelItems, i))
            item->setChecked(false);
    }
    if (QAction* item = menuItem(kChannelItems, channel))
        item->setChecked(true);
}

void frmMain::TorvCommon_ChangedLanguage(int32_t language)
{
    // 1. Help file.
    if (language == 0 || language == 1) {
        const QString candidate = clsCommon::instance().PathFolderResCommon()
            + (language == 0 ? QStringLiteral("/Help/1031/Tarvik.chm") : QStringLiteral("/Help/1033/Tarvik.chm"));
        m_helpFile = station::modFiles::fFileExists(candidate) ? candidate
                                                                : paths::programFolder() + QStringLiteral("/Tarvik.chm");
    }
    // 2. Language check marks.
    for (int i = 0; i <= 1; ++i) {
        if (QAction* item = menuItem(kLanguageItems, i))
            item->setChecked(i == language);
    }
    // 3. Report line.
    modLogger::writeLog(QStringLiteral("Language switched to ") + (language == 0 ? QStringLiteral("german") : QStringLiteral("english"))
                        + QStringLiteral("\r\n"));
    // 4. Caption, and Qt's own texts (the message boxes' buttons) in the same language.
    setWindowTitle(appString(7) + QStringLiteral("   ") + appString(6) + QStringLiteral("   "));
    if (!QtTranslations::follow(language))
        modLogger::writeLog(QStringLiteral("Qt's German texts were not found (%1); buttons stay English")
                                .arg(QtTranslations::germanFile())
                            + QStringLiteral("\r\n"));
    // 5. Captions and tooltips.
    applyCaptions(language);
    // 6. Tree in the new language.
    fRefreshTree();
}

void frmMain::applyCaptions(int language)
{
    for (const MenuItemDef& def : MainMenus::switchedItems()) {
        if (QAction* action = menuItem(def.array, def.index))
            action->setText(MainMenus::caption(def, language));
    }
    for (const ToolButtonDef& def : MainMenus::toolButtons()) {
        if (def.germanTip.isEmpty())
            continue;
        if (QAction* button = toolButton(def.position))
            setToolButtonTip(button, MainMenus::shownToolTip(def, language));
    }
}

// ---------------------------------------------------------------------------------------------
// View options, help file and registry helpers.

void frmMain::noviewMessageBox()
{
    m_picMDIHor->hide();
    if (QAction* button = toolButton(QStringLiteral("Berichtsbox")))
        button->setChecked(false);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("Messagebox"), QStringLiteral("0"));
    if (QAction* item = menuItem(kViewItems, 0))
        item->setChecked(false);
    m_pane.treeHeight = picMDIHeightTw();
    applyPaneGeometry();
}

void frmMain::viewMessageBox()
{
    m_picMDIHor->show();
    if (QAction* button = toolButton(QStringLiteral("Berichtsbox")))
        button->setChecked(true);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("Messagebox"), QStringLiteral("1"));
    if (QAction* item = menuItem(kViewItems, 0))
        item->setChecked(true);
}

void frmMain::noviewTreeView()
{
    m_picMDI->hide();
    if (QAction* button = toolButton(QStringLiteral("Baumansicht")))
        button->setChecked(false);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("TreeView"), QStringLiteral("0"));
    if (QAction* item = menuItem(kViewItems, 1))
        item->setChecked(false);
}

void frmMain::viewTreeView()
{
    m_picMDI->show();
    if (QAction* button = toolButton(QStringLiteral("Baumansicht")))
        button->setChecked(true);
    fStringSpeichern(HKEY_CURRENT_USER, QLatin1String(kOptionKey), QStringLiteral("TreeView"), QStringLiteral("1"));
    if (QAction* item = menuItem(kViewItems, 1))
        item->setChecked(true);
}

void frmMain::noDeleteDevices()
{
    setOptionChecked(5, false);
}

void frmMain::DeleteDevices()
{
    setOptionChecked(5, true);
}

QVariant frmMain::SetHelpFile()
{
    const QString resources = clsCommon::instance().PathFolderResCommon();
    auto choose = [this, &resources](const QString& relative) {
        const QString candidate = resources + relative;
        m_helpFile = station::modFiles::fFileExists(candidate) ? candidate
                                                                : paths::programFolder() + QStringLiteral("/Tarvik.chm");
    };
    const QAction* english = menuItem(kLanguageItems, 1);
    const QAction* german = menuItem(kLanguageItems, 0);
    if (english && english->isChecked())
        choose(QStringLiteral("/Help/1033/Tarvik.chm"));
    if (german && german->isChecked())
        choose(QStringLiteral("/Help/1031/Tarvik.chm"));
    return {};
}

void frmMain::fStringSpeichern(uint32_t hKey, const QString& sPath, const QString& sValue, const QString& iData)
{
    app::fStringSpeichern(hKey, sPath, sValue, iData);
}

QVariant frmMain::fWertLesen(uint32_t hKey, const QString& sPath, const QString& sValue)
{
    return app::fWertLesen(hKey, sPath, sValue);
}

QString frmMain::fRegAbfrageWert(uint32_t hKey, const QString& sPath, const QString& sValueName)
{
    return app::fRegAbfrageWert(hKey, sPath, sValueName);
}

} // namespace tvk::app
