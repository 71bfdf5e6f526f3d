// The VD9500 settings, VD9590 UPS settings and data-key views against the simulated panel.
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "platform/forms/MsgBox.h"
#include "views/panel/rules/PanelRules.h"

using namespace tvk;

using PanelSettings = test::PanelFixture;

TEST_F(PanelSettings, VD9500ShowsTheImageAndTheBoxNumberOfParams)
{
    open(QStringLiteral("clsVD9500Settings"), true, 7, QStringLiteral("3"));
    EXPECT_EQ(text("lblValueType"), "VD9590-0000     (Control panel with UPS)");
    EXPECT_EQ(text("lblValueBoxNo"), "Box 3");
    EXPECT_EQ(text("lblValueRelease"), "0x12");
    EXPECT_EQ(text("lblValueRevision"), "0x12");
    EXPECT_EQ(text("lblInputLength"), "18");
    EXPECT_EQ(text("lblOutputLength"), "2");
    EXPECT_EQ(text("lblPLCIntfState"), "PLC interface state: 0xC 0x3");
    EXPECT_EQ(text("lblYBusDiagState"), "Y Bus diagnosis state: 0x1 0x80");
    EXPECT_EQ(text("editPexilNetId"), "5.1.200.7.1.1");
    auto* list = ctl<QListWidget>("List1");
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->item(0)->text(), "Terminal 0: 0xF28 (3880)");
    EXPECT_EQ(list->item(1)->text(), "Terminal 1: 0x8401 (-31743)");
}

TEST_F(PanelSettings, VD9500BoxNumberRules)
{
    Params p;
    p.UserData = QStringLiteral("12");
    EXPECT_EQ(panel::boxNumberOf(p.fullText()), 12);
    p.UserData.clear();
    EXPECT_EQ(panel::boxNumberOf(p.fullText()), 0);
    p.UserData = QStringLiteral("x");
    EXPECT_FALSE(panel::boxNumberOf(p.fullText()));
    EXPECT_EQ(panel::boxNumberOf(QVariant(7)), 7);
}

TEST_F(PanelSettings, VD9500CommandsAndApplyReachThePanel)
{
    open(QStringLiteral("clsVD9500Settings"));
    click("CouplerReset");
    click("ProtectionOFF");
    click("VendorSettings");
    EXPECT_EQ(panel(QStringLiteral("get couplerresets")), "1");
    EXPECT_EQ(panel(QStringLiteral("get writeprotection")), "0");
    EXPECT_EQ(panel(QStringLiteral("get vendorsettings")), "1");
    forms::ScopedMsgBoxAnswer answers;
    click("cmdApply");
    EXPECT_TRUE(answers.texts().isEmpty());
    // Index group 0xF810, index offset 1, then six zeros and the net id.
    EXPECT_EQ(panel(QStringLiteral("get mailboxwrite")), "10f80000010000000000000000000501c8070101");
}

TEST_F(PanelSettings, VD9500WithoutMailboxFlagNeitherReadsNorWritesTheNetId)
{
    devices().setAttribute("NelmPexil", "0");
    open(QStringLiteral("clsVD9500Settings"));
    EXPECT_EQ(text("editPexilNetId"), "0.0.0.0.0.0");
    click("cmdApply");
    EXPECT_EQ(panel(QStringLiteral("get mailboxwrite")), "");
}

TEST_F(PanelSettings, VD9500Offline)
{
    open(QStringLiteral("clsVD9500Settings"), false);
    EXPECT_EQ(text("lblPLCIntfState"), "PLC interface state: 0x0 0x0");
    EXPECT_EQ(text("lblValueRelease"), "0x0");
    EXPECT_EQ(ctl<QListWidget>("List1")->count(), 0);
    click("CouplerReset");
    click("cmdApply");
    EXPECT_EQ(panel(QStringLiteral("get couplerresets")), "0");
}

TEST_F(PanelSettings, VD9590ShowsThePropertiesAndApplyWritesWhatTheUserChose)
{
    open(QStringLiteral("clsVD9590Settings"));
    EXPECT_EQ(text("lblValueFirmware"), "VD9590 V2.04");
    EXPECT_EQ(text("lblValueAddress"), "0x1234");
    EXPECT_TRUE(ticked("chkEnableUPS"));
    EXPECT_TRUE(ticked("chkAkkuCharged"));
    EXPECT_FALSE(ctl<QCheckBox>("chkAkkuCharged")->isEnabled());
    EXPECT_EQ(text("lblInputLength"), "4");
    auto* combo = ctl<QComboBox>("Combo1");
    EXPECT_EQ(combo->currentText(), "60 sec.");
    EXPECT_EQ(text("editPexilNetId"), "5.1.200.7.1.1");

    combo->setCurrentIndex(15);
    ctl<QCheckBox>("chkKbdOff")->setChecked(true);
    click("cmdApply");
    EXPECT_EQ(panel(QStringLiteral("get upsdelay")), "15");
    EXPECT_EQ(panel(QStringLiteral("get kbdoff")), "1");
    // The net id is written back as it was read: Apply after Apply leaves it as it is.
    click("cmdApply");
    EXPECT_EQ(panel(QStringLiteral("get netid")), "5.1.200.7.1.1");
    EXPECT_EQ(text("editPexilNetId"), "5.1.200.7.1.1");
}

TEST_F(PanelSettings, VD9590EmptyDelaySelectionIsNotWritten)
{
    open(QStringLiteral("clsVD9590Settings"));
    ctl<QComboBox>("Combo1")->setCurrentIndex(-1);
    click("cmdApply");
    EXPECT_EQ(panel(QStringLiteral("get upsdelay")), "7");
    EXPECT_EQ(ctl<QComboBox>("Combo1")->currentText(), "60 sec.");
}

TEST_F(PanelSettings, VD9590CommandsAndOffline)
{
    open(QStringLiteral("clsVD9590Settings"));
    click("AutoConfigCommand");
    click("ResetCommand");
    EXPECT_EQ(panel(QStringLiteral("get autoconfigs")), "1");
    EXPECT_EQ(panel(QStringLiteral("get panelresets")), "1");
    open(QStringLiteral("clsVD9590Settings"), false);
    EXPECT_EQ(ctl<QComboBox>("Combo1")->currentIndex(), -1);
    EXPECT_EQ(text("lblValueFirmware"), "Firmware");
    click("cmdApply");
    click("ResetCommand");
    EXPECT_EQ(panel(QStringLiteral("get panelresets")), "1");
    EXPECT_EQ(panel(QStringLiteral("get upsdelay")), "7");
}

TEST_F(PanelSettings, DataKeyShowsEveryByteOfTheKey)
{
    open(QStringLiteral("clsVd9500Datakey"));
    EXPECT_EQ(text("lblValueRelease"), "0x12");
    EXPECT_TRUE(ticked("chkLOFO"));
    EXPECT_TRUE(ticked("chkBigKey"));
    click("ReadKeyCommand");
    auto* list = ctl<QTreeWidget>("ListView1");
    ASSERT_EQ(list->topLevelItemCount(), 64);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0x00");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "0x010");
    EXPECT_EQ(list->topLevelItem(16)->text(0), "0x100");
    EXPECT_EQ(list->topLevelItem(63)->text(0), "0x3F0");
    // The key begins "DATAKEY": its first byte stands under column 0.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "44");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "41");
    EXPECT_TRUE(list->topLevelItem(0)->text(17).startsWith("DATAKEY VD9500"));
    EXPECT_EQ(ctl<QProgressBar>("ProgressBar1")->value(), 16);
}

TEST_F(PanelSettings, DataKeyReadFromAnOffsetAndItsErrors)
{
    open(QStringLiteral("clsVd9500Datakey"));
    ctl<QLineEdit>("editReadOffset")->setText(QStringLiteral("8"));
    click("ReadKeyCommand");
    auto* list = ctl<QTreeWidget>("ListView1");
    ASSERT_EQ(list->topLevelItemCount(), 64);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0x08");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "0x018");
    EXPECT_EQ(list->topLevelItem(63)->text(0), "0x3F8");

    // The key ends after two blocks: the third answers the panel's code.
    ctl<QLineEdit>("editReadOffset")->setText(QStringLiteral("3968"));
    forms::ScopedMsgBoxAnswer answers;
    click("ReadKeyCommand");
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Mailbox interface error:1793 (der Datenschlüssel hat diesen "
                                                          "Offset nicht)")});
    EXPECT_EQ(list->topLevelItemCount(), 8);
    EXPECT_EQ(ctl<QProgressBar>("ProgressBar1")->value(), 2) << "the bar shows the blocks read";

    // The panel stops answering at the fifth block: the code is told with its meaning, the bar
    // stands at the four blocks read.
    m_link->params().setTimeout(lossTimeoutMs());
    ctl<QLineEdit>("editReadOffset")->setText(QStringLiteral("0"));
    ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer 1 after 5")).startsWith(QLatin1String("ok")));
    click("ReadKeyCommand");
    m_sim->command(QStringLiteral("fault none"));
    EXPECT_EQ(answers.texts().last(), QStringLiteral("Mailbox interface error:2564 (keine Antwort innerhalb der "
                                                     "Zeitüberwachung: das Panel antwortet nicht)"));
    EXPECT_EQ(ctl<QProgressBar>("ProgressBar1")->value(), 4);
    EXPECT_EQ(list->topLevelItemCount(), 16);
    m_link->params().setTimeout(2000);

    // An offset that is no whole number, or beyond the key's addresses, is refused by name, typed
    // key by key; nothing is read.
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"abc", "Offset: \"abc\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 2147482687. Es wurde nichts gelesen."},
        {"12.7", "Offset: \"12.7\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 2147482687. Es "
                 "wurde nichts gelesen."},
        {"-1", "Offset: \"-1\" liegt nicht zwischen 0 und 2147482687. Es wurde nichts gelesen."},
        {"", "Offset: kein Wert eingegeben; erwartet wird eine ganze Zahl zwischen 0 und 2147482687. Es wurde nichts "
             "gelesen."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        auto* field = ctl<QLineEdit>("editReadOffset");
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        click("ReadKeyCommand");
        EXPECT_EQ(answers.texts().last().toStdString(), c.message);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "the field keeps what was typed";
        EXPECT_EQ(list->topLevelItemCount(), 16) << "nothing was read";
    }
}

TEST_F(PanelSettings, DataKeyOffline)
{
    open(QStringLiteral("clsVd9500Datakey"), false);
    forms::ScopedMsgBoxAnswer answers;
    click("ReadKeyCommand");
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Mailbox interface error:0")});
    EXPECT_FALSE(ticked("chkLOFO"));
}

namespace tvk::test {
namespace {

// The box number's caption follows the language: no German caption in the English view.
TEST_F(PanelSettings, VD9500BoxNumberCaptionFollowsTheLanguage)
{
    for (const auto& [languageId, caption] : {std::pair{7, "Boxnummer:"}, std::pair{9, "Box number:"}}) {
        SCOPED_TRACE(languageId);
        open(QStringLiteral("clsVD9500Settings"), true, languageId, QStringLiteral("3"));
        EXPECT_EQ(text("Label1"), QLatin1String(caption));
        EXPECT_EQ(text("lblValueBoxNo"), "Box 3");
    }
}

// The UPS settings' type text is shown whole and clear of the error column beside it.
TEST_F(PanelSettings, VD9590TypeTextStandsClearOfTheErrorColumn)
{
    for (int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        QWidget* view = open(QStringLiteral("clsVD9590Settings"), true, languageId);
        ASSERT_TRUE(view);
        auto* type = view->findChild<QLabel*>(QStringLiteral("lblValueType"));
        auto* error = view->findChild<QCheckBox*>(QStringLiteral("chkConfErr"));
        ASSERT_TRUE(type && error);
        ASSERT_EQ(type->text().toStdString(), "VD9590-0000     (Control panel with UPS)");
        EXPECT_LE(type->fontMetrics().horizontalAdvance(type->text()), type->contentsRect().width()) << "the text is whole";
        EXPECT_FALSE(type->geometry().intersects(error->geometry()))
            << "type ends at " << type->geometry().right() << ", the check box begins at " << error->x();
    }
}

} // namespace
} // namespace tvk::test

namespace tvk::test {
namespace {

// What a settings view shows: each label's and field's text, each check box's state, the delay.
struct Shown {
    std::map<QString, QString> texts;
    std::map<QString, Qt::CheckState> boxes;
    int delay = -1;
    QStringList list;
};

Shown shownBy(QWidget* view)
{
    Shown s;
    for (auto* l : view->findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("lblValue")) || l->objectName().endsWith(QLatin1String("Length"))
            || l->objectName().endsWith(QLatin1String("State")))
            s.texts[l->objectName()] = l->text();
    for (auto* e : view->findChildren<QLineEdit*>())
        s.texts[e->objectName()] = e->text();
    for (auto* b : view->findChildren<QCheckBox*>())
        s.boxes[b->objectName()] = b->checkState();
    if (auto* c = view->findChild<QComboBox*>(QStringLiteral("Combo1")))
        s.delay = c->currentIndex();
    if (auto* l = view->findChild<QListWidget*>(QStringLiteral("List1")))
        for (int i = 0; i < l->count(); ++i)
            s.list << l->item(i)->text();
    return s;
}

// Answers lost one at a time at each request of a settings view's opening (`fault noanswer 1 after
// N`, N = 0, 1, 2, ...): the loss is told in one box, every value is the panel's or blank (never a
// value of the form or of an earlier read), the memory image is not read again byte by byte, and
// Apply writes nothing until a read came through whole.
TEST_F(PanelSettings, ALostAnswerIsToldOnceAndNothingNotReadIsShown)
{
    m_link->params().setTimeout(lossTimeoutMs());
    for (const char* viewName : {"clsVD9590Settings", "clsVD9500Settings", "clsVd9500Datakey"}) {
        SCOPED_TRACE(viewName);
        Shown whole;
        {
            forms::ScopedMsgBoxAnswer answers;
            whole = shownBy(open(QString::fromLatin1(viewName)));
            ASSERT_TRUE(answers.texts().isEmpty()) << answers.texts().join('\n').toStdString();
        }
        bool lost = true;
        for (int n = 0; lost; ++n) {
            SCOPED_TRACE(n);
            ASSERT_LT(n, 40) << "the opening ends";
            const int readsBefore = panel(QStringLiteral("get dpramreads")).toInt();
            ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer 1 after %1").arg(n)).startsWith(QLatin1String("ok")));
            forms::ScopedMsgBoxAnswer answers;
            QWidget* view = open(QString::fromLatin1(viewName));
            // The fault is spent when the opening made more than n requests.
            lost = m_sim->command(QStringLiteral("fault")).startsWith(QLatin1String("ok fault none"));
            const Shown now = shownBy(view);
            if (!lost) {
                m_sim->command(QStringLiteral("fault none"));
                EXPECT_TRUE(answers.texts().isEmpty());
                EXPECT_EQ(now.texts, whole.texts);
                break;
            }
            ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join('\n').toStdString();
            EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("antwortet nicht"))) << answers.texts()[0].toStdString();
            EXPECT_LE(panel(QStringLiteral("get dpramreads")).toInt() - readsBefore, 1) << "no byte-by-byte reads";
            int blank = 0;
            for (const auto& [name, text] : now.texts) {
                EXPECT_TRUE(text == whole.texts[name] || text.isEmpty()) << name.toStdString() << ": " << text.toStdString();
                blank += text.isEmpty() && !whole.texts[name].isEmpty();
            }
            for (const auto& [name, state] : now.boxes) {
                EXPECT_TRUE(state == whole.boxes[name] || state == Qt::PartiallyChecked) << name.toStdString();
                blank += state == Qt::PartiallyChecked;
            }
            EXPECT_TRUE(now.delay == whole.delay || now.delay == -1);
            EXPECT_TRUE(now.list == whole.list || now.list.isEmpty());
            blank += (now.delay == -1 && whole.delay != -1) + (now.list.isEmpty() && !whole.list.isEmpty());
            EXPECT_GT(blank, 0) << "what was lost is not shown";

            if (!ctl<QPushButton>("cmdApply")->isEnabled())
                continue;   // the data key's view writes nothing
            // Apply builds on nothing not read: it writes nothing, says so and reads again.
            if (auto* combo = view->findChild<QComboBox*>(QStringLiteral("Combo1")))
                combo->setCurrentIndex(15);
            if (auto* kbd = view->findChild<QCheckBox*>(QStringLiteral("chkKbdOff")))
                kbd->setChecked(true);
            const QString mailbox = panel(QStringLiteral("get mailboxwrite"));
            click("cmdApply");
            EXPECT_EQ(panel(QStringLiteral("get upsdelay")), "7");
            EXPECT_EQ(panel(QStringLiteral("get kbdoff")), "0");
            EXPECT_EQ(panel(QStringLiteral("get mailboxwrite")), mailbox);
            ASSERT_EQ(answers.texts().size(), 2);
            EXPECT_TRUE(answers.texts()[1].contains(QStringLiteral("nichts geschrieben"))) << answers.texts()[1].toStdString();
            EXPECT_EQ(shownBy(view).texts, whole.texts) << "read again whole";
        }
    }
}

// Only a panel that refuses the long read of its memory is read byte by byte.
TEST_F(PanelSettings, OnlyARefusedLongReadIsReadByteByByte)
{
    EXPECT_EQ(panel(QStringLiteral("set longreads 0")), "0");
    forms::ScopedMsgBoxAnswer answers;
    open(QStringLiteral("clsVD9500Settings"), true, 7, QStringLiteral("3"));
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(text("lblValueRelease"), "0x12");
    EXPECT_EQ(panel(QStringLiteral("get dpramreads")), "1025");
}

} // namespace
} // namespace tvk::test

// Answers lost one at a time at each request of the VD9500 settings' Apply: a write whose answer
// was lost may have been taken, a read whose answer was lost is told as a read (nothing was written
// after it), and what the view shows afterwards is the panel's or not read.
TEST_F(PanelSettings, ALostAnswerDuringApplyIsToldAsTheReadOrTheWriteItWas)
{
    m_link->params().setTimeout(lossTimeoutMs());
    bool lost = true;
    int losses = 0;
    for (int n = 0; lost; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 20) << "Apply ends";
        open(QStringLiteral("clsVD9500Settings"));
        const QString netIdBefore = panel(QStringLiteral("get netid"));
        ASSERT_TRUE(m_sim->command(QStringLiteral("fault noanswer 1 after %1").arg(n)).startsWith(QLatin1String("ok")));
        const QString writesBefore = panel(QStringLiteral("get mailboxwrites"));
        forms::ScopedMsgBoxAnswer answers;
        click("cmdApply");
        lost = m_sim->command(QStringLiteral("fault")).startsWith(QLatin1String("ok fault none"));
        m_sim->command(QStringLiteral("fault none"));
        if (!lost)
            break;
        ++losses;
        ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join('\n').toStdString();
        const QString told = answers.texts()[0];
        const bool written = panel(QStringLiteral("get mailboxwrites")) != writesBefore;
        // "may have taken it" only where the mailbox write went out; a read that lost its answer
        // is told as a read.
        if (told.contains(QStringLiteral("vielleicht übernommen")))
            EXPECT_TRUE(written) << told.toStdString();
        else
            EXPECT_TRUE(told.startsWith(QStringLiteral("Das Panel antwortet nicht: keine verwertbare Antwort beim Lesen von")))
                << told.toStdString();
        if (!written)
            EXPECT_FALSE(told.contains(QStringLiteral("vielleicht übernommen"))) << told.toStdString();
        EXPECT_EQ(panel(QStringLiteral("get netid")), netIdBefore);
    }
    EXPECT_GE(losses, 3);
}
