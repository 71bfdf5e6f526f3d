// The menu-state table and its application to the main window, for both access levels online and
// offline.
#include <QAction>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/core/clsCommon.h"
#include "app/shell/MenuState.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"

using tvk::app::MenuState;
using tvk::app::MenuStateEntry;

namespace {

// Checks which menu items and toolbar buttons are shown and enabled for each pairing of access
// level and online state. One suite reads the table from MenuState::compute directly; the other
// loads a real frmMain, takes it online where the parameter asks for it, and reads the resulting
// items and buttons. Both run over the same four Level values. A last test goes online and back
// offline, because an entry without a value leaves the earlier state in place, so the result
// depends on what came before.
struct Level {
    bool developer;
    bool online;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Level;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Level& level, std::ostream* os)
{
    *os << (level.developer ? "developer" : "production") << (level.online ? " online" : " offline");
}

// GoogleTest needs unique names without blanks, so unlike PrintTo this joins the parts directly:
// {true, false} becomes "DeveloperOffline".
std::string levelName(const testing::TestParamInfo<Level>& info)
{
    return std::string(info.param.developer ? "Developer" : "Production") + (info.param.online ? "Online" : "Offline");
}

class MenuStateTable : public testing::TestWithParam<Level> {};

// What the table leaves alone stays out of it: untouched items keep the state others gave them.
TEST_P(MenuStateTable, TouchesOnlyWhatItGoverns)
{
    const Level level = GetParam();
    const QList<MenuStateEntry> table = MenuState::compute(level.developer, level.online);
    // The result has two layers: it is empty when the table has no entry for the item, and within
    // an entry an unset enabled or visible means that this property is left alone.
    const auto entry = [&table](const char* array, int index) {
        return MenuState::find(table, QString::fromLatin1(array), index);
    };

    EXPECT_FALSE(entry("mnuProjectItem", 21)) << "Exit is never touched";
    EXPECT_FALSE(entry("mnuOnlineItem", 3));
    EXPECT_FALSE(entry("mnuOnlineItem", 16));
    EXPECT_FALSE(entry("mnuHelpItem", 5));
    EXPECT_FALSE(entry("tbToolBar", 18));

    // The developer rows that change only at one level.
    const auto separator = entry("mnuOnlineItem", 13);
    ASSERT_TRUE(separator);
    // In production the entry hides the separator; for a developer the entry still exists but
    // carries no visibility.
    EXPECT_EQ(separator->visible, level.developer ? std::nullopt : std::optional<bool>(false));
    const auto firmwareLoad = entry("mnuOnlineItem", 14);
    ASSERT_TRUE(firmwareLoad);
    EXPECT_EQ(firmwareLoad->enabled, level.developer ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(firmwareLoad->visible, level.developer ? std::nullopt : std::optional<bool>(false));
    // The print button is disabled online and left alone offline.
    const auto print = entry("tbToolBar", 4);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->enabled, level.online ? std::optional<bool>(false) : std::nullopt);
    // Separators are only hidden.
    const auto projectSeparator = entry("mnuProjectItem", 4);
    ASSERT_TRUE(projectSeparator);
    // This tests that the optional holds no value; an entry that held false would fail here, since
    // an optional converts to bool by whether it is set.
    EXPECT_FALSE(projectSeparator->enabled);
    EXPECT_EQ(projectSeparator->visible, std::optional<bool>(false));
}

// The states the window shows after fSetMenuState.
class MenuStateWindow : public testing::TestWithParam<Level> {
protected:
    tvk::test::MainWindowEnvironment env;
    // The picture-upload view exists, so "Loader..." is offered.
    tvk::test::ScopedRecordingView pictureUpload{QStringLiteral("ImageSendCtrl.View")};
};

TEST_P(MenuStateWindow, ShowsTheStatesOfTheLevelAndTheOnlineState)
{
    const Level level = GetParam();
    // Level 1 is developer and 2 is production; it is set before the window is built and loaded.
    tvk::app::clsCommon::instance().setAccessLevel(level.developer ? 1 : 2);
    tvk::app::frmMain window;
    window.MDIForm_Load();
    if (level.online) {
        // The offline cases skip this, so their states come from MDIForm_Load alone.
        tvk::test::goOnline(window, tvk::test::loadGoldenStation());
        ASSERT_TRUE(tvk::app::clsProject::instance().Online());
    }
    const bool online = level.online;
    const bool developer = level.developer;
    auto item = [&window](const char* array, int index) { return window.menuItem(QString::fromLatin1(array), index); };
    EXPECT_TRUE(item("mnuOnlineItem", 15)->isVisible());

    for (int index = 1; index <= 18; ++index)
        EXPECT_FALSE(item("mnuProjectItem", index)->isVisible()) << "project item " << index;
    EXPECT_TRUE(item("mnuProjectItem", 19)->isVisible());   // "Offline Mode" opens the offline editor
    EXPECT_TRUE(item("mnuProjectItem", 19)->isEnabled());
    EXPECT_TRUE(item("mnuProjectItem", 20)->isVisible());
    EXPECT_TRUE(item("mnuProjectItem", 21)->isVisible());
    EXPECT_TRUE(item("mnuProjectItem", 21)->isEnabled());

    struct Row {
        const char* array;
        int index;
        bool enabled;
    };
    // Each row gives the expected enabled state: Online item 1 is enabled offline and disabled
    // online, item 2 the reverse, and item 12 is disabled in all four cases, even where a
    // developer sees it.
    const Row rows[] = {
        {"mnuOnlineItem", 1, !online},   {"mnuOnlineItem", 2, online},  {"mnuOnlineItem", 7, online},
        {"mnuOnlineItem", 8, online},    {"mnuOnlineItem", 15, online}, {"mnuOptionItem", 1, !online},
        {"mnuDevChannelItem", 2, !online}, {"mnuOnlineItem", 12, false}, {"mnuOnlineItem", 10, online},
    };
    for (const Row& row : rows)
        EXPECT_EQ(item(row.array, row.index)->isEnabled(), row.enabled) << row.array << " " << row.index;

    EXPECT_FALSE(item("mnuOnlineItem", 4)->isVisible());
    EXPECT_TRUE(item("mnuOnlineItem", 10)->isVisible());
    // The station menu offers the save; the restore is the coupler's tree entry.
    EXPECT_TRUE(item("mnuOnlineStationItem", 0)->isVisible());
    EXPECT_FALSE(item("mnuOnlineStationItem", 1)->isVisible());
    EXPECT_EQ(item("mnuOnlineItem", 12)->isVisible(), developer);
    EXPECT_EQ(item("mnuOnlineItem", 13)->isVisible(), developer);
    EXPECT_EQ(item("mnuOnlineItem", 14)->isVisible(), developer);
    // The table asks for enabled here, so the window's final state can differ from the table's
    // entry.
    if (developer)   // shown, but disabled while the firmware tool is not installed (MenuCommandsTest)
        EXPECT_FALSE(item("mnuOnlineItem", 14)->isEnabled());

    for (int position : {1, 2, 3})
        EXPECT_FALSE(window.toolButton(position)->isEnabled());
    // Offline this window has never been online, so nothing has disabled the button yet;
    // MenuStateLogout covers the other way of being offline.
    EXPECT_EQ(window.toolButton(QStringLiteral("PrintProject"))->isEnabled(), !online);
    EXPECT_EQ(window.toolButton(QStringLiteral("OnlineLog"))->isEnabled(), !online);
    EXPECT_EQ(window.toolButton(QStringLiteral("OfflineLog"))->isEnabled(), online);
    EXPECT_EQ(window.toolButton(QStringLiteral("Services"))->isEnabled(), online);
}

INSTANTIATE_TEST_SUITE_P(Levels, MenuStateTable,
                         testing::Values(Level{false, false}, Level{false, true}, Level{true, false}, Level{true, true}),
                         levelName);
INSTANTIATE_TEST_SUITE_P(Levels, MenuStateWindow,
                         testing::Values(Level{false, false}, Level{false, true}, Level{true, false}, Level{true, true}),
                         levelName);

// The table disables print online but holds no enabled value for it offline, so the button keeps
// its false after logout, while Online items 1 and 2 switch back.
TEST(MenuStateLogout, PrintStaysDisabledAfterTheFirstLogin)
{
    tvk::test::MainWindowEnvironment env;
    tvk::app::frmMain window;
    window.MDIForm_Load();
    tvk::test::goOnline(window, tvk::test::loadGoldenStation());
    // Nothing is called on the window afterwards: the change of the project's state has to reach
    // the menus by itself.
    tvk::app::clsProject::instance().setOnline(false);
    EXPECT_FALSE(window.toolButton(QStringLiteral("PrintProject"))->isEnabled());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuOnlineItem"), 1)->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuOnlineItem"), 2)->isEnabled());
}

} // namespace
