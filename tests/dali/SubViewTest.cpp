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
#include <QTreeWidget>

#include "DaliFixture.h"
#include "platform/forms/MsgBox.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/protocol/DaliTexts.h"
#include "views/dali/subviews/Commands.h"
#include "views/dali/subviews/Groups.h"
#include "views/dali/subviews/Scenes.h"
#include "views/dali/subviews/Variables.h"

namespace tvk::test {

using namespace tvk::dali;

namespace {

struct Event {
    QString name;
    int id = 0, data = 0, type = 0, addr = 0, ret = 0;
    bool operator==(const Event&) const = default;
};

Event sent(int id, int data, int type, int addr, int ret = 0)
{
    return {QStringLiteral("SendDALICommand"), id, data, type, addr, ret};
}

std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << e.name.toStdString() << '(' << e.id << ',' << e.data << ',' << e.type << ',' << e.addr << ")=" << e.ret;
}

} // namespace

class DaliPages : public DaliLinkTest {
protected:
    void SetUp() override { setEnglish(true); }
    void TearDown() override { setEnglish(false); }

    // Hosts a page: its events go through the link (a command listed in m_fail comes back 258
    // without reaching the line) and are recorded.
    template <class P>
    std::unique_ptr<P> host(int addr = -1)
    {
        auto page = std::make_unique<P>();
        page->setEventSink([this](const QString& name, QVariantMap& args) { serve(name, args); });
        page->setModeSource([this] { return m_mode; });
        page->resize(361, 401);
        page->show();
        page->setDALIAddrType(kShort);
        page->setDALIAddr(addr);
        return page;
    }
    void serve(const QString& name, QVariantMap& args)
    {
        Event e{name};
        e.id = args.value(QStringLiteral("nCommandId")).toInt();
        e.data = args.value(QStringLiteral("nData")).toInt();
        e.type = args.value(QStringLiteral("nAddrType")).toInt();
        e.addr = args.value(QStringLiteral("nAddr")).toInt();
        uint8_t data = static_cast<uint8_t>(e.data);
        if (name == QLatin1String("SendDALICommand")) {
            e.ret = m_fail.count({e.id, e.data}) ? kNoAnswer
                                                 : m_link.SendDALICommand(static_cast<int16_t>(e.id), data, static_cast<int16_t>(e.type),
                                                                          static_cast<int16_t>(e.addr), nullptr);
        } else if (name == QLatin1String("ReceiveDALIData")) {
            e.ret = m_link.ReceiveDALIData(data, nullptr);
            args[QStringLiteral("nData")] = data;
        } else if (name == QLatin1String("SendDSICommand")) {
            e.ret = m_link.SendDSICommand(data);
        }
        args[QStringLiteral("nRet")] = e.ret;
        m_events.push_back(e);
    }
    // The commands the page raised, without the receives.
    std::vector<Event> commands() const
    {
        std::vector<Event> out;
        for (const Event& e : m_events)
            if (e.name == QLatin1String("SendDALICommand"))
                out.push_back(e);
        return out;
    }
    template <class T>
    static T* ctl(QWidget* page, const char* name)
    {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QStringList column(QWidget* page, const char* list, int c)
    {
        QStringList out;
        auto* tree = ctl<QTreeWidget>(page, list);
        for (int r = 0; r < tree->topLevelItemCount(); ++r)
            out << tree->topLevelItem(r)->text(c);
        return out;
    }
    static void clickRow(QWidget* page, const char* list, int row)
    {
        auto* tree = ctl<QTreeWidget>(page, list);
        tree->setCurrentItem(tree->topLevelItem(row));
        emit tree->itemClicked(tree->topLevelItem(row), 0);
    }

    std::vector<Event> m_events;
    std::set<std::pair<int, int>> m_fail;   // (command id, data)
    int m_mode = 0;
    forms::ScopedMsgBoxAnswer m_answers;
};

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

TEST_F(DaliPages, CommandsAddressBoxesCorrectWhatIsTyped)
{
    open(QStringLiteral("12:1"));
    auto page = host<configCommands>();
    const struct {
        const char* box;
        const char* typed;
        const char* shown;
        int stored;
    } rows[] = {{"txtGroupId", "99", "15", 15}, {"txtShortAddr", "70", "63", 63}, {"txtShortAddr", "-3", "0", 0},
                {"txtShortAddr", "12", "12", 12}, {"txtShortAddr", "x", "12", 12},  {"txtGroupId", ".5", "0", 0},
                {"txtShortAddr", "", "", 0}};
    for (const auto& r : rows) {
        ctl<QLineEdit>(page.get(), r.box)->setText(QString::fromLatin1(r.typed));
        EXPECT_EQ(ctl<QLineEdit>(page.get(), r.box)->text(), QString::fromLatin1(r.shown)) << r.box << " " << r.typed;
        EXPECT_EQ(QLatin1String(r.box) == QLatin1String("txtGroupId") ? page->group() : page->shortAddr(), r.stored) << r.typed;
    }

    // The short address left empty sends to 0; "Off" to short address 12 reaches that ballast only.
    ctl<QAbstractButton>(page.get(), "Option3")->click();
    EXPECT_TRUE(ctl<QLineEdit>(page.get(), "txtShortAddr")->isEnabled());
    EXPECT_FALSE(ctl<QLineEdit>(page.get(), "txtGroupId")->isEnabled());
    ctl<QComboBox>(page.get(), "cboCommand")->setCurrentIndex(1);
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(0, 0, kShort, 0));
    ctl<QLineEdit>(page.get(), "txtShortAddr")->setText(QStringLiteral("12"));
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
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

    box->setText(QStringLiteral("300"));
    EXPECT_EQ(page->data(), 0);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_EQ(slider->value(), slider->maximum()) << "the bottom end";

    for (const auto& [typed, shown] : {std::pair{"2.5", "2"}, std::pair{"3.5", "4"}, std::pair{"x", "4"}}) {
        box->setText(QString::fromLatin1(typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(shown)) << typed;
    }
    box->setText(QStringLiteral("200"));
    EXPECT_EQ(slider->value(), 55);
    EXPECT_EQ(hex->text(), QStringLiteral("C8"));
    box->setText(QString());
    EXPECT_EQ(page->data(), 0);
    EXPECT_EQ(slider->value(), 255);
    EXPECT_EQ(box->text(), QStringLiteral("0")) << "the slider writes the value back";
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
    combo->setCurrentIndex(10);   // go to scene, id 16: the protocol layer takes the scene from the data
    EXPECT_EQ(page->data(), 8);
    ctl<QAbstractButton>(page.get(), "btnSendDALICommand")->click();
    EXPECT_EQ(commands().back(), sent(16, 8, kBroadcast, -1));
    EXPECT_EQ(line().frames.back(), 0xFF18);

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
    clickRow(page.get(), "lstViewScenes", 7);
    EXPECT_EQ(ctl<QLineEdit>(page.get(), "txtValue")->text(), QStringLiteral("0"));
}

TEST_F(DaliPages, ScenesEditorCorrectsTextAndPreviewsOnce)
{
    open(QStringLiteral("5:1"));
    auto page = host<configScenes>(5);
    auto* box = ctl<QLineEdit>(page.get(), "txtValue");
    auto* slider = ctl<QSlider>(page.get(), "sliValue");
    const struct {
        const char* typed;
        const char* shown;
        int slider;
    } rows[] = {{"300", "255", 255}, {"-4", "0", 0}, {"120", "120", 120}, {"ab", "0", 0}, {"200", "200", 200},
                {"", "0", 0}, {"", "", 0}, {"9e9", "0", 0}};
    for (const auto& r : rows) {
        m_events.clear();
        box->setText(QString::fromLatin1(r.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(r.shown)) << r.typed;
        EXPECT_EQ(slider->value(), r.slider) << r.typed;
        ASSERT_EQ(commands().size(), 1u) << r.typed;
        EXPECT_EQ(commands().back(), sent(-1, r.slider, kShort, 5)) << r.typed;
    }
    EXPECT_EQ(line().byShortAddress(5)->actualLevel, 0);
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

    // A failed DTR stores nothing, but the row shows the level.
    m_fail = {{257, 50}};
    clickRow(page.get(), "lstViewScenes", 6);
    ctl<QLineEdit>(page.get(), "txtValue")->setText(QStringLiteral("50"));
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveToDevice")->click();
    EXPECT_EQ(commands(), (std::vector<Event>{sent(257, 50, kShort, 5, kNoAnswer)}));
    EXPECT_EQ(line().byShortAddress(5)->scenes[6], 255);
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1).at(6), QStringLiteral("50"));

    // A refresh reads the device again and selects scene 0.
    ctl<QAbstractButton>(page.get(), "btnRefreshList")->click();
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1).at(6), QStringLiteral("255"));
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
              (QStringList{"0 %", "0 %", "0 %", "0 %", "0 %", " Steps/s", "0.5 s", "?? ?? ??", " ", " ", " ", "0 %"}));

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

TEST_F(DaliPages, VariablesEditorKeepsEachRowsRange)
{
    open(QStringLiteral("5:1"));
    auto page = host<configVariables>(5);
    auto* box = ctl<QLineEdit>(page.get(), "txtValue");
    auto* slider = ctl<QSlider>(page.get(), "sliValue");
    const struct {
        int row;
        const char* typed;
        const char* shown;
        int slider;
    } rows[] = {{4, "300", "255", 255}, {5, "0", "1", 1}, {6, "20", "15", 15}, {5, "a", "1", 1},
                {0, "a", "0", 0},       {3, "77", "77", 77}, {3, "", "0", 0},  {6, "9e9", "0", 0}};
    for (const auto& r : rows) {
        clickRow(page.get(), "lstViewVariables", r.row);
        box->setText(QString::fromLatin1(r.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(r.shown)) << r.row << " " << r.typed;
        EXPECT_EQ(slider->value(), r.slider) << r.row << " " << r.typed;
    }
    EXPECT_EQ(line().frames.size(), 14u) << "typing sends nothing: only the first read's queries";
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

    // A failed DTR: no store, "?" and the stored value unknown.
    m_fail = {{257, 33}};
    clickRow(page.get(), "lstViewVariables", 1);
    slider->setValue(33);
    m_events.clear();
    ctl<QAbstractButton>(page.get(), "btnSaveVariable")->click();
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_EQ(column(page.get(), "lstViewVariables", 1).at(1), QStringLiteral("?"));
    EXPECT_EQ(column(page.get(), "lstViewVariables", 2).at(1), LevelToPercentText(33) + QStringLiteral(" %"));
    EXPECT_EQ(page->value(1), -1);

    // A refresh while row 6 is shown reads again and shows row 0.
    clickRow(page.get(), "lstViewVariables", 6);
    ctl<QAbstractButton>(page.get(), "btnRefreshList")->click();
    EXPECT_EQ(page->selectedRow(), 0);
    EXPECT_EQ(ctl<QGroupBox>(page.get(), "fraVariables")->title(), QStringLiteral("Actual Dim Level"));
    EXPECT_EQ(column(page.get(), "lstViewVariables", 1).at(1), QStringLiteral("254"));
}

} // namespace tvk::test
