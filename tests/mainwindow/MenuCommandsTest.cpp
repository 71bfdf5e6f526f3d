// The commands of the menus and the toolbar: language, channel dialogs, services view, tool
// windows, picture-upload view, mapping, station graphics by class id, help.
#include <functional>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUuid>
#include <QScreen>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/core/ToolWindows.h"
#include "app/core/clsCommon.h"
#include "app/shell/MainMenus.h"
#include "app/shell/frmHelp.h"
#include "app/shell/frmMain.h"
#include "app/shell/modStartup.h"
#include "app/station/frmDocument.h"
#include "interfaces/ClassIds.h"
#include "interfaces/ComError.h"
#include "interfaces/HvCfgData.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"

using tvk::app::ToolWindows;
using tvk::app::frmMain;
using tvk::test::RecordingView;

namespace {

// processEvents() holds back deleteLater() requests while no outer event loop runs, so the
// DeferredDelete events are sent explicitly. After this call closed dialogs and documents are
// really gone, and QPointer checks and documents() see what is left.
void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds a top-level widget by object name and type. Hidden widgets are passed over, so a dialog
// that is closed but not yet deleted does not count. Gives nullptr when nothing matches, which the
// tests check before they use the result.
template <typename T>
T* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            if (auto* t = qobject_cast<T*>(w))
                return t;
    }
    return nullptr;
}

// Gives each test a loaded main window with QuietDevice objects behind the serial and Nelm
// channels. env is declared before window, so the temporary program state exists before the window
// is built and is still there while it is destroyed.
class MenuCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // COM ports that lead nowhere: the serial dialog's port scan finds none.
        for (int n = 1; n <= 64; ++n)
            qputenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(n), QByteArrayLiteral("/nonexistent/tty"));
        tvk::app::modStartup::ChannelFactories f;
        f.serial = [] { return std::make_shared<tvk::test::QuietDevice>(); };
        f.nelm = [] { return std::make_shared<tvk::test::QuietDevice>(); };
        // Set before MDIForm_Load(), so that a channel object made through these factories while
        // the window loads is already a QuietDevice.
        tvk::app::modStartup::setChannelFactories(f);
        window.MDIForm_Load();
        // Lines that the program writes through the global log box land in the widget that
        // report() reads.
        tvk::app::globals().gtxtLogBox = window.txtLogBox();
    }
    void TearDown() override
    {
        // The documents close and their deletes run while the factories are still set. Only then
        // is the process-wide state put back: empty factories and no port variables, so that the
        // next test starts without them.
        window.fCloseDocuments();
        flushDeletes();
        tvk::app::modStartup::setChannelFactories({});
        for (int n = 1; n <= 64; ++n)
            qunsetenv(QByteArray("TARVIK_SERIAL_DEVICE_") + QByteArray::number(n));
    }

    QString report() const { return window.txtLogBox()->toPlainText(); }

    // Sub-windows whose widget is not a frmDocument are left out, so this list can be shorter than
    // documentWindows().
    QList<tvk::app::frmDocument*> documents() const
    {
        QList<tvk::app::frmDocument*> list;
        for (QMdiSubWindow* sub : window.documentWindows()) {
            if (auto* doc = qobject_cast<tvk::app::frmDocument*>(sub->widget()))
                list << doc;
        }
        return list;
    }

    // Every caption and tooltip of the window's menus and toolbar, by control name.
    std::map<QString, QString> captions() const
    {
        // Actions without a name are skipped, as they would all fall on the same empty key. Two of
        // these maps are equal only if the same names carry the same texts, so one comparison
        // covers the whole window.
        std::map<QString, QString> map;
        for (QAction* a : window.findChildren<QAction*>()) {
            if (!a->objectName().isEmpty())
                map[a->objectName()] = a->text() + QStringLiteral(" | ") + a->toolTip();
        }
        return map;
    }

    tvk::test::MainWindowEnvironment env;
    frmMain window;
};

// ---- Language ----------------------------------------------------------------------------------

TEST_F(MenuCommands, LanguageRoundTripRestoresEveryCaption)
{
    // The first switch sets the reference: the snapshot is taken after a real change to German and
    // not from the captions the window was loaded with, because the two may differ.
    window.mnuLanguageItem_Click(0);
    const auto german = captions();
    EXPECT_EQ(tvk::app::clsCommon::instance().LanguageType(), 0);
    EXPECT_EQ(env.machineValue(QStringLiteral("Language")), QStringLiteral("0"));
    // The user's value may have white space around it; the machine's value has to match exactly.
    EXPECT_EQ(env.userValue(QStringLiteral("Language")).trimmed(), QStringLiteral("0"));
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuLanguageItem"), 0)->isChecked());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuLanguageItem"), 1)->isChecked());
    // The German texts of the switch, also where they differ from the design captions.
    for (const tvk::app::MenuItemDef& def : tvk::app::MainMenus::switchedItems())
        EXPECT_EQ(window.menuItem(def.array, def.index)->text(), def.german) << qPrintable(def.array) << def.index;
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuProjectItem"), 8)->text(), QStringLiteral("&Import"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuOnlineCouplerItem"), 0)->text(), QStringLiteral("&Dienste"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuOptionItem"), 4)->text(), QStringLiteral("&Ansicht"));
    EXPECT_EQ(window.toolButton(QStringLiteral("Help"))->toolTip(), QStringLiteral("Hilfe"));

    window.mnuLanguageItem_Click(1);
    EXPECT_EQ(env.machineValue(QStringLiteral("Language")), QStringLiteral("1"));
    EXPECT_EQ(tvk::app::clsCommon::instance().ThreadLocale(), 9);
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuProjectItem"), 8)->text(), QStringLiteral("Import..."));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuOnlineCouplerItem"), 0)->text(), QStringLiteral("&Services..."));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuOnlineItem"), 16)->text(),
              QStringLiteral("&Conversion of script files in XML ..."));
    // The string table's "Log&in" shows without its mnemonic.
    EXPECT_EQ(window.toolButton(QStringLiteral("OnlineLog"))->toolTip(), QStringLiteral("Login"));
    EXPECT_EQ(window.toolButton(QStringLiteral("Info"))->toolTip(), QStringLiteral("Info..."));
    // at() throws for a name that is not in the map, so an item missing from either snapshot fails
    // the test too.
    const auto english = captions();
    // Items of both languages keep their captions.
    for (const char* name : {"mnuDevChannelItem_0", "mnuDevChannelItem_1", "mnuOnlineItem_15", "mnuProjectItem_19",
                             "mnuDevOnlyItem_2", "tbToolBar_14"})
        EXPECT_EQ(english.at(QLatin1String(name)), german.at(QLatin1String(name))) << name;

    window.mnuLanguageItem_Click(0);
    EXPECT_EQ(captions(), german) << "back to German: exactly the German captions";
    // The clicks were German, English, German, and each writes its line once: two German lines and
    // one English.
    EXPECT_EQ(report().count(QStringLiteral("Language switched to german")), 2);
    EXPECT_EQ(report().count(QStringLiteral("Language switched to english")), 1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Halvren   Tarvik   "));
}

TEST_F(MenuCommands, MessageBoxButtonsFollowTheInterfaceLanguage)
{
    // Builds a new box on each call, so the texts belong to the language in force at that moment.
    // The box is never shown. The ampersands are taken out, as a style may or may not add access
    // keys to the standard buttons.
    const auto buttons = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
        QStringList texts;
        for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
            texts << box.button(b)->text().remove(QLatin1Char('&'));
        return texts;
    };
    window.mnuLanguageItem_Click(0);
    EXPECT_EQ(buttons(), (QStringList{"Ja", "Nein", "Abbrechen", "OK"}));
    EXPECT_FALSE(report().contains(QStringLiteral("were not found")));
    window.mnuLanguageItem_Click(1);
    EXPECT_EQ(buttons(), (QStringList{"Yes", "No", "Cancel", "OK"}));
}

// ---- Channel -----------------------------------------------------------------------------------

TEST_F(MenuCommands, ToolTipsShowNoMnemonicsKeysOrNumbersAndSeparatorsNoText)
{
    // English comes first and German second, so the tooltips are checked after a switch in either
    // direction.
    for (int language : {1, 0}) {
        window.mnuLanguageItem_Click(language);
        for (QAction* button : window.findChildren<QAction*>()) {
            // findChildren() also returns the menu actions; the name prefix keeps the toolbar's,
            // and separators are checked further down.
            if (!button->objectName().startsWith(QLatin1String("tbToolBar_")) || button->isSeparator())
                continue;
            const QString tip = button->toolTip();
            EXPECT_FALSE(tip.contains(u'&')) << qPrintable(tip);
        }
        // The project buttons have no tooltip: neither their key nor a number shows.
        for (const char* key : {"NewProject", "OpenProject", "SaveProject", "PrintProject"})
            EXPECT_EQ(window.toolButton(QLatin1String(key))->toolTip(), QString()) << key;
        // Menu separators carry no text that a style could draw.
        for (QAction* item : window.findChildren<QAction*>()) {
            if (item->isSeparator())
                EXPECT_TRUE(item->text().isEmpty()) << qPrintable(item->objectName());
        }
    }
}

// The report box tells the chosen channel in the interface's language, the panel link too.
TEST_F(MenuCommands, TheChannelSwitchIsToldInTheInterfacesLanguage)
{
    // Answers a message box in place of the user, so that none can hold up the test.
    tvk::forms::ScopedMsgBoxAnswer answers;
    const struct {
        int language;
        const char* line;
    } cases[] = {
        {0, "Kommunikationskanal umgeschaltet auf VD9590"},
        {1, "Device communication channel switched to VD9590"},
    };
    // The second round confirms channel 2 again although it is already the chosen one, and the
    // line must still appear. The box is not cleared between the rounds; each count is 1 because
    // the two lines differ in language.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        window.mnuLanguageItem_Click(c.language);
        window.mnuDevChannelItem_Click(2);
        // The menu command returns while its dialog is still open, which is why the test can find
        // the dialog here and press its buttons itself.
        auto* panel = topLevel<QDialog>(QStringLiteral("frmParamHvDcNelmGX3"));
        ASSERT_TRUE(panel);
        tvk::forms::findControl<QLineEdit>(panel, QStringLiteral("editIpAddr"), 0)->setText(QStringLiteral("127.0.0.1.1.1"));
        tvk::forms::findControl<QPushButton>(panel, QStringLiteral("cmdOK"))->click();
        flushDeletes();
        EXPECT_EQ(report().count(QString::fromUtf8(c.line)), 1) << report().toStdString();
    }
}

TEST_F(MenuCommands, ChannelCheckMarkMovesOnlyWhenTheDialogIsConfirmed)
{
    tvk::forms::ScopedMsgBoxAnswer answers;
    tvk::forms::MsgBoxRecorder recorder;
    // Gives the index of the first ticked channel item from 0 to 3, or -1 if none is ticked.
    auto checked = [this] {
        for (int i = 0; i <= 3; ++i) {
            if (window.menuItem(QStringLiteral("mnuDevChannelItem"), i)->isChecked())
                return i;
        }
        return -1;
    };
    tvk::app::Globals& g = tvk::app::globals();
    // The later checks follow the mark from 0 to 1, back to 0 and then to 2, so the start has to
    // be certain.
    ASSERT_EQ(checked(), 0);
    // Opens a document just so that the next command has one to close.
    window.fNewDocument();

    // Cancel: nothing changes but the channel object that the dialog needed.
    window.mnuDevChannelItem_Click(1);
    EXPECT_TRUE(documents().isEmpty()) << "the documents close before the dialog opens";
    auto* nelm = topLevel<QDialog>(QStringLiteral("frmParamHvDcNelmGX3"));
    ASSERT_TRUE(nelm);
    // The object is made for the dialog and stays after Cancel; the mark, the stored channel and
    // the report box are what must not change.
    ASSERT_TRUE(g.gobjDevComNelm);
    tvk::forms::findControl<QPushButton>(nelm, QStringLiteral("cmdCancel"))->click();
    flushDeletes();
    EXPECT_EQ(checked(), 0);
    EXPECT_EQ(tvk::app::clsCommon::instance().devChannel(), 0);
    EXPECT_FALSE(report().contains(QStringLiteral("Device communication channel switched")));

    // OK: the check mark moves and the report box tells it; the object stays the same.
    const tvk::DevComPtr nelmObject = g.gobjDevComNelm;
    window.mnuDevChannelItem_Click(1);
    nelm = topLevel<QDialog>(QStringLiteral("frmParamHvDcNelmGX3"));
    ASSERT_TRUE(nelm);
    tvk::forms::findControl<QLineEdit>(nelm, QStringLiteral("editIpAddr"), 0)->setText(QStringLiteral("127.0.0.1.1.1"));
    tvk::forms::findControl<QPushButton>(nelm, QStringLiteral("cmdOK"))->click();
    flushDeletes();
    // On a failure the recorded message texts are printed, which shows whether the dialog refused
    // the input.
    EXPECT_EQ(checked(), 1) << qPrintable(recorder.texts().join(QLatin1Char('|')));
    EXPECT_EQ(env.userValue(QStringLiteral("Device")), QStringLiteral("1"));
    EXPECT_EQ(report().count(QStringLiteral("Device communication channel switched to Nelm")), 1);
    // Compares the pointers: opening the dialog a second time used the object made for the
    // cancelled one and did not replace it.
    EXPECT_EQ(g.gobjDevComNelm, nelmObject);

    // The serial dialog: cancelled, then confirmed.
    window.mnuDevChannelItem_Click(0);
    auto* com = topLevel<QDialog>(QStringLiteral("frmParamHvDcCOM"));
    ASSERT_TRUE(com);
    ASSERT_TRUE(g.gobjDevComSerial);
    tvk::forms::findControl<QPushButton>(com, QStringLiteral("cmdCancel"))->click();
    flushDeletes();
    // Cancelling the serial dialog leaves the mark on 1, the channel confirmed before, and not on
    // some default.
    EXPECT_EQ(checked(), 1);
    window.mnuDevChannelItem_Click(0);
    com = topLevel<QDialog>(QStringLiteral("frmParamHvDcCOM"));
    ASSERT_TRUE(com);
    tvk::forms::findControl<QPushButton>(com, QStringLiteral("cmdOK"))->click();
    flushDeletes();
    EXPECT_EQ(checked(), 0);
    // The serial dialog was opened twice but confirmed once, so a count of 1 also shows that
    // Cancel wrote nothing.
    EXPECT_EQ(report().count(QStringLiteral("Device communication channel switched to COM")), 1);

    // The panel link is set up with the device-access dialog on its own object and stored as 2.
    window.mnuDevChannelItem_Click(2);
    auto* panel = topLevel<QDialog>(QStringLiteral("frmParamHvDcNelmGX3"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(g.gobjDevComPanel);
    // Both channels use a dialog of the same name, so the separate objects are what keeps the
    // settings of one from changing the other.
    EXPECT_NE(g.gobjDevComPanel, g.gobjDevComNelm);
    tvk::forms::findControl<QLineEdit>(panel, QStringLiteral("editIpAddr"), 0)->setText(QStringLiteral("127.0.0.1.1.1"));
    tvk::forms::findControl<QPushButton>(panel, QStringLiteral("cmdOK"))->click();
    flushDeletes();
    EXPECT_EQ(checked(), 2);
    EXPECT_EQ(env.userValue(QStringLiteral("Device")), QStringLiteral("2"));
    EXPECT_EQ(report().count(QStringLiteral("Device communication channel switched to VD9590")), 1);

    // The older device-access channel has no dialog.
    window.mnuDevChannelItem_Click(3);
    // Only the serial dialog is looked for here. The mark stays on 2, so the click on item 3 did
    // not change the channel either.
    EXPECT_FALSE(topLevel<QDialog>(QStringLiteral("frmParamHvDcCOM")));
    EXPECT_EQ(checked(), 2);
}

// ---- Views opened by the menus --------------------------------------------------------------------

TEST_F(MenuCommands, ServicesViewGetsTheShortParamsAndOneWindow)
{
    // Puts RecordingView behind the ProgID that the services command asks for. Without it the
    // command would open the placeholder, and there would be nothing recorded to check.
    tvk::test::ScopedRecordingView services{QStringLiteral("TvkTerm.Functions")};
    const int counter = window.documentCounter();
    // Two clicks follow each other with no deletes run in between, so the second command meets a
    // first window that is still there.
    window.mnuOnlineCouplerItem_Click(0);
    window.mnuOnlineCouplerItem_Click(0);
    flushDeletes();
    ASSERT_EQ(documents().size(), 1) << "the second command closes the first window";
    // The counter counts openings and not open windows: after two clicks it is up by 2 while one
    // document is left.
    EXPECT_EQ(window.documentCounter(), counter + 2);
    EXPECT_EQ(documents().first()->windowTitle(), QStringLiteral("Services"));
    // A reference to the static record, so it shows the latest call. Two calls mean that each
    // click made the view refresh.
    const auto& got = RecordingView::received;
    EXPECT_EQ(got.calls, 2);
    EXPECT_EQ(got.params, QStringLiteral("<?xml version=\"1.0\" ?><Params><CompanyId>0</CompanyId>"
                                         "<LanguageId>9</LanguageId><UserData>0</UserData></Params>"));
    // This test loads no station, so the view is handed a null node and has to accept it.
    EXPECT_TRUE(got.node.isNull());
    ASSERT_TRUE(tvk::app::globals().gobjDevCom) << "the coupler menu applies the channel settings";
    EXPECT_EQ(got.devCom, tvk::app::globals().gobjDevCom.get());

    // The toolbar button uses the objects as they are; German captions the window "Dienste".
    window.mnuLanguageItem_Click(0);
    auto other = std::make_shared<tvk::test::QuietDevice>();
    // A device object that the channel settings did not make. If the toolbar button applied the
    // settings as the coupler menu does, this object would be replaced and the comparison below
    // would fail.
    tvk::app::globals().gobjDevCom = other;
    window.tbToolBar_ButtonClick(QStringLiteral("Services"));
    flushDeletes();
    EXPECT_EQ(RecordingView::received.devCom, other.get());
    // The language id in the parameters follows the switch: 9 in the English call above, 7 now.
    EXPECT_TRUE(RecordingView::received.params.contains(QStringLiteral("<LanguageId>7</LanguageId>")));
    ASSERT_EQ(documents().size(), 1);
    EXPECT_EQ(documents().first()->windowTitle(), QStringLiteral("Dienste"));
}

// The offline editor and the PLC declaration generator are named by their menu entries in the
// window's language, not "Document N", so that Ctrl+Tab switches between windows the user can tell
// apart.
TEST_F(MenuCommands, MenuViewsAreNamedByWhatTheyAre)
{
    // The command is held as a function, because the two views hang on different menu handlers
    // with different item numbers.
    struct Case {
        const char* progId;
        std::function<void(tvk::app::frmMain&)> open;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"HvOffline.Editor", [](tvk::app::frmMain& w) { w.mnuProjectItem_Click(19); }, "Offline Mode", "Offline Mode"},
        {"TvkPlcVars.clsListSPSVariables", [](tvk::app::frmMain& w) { w.mnuOnlineItem_Click(17); },
         "SPS Deklarations-Generator", "PLC Declaration-Generator"},
    };
    for (const Case& c : cases) {
        // Lives for one round of the outer loop, so each view is registered only while its own
        // menu entry is tried.
        tvk::test::ScopedRecordingView view{QLatin1String(c.progId)};
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::string(c.progId) + (language == 0 ? " de" : " en"));
            window.mnuLanguageItem_Click(language);
            c.open(window);
            flushDeletes();
            // The document of the round before must have been closed by this opening. Four
            // openings take place in all, and after each one exactly one document is left.
            ASSERT_EQ(documents().size(), 1);
            EXPECT_EQ(documents().first()->windowTitle(), QString::fromUtf8(language == 0 ? c.german : c.english));
        }
    }
}

TEST_F(MenuCommands, ViewsThatAreNotInstalledShowThePlaceholder)
{
    // Nothing is registered for the services view in this test, so the document falls back to the
    // placeholder and reports the placeholder's ProgID.
    window.mnuOnlineCouplerItem_Click(0);
    flushDeletes();
    ASSERT_EQ(documents().size(), 1);
    EXPECT_EQ(documents().first()->progId(), QStringLiteral("clsNotAvailable"));

    // The picture-upload view gets the number 0; its document is named by its menu entry.
    tvk::test::ScopedRecordingView upload{QStringLiteral("ImageSendCtrl.View")};
    window.mnuOnlineItem_Click(15);
    flushDeletes();
    // The placeholder from the first command is gone; the new view has taken its place and is not
    // a second document.
    ASSERT_EQ(documents().size(), 1);
    EXPECT_EQ(documents().first()->progId(), QStringLiteral("ImageSendCtrl.View"));
    EXPECT_EQ(documents().first()->windowTitle(), QStringLiteral("Loader"));
    EXPECT_EQ(RecordingView::received.params, QStringLiteral("0"));
}

// ---- Tool windows -----------------------------------------------------------------------------------

class ToolWindow : public MenuCommands {
protected:
    void TearDown() override
    {
        // The tool registrations are static and would reach the next test. All the names are taken
        // out, also those that a test never registered. The base class has to be called by hand,
        // as this override replaces its TearDown().
        for (const QString& name : ToolWindows::names())
            ToolWindows::unregisterWindow(name);
        MenuCommands::TearDown();
    }
    // Takes the window as an argument, because one test compares the items of two main windows.
    static QAction* item(const frmMain& w, const char* array, int index)
    {
        return w.menuItem(QString::fromLatin1(array), index);
    }
};

TEST_F(ToolWindow, ItemsOfToolsThatAreNotInstalledStayDisabled)
{
    // These items depend on a registered tool. The same table is used twice: disabled while
    // nothing is registered, enabled afterwards.
    const struct {
        const char* array;
        int index;
    } items[] = {{"mnuOnlineCouplerItem", 2}, {"mnuOnlineCouplerItem", 5}, {"mnuOnlineTerminalItem", 0},
                 {"mnuOnlineItem", 16}};
    for (const auto& i : items)
        EXPECT_FALSE(item(window, i.array, i.index)->isEnabled()) << i.array << i.index;
    EXPECT_TRUE(item(window, "mnuOnlineCouplerItem", 0)->isEnabled()) << "services open the placeholder";

    // Firmware load: the developer level shows it, and enables it once the firmware tool is there.
    tvk::app::clsCommon::instance().setAccessLevel(1);
    // The window of the fixture was loaded before the access level changed. A second one, made and
    // loaded after it, shows the menu of the developer level.
    frmMain developer;
    developer.MDIForm_Load();
    EXPECT_TRUE(item(developer, "mnuOnlineItem", 14)->isVisible());
    EXPECT_FALSE(item(developer, "mnuOnlineItem", 14)->isEnabled());

    for (const QString& name : ToolWindows::names())
        ToolWindows::registerWindow(name, [] { return new RecordingView; });
    // The enabled state is worked out per window, so fSetMenuState() is called on both windows
    // after the registration.
    window.fSetMenuState();
    for (const auto& i : items)
        EXPECT_TRUE(item(window, i.array, i.index)->isEnabled()) << i.array << i.index;
    developer.fSetMenuState();
    EXPECT_TRUE(item(developer, "mnuOnlineItem", 14)->isEnabled());
    EXPECT_FALSE(ToolWindows::registerWindow(QStringLiteral("frmOther"), [] { return nullptr; }));
}

TEST_F(ToolWindow, ToolsGetTheStationTheDeviceAndTheirUserData)
{
    // One registered tool serves both commands of the table; they are told apart by the user data
    // they hand over.
    ToolWindows::registerWindow(QLatin1String(ToolWindows::kFirmwareUpdate), [] { return new RecordingView; });
    tvk::xml::Document doc;
    doc.loadXML(QStringLiteral("<Station/>"));
    // The tree's station is the node that the tools must receive; the check below compares with
    // this same element.
    tvk::app::globals().gobjTreeStation = doc.documentElement();

    const struct {
        void (frmMain::*command)(int);
        int index;
        const char* userData;
    } cases[] = {{&frmMain::mnuOnlineCouplerItem_Click, 5, "FIRMWARE_UPDATE"},
                 {&frmMain::mnuOnlineItem_Click, 14, "FIRMWARE_LOAD"}};
    // A QPointer turns null when its widget is deleted. In the first round it is null anyway; in
    // the second it shows that the window of the first command was deleted and not just hidden.
    QPointer<QWidget> previous;
    for (const auto& c : cases) {
        // Cleared in each round, so that a call count of 1 belongs to this command alone.
        RecordingView::reset();
        (window.*c.command)(c.index);
        flushDeletes();
        EXPECT_TRUE(previous.isNull()) << "the tool window before is closed";
        const auto& got = RecordingView::received;
        ASSERT_EQ(got.calls, 1) << c.userData;
        EXPECT_EQ(got.params, QLatin1String(c.userData));
        EXPECT_TRUE(got.node == doc.documentElement());
        ASSERT_TRUE(tvk::app::globals().gobjDevCom);
        EXPECT_EQ(got.devCom, tvk::app::globals().gobjDevCom.get());
        // Looks for a visible window under the tool's registered name, so the tool must have been
        // shown and named by that name, not placed in a document.
        previous = topLevel<QWidget>(QLatin1String(ToolWindows::kFirmwareUpdate));
        ASSERT_TRUE(previous) << "shown as a window of its own";
    }
}

// A tool that shows itself when it is called, as the terminal script tool does with its file choice.
class ShowingTool : public RecordingView {
public:
    // The window shows itself before the call is recorded, so it is already visible when the
    // caller gets control back. The recording itself is left to RecordingView.
    QVariant RefreshData(tvk::xml::Node& node, tvk::DevComPtr& devCom, QVariant& userData) override
    {
        show();
        return RecordingView::RefreshData(node, devCom, userData);
    }
};

TEST_F(ToolWindow, TerminalScriptIsOneSharedWindow)
{
    RecordingView::reset();
    // Counts how often the factory runs, which tells a reused window from one that was made again.
    int made = 0;
    ToolWindows::registerWindow(QLatin1String(ToolWindows::kScriptInitTerm), [&made] {
        ++made;
        return new ShowingTool;
    });
    window.mnuOnlineTerminalItem_Click(0);
    flushDeletes();
    ASSERT_TRUE(window.terminalScriptWindow());
    EXPECT_TRUE(window.terminalScriptWindow()->isVisible());
    // The second click reaches the existing window: the factory count stays at 1, while the number
    // of RefreshData calls rises to 2.
    window.mnuOnlineTerminalItem_Click(0);
    flushDeletes();
    EXPECT_EQ(made, 1) << "one shared window";
    EXPECT_EQ(RecordingView::received.calls, 2);
    EXPECT_EQ(RecordingView::received.params, QString());
    // The shared window stays after the command that opened it, so the test deletes it itself
    // before the fixture is taken down.
    delete window.terminalScriptWindow();
}

// A tool window or dialog opened from the menus closes the other documents but leaves the station
// graphics open, the terminal script as the coupler script.
TEST_F(ToolWindow, ToolsOpenedFromTheMenusLeaveTheStationGraphicsOpen)
{
    tvk::app::clsCommon::instance().setAccessLevel(1);
    // Registers every tool, so that each command in the table has a window to open and does not
    // stop for want of one.
    for (const QString& name : ToolWindows::names())
        ToolWindows::registerWindow(name, [] { return new ShowingTool; });
    const struct {
        const char* name;
        void (frmMain::*command)(int);
        int index;
    } cases[] = {
        {"terminal script", &frmMain::mnuOnlineTerminalItem_Click, 0},
        {"coupler script", &frmMain::mnuOnlineCouplerItem_Click, 2},
        {"firmware update", &frmMain::mnuOnlineCouplerItem_Click, 5},
        {"firmware load", &frmMain::mnuOnlineItem_Click, 14},
        {"script conversion", &frmMain::mnuOnlineItem_Click, 16},
        {"services", &frmMain::mnuOnlineCouplerItem_Click, 0},
    };
    window.fShowStationGraph(true, 0);
    ASSERT_EQ(window.documentWindows().size(), 1);
    // Held as a QPointer, so that a deleted graphics window reads as null and is not a dangling
    // pointer.
    const QPointer<QWidget> graphics = window.documentWindows().first();
    // The commands run one after another against the same graphics window, which has to survive
    // all six. If one closes it, the later rounds fail as well; the first name in the trace is the
    // one to look at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (window.*c.command)(c.index);
        flushDeletes();
        EXPECT_FALSE(graphics.isNull()) << "the station graphics stay open";
        // An EXPECT does not end the test, so the pointer is tested again before it is used.
        if (!graphics.isNull())
            EXPECT_FALSE(graphics->isHidden());
    }
    delete window.terminalScriptWindow();
}

// The script windows open over the main window, centred on it, as its dialogs do; not at the
// screen's corner over its menu and tree.
TEST_F(ToolWindow, ScriptWindowsOpenOverTheMainWindow)
{
    // The main window is much larger than the 300 by 200 tool, so a centred tool fits inside it.
    // Leaving the frames aside, the free space is 400 by 300, half of it on each side, which puts
    // the tool's corner near 260, 190.
    window.setGeometry(60, 40, 700, 500);
    window.show();
    // Lets the window system handle the showing, so that the frame geometry used below is up to
    // date.
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        void (frmMain::*command)(int);
        int index;
    } cases[] = {
        {ToolWindows::kScriptInitTerm, &frmMain::mnuOnlineTerminalItem_Click, 0},
        {ToolWindows::kScriptInitCoupler, &frmMain::mnuOnlineCouplerItem_Click, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolWindows::registerWindow(QLatin1String(c.name), [] {
            auto* tool = new ShowingTool;
            // The size is set before the command shows the window, so it is known when the
            // position is worked out.
            tool->resize(300, 200);
            return tool;
        });
        (window.*c.command)(c.index);
        flushDeletes();
        QWidget* tool = topLevel<QWidget>(QLatin1String(c.name));
        ASSERT_TRUE(tool);
        const QPoint off = tool->frameGeometry().center() - window.frameGeometry().center();
        // Adds the horizontal and the vertical distance, with 4 pixels allowed for rounding and
        // frames: an offset of 2 and 1 gives 3 and passes, 3 and 2 gives 5 and fails.
        EXPECT_LE(off.manhattanLength(), 4) << "centred over the main window, off by " << off.x() << ", " << off.y();
        EXPECT_TRUE(window.frameGeometry().contains(tool->frameGeometry()));
        // Removes the tool before the next round, so that it cannot take part in the next
        // placement.
        delete tool;
    }
}

// ---- Mapping and station graphics by class id ----------------------------------------------------

class FakeCfgData : public QObject, public tvk::IHvCfgData {
public:
    // Static, because the registry creates the object and the test never holds it. The test sets
    // fail and handBack before a mapping run and reads the other members after it.
    static inline int calls = 0;
    static inline bool fail = false;
    static inline tvk::xml::Node handBack;
    static inline tvk::IHvDeviceObj* device = nullptr;
    static inline bool userDataEmpty = false;

    QVariant RefreshData(tvk::xml::Node& station, tvk::DevComPtr& objDevCom, QVariant& userData) override
    {
        // The inputs are recorded before the possible throw, so a failing call is counted too.
        ++calls;
        device = objDevCom.get();
        userDataEmpty = !userData.isValid();
        if (fail)
            throw tvk::ComError(tvk::ComErrTimeout1, "no answer from the coupler");
        // The result goes back through the reference. The throw above comes first, so a failed run
        // leaves the caller's node untouched.
        station = handBack;
        return 0;
    }
};

TEST_F(MenuCommands, MappingRunsTheConfigurationDataObjectByClassId)
{
    tvk::app::Globals& g = tvk::app::globals();
    tvk::xml::Document scanned;
    scanned.loadXML(QStringLiteral("<Station n=\"scan\"/>"));
    // The attribute n serves as a marker: "scan" or "mapped" tells which station the program holds
    // at each step.
    g.gobjStationNode = scanned.documentElement();
    auto device = std::make_shared<tvk::test::QuietDevice>();
    g.gobjDevCom = device;

    // Not installed: one line, the station stays.
    window.fCalculateMapping();
    EXPECT_TRUE(report().contains(QStringLiteral("Mapping: ")));
    EXPECT_EQ(g.gobjStationNode.attribute(QStringLiteral("n")), QStringLiteral("scan"));

    auto& registry = tvk::com::ComponentRegistry::instance();
    // Registered with the class id that the program looks for as well as the ProgID. From here on
    // the mapping finds an object; the call before found none.
    ASSERT_TRUE(registry.registerClass<FakeCfgData>(QLatin1String(tvk::clsid::kHvCfgDataProgId), tvk::clsid::kHvCfgData));
    tvk::xml::Document mapped;
    mapped.loadXML(QStringLiteral("<Station n=\"mapped\"/>"));
    FakeCfgData::handBack = mapped.documentElement();
    FakeCfgData::fail = false;
    window.fCalculateMapping();
    // A count of 1 shows that the first run, made before the registration, never reached the
    // object.
    EXPECT_EQ(FakeCfgData::calls, 1);
    EXPECT_EQ(FakeCfgData::device, device.get());
    EXPECT_TRUE(FakeCfgData::userDataEmpty);
    EXPECT_EQ(g.gobjStationNode.attribute(QStringLiteral("n")), QStringLiteral("mapped"));

    // A failure is reported; the station stays.
    FakeCfgData::fail = true;
    // Emptied so that the text looked for below can only come from the failing run.
    window.txtLogBox()->clear();
    window.fCalculateMapping();
    EXPECT_TRUE(report().contains(QStringLiteral("no answer from the coupler")));
    // The station is still the one from the successful run: the exception came before a new node
    // was handed back, and the old one was not cleared.
    EXPECT_EQ(g.gobjStationNode.attribute(QStringLiteral("n")), QStringLiteral("mapped"));
    // The registry and the static node both outlive the test. The entry is removed and the node
    // released, so that no later test finds them.
    registry.unregisterClass(QLatin1String(tvk::clsid::kHvCfgDataProgId));
    FakeCfgData::handBack = tvk::xml::Node();
}

TEST_F(MenuCommands, StationGraphicsAreFoundByTheirClassId)
{
    auto& registry = tvk::com::ComponentRegistry::instance();
    RecordingView::reset();
    // The ProgID is made up here and only the class id is the program's own. When the document
    // reports this ProgID, the view was found through the class id.
    ASSERT_TRUE(registry.registerClass<RecordingView>(QStringLiteral("Graphics.Test"), tvk::clsid::kStationGraph));
    window.fShowStationGraph(true, 1);
    // Unregistered before the checks, because a failing ASSERT leaves the test at once and would
    // leave the entry behind. The view that is already open is not affected.
    registry.unregisterClass(QStringLiteral("Graphics.Test"));
    ASSERT_EQ(documents().size(), 1);
    EXPECT_EQ(documents().first()->progId(), QStringLiteral("Graphics.Test"));
    // The second argument of fShowStationGraph() arrives as the display mode, 1 here, in the
    // view's parameters.
    EXPECT_EQ(RecordingView::received.params, QStringLiteral("<Params><DisplayMode>1</DisplayMode></Params>"));
    RecordingView::reset();
}

// ---- Help --------------------------------------------------------------------------------------------

TEST_F(MenuCommands, HelpShowsTheLanguagesPagesInTheHelpWindow)
{
    // Points the program at the resource files of the source tree, so the test reads the real help
    // pages.
    tvk::app::clsCommon::instance().setPathFolderResCommon(QStringLiteral(TVK_SOURCE_DIR "/resources/files"));
    window.mnuHelpItem_Click(1);   // English
    auto* help = qobject_cast<tvk::app::frmHelp*>(window.helpWindow());
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->file().endsWith(QStringLiteral("/Help/1033/Tarvik.chm")));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Getting started")));
    // It belongs to the main window and opens over it, whole on the screen.
    EXPECT_EQ(help->parentWidget(), &window);
    EXPECT_TRUE(help->isWindow());
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(help->frameGeometry())) << "help at " << help->x() << "," << help->y();

    window.mnuLanguageItem_Click(0);
    // Opened from the toolbar this time. The open window must be used again and turn to the German
    // file, 1031 in place of 1033.
    window.tbToolBar_ButtonClick(QStringLiteral("Help"));
    EXPECT_EQ(window.helpWindow(), help) << "one help window";
    EXPECT_TRUE(help->file().endsWith(QStringLiteral("/Help/1031/Tarvik.chm")));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Erste Schritte")));

    window.fCloseDocuments();
    EXPECT_TRUE(help->isVisible()) << "closing the documents leaves the help open";
    // Closing alone is not enough for the next check: the pending deletes have to run before
    // helpWindow() gives null and no longer points to the closed window.
    help->close();
    flushDeletes();
    EXPECT_FALSE(window.helpWindow());
}

TEST_F(MenuCommands, MissingHelpGivesAMessage)
{
    tvk::forms::ScopedMsgBoxAnswer answers;
    // Keeps the messages that the program shows, so that their number and text can be checked
    // without a user.
    tvk::forms::MsgBoxRecorder recorder;
    // No help in the resource folder: the program folder's Tarvik.chm, which is missing as well.
    tvk::app::clsCommon::instance().setPathFolderResCommon(QString());
    window.mnuHelpItem_Click(1);
    // The message takes the place of the window: no empty help window may be left behind.
    EXPECT_FALSE(window.helpWindow());
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.messages().first().text.contains(QStringLiteral("Tarvik.chm")));

    // A window with no language ticked has no help file at all.
    frmMain unloaded;
    recorder.clear();
    // This window never ran MDIForm_Load(), so no language item is ticked. The recorder was
    // cleared first, so the single message counted below is the one from this call.
    unloaded.fHelpContents();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(recorder.messages().first().text,
              QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
}

} // namespace

// The entries of the menus that lead somewhere of their own carry an access key in both languages,
// and no two entries of one menu (or submenu) share one.
TEST_F(MenuCommands, TheMenuEntriesHaveAccessKeys)
{
    // Lists the entries that must have an access key. The second part of the test does not use
    // this table; it goes through whatever the menus hold.
    const struct {
        const char* array;
        int index;
    } named[] = {
        {"mnuProjectItem", 19},       // Offline Mode
        {"mnuProjectItem", 21},       // Exit
        {"mnuOnlineItem", 7},         {"mnuOnlineItem", 8},         {"mnuOnlineItem", 10},
        {"mnuOnlineItem", 14},        // Firmware Load
        {"mnuOnlineItem", 17},
        {"mnuOnlineTerminalItem", 0}, // Script-Init
        {"mnuOnlineCouplerItem", 2},  // Script-Init
        {"mnuOnlineCouplerItem", 5},  // Firmware Update
        {"mnuOnlineStationItem", 0},  // Save station-settings
        {"mnuOptionItem", 0},         {"mnuOptionItem", 1},         {"mnuOptionItem", 2},
        {"mnuOptionItem", 3},
        {"mnuOptionItem", 4},         // View
        {"mnuOptionItem", 5},
        {"mnuDevChannelItem", 0},     {"mnuDevChannelItem", 1},     {"mnuDevChannelItem", 2},
        {"mnuDevChannelItem", 3},     // the communication channels
        {"mnuOptionAnsichtItem", 0},  {"mnuOptionAnsichtItem", 1},
        {"mnuHelpItem", 1},           // Help index
    };
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language == 0 ? "German" : "English");
        window.mnuLanguageItem_Click(language);
        for (const auto& n : named) {
            QAction* entry = window.menuItem(QLatin1String(n.array), n.index);
            // Ends the test if an entry does not exist, as the next line reads its text.
            ASSERT_NE(entry, nullptr) << n.array << "(" << n.index << ")";
            // mnemonic() turns the letter after an ampersand into a key, so "&Import" gives Alt+I.
            // A text without such a letter gives an empty sequence, which fails here.
            EXPECT_FALSE(QKeySequence::mnemonic(entry->text()).isEmpty()) << entry->text().toStdString();
        }
        // findChildren() also reaches the submenus, and each menu starts with an empty list. The
        // same letter may therefore be used in a menu and again in its submenu, but not twice in
        // one of them.
        for (QMenu* m : window.findChildren<QMenu*>()) {
            QStringList keys;
            for (QAction* a : m->actions()) {
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                // Hidden entries and separators cannot be chosen by key, and an entry without a
                // key cannot clash, so none of these take part.
                if (!a->isVisible() || a->isSeparator() || key.isEmpty())
                    continue;
                // If two visible entries of one menu both had S as their letter, the first would
                // put Alt+S in the list and the second would fail here, named in the message with
                // its menu.
                EXPECT_FALSE(keys.contains(key.toString())) << m->objectName().toStdString() << ": " << a->text().toStdString();
                keys << key.toString();
            }
        }
    }
}
