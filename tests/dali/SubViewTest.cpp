// The device pages and the commands page of the DALI main view, each hosted against the simulated
// DALI master: their events are served through a link to the terminal the way the main view serves
// them, so every check looks at what reached the line and its ballasts.
#include <set>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include "DaliPages.h"
#include "support/TypedKeys.h"
#include "platform/forms/MsgBox.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"
#include "views/dali/subviews/Commands.h"
#include "views/dali/subviews/Groups.h"
#include "views/dali/subviews/LightControl.h"
#include "views/dali/subviews/Scenes.h"
#include "views/dali/subviews/Variables.h"

namespace tvk::test {

using namespace tvk::dali;

// A station that does not answer while a page reads its device is no device without scenes,
// groups or values: the read stops, says so once, and shows nothing it did not read; the editor
// offers no value to preview or store.
TEST_F(DaliPages, AReadTheStationStopsShowsNothingItDidNotRead)
{
    open(QStringLiteral("5:1"));
    line().byShortAddress(5)->scenes[0] = 40;
    m_sim->addFailure({QString(), -1, -1, -1, -1, false, ComErrTimeout1});
    {
        SCOPED_TRACE("scenes");
        const qsizetype shown = m_answers.messages().size();
        auto page = host<configScenes>(5);
        ASSERT_EQ(m_answers.messages().size(), shown + 1);
        EXPECT_TRUE(m_answers.messages().last().text.startsWith(QStringLiteral("The station does not answer")));
        for (const QString& cell : column(page.get(), "lstViewScenes", 1))
            EXPECT_EQ(cell.trimmed(), QString());
        EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QString());
        EXPECT_EQ(commands().size(), 1u) << "the read stops at its first unanswered query";
    }
    {
        SCOPED_TRACE("variables");
        m_events.clear();
        const qsizetype shown = m_answers.messages().size();
        auto page = host<configVariables>(5);
        EXPECT_EQ(m_answers.messages().size(), shown + 1);
        for (const QString& cell : column(page.get(), "lstViewVariables", 1))
            EXPECT_EQ(cell.trimmed(), QString());
        EXPECT_EQ(commands().size(), 1u);
    }
    {
        SCOPED_TRACE("light control query");
        const qsizetype shown = m_answers.messages().size();
        auto page = host<configLightControl>(5);
        ctl<QAbstractButton>(page.get(), "btnSendQuery")->click();
        EXPECT_EQ(ctl<QLabel>(page.get(), "lblQueryAnswer")->text(), QStringLiteral("?")) << "not \"No\"";
        EXPECT_EQ(m_answers.messages().size(), shown + 1);
    }
}

// ---- Commands page -------------------------------------------------------------------------

TEST_F(DaliPages, CommandsPageStartsOnBroadcastAndDirectArcPower)
{
    open(QStringLiteral("12:1"));
    auto page = host<configCommands>();
    EXPECT_TRUE(ctl<QAbstractButton>(page.get(), "Option1")->isChecked());
    for (const char* box : {"txtGroupId", "txtShortAddr"}) {
        EXPECT_EQ(ctl<QLineEdit>(page.get(), box)->text(), QStringLiteral("0"));
        EXPECT_FALSE(ctl<QLineEdit>(page.get(), box)->isEnabled()) << box;
    }
    auto* combo = ctl<QComboBox>(page.get(), "cboCommand");
    ASSERT_EQ(combo->count(), 28);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Direct Arc Power Control"));
    EXPECT_EQ(combo->itemText(10), QStringLiteral("Go to Scene 0"));
    EXPECT_EQ(combo->itemText(26), QStringLiteral("Reset"));
    EXPECT_EQ(page->commandId(), -1);
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblCommandId")->text(), QString());
    EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtDataDec")->text(), QStringLiteral("0"));
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblDataHex")->text(), QStringLiteral("0"));

    // Choosing an entry shows its id; only direct arc power takes the data controls.
    const struct {
        int index;
        const char* idText;
        bool dataControls;
    } rows[] = {{1, "0", false}, {25, "31", false}, {27, "33", false}, {26, "32", false}, {0, "", true}};
    for (const auto& r : rows) {
        combo->setCurrentIndex(r.index);
        EXPECT_EQ(ctl<QLabel>(page.get(), "lblCommandId")->text(), QString::fromLatin1(r.idText)) << r.index;
        EXPECT_EQ(ctl<QSlider>(page.get(), "sliDALIData")->isVisibleTo(page.get()), r.dataControls) << r.index;
        EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtDataDec")->isEnabled(), r.dataControls) << r.index;
    }
}

TEST_F(DaliPages, CommandsSendToTheAddressTyped)
{
    open(QStringLiteral("12:1"));
    auto page = host<configCommands>();
    ctl<QAbstractButton>(page.get(), "Option3")->click();
    EXPECT_TRUE(ctl<QLineEdit>(page.get(), "txtShortAddr")->isEnabled());
    EXPECT_FALSE(ctl<QLineEdit>(page.get(), "txtGroupId")->isEnabled());
    ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(1);
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(0, 0, kShort, 0));

    // "Off" to short address 12 reaches that ballast only.
    ctl<QLineEdit>(page.get(), "txtShortAddr")->setText(QStringLiteral("12"));
    EXPECT_EQ(page->shortAddr(), 12);
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(0, 0, kShort, 12));
    EXPECT_EQ(line().frames.back(), 0x1900);
    EXPECT_EQ(line().byShortAddress(12)->actualLevel, 0);
}

TEST_F(DaliPages, CommandsDataBoxAndSliderFollowEachOther)
{
    open(QStringLiteral("12:1"));
    auto page = host<configCommands>();
    auto* box = ctl<QLineEdit>(page.get(), "txtDataDec");
    auto* slider = ctl<QSlider>(page.get(), "sliDALIData");
    auto* hex = ctl<QLabel>(page.get(), "lblDataHex");

    slider->setValue(slider->minimum());   // the top end
    EXPECT_EQ(page->data(), 255);
    EXPECT_EQ(box->text(), QStringLiteral("255"));
    EXPECT_EQ(hex->text(), QStringLiteral("FF"));

    box->setText(QStringLiteral("200"));
    EXPECT_EQ(page->data(), 200);
    EXPECT_EQ(slider->value(), 55);
    EXPECT_EQ(hex->text(), QStringLiteral("C8"));
    box->setText(QStringLiteral("007"));
    EXPECT_EQ(box->text(), QStringLiteral("7")) << "a number taken is shown plain";
    EXPECT_EQ(hex->text(), QStringLiteral("7"));

    // The slider fills an emptied box.
    box->setText(QString());
    slider->setValue(slider->maximum());   // the bottom end
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_EQ(page->data(), 0);
    EXPECT_EQ(hex->text(), QStringLiteral("0"));

    auto* dsi = ctl<QLineEdit>(page.get(), "txtDSIDataDec");
    dsi->setText(QStringLiteral("10"));
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblDSIDataHex")->text(), QStringLiteral("A"));
    EXPECT_EQ(ctl<QSlider>(page.get(), "sliDSIData")->value(), 245);

    // Direct arc power level 128 to all devices.
    box->setText(QStringLiteral("128"));
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(-1, 128, kBroadcast, -1));
    EXPECT_EQ(line().frames.back(), 0xFE80);
    EXPECT_EQ(line().byShortAddress(12)->actualLevel, 128);
}

TEST_F(DaliPages, CommandsKeepTheDataValueAndAskBeforeAReset)
{
    open(QStringLiteral("12:1"));
    line().byShortAddress(12)->groups = 0x0008;
    auto page = host<configCommands>();
    ctl<QLineEdit>(page.get(), "txtDataDec")->setText(QStringLiteral("8"));
    auto* combo = ctl<QComboBox>(page.get(), "cboCommand");
    combo->setCurrentIndex(10);   // "Go to Scene 0": the scene it names, not the data value
    EXPECT_EQ(page->data(), 8);
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(16, 0, kBroadcast, -1));
    EXPECT_EQ(line().frames.back(), 0xFF10);

    ctl<QAbstractButton>(page.get(), "Option2")->click();
    ctl<QLineEdit>(page.get(), "txtGroupId")->setText(QStringLiteral("3"));
    combo->setCurrentIndex(26);
    m_answers.push(forms::MsgBox::Result::No);
    const size_t before = m_events.size();
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(m_events.size(), before) << "No sends nothing";
    EXPECT_TRUE(m_answers.texts().last().startsWith(QStringLiteral("With this command you will reset all devices")));
    EXPECT_TRUE(m_answers.texts().last().endsWith(QLatin1Char('?')));
    m_answers.push(forms::MsgBox::Result::Yes);
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(32, 8, kGroup, 3));
    EXPECT_EQ(line().frames.back(), 0x8720);
}

// A scene entry sends the scene it names to the line, whatever the greyed data box holds: 5 typed
// for direct arc power, or a text the box refused. The ballast goes to that scene's level.
TEST_F(DaliPages, ASceneEntryGoesToTheSceneItNames)
{
    open(QStringLiteral("12:1"));
    sim::SimBallast* ballast = line().byShortAddress(12);
    for (int s = 0; s < 16; ++s)
        ballast->scenes[s] = static_cast<uint8_t>(10 + s);
    const struct {
        const char* typed;   // into the data box while direct arc power is chosen
        int entry;           // the command list position
        int scene;
    } cases[] = {
        {"5", 10, 0},
        {"5", 17, 7},
        {"5", 25, 15},
        {"abc", 10, 0},
        {"", 13, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " entry " + std::to_string(c.entry));
        auto page = host<configCommands>();
        auto* combo = ctl<QComboBox>(page.get(), "cboCommand");
        combo->setCurrentIndex(0);
        typeOver(ctl<QLineEdit>(page.get(), "txtDataDec"), QString::fromLatin1(c.typed));
        combo->setCurrentIndex(c.entry);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Go to Scene %1").arg(c.scene));
        EXPECT_FALSE(ctl<QLineEdit>(page.get(), "txtDataDec")->isEnabled());
        m_events.clear();
        line().frames.clear();
        const qsizetype shown = m_answers.messages().size();
        ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
        EXPECT_EQ(m_answers.messages().size(), shown) << "the greyed box holds nothing up";
        EXPECT_EQ(commands(), (std::vector<Event>{sent(16 + c.scene, c.scene, kBroadcast, -1)}));
        EXPECT_EQ(line().frames, (std::vector<uint16_t>{static_cast<uint16_t>(0xFF10 + c.scene)}));
        EXPECT_EQ(ballast->actualLevel, 10 + c.scene);
    }
}

TEST_F(DaliPages, CommandsSendOnlyInTheirOperationMode)
{
    open(QStringLiteral("12:1"));
    auto page = host<configCommands>();
    m_mode = 1;
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("The QT6481 is not in the DALI-Mode!"));
    ctl<QLineEdit>(page.get(), "txtDSIDataDec")->setText(QStringLiteral("77"));
    ctl<QAbstractButton>(page.get(), "btnSendDSICommand")->click();
    m_mode = 0;
    ctl<QAbstractButton>(page.get(), "btnSendDSICommand")->click();
    EXPECT_EQ(m_answers.texts().last(), QStringLiteral("The QT6481 is not in the DSI-Mode!"));
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events.front().name, QStringLiteral("SendDSICommand"));
    EXPECT_EQ(m_events.front().data, 77);
    EXPECT_EQ(m_events.front().ret, 0);
}

// ---- Groups page ---------------------------------------------------------------------------

TEST_F(DaliPages, GroupsAreReadAndChangedRowByRow)
{
    open(QStringLiteral("5:1;9:2"));
    line().byShortAddress(5)->groups = 0x8005;
    auto page = host<configGroups>(5);
    auto* list = ctl<QListWidget>(page.get(), "lstViewGroups");
    std::vector<int> ticked;
    for (int g = 0; g < 16; ++g)
        if (list->item(g)->checkState() == Qt::Checked)
            ticked.push_back(g);
    EXPECT_EQ(ticked, (std::vector<int>{0, 2, 15}));
    EXPECT_EQ(list->item(7)->text(), QStringLiteral("Group 7"));
    EXPECT_EQ(commands(), (std::vector<Event>{sent(192, 0, kShort, 5), sent(193, 0, kShort, 5)}));
    EXPECT_TRUE(page->isEnabled() && ctl<QWidget>(page.get(), "btnRefreshList")->isEnabled());

    // Addresses that read nothing: out of range, or the one already shown.
    m_events.clear();
    for (int addr : {64, -5, 5})
        page->setDALIAddr(addr);
    page->setDALIAddrType(3);
    EXPECT_EQ(page->DALIAddrType(), kShort);
    EXPECT_TRUE(m_events.empty());

    list->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(commands().back(), sent(96, 3, kShort, 5));
    EXPECT_EQ(line().byShortAddress(5)->groups, 0x800D);
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(commands().back(), sent(112, 0, kShort, 5));
    EXPECT_EQ(line().byShortAddress(5)->groups, 0x800C);
    EXPECT_EQ(line().byShortAddress(9)->groups, 0) << "only the page's device";

    // What the device holds comes back on a refresh.
    line().byShortAddress(5)->groups = 0x0100;
    ctl<QAbstractButton>(page.get(), "btnRefreshList")->click();
    for (int g = 0; g < 16; ++g)
        EXPECT_EQ(list->item(g)->checkState() == Qt::Checked, g == 8) << g;
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(DaliPages, AFailedGroupHalfShowsQuestionMarks)
{
    open(QStringLiteral("5:1"));
    line().byShortAddress(5)->groups = 0x8005;
    m_fail = {{192, 0}};
    auto page = host<configGroups>(5);
    auto* list = ctl<QListWidget>(page.get(), "lstViewGroups");
    for (int g = 0; g < 16; ++g) {
        EXPECT_EQ(list->item(g)->text(), g < 8 ? QStringLiteral("?") : QStringLiteral("Group %1").arg(g)) << g;
        EXPECT_EQ(list->item(g)->checkState() == Qt::Checked, g == 15) << g;
    }

    // Without an address the protocol layer refuses both halves.
    m_fail.clear();
    auto fresh = host<configGroups>();
    ctl<QAbstractButton>(fresh.get(), "btnRefreshList")->click();
    auto* freshList = ctl<QListWidget>(fresh.get(), "lstViewGroups");
    for (int g = 0; g < 16; ++g)
        EXPECT_EQ(freshList->item(g)->text(), QStringLiteral("?"));
    EXPECT_EQ(commands().back().ret, kBadAddress);
}

// ---- Scenes page ---------------------------------------------------------------------------

TEST_F(DaliPages, ScenesAreReadWithTheirPercentages)
{
    open(QStringLiteral("5:1"));
    uint8_t* scenes = line().byShortAddress(5)->scenes;
    scenes[0] = 0;
    scenes[1] = 1;
    scenes[2] = 254;
    scenes[3] = 255;
    scenes[4] = 100;
    m_fail = {{176, 7}};
    auto page = host<configScenes>(5);
    const QStringList values = column(page.get(), "lstViewScenes", 1);
    const QStringList percents = column(page.get(), "lstViewScenes", 2);
    EXPECT_EQ(values.mid(0, 5), (QStringList{"0", "1", "254", "255", "100"}));
    EXPECT_EQ(percents.mid(0, 4), (QStringList{"0 %", LevelToPercentText(1) + " %", "100 %", "MASK"}));
    EXPECT_EQ(values.at(7), QStringLiteral("?"));
    EXPECT_EQ(percents.at(7), QStringLiteral("? %"));
    EXPECT_EQ(column(page.get(), "lstViewScenes", 0).at(15), QStringLiteral("Scene 15"));

    // Scene 0 is selected and loaded; its level equals the editor's, so nothing is previewed.
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QStringLiteral("0"));
    EXPECT_EQ(commands().size(), 16u) << "one query per scene";

    // A click loads the row and previews its level on the lamp of the page's device.
    clickRow(page.get(), "lstViewScenes", 4);
    EXPECT_EQ(ctl<QSlider>(page.get(), "sliValue")->value(), 100);
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblValueSub")->text(), LevelToPercentText(100));
    EXPECT_EQ(commands().back(), sent(-1, 100, kShort, 5));
    EXPECT_EQ(line().byShortAddress(5)->actualLevel, 100);
    // The scene the device did not answer has no level to load: none is offered as read.
    clickRow(page.get(), "lstViewScenes", 7);
    EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QString());
}

TEST_F(DaliPages, ScenesAreStoredThroughTheDtr)
{
    open(QStringLiteral("5:1"));
    auto page = host<configScenes>(5);
    clickRow(page.get(), "lstViewScenes", 3);
    ctl<QSlider>(page.get(), "sliValue")->setValue(255);
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveToDevice")->click();
    EXPECT_EQ(commands(), (std::vector<Event>{sent(257, 255, kShort, 5), sent(64, 3, kShort, 5)}));
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1).at(3), QStringLiteral("255"));
    EXPECT_EQ(column(page.get(), "lstViewScenes", 2).at(3), QStringLiteral("MASK"));

    clickRow(page.get(), "lstViewScenes", 5);
    ctl<QLineEdit>(page.get(), "txtValue")->setText(QStringLiteral("100"));
    ctl<QAbstractButton>(page.get(), "btnSaveToDevice")->click();
    EXPECT_EQ(line().byShortAddress(5)->scenes[5], 100);
    EXPECT_EQ(page->sceneLevel(5), 100);

    // A failed DTR stores nothing, says so, and the row shows the level the device keeps.
    m_fail = {{257, 50}};
    clickRow(page.get(), "lstViewScenes", 6);
    ctl<QLineEdit>(page.get(), "txtValue")->setText(QStringLiteral("50"));
    m_events.clear();
    const qsizetype shown = m_answers.messages().size();
    ctl<QAbstractButton>(page.get(), "btnSaveToDevice")->click();
    EXPECT_EQ(commands(), (std::vector<Event>{sent(257, 50, kShort, 5, kNoAnswer)}));
    EXPECT_EQ(line().byShortAddress(5)->scenes[6], 255);
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1).at(6), QStringLiteral("255"));
    EXPECT_EQ(column(page.get(), "lstViewScenes", 2).at(6), QStringLiteral("MASK"));
    ASSERT_EQ(m_answers.messages().size(), shown + 1);
    EXPECT_TRUE(m_answers.messages().last().text.contains(QStringLiteral("the command was not sent")));

    // A refresh reads the device again and selects scene 0.
    ctl<QAbstractButton>(page.get(), "btnRefreshList")->click();
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1).at(6), QStringLiteral("255"));
}

// A scene level the device did not give (its query got no answer) shows "?" and is offered to no
// save: the box stays empty and Save sends nothing until a level is typed.
TEST_F(DaliPages, ASceneNotAnsweredIsNotSavedAsZero)
{
    open(QStringLiteral("5:1"));
    m_fail = {{176, 3}};
    auto page = host<configScenes>(5);
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1).at(3), QStringLiteral("?"));
    clickRow(page.get(), "lstViewScenes", 3);
    EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QString());
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveToDevice")->click();
    EXPECT_TRUE(commands().empty());
    const int held = line().byShortAddress(5)->scenes[3];
    ctl<QLineEdit>(page.get(), "txtValue")->setText(QStringLiteral("77"));
    ctl<QAbstractButton>(page.get(), "btnSaveToDevice")->click();
    EXPECT_EQ(line().byShortAddress(5)->scenes[3], 77) << "was " << held;
}

TEST_F(DaliPages, ScenesWithoutAnAddressPreviewNothing)
{
    open(QStringLiteral("5:1"));
    auto page = host<configScenes>();
    clickRow(page.get(), "lstViewScenes", 2);
    ctl<QLineEdit>(page.get(), "txtValue")->setText(QStringLiteral("80"));
    EXPECT_TRUE(m_events.empty());
    ctl<QAbstractButton>(page.get(), "btnRefreshList")->click();
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1), QStringList(16, QStringLiteral("?")));
    EXPECT_TRUE(line().frames.empty());
}

// ---- Variables page ------------------------------------------------------------------------

TEST(DaliFadeTexts, RateAndTimeOfEveryCode)
{
    setEnglish(true);
    const QStringList rates{"", "357.8", "253", "178.9", "126.5", "89.4", "63.2", "44.7", "31.6", "22.4", "15.8",
                            "11.2", "7.9", "5.6", "4", "2.8", ""};
    const QStringList times{"0.5", "0.7", "1", "1.4", "2", "2.8", "4", "5.7", "8", "11.3", "16", "22.6", "32", "45.3",
                            "64", "90.5", ""};
    for (int n = 0; n <= 16; ++n) {
        EXPECT_EQ(FadeRateText(n), rates.at(n)) << n;
        EXPECT_EQ(FadeTimeText(n), times.at(n)) << n;
    }
    EXPECT_EQ(FadeTimeText(-1), QString());
    setEnglish(false);
}

TEST_F(DaliPages, VariablesAreReadAndDecoded)
{
    open(QStringLiteral("5:0x0AFF3C;6:1"));
    sim::SimBallast& b = *line().byShortAddress(5);
    b.maxLevel = 254;
    b.systemFailureLevel = 255;
    b.fadeTime = 2;
    b.fadeRate = 7;
    b.version = 0x10;
    b.actualLevel = 128;
    auto page = host<configVariables>(5);
    const QStringList values = column(page.get(), "lstViewVariables", 1);
    const QStringList subs = column(page.get(), "lstViewVariables", 2);
    EXPECT_EQ(column(page.get(), "lstViewVariables", 0).at(5), QStringLiteral("FADE RATE"));
    EXPECT_EQ(values.at(0), QStringLiteral("128"));
    EXPECT_EQ(subs.at(0), LevelToPercentText(128) + QStringLiteral(" %"));
    EXPECT_EQ(values.at(2), QStringLiteral("255"));
    EXPECT_EQ(subs.at(2), QStringLiteral("MASK"));
    EXPECT_EQ(values.at(4), QStringLiteral("254"));
    EXPECT_EQ(subs.at(4), QStringLiteral("100 %"));
    EXPECT_EQ(values.at(5), QStringLiteral("7"));
    EXPECT_EQ(subs.at(5), QStringLiteral("44.7 Steps/s"));
    EXPECT_EQ(values.at(6), QStringLiteral("2"));
    EXPECT_EQ(subs.at(6), QStringLiteral("1 s"));
    EXPECT_EQ(values.at(7), QStringLiteral("720700"));
    EXPECT_EQ(subs.at(7), QStringLiteral("0A FF 3C"));
    EXPECT_EQ(values.at(8), fByteToBin(b.status()));
    EXPECT_EQ(values.at(9), QStringLiteral("1.0"));
    EXPECT_EQ(values.at(10), QStringLiteral("6"));
    EXPECT_EQ(page->value(7), 720700);

    // Row 0 is shown in the editing area.
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(ctl<QGroupBox>(page.get(), "fraVariables")->title(), QStringLiteral("Actual Dim Level"));
    EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QStringLiteral("128"));
    clickRow(page.get(), "lstViewVariables", 9);
    EXPECT_FALSE(ctl<QWidget>(page.get(), "btnSaveVariable")->isVisibleTo(page.get()));
    clickRow(page.get(), "lstViewVariables", 5);
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblValueUnit")->text(), QStringLiteral("[1...15]"));
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblValueSub")->text(), QStringLiteral("44.7"));
    EXPECT_EQ(ctl<QSlider>(page.get(), "sliValue")->maximum(), 15);

    // The same address again reads nothing.
    m_events.clear();
    page->setDALIAddr(5);
    page->setDALIAddr(64);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(DaliPages, VariablesWithoutAnAnswerShowTheirFailureTexts)
{
    open(QStringLiteral("5:0x0AFF3C"));
    auto page = host<configVariables>(7);
    EXPECT_EQ(column(page.get(), "lstViewVariables", 1),
              (QStringList{"?", "?", "?", "?", "?", "?", "?", "?", "???? ????", "V?.?", "?", "?"}));
    EXPECT_EQ(column(page.get(), "lstViewVariables", 2),
              (QStringList{"? %", "? %", "? %", "? %", "? %", " Steps/s", "? s", "?? ?? ??", " ", " ", " ", "? %"}));
    // A value the device did not give is offered to no save: the box stays empty until one is typed.
    for (const int row : {0, 1, 4, 6}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(page->value(row), -1);
        clickRow(page.get(), "lstViewVariables", row);
        EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QString());
        m_events.clear();
        ctl<QAbstractButton>(page.get(), "btnSaveVariable")->click();
        EXPECT_TRUE(m_events.empty());
    }

    // Only the middle random-address query failing fails the row.
    m_fail = {{195, 0}};
    auto other = host<configVariables>(5);
    EXPECT_EQ(column(other.get(), "lstViewVariables", 1).at(7), QStringLiteral("?"));
    EXPECT_EQ(column(other.get(), "lstViewVariables", 2).at(7), QStringLiteral("?? ?? ??"));
    EXPECT_EQ(other->value(7), -1);
    int randomQueries = 0;
    for (const Event& e : commands())
        randomQueries += e.id >= 194 && e.id <= 196 && e.addr == 5;
    EXPECT_EQ(randomQueries, 3) << "all three are sent";
}

TEST_F(DaliPages, VariablesAreStoredThroughTheDtrOrDirectly)
{
    open(QStringLiteral("5:1"));
    auto page = host<configVariables>(5);
    auto* slider = ctl<QSlider>(page.get(), "sliValue");
    clickRow(page.get(), "lstViewVariables", 4);
    slider->setValue(200);
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveVariable")->click();
    EXPECT_EQ(commands(), (std::vector<Event>{sent(257, 200, kShort, 5), sent(42, 0, kShort, 5)}));
    EXPECT_EQ(line().byShortAddress(5)->maxLevel, 200);
    EXPECT_EQ(column(page.get(), "lstViewVariables", 1).at(4), QStringLiteral("200"));

    clickRow(page.get(), "lstViewVariables", 6);
    slider->setValue(4);
    ctl<QAbstractButton>(page.get(), "btnSaveVariable")->click();
    EXPECT_EQ(line().byShortAddress(5)->fadeTime, 4);
    EXPECT_EQ(column(page.get(), "lstViewVariables", 2).at(6), QStringLiteral("2 s"));

    clickRow(page.get(), "lstViewVariables", 0);
    slider->setValue(90);
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveVariable")->click();
    EXPECT_EQ(commands(), (std::vector<Event>{sent(-1, 90, kShort, 5)}));
    EXPECT_EQ(line().byShortAddress(5)->actualLevel, 90);

    // A failed DTR: no store, told, and the row shows the value the device keeps.
    m_fail = {{257, 33}};
    clickRow(page.get(), "lstViewVariables", 1);
    const int held = page->value(1);
    slider->setValue(33);
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveVariable")->click();
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_EQ(page->value(1), held);
    EXPECT_EQ(column(page.get(), "lstViewVariables", 1).at(1), QString::number(held));
    EXPECT_EQ(column(page.get(), "lstViewVariables", 2).at(1), LevelToPercentText(static_cast<int16_t>(held)) + QStringLiteral(" %"));
    EXPECT_TRUE(m_answers.messages().last().text.contains(QStringLiteral("the command was not sent")));

    // A refresh while row 6 is shown reads again and shows row 0.
    clickRow(page.get(), "lstViewVariables", 6);
    ctl<QAbstractButton>(page.get(), "btnRefreshList")->click();
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(ctl<QGroupBox>(page.get(), "fraVariables")->title(), QStringLiteral("Actual Dim Level"));
    EXPECT_EQ(column(page.get(), "lstViewVariables", 1).at(1), QStringLiteral("254"));
}

// ---- Number boxes --------------------------------------------------------------------------

namespace {

// A number box of one of the pages, on device 5.
struct NumberBoxCase {
    const char* page;     // "Commands", "LightControl", "Scenes" or "Variables"
    const char* box;
    int row;              // the list row shown in the editor, -1 for none
    const char* slider;   // the box's slider, if it has one
    bool upsideDown;      // the slider's position is 255 - value
    const char* beyond;   // a number beyond the box's range, as short as the box holds it
    bool live;            // a number taken goes to the lamp at once (direct arc power to device 5)
};

const NumberBoxCase kNumberBoxes[] = {
    {"Commands", "txtGroupId", -1, nullptr, false, "16", false},
    {"Commands", "txtShortAddr", -1, nullptr, false, "64", false},
    {"Commands", "txtDataDec", -1, "sliDALIData", true, "300", false},
    {"Commands", "txtDSIDataDec", -1, "sliDSIData", true, "256", false},
    {"LightControl", "txtLightLevel", -1, "sliLightLevel", false, "300", true},
    {"Scenes", "txtValue", 3, "sliValue", false, "300", true},
    {"Variables", "txtValue", 4, "sliValue", false, "-1", false},   // max level 0..255
    {"Variables", "txtValue", 5, "sliValue", false, "0", false},    // fade rate 1..15
    {"Variables", "txtValue", 6, "sliValue", false, "16", false},   // fade time 0..15
};

} // namespace

class DaliNumberBoxes : public DaliPages {
protected:
    std::unique_ptr<DaliSubView> hostPage(const QString& page, int row)
    {
        std::unique_ptr<DaliSubView> p;
        if (page == QLatin1String("Commands"))
            p = host<configCommands>(5);
        else if (page == QLatin1String("LightControl"))
            p = host<configLightControl>(5);
        else if (page == QLatin1String("Scenes"))
            p = host<configScenes>(5);
        else
            p = host<configVariables>(5);
        if (row >= 0)
            clickRow(p.get(), page == QLatin1String("Scenes") ? "lstViewScenes" : "lstViewVariables", row);
        return p;
    }
};

// What a box takes, and what it leaves: an emptied box is no entry (nothing stored, sent or
// previewed); a number beyond the range or a text that is no whole number is refused: the box keeps
// it as typed, the value stays at the last number taken, the slider stays there but is disabled,
// and nothing reaches the line. A number typed reaches the line only when the entry is taken.
TEST_F(DaliNumberBoxes, ABoxTakesAWholeNumberOfItsRangeAndNothingElse)
{
    open(QStringLiteral("5:1"));
    for (const NumberBoxCase& c : kNumberBoxes) {
        SCOPED_TRACE(std::string(c.page) + " " + c.box + " row " + std::to_string(c.row));
        auto page = hostPage(QString::fromLatin1(c.page), c.row);
        auto* box = ctl<QLineEdit>(page.get(), c.box);
        auto* slider = c.slider ? ctl<QSlider>(page.get(), c.slider) : nullptr;
        auto position = [&](int value) { return c.upsideDown ? 255 - value : value; };
        box->setText(QStringLiteral("7"));
        if (slider)
            EXPECT_EQ(slider->value(), position(7));
        line().frames.clear();
        m_events.clear();

        for (const char* typed : {"", c.beyond, "abc", "2.5", "9e9", "1000"}) {
            SCOPED_TRACE(std::string("typed \"") + typed + "\"");
            box->setText(QString::fromLatin1(typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(typed)) << "the box keeps what was typed";
            if (slider) {
                EXPECT_EQ(slider->value(), position(7)) << "the slider stays";
                EXPECT_FALSE(slider->isEnabled()) << "and shows no number the box did not take";
            }
            EXPECT_TRUE(line().frames.empty());
            EXPECT_TRUE(m_events.empty());
        }

        if (box->isEnabled())
            typeOver(box, QStringLiteral("12"));
        else
            box->setText(QStringLiteral("12"));   // the address boxes wait for their address type
        EXPECT_EQ(box->text(), QStringLiteral("12"));
        if (slider) {
            EXPECT_EQ(slider->value(), position(12));
            EXPECT_TRUE(slider->isEnabled());
        }
        EXPECT_TRUE(line().frames.empty()) << "nothing goes out before the entry is taken";
        QTest::keyClick(box, Qt::Key_Return);
        if (c.live)
            EXPECT_EQ(line().frames, (std::vector<uint16_t>{0x0A0C}));
        else
            EXPECT_TRUE(line().frames.empty());
    }
}

// Typed key by key into the commands page, in German: the box holds exactly what was typed, and
// the send button sends that number or, for a text the box cannot take, nothing at all, saying
// which box, the text and the range. Each keystroke on the way ("30" on the way to "300") is never
// what is sent.
TEST_F(DaliNumberBoxes, WhatIsTypedIsSentOrNothingIsSent)
{
    open(QStringLiteral("5:1"));
    setEnglish(false);
    struct Case {
        const char* option;   // the address type clicked first
        const char* box;
        const char* typed;
        const char* message;  // nullptr: sent
        Event sent;
    };
    const Case cases[] = {
        {"Option1", "txtDataDec", "300", "Daten: \"300\" liegt nicht zwischen 0 und 255. Es wurde nichts geschrieben.", {}},
        {"Option1", "txtDataDec", "9999999", "Daten: \"9999999\" liegt nicht zwischen 0 und 255. Es wurde nichts geschrieben.", {}},
        {"Option1", "txtDataDec", "12,5",
         "Daten: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 255. Es wurde nichts geschrieben.",
         {}},
        {"Option1", "txtDataDec", "-1", "Daten: \"-1\" liegt nicht zwischen 0 und 255. Es wurde nichts geschrieben.", {}},
        {"Option1", "txtDataDec", "128", nullptr, sent(-1, 128, kBroadcast, -1)},
        {"Option3", "txtShortAddr", "70", "Kurzadr.: \"70\" liegt nicht zwischen 0 und 63. Es wurde nichts geschrieben.", {}},
        {"Option3", "txtShortAddr", "100", "Kurzadr.: \"100\" liegt nicht zwischen 0 und 63. Es wurde nichts geschrieben.", {}},
        {"Option3", "txtShortAddr", "5", nullptr, sent(-1, 0, kShort, 5)},
        {"Option2", "txtGroupId", "150", "Gruppe: \"150\" liegt nicht zwischen 0 und 15. Es wurde nichts geschrieben.", {}},
        {"Option2", "txtGroupId", "1x", "Gruppe: \"1x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 15. Es wurde nichts geschrieben.", {}},
        {"Option2", "txtGroupId", "15", nullptr, sent(-1, 0, kGroup, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        auto page = host<configCommands>();
        ctl<QAbstractButton>(page.get(), c.option)->click();
        auto* box = ctl<QLineEdit>(page.get(), c.box);
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed));
        m_events.clear();
        line().frames.clear();
        const qsizetype shown = m_answers.messages().size();
        ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
        if (!c.message) {
            EXPECT_EQ(commands(), (std::vector<Event>{c.sent}));
            EXPECT_EQ(m_answers.messages().size(), shown);
            continue;
        }
        EXPECT_TRUE(m_events.empty());
        EXPECT_TRUE(line().frames.empty());
        ASSERT_EQ(m_answers.messages().size(), shown + 1);
        EXPECT_EQ(m_answers.messages().last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.typed)) << "the box keeps what was typed";
    }

    // Return says it at once, once for the same text; the DSI box as the DALI one.
    auto page = host<configCommands>();
    auto* dsi = ctl<QLineEdit>(page.get(), "txtDSIDataDec");
    dsi->clear();
    QTest::keyClicks(dsi, QStringLiteral("256"));
    const qsizetype shown = m_answers.messages().size();
    QTest::keyClick(dsi, Qt::Key_Return);
    ASSERT_EQ(m_answers.messages().size(), shown + 1);
    EXPECT_EQ(m_answers.messages().last().text,
              QStringLiteral("Daten: \"256\" liegt nicht zwischen 0 und 255. Es wurde nichts geschrieben."));
    QTest::keyClick(dsi, Qt::Key_Return);
    EXPECT_EQ(m_answers.messages().size(), shown + 1);
    m_mode = 1;
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSendDSICommand")->click();
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(m_answers.messages().size(), shown + 2);
    m_mode = 0;
}

// A level typed key by key goes to the lamp when the entry is taken, never a level on the way:
// "990" sends nothing (neither 9 nor 99) and is refused on Return, the lamp keeping its level; the
// level retyped goes out once, whether Return or leaving the box takes it. Deleting "12" to type
// "34" never switches the lamp off. The slider stays live.
TEST_F(DaliNumberBoxes, ALevelTypedGoesToTheLampWhenTheEntryIsTaken)
{
    open(QStringLiteral("5:1"));
    setEnglish(false);
    struct Case {
        const char* page;
        const char* box;
        const char* percent;
    };
    for (const Case& c : {Case{"LightControl", "txtLightLevel", "lblLightLevelPerCent"}, Case{"Scenes", "txtValue", "lblValueSub"}}) {
        SCOPED_TRACE(c.page);
        auto page = hostPage(QString::fromLatin1(c.page), QLatin1String(c.page) == QLatin1String("Scenes") ? 0 : -1);
        auto* box = ctl<QLineEdit>(page.get(), c.box);
        auto* percent = ctl<QLabel>(page.get(), c.percent);
        line().byShortAddress(5)->actualLevel = 200;
        line().frames.clear();
        const qsizetype shown = m_answers.messages().size();

        typeOver(box, QStringLiteral("990"));
        EXPECT_TRUE(line().frames.empty()) << "no keystroke on the way is sent";
        EXPECT_EQ(percent->text(), QString()) << "no percentage of a number not taken";
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(line().frames.empty());
        EXPECT_EQ(line().byShortAddress(5)->actualLevel, 200);
        ASSERT_EQ(m_answers.messages().size(), shown + 1);
        EXPECT_EQ(m_answers.messages().last().text,
                  QStringLiteral("Lichtstärke: \"990\" liegt nicht zwischen 0 und 255. Es wurde nichts geschrieben."));

        typeOver(box, QStringLiteral("99"));
        EXPECT_TRUE(line().frames.empty());
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(line().frames, (std::vector<uint16_t>{0x0A63}));
        EXPECT_EQ(line().byShortAddress(5)->actualLevel, 99);
        box->clearFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(line().frames.size(), 1u) << "an entry taken once is sent once";

        box->setCursorPosition(2);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("34"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(line().frames, (std::vector<uint16_t>{0x0A63, 0x0A22}));
        EXPECT_EQ(line().byShortAddress(5)->actualLevel, 34);
        EXPECT_EQ(m_answers.messages().size(), shown + 1);
    }
    setEnglish(true);
}

// While the data box holds a text it does not take, its hex label and slider show no number: not the
// "1E" and 30 of "30" on the way to "300", nor the "C" of "12" on the way to "12,5".
TEST_F(DaliNumberBoxes, TheCompanionsOfARefusedDataBoxShowNoNumber)
{
    open(QStringLiteral("5:1"));
    auto page = host<configCommands>();
    auto* box = ctl<QLineEdit>(page.get(), "txtDataDec");
    auto* hex = ctl<QLabel>(page.get(), "lblDataHex");
    auto* slider = ctl<QSlider>(page.get(), "sliDALIData");
    for (const char* typed : {"300", "12,5", "1x", ""}) {
        SCOPED_TRACE(typed);
        typeOver(box, QString::fromLatin1(typed));
        EXPECT_EQ(hex->text(), QString());
        EXPECT_FALSE(slider->isEnabled());
    }
    typeOver(box, QStringLiteral("30"));
    EXPECT_EQ(hex->text(), QStringLiteral("1E"));
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 255 - 30);
    // The slider gives the box a number again.
    typeOver(box, QStringLiteral("300"));
    slider->setValue(255 - 40);
    EXPECT_EQ(box->text(), QStringLiteral("40"));
    EXPECT_EQ(hex->text(), QStringLiteral("28"));
    EXPECT_TRUE(slider->isEnabled());
}

// Send names every box it uses that holds no number it takes, in one message, and sends nothing.
TEST_F(DaliNumberBoxes, SendNamesEveryRefusedBoxAtOnce)
{
    open(QStringLiteral("5:1"));
    auto page = host<configCommands>();
    ctl<QAbstractButton>(page.get(), "Option3")->click();
    typeOver(ctl<QLineEdit>(page.get(), "txtShortAddr"), QStringLiteral("70"));
    typeOver(ctl<QLineEdit>(page.get(), "txtDataDec"), QStringLiteral("300"));
    m_events.clear();
    const qsizetype shown = m_answers.messages().size();
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_TRUE(m_events.empty());
    ASSERT_EQ(m_answers.messages().size(), shown + 1);
    EXPECT_EQ(m_answers.messages().last().text,
              QStringLiteral("short Addr.: \"70\" is not between 0 and 63\n"
                             "Data: \"300\" is not between 0 and 255\n"
                             "Nothing was written."));
}

// Once a refused level is told (Return), the slider and the percentage show what the device holds,
// never the number typed on the way ("30" of "300"), and the lamp keeps its level; a level not
// known shows "?" with the slider disabled.
TEST_F(DaliNumberBoxes, ARefusedLevelShowsWhatTheDeviceHolds)
{
    const struct {
        const char* page;
        int row;
        const char* slider;
        const char* percent;
        int held;   // -1: not known
    } cases[] = {
        {"LightControl", -1, "sliLightLevel", "lblLightLevelPerCent", 40},
        {"Scenes", 4, "sliValue", "lblValueSub", 100},
        {"Scenes", 3, "sliValue", "lblValueSub", -1},   // its query got no answer
        {"Variables", 4, "sliValue", "lblValueSub", 254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " row " + std::to_string(c.row));
        open(QStringLiteral("5:1"));
        line().byShortAddress(5)->scenes[4] = 100;
        m_fail = {{176, 3}};
        auto page = hostPage(QString::fromLatin1(c.page), c.row);
        auto* box = ctl<QLineEdit>(page.get(), QLatin1String(c.page) == QLatin1String("LightControl") ? "txtLightLevel" : "txtValue");
        auto* slider = ctl<QSlider>(page.get(), c.slider);
        auto* percent = ctl<QLabel>(page.get(), c.percent);
        if (QLatin1String(c.page) == QLatin1String("LightControl"))
            slider->setValue(40);   // the lamp takes 40
        const int lamp = line().byShortAddress(5)->actualLevel;
        line().frames.clear();
        const qsizetype shown = m_answers.messages().size();
        typeOver(box, QStringLiteral("300"));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_EQ(m_answers.messages().size(), shown + 1) << "the refusal is told";
        EXPECT_EQ(box->text(), QStringLiteral("300")) << "the box keeps what was typed";
        EXPECT_TRUE(line().frames.empty());
        EXPECT_EQ(line().byShortAddress(5)->actualLevel, lamp);
        if (c.held < 0) {
            EXPECT_FALSE(slider->isEnabled());
            EXPECT_EQ(percent->text(), QStringLiteral("?"));
        } else {
            EXPECT_EQ(slider->value(), c.held);
            EXPECT_TRUE(slider->isEnabled());
            EXPECT_EQ(percent->text(), LevelToPercentText(static_cast<int16_t>(c.held)));
        }
        EXPECT_TRUE(line().frames.empty()) << "showing what the device holds sends nothing";
    }
    m_fail.clear();
}

// Leaving the box takes the entry as Return does.
TEST_F(DaliNumberBoxes, LeavingTheLevelBoxTakesTheLevel)
{
    open(QStringLiteral("5:1"));
    auto page = host<configLightControl>(5);
    auto* box = ctl<QLineEdit>(page.get(), "txtLightLevel");
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    box->setFocus(Qt::MouseFocusReason);
    line().frames.clear();
    typeOver(box, QStringLiteral("128"));
    EXPECT_TRUE(line().frames.empty());
    ctl<QWidget>(page.get(), "btnOff")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(line().frames, (std::vector<uint16_t>{0x0A80}));
    EXPECT_EQ(page->lightLevel(), 128);
}

TEST_F(DaliNumberBoxes, TheLightLevelSliderIsLive)
{
    open(QStringLiteral("5:1"));
    auto page = host<configLightControl>(5);
    auto* box = ctl<QLineEdit>(page.get(), "txtLightLevel");
    auto* slider = ctl<QSlider>(page.get(), "sliLightLevel");
    line().frames.clear();
    slider->setValue(40);
    slider->setValue(41);
    EXPECT_EQ(line().frames, (std::vector<uint16_t>{0x0A28, 0x0A29}));
    EXPECT_EQ(box->text(), QStringLiteral("41"));

    // The slider fills an emptied box and sends its level, 0 as well.
    box->clear();
    slider->setValue(0);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_EQ(line().frames.back(), 0x0A00);
    EXPECT_EQ(ctl<QLabel>(page.get(), "lblLightLevelPerCent")->text(), QStringLiteral("0"));
}

// A button that uses a box's value sends or stores nothing while the box is empty, and says which
// box needs a number and its range; a box the command does not use holds nothing up.
TEST_F(DaliNumberBoxes, AButtonNeedingAnEmptiedBoxSendsNothingAndSaysWhy)
{
    open(QStringLiteral("5:1"));
    struct Case {
        const char* what;
        const char* page;
        int row;
        const char* option;   // Commands: the address type clicked first
        int command;          // Commands: the command list position
        int mode;             // 0 DALI, 1 DSI
        const char* box;
        const char* button;
        const char* message;  // nullptr: the button sends all the same
    };
    const Case cases[] = {
        {"short address", "Commands", -1, "Option3", 1, 0, "txtShortAddr", "btnSendDALICommand",
         "short Addr.: no value entered; enter a number between 0 and 63. Nothing was written."},
        {"group", "Commands", -1, "Option2", 1, 0, "txtGroupId", "btnSendDALICommand",
         "Group: no value entered; enter a number between 0 and 15. Nothing was written."},
        {"a short address broadcast does not use", "Commands", -1, "Option1", 1, 0, "txtShortAddr", "btnSendDALICommand", nullptr},
        {"the level of direct arc power", "Commands", -1, "Option1", 0, 0, "txtDataDec", "btnSendDALICommand",
         "Data: no value entered; enter a number between 0 and 255. Nothing was written."},
        {"data that the first scene entry does not use", "Commands", -1, "Option1", 10, 0, "txtDataDec",
         "btnSendDALICommand", nullptr},
        {"data that Off does not use", "Commands", -1, "Option1", 1, 0, "txtDataDec", "btnSendDALICommand", nullptr},
        {"DSI data", "Commands", -1, "Option1", 0, 1, "txtDSIDataDec", "btnSendDSICommand",
         "Data: no value entered; enter a number between 0 and 255. Nothing was written."},
        {"scene level", "Scenes", 3, nullptr, 0, 0, "txtValue", "btnSaveToDevice",
         "Light Level: no value entered; enter a number between 0 and 255. Nothing was written."},
        {"max level", "Variables", 4, nullptr, 0, 0, "txtValue", "btnSaveVariable",
         "Max Level: no value entered; enter a number between 0 and 255. Nothing was written."},
        {"fade rate", "Variables", 5, nullptr, 0, 0, "txtValue", "btnSaveVariable",
         "Fade Rate: no value entered; enter a number between 1 and 15. Nothing was written."},
        {"actual level", "Variables", 0, nullptr, 0, 0, "txtValue", "btnSaveVariable",
         "Actual Dim Level: no value entered; enter a number between 0 and 255. Nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_mode = c.mode;
        auto page = hostPage(QString::fromLatin1(c.page), c.row);
        if (c.option) {
            ctl<QAbstractButton>(page.get(), c.option)->click();
            ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(0);
        }
        auto* box = ctl<QLineEdit>(page.get(), c.box);
        box->setText(QStringLiteral("9"));
        box->setText(QString());
        if (c.option)
            ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(c.command);
        m_events.clear();
        line().frames.clear();
        const qsizetype shown = m_answers.messages().size();
        ctl<QAbstractButton>(page.get(), c.button)->click();
        if (!c.message) {
            EXPECT_FALSE(m_events.empty());
            EXPECT_EQ(m_answers.messages().size(), shown);
            continue;
        }
        EXPECT_TRUE(m_events.empty());
        EXPECT_TRUE(line().frames.empty());
        ASSERT_EQ(m_answers.messages().size(), shown + 1);
        const forms::MsgBoxMessage& told = m_answers.messages().last();
        EXPECT_EQ(told.text, QString::fromUtf8(c.message));
        EXPECT_EQ(told.title, QStringLiteral("Information"));
        EXPECT_EQ(told.icon, forms::MsgBox::Icon::Information);
        EXPECT_EQ(box->text(), QString()) << "the box is left as it is";

        // With a number typed the same button goes.
        if (c.option)
            ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(0);
        box->setText(QStringLiteral("9"));
        if (c.option)
            ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(c.command);
        m_events.clear();
        ctl<QAbstractButton>(page.get(), c.button)->click();
        EXPECT_FALSE(m_events.empty());
        EXPECT_EQ(m_answers.messages().size(), shown + 1);
    }
    m_mode = 0;

    // In German, with the German caption.
    setEnglish(false);
    auto page = hostPage(QStringLiteral("Commands"), -1);
    ctl<QAbstractButton>(page.get(), "Option3")->click();
    ctl<QLineEdit>(page.get(), "txtShortAddr")->setText(QString());
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(m_answers.messages().last().text,
              QStringLiteral("Kurzadr.: kein Wert eingegeben; erwartet wird eine Zahl zwischen 0 und 63. Es wurde nichts geschrieben."));
    EXPECT_EQ(m_answers.messages().last().title, QStringLiteral("Hinweis"));
}

} // namespace tvk::test

namespace tvk::test {

// A send whose register accesses lose their answers one at a time is told each time: never a
// silent stop.
TEST_F(DaliPages, ASendThatLostAnAnswerIsTold)
{
    open(QStringLiteral("12:1"));
    auto page = host<configCommands>();
    ctl<QAbstractButton>(page.get(), "Option3")->click();
    ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(1);
    ctl<QLineEdit>(page.get(), "txtShortAddr")->setText(QStringLiteral("12"));
    forms::ScopedMsgBoxAnswer boxes;
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    const size_t calls = m_sim->calls().size();
    ASSERT_GT(calls, 0u);
    // The toggle write hands the frame over: the second write of the send.
    size_t toggle = 0;
    for (size_t i = 0, writes = 0; i < calls && writes < 2; ++i)
        if (m_sim->calls()[i].method.contains(QStringLiteral("Write")) && ++writes == 2)
            toggle = i;
    ASSERT_GT(toggle, 0u);
    int told = 0;
    int notSent = 0;
    for (size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        m_sim->clearCalls();
        sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
        f.after = static_cast<int>(n);
        f.answerLost = true;
        m_sim->addFailure(f);
        const qsizetype before = boxes.texts().size();
        ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
        const bool lost = m_sim->calls().size() > n;
        m_sim->clearFailures();
        if (lost) {
            // Each step of the send (the reads before it, the data write, the toggle, the status
            // reads) that lost its answer is told.
            EXPECT_NE(commands().back().ret, 0);
            ++told;
            ASSERT_EQ(boxes.texts().size(), before + 1);
            // Lost before the frame was handed over, nothing went out; after, it may have.
            const char* said = n < toggle ? "the command was not sent" : "nothing confirms it";
            notSent += n < toggle ? 1 : 0;
            EXPECT_TRUE(boxes.texts().back().contains(QString::fromLatin1(said))) << boxes.texts().back().toStdString();
        }
    }
    EXPECT_GT(told, notSent);
    EXPECT_GT(notSent, 0);
}

} // namespace tvk::test
