// The main window's load and unload with their registry values, Exit, the document counter, the
// view options and the splitter.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QScreen>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/Globals.h"
#include "app/core/clsCommon.h"
#include "app/shell/RegistryHelpers.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/station/frmDocument.h"
#include "platform/forms/ElidedTextTips.h"
#include "platform/forms/Twips.h"
#include "platform/registry/RegAccess.h"

using tvk::app::frmMain;
using tvk::forms::twipsToPixels;

namespace {

// The option values live under a key of their own, so they are read and written with RegAccess
// here; the env helpers serve the other values.
const QString kOptionKey = QString::fromLatin1(tvk::app::kOptionKey);

// Reads one text from the option key below HKEY_CURRENT_USER. The return value alone cannot tell a
// missing value from an empty one; a caller who needs the difference passes exists.
QString optionValue(const QString& name, bool* exists = nullptr)
{
    QString value;
    const bool found = tvk::RegAccess().ReadRegString(tvk::HKEY_CURRENT_USER, kOptionKey, name, value);
    if (exists)
        *exists = found;
    return value;
}

// googletest builds a new fixture for each test, so env is set up before the test body runs and
// torn down after it. A window local to the body is therefore gone before env is.
class Lifecycle : public testing::Test {
protected:
    tvk::test::MainWindowEnvironment env;
};

// With nothing stored, the load has to supply each default itself and write several of them back,
// so both the window's state and the registry are checked.
TEST_F(Lifecycle, EmptyRegistryGivesTheWindowsDefaults)
{
    frmMain window;
    window.MDIForm_Load();

    // Placement, written as it was read; the 20000 twips square is fitted into the screen.
    const QRect area = window.screen()->availableGeometry();
    // At 15 twips to the pixel, 20000 twips are about 1333 pixels, more than many screens have in
    // height. The checks on the area therefore hold for any screen, and the exact size is compared
    // further down only where it fits.
    const QSize wanted(twipsToPixels(20000), twipsToPixels(20000));
    EXPECT_TRUE(area.contains(QRect(window.pos(), window.size()))) << "within the screen's available area";
    EXPECT_LE(window.width(), area.width());
    EXPECT_LE(window.height(), area.height());
    // The 100 pixels of slack keep the exact comparison away from screens where the square would
    // barely fit and the load might still have to shift or shrink it.
    if (area.width() >= wanted.width() + 100 && area.height() >= wanted.height() + 100)
        EXPECT_EQ(window.size(), wanted) << "a screen with room keeps the stored size";
    // The registry keeps the raw twips: MainWidth stays "20000" even on a screen where the window
    // itself had to be made smaller.
    for (const auto& [name, text] : {std::pair{"MainLeft", "1000"}, {"MainTop", "1000"}, {"MainWidth", "20000"},
                                     {"MainHeight", "20000"}, {"EnableGraphic", "1"}, {"EnableMonitor", "0"}})
        EXPECT_EQ(env.userValue(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;

    // English: the per-machine value is created as "1".
    EXPECT_EQ(env.machineValue(QStringLiteral("Language")), QStringLiteral("1"));
    EXPECT_EQ(tvk::app::clsCommon::instance().LanguageType(), 1);
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuMainItemProject"), -1)->text(), QStringLiteral("&Project"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuProjectItem"), 21)->text(), QStringLiteral("E&xit"));
    // The blanks at the end belong to the expected caption; trimming them makes the comparison
    // fail.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Halvren   Tarvik   "));
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuLanguageItem"), 1)->isChecked());
    EXPECT_FALSE(window.germanChecked());

    // Options: station graphics on, monitoring off, both panes shown, new description files on.
    EXPECT_TRUE(window.optionChecked(2));
    EXPECT_FALSE(window.optionChecked(3));
    EXPECT_EQ(window.displayMode(), 0);
    EXPECT_TRUE(window.optionChecked(5));
    EXPECT_FALSE(window.picMDIHor()->isHidden());
    EXPECT_FALSE(window.picMDI()->isHidden());
    EXPECT_TRUE(window.toolButton(QStringLiteral("Berichtsbox"))->isChecked());
    EXPECT_TRUE(window.toolButton(QStringLiteral("Baumansicht"))->isChecked());
    EXPECT_EQ(optionValue(QStringLiteral("Messagebox")), QStringLiteral("1"));
    EXPECT_EQ(optionValue(QStringLiteral("TreeView")), QStringLiteral("1"));

    // Channel 0 checked, the panel link offered; no picture-upload view, so no "Loader...".
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuDevChannelItem"), 0)->isChecked());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuDevChannelItem"), 2)->isVisible());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuOnlineItem"), 15)->isVisible());

    // Offline: an empty tree, and the load's empty document closed by the tree refresh.
    EXPECT_EQ(window.tvTreeView()->topLevelItemCount(), 0);
    EXPECT_TRUE(window.documentWindows().isEmpty());
    // The pane's geometry is kept in twips, not pixels: 4380 twips are 292 pixels. This is the
    // width a tree refresh sets as long as the user has not dragged the splitter.
    EXPECT_EQ(window.paneGeometry().picMDIWidth, 4380);
}

// Each stored value here is the opposite of its default, so a load that ignored one of them would
// show up in the check that belongs to it.
TEST_F(Lifecycle, StoredValuesAreTakenAtLoad)
{
    // The number is taken from the leading digits and the rest is dropped: "1500abc" counts as
    // 1500 twips, which is 100 pixels.
    env.setUserValue(QStringLiteral("MainLeft"), QStringLiteral("1500abc"));
    env.setUserValue(QStringLiteral("MainWidth"), QStringLiteral("9000"));
    env.setUserValue(QStringLiteral("EnableGraphic"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("EnableMonitor"), QStringLiteral("1"));
    // The two languages contradict each other on purpose: 0 is German per machine, 1 is English
    // per user. The per-machine value has to win and then overwrite the per-user one.
    env.setMachineValue(QStringLiteral("Language"), QStringLiteral("0"));
    env.setUserValue(QStringLiteral("Language"), QStringLiteral("1 "));
    tvk::RegAccess().CreateRegString(tvk::HKEY_CURRENT_USER, kOptionKey, QStringLiteral("Messagebox"), QStringLiteral("0"));
    // Value names do not depend on letter case: the load reads "Treeview".
    tvk::RegAccess().CreateRegString(tvk::HKEY_CURRENT_USER, kOptionKey, QStringLiteral("TREEVIEW"), QStringLiteral("0"));
    tvk::RegAccess().CreateRegString(tvk::HKEY_CURRENT_USER, kOptionKey, QStringLiteral("DeleteDevices"), QStringLiteral("0"));

    frmMain window;
    window.MDIForm_Load();
    EXPECT_EQ(window.x(), twipsToPixels(1500));
    EXPECT_EQ(window.width(), twipsToPixels(9000));
    EXPECT_FALSE(window.optionChecked(2));
    EXPECT_TRUE(window.optionChecked(3));
    EXPECT_EQ(window.displayMode(), 1);
    EXPECT_FALSE(window.optionChecked(5));
    EXPECT_TRUE(window.picMDIHor()->isHidden());
    EXPECT_TRUE(window.picMDI()->isHidden());
    EXPECT_FALSE(window.toolButton(QStringLiteral("Berichtsbox"))->isChecked());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuOptionAnsichtItem"), 1)->isChecked());

    // German: the per-user value follows the per-machine one.
    EXPECT_EQ(tvk::app::clsCommon::instance().LanguageType(), 0);
    // Trimmed because a per-user language may carry a blank at its end, as the "1 " set above
    // does; just the digit matters here.
    EXPECT_EQ(env.userValue(QStringLiteral("Language")).trimmed(), QStringLiteral("0"));
    EXPECT_TRUE(window.germanChecked());
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuMainItemProject"), -1)->text(), QStringLiteral("&Projekt"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuProjectItem"), 21)->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(window.toolButton(QStringLiteral("OnlineLog"))->toolTip(), QStringLiteral("Einloggen"));
}

// A per-machine value of 2 is neither German (0) nor English (1), so it decides nothing and the
// per-user "0 " gives German, blank and all.
TEST_F(Lifecycle, AnUnknownMachineLanguageKeepsTheSettingsLanguage)
{
    env.setMachineValue(QStringLiteral("Language"), QStringLiteral("2"));
    env.setUserValue(QStringLiteral("Language"), QStringLiteral("0 "));
    frmMain window;
    window.MDIForm_Load();
    EXPECT_EQ(tvk::app::clsCommon::instance().LanguageType(), 0);
    EXPECT_TRUE(window.germanChecked());
}

TEST_F(Lifecycle, UnloadStoresPlacementAndOptionsAndClosesThePort)
{
    // The unload updates this value but does not create it, so an old folder must be there for the
    // new one to be stored. UnloadDoesNotCreateTheFirmwareFolderValue covers the other case.
    env.setUserValue(QStringLiteral("PathResFirmware"), QStringLiteral("/old/firmware"));
    // The test keeps its own share of the device. When the unload drops the global one, the object
    // lives on and its count of port closes can still be read.
    auto device = std::make_shared<tvk::test::QuietDevice>();
    {
        // The block ends this window's life before the next one is loaded, so the second window
        // can get its placement from the registry alone.
        frmMain window;
        window.MDIForm_Load();
        tvk::app::clsCommon::instance().setPathFolderResFirmware(QStringLiteral("/new/firmware"));
        window.move(30, 40);
        window.resize(600, 500);
        window.setOptionChecked(2, false);
        window.setOptionChecked(3, true);
        tvk::app::globals().gobjDevCom = device;
        tvk::app::globals().gtxtLogBox = window.txtLogBox();
        // These checks run while the window object still exists, so the work must be done by
        // closing the window and not by its destructor.
        window.close();

        EXPECT_EQ(device->portCloses, 1);
        EXPECT_FALSE(tvk::app::globals().gobjDevCom);
        EXPECT_FALSE(tvk::app::globals().gobjService);
        EXPECT_EQ(tvk::app::globals().gtxtLogBox, nullptr) << "no pointer into a window that is gone";
    }
    // Pixels are turned back into twips on the way out: 30 pixels are stored as 450, and the width
    // of 600 as 9000.
    EXPECT_EQ(env.userValue(QStringLiteral("MainLeft")), QString::number(30 * 15));
    EXPECT_EQ(env.userValue(QStringLiteral("MainTop")), QString::number(40 * 15));
    EXPECT_EQ(env.userValue(QStringLiteral("MainWidth")), QString::number(600 * 15));
    EXPECT_EQ(env.userValue(QStringLiteral("MainHeight")), QString::number(500 * 15));
    EXPECT_EQ(env.userValue(QStringLiteral("EnableGraphic")), QStringLiteral("0"));
    EXPECT_EQ(env.userValue(QStringLiteral("EnableMonitor")), QStringLiteral("1"));
    EXPECT_EQ(env.userValue(QStringLiteral("PathResFirmware")), QStringLiteral("/new/firmware"));

    // The stored placement is the next start's.
    frmMain next;
    next.MDIForm_Load();
    // The round trip must lose nothing: 600 pixels were stored as 9000 twips and come back as 600.
    EXPECT_EQ(next.size(), QSize(600, 500));
}

TEST_F(Lifecycle, UnloadDoesNotCreateTheFirmwareFolderValue)
{
    frmMain window;
    window.MDIForm_Load();
    window.close();
    // Starts as true so that the check below can pass only if userValue really reports the value
    // as missing.
    bool exists = true;
    env.userValue(QStringLiteral("PathResFirmware"), &exists);
    EXPECT_FALSE(exists);
}

// A minimized window has no useful placement to store. The value written by the load, 20000, must
// survive; the 700 pixels set here would have been stored as 10500.
TEST_F(Lifecycle, MinimizedWindowKeepsTheStoredPlacement)
{
    frmMain window;
    window.MDIForm_Load();
    window.resize(700, 500);
    window.setWindowState(Qt::WindowMinimized);
    window.close();
    EXPECT_EQ(env.userValue(QStringLiteral("MainWidth")), QStringLiteral("20000"));
}

// Exit ends the program the same way as closing the window: options stored, port closed.
TEST_F(Lifecycle, ExitUnloadsLikeClosing)
{
    auto device = std::make_shared<tvk::test::QuietDevice>();
    frmMain window;
    window.MDIForm_Load();
    // The window has to be visible first, or the check after Exit that it is no longer visible
    // would prove nothing.
    window.show();
    window.setOptionChecked(3, true);
    tvk::app::globals().gobjDevCom = device;
    window.menuItem(QStringLiteral("mnuProjectItem"), 21)->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(device->portCloses, 1);
    EXPECT_EQ(env.userValue(QStringLiteral("EnableMonitor")), QStringLiteral("1"));
}

// The counter hands out numbers and does not tell how many documents are open. The load's document
// takes 1 and is closed again, the two new ones take 2 and 3, so the counter stands at 3 with two
// windows open.
TEST_F(Lifecycle, DocumentCounterCountsEveryNumberedDocument)
{
    frmMain window;
    window.MDIForm_Load();
    EXPECT_EQ(window.documentCounter(), 1) << "the load's empty document took number 1";
    window.fNewDocument();
    window.fNewDocument();
    EXPECT_EQ(window.documentCounter(), 3);
    const auto documents = window.documentWindows();
    ASSERT_EQ(documents.size(), 2);
    QStringList captions;
    for (QMdiSubWindow* sub : documents) {
        auto* doc = qobject_cast<tvk::app::frmDocument*>(sub->widget());
        ASSERT_TRUE(doc);
        EXPECT_FALSE(doc->oControl()) << "an empty document holds no view";
        captions << sub->windowTitle();
    }
    // Sorted so that the comparison does not depend on the order in which the windows are listed.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Document 2"), QStringLiteral("Document 3")}));
    // Closing the documents does not give numbers back.
    window.fCloseDocuments();
    EXPECT_TRUE(window.documentWindows().isEmpty());
    window.fNewDocument();
    // The next number is 4 although no document was open before it; a reused number could give two
    // documents of one session the same caption.
    EXPECT_EQ(window.documentCounter(), 4);
}

// Menu entry and toolbar button drive the same option, so the test switches with one and checks
// the other. Values are read back straight after each click, while the window is still open, to
// show that storing does not wait for the unload.
TEST_F(Lifecycle, ViewOptionsAreStoredAtOnceAndTakenAtTheNextStart)
{
    {
        frmMain window;
        window.MDIForm_Load();
        window.menuItem(QStringLiteral("mnuOptionAnsichtItem"), 0)->trigger();   // hide the report box
        EXPECT_TRUE(window.picMDIHor()->isHidden());
        EXPECT_FALSE(window.menuItem(QStringLiteral("mnuOptionAnsichtItem"), 0)->isChecked());
        EXPECT_EQ(optionValue(QStringLiteral("Messagebox")), QStringLiteral("0"));
        window.toolButton(QStringLiteral("Baumansicht"))->trigger();               // hide the tree
        EXPECT_TRUE(window.picMDI()->isHidden());
        EXPECT_FALSE(window.toolButton(QStringLiteral("Baumansicht"))->isChecked());
        // "Treeview" and "TreeView" name the same registry value, since letter case does not count
        // in value names; the two spellings in this test are interchangeable.
        EXPECT_EQ(optionValue(QStringLiteral("Treeview")), QStringLiteral("0"));
        window.toolButton(QStringLiteral("Baumansicht"))->trigger();               // and show it again
        EXPECT_FALSE(window.picMDI()->isHidden());
        EXPECT_TRUE(window.menuItem(QStringLiteral("mnuOptionAnsichtItem"), 1)->isChecked());
        EXPECT_EQ(optionValue(QStringLiteral("TreeView")), QStringLiteral("1"));

        // The delete option's routines change only the check mark; the menu stores it.
        window.noDeleteDevices();
        EXPECT_FALSE(window.optionChecked(5));
        // Still no text under this name: the load ticks the option by default without storing a
        // "1", unlike the two view options, and noDeleteDevices leaves the registry alone.
        EXPECT_EQ(optionValue(QStringLiteral("DeleteDevices"), nullptr), QString());
        // Each click flips the mark and stores the result: from off to on gives "1", the second
        // click gives "0", and that last value is what the next start finds.
        window.menuItem(QStringLiteral("mnuOptionItem"), 5)->trigger();
        EXPECT_TRUE(window.optionChecked(5));
        EXPECT_EQ(optionValue(QStringLiteral("DeleteDevices")), QStringLiteral("1"));
        window.menuItem(QStringLiteral("mnuOptionItem"), 5)->trigger();
        EXPECT_EQ(optionValue(QStringLiteral("DeleteDevices")), QStringLiteral("0"));
    }
    frmMain next;
    next.MDIForm_Load();
    // The last stored state counts: the report box was left hidden, while the tree was hidden and
    // then shown again.
    EXPECT_TRUE(next.picMDIHor()->isHidden());
    EXPECT_FALSE(next.picMDI()->isHidden());
    EXPECT_FALSE(next.optionChecked(5));
}

TEST_F(Lifecycle, HelpFileFollowsTheTickedLanguage)
{
    QTemporaryDir resources;
    // The folder must be made first, because opening a QFile for writing creates the file but not
    // its directories. An empty file is enough, as the test compares paths and does not open the
    // help.
    QDir(resources.path()).mkpath(QStringLiteral("Help/1031"));
    QFile german(resources.path() + QStringLiteral("/Help/1031/Tarvik.chm"));
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    german.close();
    tvk::app::clsCommon::instance().setPathFolderResCommon(resources.path());

    frmMain window;
    window.MDIForm_Load();   // English: no English help there
    // With no English file below the resource folder, the path still ends in the usual file name
    // but points somewhere outside that folder.
    EXPECT_TRUE(window.helpFile().endsWith(QStringLiteral("/Tarvik.chm")));
    EXPECT_FALSE(window.helpFile().startsWith(resources.path()));

    // setChecked moves the tick without sending triggered, so the menu's click handling does not
    // run. That is why both entries are set by hand and SetHelpFile is called directly afterwards.
    window.menuItem(QStringLiteral("mnuLanguageItem"), 0)->setChecked(true);
    window.menuItem(QStringLiteral("mnuLanguageItem"), 1)->setChecked(false);
    window.SetHelpFile();
    EXPECT_EQ(window.helpFile(), german.fileName());
}

// Setting the channel in clsCommon is enough to move the mark; the test calls nothing on the
// window in between. Channels 7 and -1 have no entry, so the mark left on item 0 by the case
// before them must disappear.
TEST_F(Lifecycle, ChannelCheckMarkFollowsTheSelectedChannel)
{
    frmMain window;
    window.MDIForm_Load();
    const struct {
        int channel;
        int checked;   // -1: none
    } cases[] = {{1, 1}, {3, 3}, {0, 0}, {7, -1}, {-1, -1}};
    for (const auto& c : cases) {
        tvk::app::clsCommon::instance().setDevChannel(c.channel);
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(window.menuItem(QStringLiteral("mnuDevChannelItem"), i)->isChecked(), i == c.checked)
                << "channel " << c.channel << " item " << i;
    }
}

// ---- Splitter ------------------------------------------------------------------------------

class Splitter : public Lifecycle {
protected:
    // The resize must follow the load, which sets a placement of its own. windowWidth is in twips
    // like the pane geometry: 900 pixels give 13500, plus the frame's width if there is one.
    void SetUp() override
    {
        window.MDIForm_Load();
        window.resize(900, 600);
        windowWidth = window.frameGeometry().width() * 15;
    }
    // Declared in the derived fixture, so it is built after env and destroyed before it; the
    // window's whole life falls within the test environment.
    frmMain window;
    int windowWidth = 0;
};

// Press, move and release are called directly with positions in twips. The cases run on one
// window, so each drag starts where the one before it left the strip.
TEST_F(Splitter, DragBarStopsAtTheMargins)
{
    const struct {
        int position;   // where the mouse goes, in twips from the pane's left edge
        int expected;   // the drag bar's left edge; 0: the window's width less 500
    } cases[] = {{-100000, 500}, {100000, 0}, {2000, 2000}, {499, 500}};
    // With a window of 13500 twips the bar stops at 500 on the left and 13000 on the right. A
    // mouse at 2000 is taken as it is, and 499 is raised to 500.
    for (const auto& c : cases) {
        const int expected = c.expected == 0 ? windowWidth - 500 : c.expected;
        window.imgSplitter_MouseDown(1, 0, 0, 0);
        EXPECT_TRUE(window.splitterMoving());
        EXPECT_TRUE(window.paneGeometry().barVisible);
        // The handlers get the mouse position relative to the strip, not to the pane. After the
        // first case the strip is at 400, so position 100000 is passed as 99600.
        const int x = c.position - window.paneGeometry().stripLeft;
        window.imgSplitter_MouseMove(1, 0, x, 0);
        EXPECT_EQ(window.paneGeometry().barLeft, expected) << c.position;
        // Only the bar is held at the margins. During the drag the strip takes the raw position,
        // even -100000, and gets its proper place back on release.
        EXPECT_EQ(window.paneGeometry().stripLeft, c.position) << "the strip follows the mouse";
        window.imgSplitter_MouseUp(1, 0, x, 0);
        EXPECT_FALSE(window.splitterMoving());
        EXPECT_FALSE(window.paneGeometry().barVisible);
        EXPECT_TRUE(window.picSplitter()->isHidden());
        // The pane takes the bar's place, the tree 100 less, the strip at the tree's edge.
        EXPECT_EQ(window.paneGeometry().picMDIWidth, expected);
        // With the bar at 2000 the tree is 1900 wide and the strip covers 1900 to 2000, so tree
        // and strip together fill the pane exactly.
        EXPECT_EQ(window.paneGeometry().treeWidth, expected - 100);
        EXPECT_EQ(window.paneGeometry().stripLeft, expected - 100);
        EXPECT_EQ(window.paneGeometry().stripWidth, 100);
        EXPECT_EQ(window.picMDI()->width(), twipsToPixels(expected));
    }
}

// Tree refreshes set the design width of 4380 until the user has dragged. After a drag they must
// keep the user's width, and switching the language must not reset it either.
TEST_F(Splitter, TheDraggedWidthOutlivesTreeRefreshesAndLanguageSwitches)
{
    EXPECT_EQ(window.paneGeometry().picMDIWidth, 4380) << "until the user drags, a refresh sets the design width";
    window.imgSplitter_MouseDown(1, 0, 0, 0);
    window.imgSplitter_MouseMove(1, 0, 6000 - window.paneGeometry().stripLeft, 0);
    // The release passes 0 as its position and the pane still becomes 6000 wide: the width comes
    // from where the bar stands, not from the arguments of the release.
    window.imgSplitter_MouseUp(1, 0, 0, 0);
    ASSERT_EQ(window.paneGeometry().picMDIWidth, 6000);
    window.fRefreshTree();
    window.mnuLanguageItem_Click(0);
    window.mnuLanguageItem_Click(1);
    EXPECT_EQ(window.paneGeometry().picMDIWidth, 6000);
    EXPECT_EQ(window.paneGeometry().treeWidth, 5900);
    EXPECT_EQ(window.picMDI()->width(), twipsToPixels(6000));
}

TEST_F(Splitter, DragBarStartsAtTheStripWithHalfItsWidth)
{
    window.imgSplitter_MouseDown(1, 0, 0, 0);
    const auto& pane = window.paneGeometry();
    EXPECT_EQ(pane.barLeft, pane.stripLeft);
    EXPECT_EQ(pane.barWidth, pane.stripWidth / 2);
    // The bar is 20 twips shorter than the strip, and half as wide: 50 for a strip of 100.
    EXPECT_EQ(pane.barHeight, pane.stripHeight - 20);
    EXPECT_FALSE(window.picSplitter()->isHidden());
}

TEST_F(Splitter, MoveWithoutPressMovesNothing)
{
    // A copy, not a reference, so the values from before the calls stay available for the
    // comparison.
    const auto before = window.paneGeometry();
    window.imgSplitter_MouseMove(0, 0, -3000, 0);
    window.imgSplitter_MouseUp(0, 0, -3000, 0);
    EXPECT_EQ(window.paneGeometry().stripLeft, before.stripLeft);
    EXPECT_EQ(window.paneGeometry().picMDIWidth, before.picMDIWidth);
}

// The calculation is a static function on plain numbers, so it needs neither window nor registry.
// Each bar's height counts only if the flag before it is true: 9000 gives 5995 with all three bars
// and 7570 without the report box. For 2000 the result would be -1005, hence nullopt.
TEST(TreeHeight, FrameLessItsFixedPartAndVisibleBars)
{
    // Status bar, toolbar and report box visible: all three come off.
    EXPECT_EQ(frmMain::treeHeightFor(9000, 740, true, 270, true, 420, true, 1575), 9000 - 740 - 270 - 420 - 1575);
    // Report box hidden: the tree reaches down to the status bar.
    EXPECT_EQ(frmMain::treeHeightFor(9000, 740, true, 270, true, 420, false, 1575), 9000 - 740 - 270 - 420);
    // A frame shorter than the fixed parts leaves the tree as it is.
    EXPECT_EQ(frmMain::treeHeightFor(2000, 740, true, 270, true, 420, true, 1575), std::nullopt);
}

TEST_F(Lifecycle, TreeFillsItsPaneAndTheReportBoxItsPane)
{
    frmMain window;
    window.MDIForm_Load();
    window.resize(900, 700);
    window.show();
    // Showing and resizing take effect through events, so these must be handled before sizes are
    // compared; the same goes for hiding the report box below.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.txtLogBox()->size(), window.picMDIHor()->size());
    // One pixel of difference is allowed, since heights worked out in twips need not fall on whole
    // pixels.
    EXPECT_NEAR(window.tvTreeView()->height(), window.picMDI()->height(), 1);
    window.noviewMessageBox();
    QCoreApplication::processEvents();
    EXPECT_NEAR(window.tvTreeView()->height(), window.picMDI()->height(), 1);
    // An entry cut at the tree's width shows its whole text as a tooltip.
    EXPECT_TRUE(qobject_cast<tvk::forms::ElidedTextTips*>(window.tvTreeView()->itemDelegate()));
    window.close();
}

} // namespace

namespace {

// The stand-alone widgets have no parent, so closing has to find them among the program's
// top-level windows. The object name marks the splash and the tag property marks the graphics; the
// plain tool window carries neither and is closed.
TEST_F(Lifecycle, ClosingDocumentsSparesTheSplashAndTheStationGraphics)
{
    frmMain window;
    window.MDIForm_Load();
    window.show();
    QWidget splash;
    splash.setObjectName(QStringLiteral("frmSplash"));
    splash.show();
    QWidget graphics;
    graphics.setProperty(frmMain::kTagProperty, QString::fromLatin1(frmMain::kStationGraphTag));
    graphics.show();
    QWidget tool;   // a tool window of the program
    tool.show();
    window.fNewDocument();
    // Opens the station graphics as a document next to the numbered one, so that there is one
    // document to close and one to spare.
    window.fShowStationGraph(true, 1);

    window.fCloseDocuments();
    // Deferred deletions normally wait for the event loop, which does not run here. Delivering
    // them now makes sure that closed document windows are gone before the remaining ones are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tool.isVisible());
    EXPECT_FALSE(splash.isVisible()) << "the splash window is hidden, not closed";
    EXPECT_TRUE(graphics.isVisible());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(window.documentWindows().size(), 1);
    EXPECT_EQ(window.documentWindows().first()->windowTitle(), QStringLiteral("StationGraph"));
    window.close();
}

} // namespace
